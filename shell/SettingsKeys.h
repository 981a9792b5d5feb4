/*
 * Declares the preferences as constants that tie a stored name to a typed default, for settings
 * access and the registry to share. Of these, 125 are inline, so all files that include this
 * header use the same objects; three are extern because their defaults are computed in
 * SettingsKeys.cpp. The string links a key to its saved value, so changing it detaches whatever
 * was saved under the old name. A new key needs a declaration here, a row in
 * registerSettingsKeys() and an increase of kSettingsKeyCount, now 125 + 3 = 128.
 */
#pragma once

// Every user preference, one typed key each: the stored name, the value type and the
// default. Read with read(keys::x), write with write(keys::x, v), observe with observe().

#include "shell/DuvivStates.h"
#include "shell/SettingsEnums.h"
#include "calendar/CalendarSelectionState.h"
#include "home/ActivityDay.h"
#include "media/MusicControlButton.h"
#include "platform/TypedSettings.h"
#include "tasks/TaskFocusState.h"
#include "tools/filepress/PressOptions.h"
#include "tools/timers/TimerItem.h"
#include "tools/units/UnitCategory.h"

namespace tindral::keys {

inline const Key<bool> menubarIcon{"menubarIcon", true};
inline const Key<bool> showOnAllDisplays{"showOnAllDisplays", false};
inline const Key<bool> automaticallySwitchDisplay{"automaticallySwitchDisplay", true};
// The two height modes start from different enumerators, matchRealDuvivSize here and matchMenuBar
// for nonDuvivHeightMode, so the defaults are not interchangeable.
inline const Key<WindowHeightMode> duvivHeightMode{"duvivHeightMode", WindowHeightMode::matchRealDuvivSize};
inline const Key<WindowHeightMode> nonDuvivHeightMode{"nonDuvivHeightMode", WindowHeightMode::matchMenuBar};
// This height and nonDuvivHeight both start at 32.0 but are stored apart; writing one leaves the
// other as it was.
inline const Key<double> duvivHeight{"duvivHeight", 32.0};
inline const Key<double> nonDuvivHeight{"nonDuvivHeight", 32.0};
inline const Key<bool> showOnLockScreen{"showOnLockScreen", false};
inline const Key<bool> hideFromScreenRecording{"hideFromScreenRecording", false};
inline const Key<bool> vessaShelf{"vessaShelf", true};
inline const Key<bool> openShelfByDefault{"openShelfByDefault", true};
inline const Key<bool> expandedDragDetection{"expandedDragDetection", true};
// An enumerator and not a yes/no switch, in spite of the similar names around it; test it against
// HideDuvivOption values.
inline const Key<HideDuvivOption> hideDuvivOption{"hideDuvivOption", HideDuvivOption::nowPlayingOnly};
inline const Key<bool> hideTitleBar{"hideTitleBar", true};
inline const Key<bool> hudReplacement{"hudReplacement", false};
// The _v1 suffix is part of the stored name. Under another suffix the flag would be a new key and
// start at false again.
inline const Key<bool> didClearLegacyURLCache_v1{"didClearLegacyURLCache_v1", false};
inline const Key<double> minimumHoverDuration{"minimumHoverDuration", 0.3};
inline const Key<bool> enableHaptics{"enableHaptics", true};
inline const Key<bool> openDuvivOnHover{"openDuvivOnHover", true};
inline const Key<bool> enableGestures{"enableGestures", true};
inline const Key<bool> closeGestureEnabled{"closeGestureEnabled", true};
inline const Key<double> gestureSensitivity{"gestureSensitivity", 200.0};
inline const Key<bool> showMirror{"showMirror", false};
inline const Key<bool> settingsIconInDuviv{"settingsIconInDuviv", true};
inline const Key<bool> enableShadow{"enableShadow", true};
inline const Key<bool> cornerRadiusScaling{"cornerRadiusScaling", true};
inline const Key<bool> showNotHumanFace{"showNotHumanFace", false};
inline const Key<bool> playerColorTinting{"playerColorTinting", true};
inline const Key<bool> useMusicVisualizer{"useMusicVisualizer", true};
// Null means that no visualizer is selected, which agrees with customVisualizers being empty by
// default.
inline const Key<std::optional<CustomVisualizer>> selectedVisualizer{"selectedVisualizer", std::optional<CustomVisualizer>(std::nullopt)};
inline const Key<bool> showPowerStatusNotifications{"showPowerStatusNotifications", true};
inline const Key<bool> showBatteryIndicator{"showBatteryIndicator", true};
inline const Key<bool> inlineHUD{"inlineHUD", false};
inline const Key<bool> showOpenDuvivHUD{"showOpenDuvivHUD", true};
inline const Key<bool> showOpenDuvivHUDPercentage{"showOpenDuvivHUDPercentage", true};
inline const Key<bool> showTaskFocusLiveActivity{"showTaskFocusLiveActivity", true};
inline const Key<bool> showTimersLiveActivity{"showTimersLiveActivity", true};
// A plain string, so the type does not limit it to known ranges; code that reads it has to cope
// with a value it does not recognise. It is independent of analyticsRange, which starts at "7D".
inline const Key<QString> claudeRange{"claudeRange", QStringLiteral("1D")};
// Defined in SettingsKeys.cpp, as are quickShareProvider and agentTargetsEnabled. Initialization
// order between source files is not fixed, so a static initializer in another file must not read
// these three.
extern const Key<MediaControllerType> mediaController;
inline const Key<bool> enableLyrics{"enableLyrics", false};
inline const Key<double> waitInterval{"waitInterval", 3.0};
inline const Key<bool> coloredSpectrogram{"coloredSpectrogram", true};
inline const Key<bool> enableSneakPeek{"enableSneakPeek", false};
// Holds a single style although the name is plural. It has a value even while enableSneakPeek is
// false, so the style survives switching the feature off and on.
inline const Key<SneakPeekStyle> sneakPeekStyles{"sneakPeekStyles", SneakPeekStyle::standard};
inline const Key<bool> useCustomAccentColor{"useCustomAccentColor", false};
// Stored apart from useCustomAccentColor, so that switch can be true while this is still null;
// handle the pair together.
inline const Key<std::optional<QByteArray>> customAccentColorData{"customAccentColorData", std::optional<QByteArray>(std::nullopt)};
inline const Key<OptionKeyAction> optionKeyAction{"optionKeyAction", OptionKeyAction::openSettings};
inline const Key<bool> showBatteryPercentage{"showBatteryPercentage", true};
inline const Key<bool> showPowerStatusIcons{"showPowerStatusIcons", true};
inline const Key<bool> enableGradient{"enableGradient", false};
inline const Key<bool> systemEventIndicatorShadow{"systemEventIndicatorShadow", false};
inline const Key<bool> systemEventIndicatorUseAccent{"systemEventIndicatorUseAccent", false};
// Off by default, unlike showOpenDuvivHUDPercentage, so the open and closed states differ until
// one of the two is changed.
inline const Key<bool> showClosedDuvivHUDPercentage{"showClosedDuvivHUDPercentage", false};
// Holds a provider's id and not its index, so a change in the order of the providers does not
// alter which one is meant.
extern const Key<QString> quickShareProvider;
inline const Key<bool> copyOnDrag{"copyOnDrag", false};
inline const Key<bool> autoRemoveShelfItems{"autoRemoveShelfItems", false};
inline const Key<CalendarSelectionState> calendarSelectionState{"calendarSelectionState", CalendarSelectionState::all()};
inline const Key<bool> hideCompletedReminders{"hideCompletedReminders", true};
inline const Key<bool> hideAllDayEvents{"hideAllDayEvents", false};
inline const Key<bool> homeFocusEnabled{"homeFocusEnabled", false};
inline const Key<QString> focusShortcutName{"focusShortcutName", QString()};
inline const Key<QList<TaskFocusState>> taskFocusSessions{"taskFocusSessions", QList<TaskFocusState>({})};
// Null marks the absence of a state, which a default-constructed TaskFocusState could not be told
// apart from. It is a separate value from the taskFocusSessions list.
inline const Key<std::optional<TaskFocusState>> taskFocusState{"taskFocusState", std::optional<TaskFocusState>(std::nullopt)};
inline const Key<qint64> taskDefaultFocusMinutes{"taskDefaultFocusMinutes", 25};
// Starts empty. QMap::value() gives 0 for a missing key, so use contains() where a missing limit
// must differ from a limit of 0.
inline const Key<QMap<QString, qint64>> taskTimeLimits{"taskTimeLimits", QMap<QString, qint64>({})};
inline const Key<QString> tasksReminderListID{"tasksReminderListID", QString()};
// The {task} marker is stored literally as part of the text; the key does no substitution.
inline const Key<QString> agentPromptTemplate{"agentPromptTemplate", QStringLiteral("Help me get this done: {task}")};
inline const Key<bool> agentHandoffEnabled{"agentHandoffEnabled", true};
// Entries are raw values of AgentTarget, so changing a raw value leaves strings saved earlier
// without a matching case.
extern const Key<QStringList> agentTargetsEnabled;
inline const Key<QStringList> quickAccessPinned{"quickAccessPinned", QStringList({})};
inline const Key<QMap<QString, QList<double>>> quickAccessUsage{"quickAccessUsage", QMap<QString, QList<double>>({})};
inline const Key<bool> homeSmartSuggestions{"homeSmartSuggestions", true};
inline const Key<bool> wellnessNudges{"wellnessNudges", true};
inline const Key<bool> wellnessPeek{"wellnessPeek", true};
inline const Key<QMap<QString, double>> wellnessSnoozes{"wellnessSnoozes", QMap<QString, double>({})};
// With an empty map, QMap::value() yields 0 for any id, so a count can start without first
// inserting an entry. The same holds for wellnessDoneCount.
inline const Key<QMap<QString, qint64>> wellnessDismissStreak{"wellnessDismissStreak", QMap<QString, qint64>({})};
inline const Key<QMap<QString, qint64>> wellnessDoneCount{"wellnessDoneCount", QMap<QString, qint64>({})};
inline const Key<std::optional<QDateTime>> lastHydrationNudge{"lastHydrationNudge", std::optional<QDateTime>(std::nullopt)};
inline const Key<ActivityDay> activityToday{"activityToday", ActivityDay{}};
inline const Key<bool> homeShowStatusChips{"homeShowStatusChips", true};
inline const Key<bool> homeShowCPU{"homeShowCPU", true};
inline const Key<bool> homeShowThought{"homeShowThought", true};
inline const Key<bool> homeShowTasks{"homeShowTasks", true};
inline const Key<QList<TimerItem>> timerItems{"timerItems", QList<TimerItem>({})};
inline const Key<bool> clipboardHistoryPaused{"clipboardHistoryPaused", false};
inline const Key<qint64> clipboardHistoryLimit{"clipboardHistoryLimit", 200};
inline const Key<PressFormat> filesFormat{"filesFormat", PressFormat::jpeg};
inline const Key<double> filesQuality{"filesQuality", 0.8};
inline const Key<PressResize> filesResize{"filesResize", PressResize::original};
inline const Key<bool> filesStripMetadata{"filesStripMetadata", true};
inline const Key<std::optional<QByteArray>> filesDestinationBookmark{"filesDestinationBookmark", std::optional<QByteArray>(std::nullopt)};
inline const Key<UnitCategory> unitsCategory{"unitsCategory", UnitCategory::length};
inline const Key<QMap<QString, QStringList>> unitsPairs{"unitsPairs", QMap<QString, QStringList>({})};
// Kept as text and not as a number, so half-typed input such as "1." can be stored exactly;
// whoever calculates with it must parse it and handle failure.
inline const Key<QString> unitsInput{"unitsInput", QStringLiteral("100")};
// The rates and their time, unitsRatesUpdated, are two keys with separate writes. Update both
// together, or the time will describe a different set of rates. They start as an empty map and
// null.
inline const Key<QMap<QString, double>> unitsRates{"unitsRates", QMap<QString, double>({})};
inline const Key<std::optional<QDateTime>> unitsRatesUpdated{"unitsRatesUpdated", std::optional<QDateTime>(std::nullopt)};
inline const Key<QStringList> emojiRecents{"emojiRecents", QStringList({})};
inline const Key<QStringList> emojiFavorites{"emojiFavorites", QStringList({})};
inline const Key<qint64> emojiSkinTone{"emojiSkinTone", 0};
inline const Key<QString> messageDraft{"messageDraft", QStringLiteral("Hello from the notch ✨")};
inline const Key<QString> messageEffect{"messageEffect", QStringLiteral("wave")};
inline const Key<qint64> messageSpeed{"messageSpeed", 1};
inline const Key<qint64> messageDuration{"messageDuration", 60};
inline const Key<QStringList> messageRecents{"messageRecents", QStringList({})};
inline const Key<bool> soundsMuted{"soundsMuted", false};
inline const Key<QMap<QString, double>> ambientLevels{"ambientLevels", QMap<QString, double>({})};
inline const Key<double> ambientMaster{"ambientMaster", 0.8};
inline const Key<std::optional<QByteArray>> claudeFolderBookmark{"claudeFolderBookmark", std::optional<QByteArray>(std::nullopt)};
// A raw string from the set that the SettingsServices analytics hooks take: "datafast", "ga4" or
// "searchConsole". The spelling must match exactly.
inline const Key<QString> analyticsProvider{"analyticsProvider", QStringLiteral("datafast")};
inline const Key<QString> analyticsRange{"analyticsRange", QStringLiteral("7D")};
// Only the client ID is a preference. The client secret has no key here; it is passed with the ID
// to SettingsServices::setGoogleClient.
inline const Key<QString> googleClientID{"googleClientID", QString()};
// In this and the four optional strings below, null means no value and is distinct from an empty
// string, so test has_value() before using the text.
inline const Key<std::optional<QString>> googleAccountEmail{"googleAccountEmail", std::optional<QString>(std::nullopt)};
// The property and its name in ga4PropertyName are stored separately, so change or clear both at
// once to keep the name from describing another property.
inline const Key<std::optional<QString>> ga4Property{"ga4Property", std::optional<QString>(std::nullopt)};
inline const Key<std::optional<QString>> ga4PropertyName{"ga4PropertyName", std::optional<QString>(std::nullopt)};
inline const Key<std::optional<QString>> gscSite{"gscSite", std::optional<QString>(std::nullopt)};
inline const Key<std::optional<QString>> datafastSiteName{"datafastSiteName", std::optional<QString>(std::nullopt)};
// The bird lies outside the Basic Multilingual Plane and takes two UTF-16 units, so size() is 12 +
// 2 = 14 for 13 visible characters. Cutting the text by index can split the pair.
inline const Key<QString> releaseName{"releaseName", QStringLiteral("Amber Finch 🐦")};
inline const Key<bool> extendHoverArea{"extendHoverArea", false};
inline const Key<bool> showEmojis{"showEmojis", false};
inline const Key<MirrorShapeEnum> mirrorShape{"mirrorShape", MirrorShapeEnum::rectangle};
inline const Key<bool> lightingEffect{"lightingEffect", true};
inline const Key<bool> showCalendar{"showCalendar", false};
// Takes a SliderColorEnum value, although the name reads like a switch.
inline const Key<SliderColorEnum> sliderUseAlbumArtColor{"sliderUseAlbumArtColor", SliderColorEnum::white};
inline const Key<QList<CustomVisualizer>> customVisualizers{"customVisualizers", QList<CustomVisualizer>({})};
// Position in the list is the slot, and none fills a slot without a button. Here previous,
// playPause and next sit at indices 1, 2 and 3; dropping the leading none would move them to 0, 1
// and 2.
inline const Key<QList<MusicControlButton>> musicControlSlots{"musicControlSlots", QList<MusicControlButton>{MusicControlButton::none, MusicControlButton::previous, MusicControlButton::playPause, MusicControlButton::next, MusicControlButton::none}};
inline const Key<bool> shelfTapToOpen{"shelfTapToOpen", true};
inline const Key<bool> showFullEventTitles{"showFullEventTitles", false};
inline const Key<bool> autoScrollToNextEvent{"autoScrollToNextEvent", true};

} // namespace tindral::keys

namespace tindral {

// Registers every key above with the key registry (for QML bindings and the settings
// window). Safe to call more than once.
void registerSettingsKeys();

// Number of declared keys.
inline constexpr int kSettingsKeyCount = 128;

} // namespace tindral
