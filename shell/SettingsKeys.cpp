/*
 * Supplies the three preferences whose defaults are worked out by a function, and lists the keys
 * for the registry. Because those functions consult MusicManager, QuickShareService and
 * AgentTarget, these dependencies stay here and out of the header that users of the keys include.
 * registerSettingsKeys() pairs each key with a hand-written type name, gathers the pairs in a
 * vector and adds them to KeyRegistry::shared() in that order. A key that is declared in the
 * header but has no row in that vector is not registered by this function.
 */
#include "SettingsKeys.h"

#include "media/MusicManager.h"
#include "platform/SettingBinding.h"
#include "shelf/QuickShareService.h"
#include "tasks/AgentTarget.h"

namespace tindral {

namespace keys {

// A const at namespace scope is private to its file unless an earlier declaration says otherwise,
// so the extern declaration in the header must be seen first for other files to link to this key.
// The default is appleMusic when isNowPlayingDeprecated() returns true and nowPlaying when it
// returns false.
const Key<MediaControllerType> mediaController = Key<MediaControllerType>::computed("mediaController", [] {
    return MusicManager::shared().isNowPlayingDeprecated() ? MediaControllerType::appleMusic
                                                           : MediaControllerType::nowPlaying;
});

// Chooses an id in three steps: "AirDrop" if it is offered, else the first provider, else a fixed
// text. With "Mail" and "AirDrop" on offer the result is "AirDrop"; with "Mail" and "Bluetooth" it
// is "Mail".
const Key<QString> quickShareProvider = Key<QString>::computed("quickShareProvider", [] {
    const auto& providers = QuickShareService::shared().availableProviders();
    // The whole list is searched before the first provider is considered, so the position of
    // "AirDrop" does not matter. The comparison is exact and case-sensitive.
    for (const QuickShareProvider& p : providers)
        if (p.id == QLatin1String("AirDrop"))
            return p.id;
    // first() requires a non-empty list, so this test has to come before it.
    if (!providers.isEmpty())
        return providers.first().id;
    // Reached only with an empty provider list, so this text matches no provider on offer at that
    // moment.
    return QStringLiteral("System Share Menu");
});

// The default holds every case that allCases() yields, as raw strings and in its order. A case
// added there joins the default without an edit here.
const Key<QStringList> agentTargetsEnabled = Key<QStringList>::computed("agentTargetsEnabled", [] {
    QStringList raw;
    for (AgentTarget t : allCases<AgentTarget>())
        raw.append(rawValue(t));
    return raw;
});

} // namespace keys

void registerSettingsKeys()
{
    // The initializer of a function-local static runs once, so later calls skip the whole lambda
    // and add no duplicates, and a concurrent first call waits for it to finish. If it throws,
    // done stays uninitialised and the next call starts again from the first row. Code reached
    // from add() must not call registerSettingsKeys(), because re-entering the initializer is
    // undefined behaviour.
    static const bool done = [] {
    // The type name is plain text, so changing a key's C++ type means editing its row too. qint64
    // is written "Int", QByteArray "Data" and QDateTime "Date"; a trailing ? marks std::optional,
    // [T] a list and [K: V] a map, so QMap<QString, QList<double>> becomes "[String: [Double]]". A
    // double appears as "Double" or "CGFloat", as minimumHoverDuration and gestureSensitivity
    // show.
    const std::vector<KeyInfo> infos{
        keyInfo(keys::menubarIcon, "Bool"),
        keyInfo(keys::showOnAllDisplays, "Bool"),
        keyInfo(keys::automaticallySwitchDisplay, "Bool"),
        keyInfo(keys::duvivHeightMode, "WindowHeightMode"),
        keyInfo(keys::nonDuvivHeightMode, "WindowHeightMode"),
        keyInfo(keys::duvivHeight, "CGFloat"),
        keyInfo(keys::nonDuvivHeight, "CGFloat"),
        keyInfo(keys::showOnLockScreen, "Bool"),
        keyInfo(keys::hideFromScreenRecording, "Bool"),
        keyInfo(keys::vessaShelf, "Bool"),
        keyInfo(keys::openShelfByDefault, "Bool"),
        keyInfo(keys::expandedDragDetection, "Bool"),
        keyInfo(keys::hideDuvivOption, "HideDuvivOption"),
        keyInfo(keys::hideTitleBar, "Bool"),
        keyInfo(keys::hudReplacement, "Bool"),
        keyInfo(keys::didClearLegacyURLCache_v1, "Bool"),
        keyInfo(keys::minimumHoverDuration, "Double"),
        keyInfo(keys::enableHaptics, "Bool"),
        keyInfo(keys::openDuvivOnHover, "Bool"),
        keyInfo(keys::enableGestures, "Bool"),
        keyInfo(keys::closeGestureEnabled, "Bool"),
        keyInfo(keys::gestureSensitivity, "CGFloat"),
        keyInfo(keys::showMirror, "Bool"),
        keyInfo(keys::settingsIconInDuviv, "Bool"),
        keyInfo(keys::enableShadow, "Bool"),
        keyInfo(keys::cornerRadiusScaling, "Bool"),
        keyInfo(keys::showNotHumanFace, "Bool"),
        keyInfo(keys::playerColorTinting, "Bool"),
        keyInfo(keys::useMusicVisualizer, "Bool"),
        keyInfo(keys::selectedVisualizer, "CustomVisualizer?"),
        keyInfo(keys::showPowerStatusNotifications, "Bool"),
        keyInfo(keys::showBatteryIndicator, "Bool"),
        keyInfo(keys::inlineHUD, "Bool"),
        keyInfo(keys::showOpenDuvivHUD, "Bool"),
        keyInfo(keys::showOpenDuvivHUDPercentage, "Bool"),
        keyInfo(keys::showTaskFocusLiveActivity, "Bool"),
        keyInfo(keys::showTimersLiveActivity, "Bool"),
        keyInfo(keys::claudeRange, "String"),
        keyInfo(keys::mediaController, "MediaControllerType"),
        keyInfo(keys::enableLyrics, "Bool"),
        keyInfo(keys::waitInterval, "Double"),
        keyInfo(keys::coloredSpectrogram, "Bool"),
        keyInfo(keys::enableSneakPeek, "Bool"),
        keyInfo(keys::sneakPeekStyles, "SneakPeekStyle"),
        keyInfo(keys::useCustomAccentColor, "Bool"),
        keyInfo(keys::customAccentColorData, "Data?"),
        keyInfo(keys::optionKeyAction, "OptionKeyAction"),
        keyInfo(keys::showBatteryPercentage, "Bool"),
        keyInfo(keys::showPowerStatusIcons, "Bool"),
        keyInfo(keys::enableGradient, "Bool"),
        keyInfo(keys::systemEventIndicatorShadow, "Bool"),
        keyInfo(keys::systemEventIndicatorUseAccent, "Bool"),
        keyInfo(keys::showClosedDuvivHUDPercentage, "Bool"),
        keyInfo(keys::quickShareProvider, "String"),
        keyInfo(keys::copyOnDrag, "Bool"),
        keyInfo(keys::autoRemoveShelfItems, "Bool"),
        keyInfo(keys::calendarSelectionState, "CalendarSelectionState"),
        keyInfo(keys::hideCompletedReminders, "Bool"),
        keyInfo(keys::hideAllDayEvents, "Bool"),
        keyInfo(keys::homeFocusEnabled, "Bool"),
        keyInfo(keys::focusShortcutName, "String"),
        keyInfo(keys::taskFocusSessions, "[TaskFocusState]"),
        keyInfo(keys::taskFocusState, "TaskFocusState?"),
        keyInfo(keys::taskDefaultFocusMinutes, "Int"),
        keyInfo(keys::taskTimeLimits, "[String: Int]"),
        keyInfo(keys::tasksReminderListID, "String"),
        keyInfo(keys::agentPromptTemplate, "String"),
        keyInfo(keys::agentHandoffEnabled, "Bool"),
        keyInfo(keys::agentTargetsEnabled, "[String]"),
        keyInfo(keys::quickAccessPinned, "[String]"),
        keyInfo(keys::quickAccessUsage, "[String: [Double]]"),
        keyInfo(keys::homeSmartSuggestions, "Bool"),
        keyInfo(keys::wellnessNudges, "Bool"),
        keyInfo(keys::wellnessPeek, "Bool"),
        keyInfo(keys::wellnessSnoozes, "[String: Double]"),
        keyInfo(keys::wellnessDismissStreak, "[String: Int]"),
        keyInfo(keys::wellnessDoneCount, "[String: Int]"),
        keyInfo(keys::lastHydrationNudge, "Date?"),
        keyInfo(keys::activityToday, "ActivityDay"),
        keyInfo(keys::homeShowStatusChips, "Bool"),
        keyInfo(keys::homeShowCPU, "Bool"),
        keyInfo(keys::homeShowThought, "Bool"),
        keyInfo(keys::homeShowTasks, "Bool"),
        keyInfo(keys::timerItems, "[TimerItem]"),
        keyInfo(keys::clipboardHistoryPaused, "Bool"),
        keyInfo(keys::clipboardHistoryLimit, "Int"),
        keyInfo(keys::filesFormat, "PressFormat"),
        keyInfo(keys::filesQuality, "Double"),
        keyInfo(keys::filesResize, "PressResize"),
        keyInfo(keys::filesStripMetadata, "Bool"),
        keyInfo(keys::filesDestinationBookmark, "Data?"),
        keyInfo(keys::unitsCategory, "UnitCategory"),
        keyInfo(keys::unitsPairs, "[String: [String]]"),
        keyInfo(keys::unitsInput, "String"),
        keyInfo(keys::unitsRates, "[String: Double]"),
        keyInfo(keys::unitsRatesUpdated, "Date?"),
        keyInfo(keys::emojiRecents, "[String]"),
        keyInfo(keys::emojiFavorites, "[String]"),
        keyInfo(keys::emojiSkinTone, "Int"),
        keyInfo(keys::messageDraft, "String"),
        keyInfo(keys::messageEffect, "String"),
        keyInfo(keys::messageSpeed, "Int"),
        keyInfo(keys::messageDuration, "Int"),
        keyInfo(keys::messageRecents, "[String]"),
        keyInfo(keys::soundsMuted, "Bool"),
        keyInfo(keys::ambientLevels, "[String: Double]"),
        keyInfo(keys::ambientMaster, "Double"),
        keyInfo(keys::claudeFolderBookmark, "Data?"),
        keyInfo(keys::analyticsProvider, "String"),
        keyInfo(keys::analyticsRange, "String"),
        keyInfo(keys::googleClientID, "String"),
        keyInfo(keys::googleAccountEmail, "String?"),
        keyInfo(keys::ga4Property, "String?"),
        keyInfo(keys::ga4PropertyName, "String?"),
        keyInfo(keys::gscSite, "String?"),
        keyInfo(keys::datafastSiteName, "String?"),
        keyInfo(keys::releaseName, "String"),
        keyInfo(keys::extendHoverArea, "Bool"),
        keyInfo(keys::showEmojis, "Bool"),
        keyInfo(keys::mirrorShape, "MirrorShapeEnum"),
        keyInfo(keys::lightingEffect, "Bool"),
        keyInfo(keys::showCalendar, "Bool"),
        keyInfo(keys::sliderUseAlbumArtColor, "SliderColorEnum"),
        keyInfo(keys::customVisualizers, "[CustomVisualizer]"),
        keyInfo(keys::musicControlSlots, "[MusicControlButton]"),
        keyInfo(keys::shelfTapToOpen, "Bool"),
        keyInfo(keys::showFullEventTitles, "Bool"),
        keyInfo(keys::autoScrollToNextEvent, "Bool"),
    };
    // Registration follows the row order, which is also the declaration order in the header.
    for (const KeyInfo& info : infos)
        KeyRegistry::shared().add(info);
    // The value itself means nothing; the lambda has to return something to initialise done, and
    // the cast to void keeps the unused variable from raising a warning.
    return true;
    }();
    (void)done;
}

} // namespace tindral
