/*
 * Pins down how the settings keys behave: their names, defaults, stored forms and handling of
 * unreadable objects. A hand-written table drives the first two tests, one comparing its names
 * with the key registry and one taking each row through read, write, bad object and removal. The
 * later tests use the typed read, write, reset and observe calls, and finally the QML binding,
 * then look at the store underneath. Order matters throughout, because the first read of a key
 * registers its default in the store and fixes it there.
 */
#include "TestSupport.h"
#include "shell/ShellSettings.h"
#include "duviv/DuvivSettings.h"
#include "media/MediaSettings.h"
#include "hud/HudSettings.h"
#include "shelf/ShelfSettings.h"
#include "calendar/CalendarSettings.h"
#include "tasks/TasksSettings.h"
#include "home/HomeSettings.h"
#include "tools/timers/TimersSettings.h"
#include "tools/clipboard/ClipboardSettings.h"
#include "tools/filepress/FilePressSettings.h"
#include "tools/units/UnitsSettings.h"
#include "tools/emoji/EmojiSettings.h"
#include "tools/messages/MessagesSettings.h"
#include "tools/sounds/SoundsSettings.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "settings/SettingsWindowSettings.h"
#include "media/MusicManager.h"
#include "platform/SettingBinding.h"
#include "shelf/QuickShareService.h"

#include <QDateTime>
#include <set>

using namespace tindral;

namespace {

// One key's expected behaviour. The variants carry exact types, since the store's form often
// differs from what QML passes in: clipboardHistoryLimit is written as the int 7 and stored as the
// qlonglong 7.
struct KeyRow {
    const char* name;
    // Doubles as the mark of an optional key: the tests take an invalid variant here to mean that
    // the key has no default and that nil may be written to it.
    QVariant storedDefault;     // what a plain lookup sees after first use (invalid: nothing registered)
    // Left invalid for keys holding records or lists of them, such as timerItems and
    // taskFocusState, so the write step is skipped for those rows.
    QVariant sample;            // a value written through the key (QML form); invalid: not written here
    // Enum keys differ in form. hideDuvivOption stores its raw text as it is, while filesFormat
    // stores JSON text, so png becomes "png" with the quotation marks as part of the string.
    QVariant storedSample;      // its stored form
    // Chosen to be close to readable where possible: the text 7 for an integer key, or jpeg
    // without JSON quotation marks for filesFormat. This shows that reads don't convert between
    // kinds.
    QVariant wrongKind;         // a stored object the key cannot read
};

// The whole key table: name, default in stored form, a write, and an unreadable object.
const std::vector<KeyRow>& keyTable()
{
    // Built on the first call and kept for the rest of the run, so callers can hold references to
    // rows. Reading one row: filesResize defaults to the text 0, a write of the number 3840 is
    // stored as the text 3840, and the text zero can't be read.
    static const std::vector<KeyRow> rows{
    {"menubarIcon", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showOnAllDisplays", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"automaticallySwitchDisplay", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"duvivHeightMode", QVariant(QStringLiteral("Match real notch height")), QVariant(QStringLiteral("Match menubar height")), QVariant(QStringLiteral("Match menubar height")), QVariant(QStringLiteral("bogus"))},
    {"nonDuvivHeightMode", QVariant(QStringLiteral("Match menubar height")), QVariant(QStringLiteral("Match real notch height")), QVariant(QStringLiteral("Match real notch height")), QVariant(QStringLiteral("bogus"))},
    {"duvivHeight", QVariant(double(32)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"nonDuvivHeight", QVariant(double(32)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"showOnLockScreen", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"hideFromScreenRecording", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"vessaShelf", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"openShelfByDefault", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"expandedDragDetection", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"hideDuvivOption", QVariant(QStringLiteral("nowPlayingOnly")), QVariant(QStringLiteral("always")), QVariant(QStringLiteral("always")), QVariant(QStringLiteral("bogus"))},
    {"hideTitleBar", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"hudReplacement", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"didClearLegacyURLCache_v1", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"minimumHoverDuration", QVariant(double(0.3)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"enableHaptics", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"openDuvivOnHover", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"enableGestures", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"closeGestureEnabled", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"gestureSensitivity", QVariant(double(200)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"showMirror", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"settingsIconInDuviv", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"enableShadow", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"cornerRadiusScaling", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showNotHumanFace", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"playerColorTinting", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"useMusicVisualizer", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"selectedVisualizer", QVariant(), QVariant(), QVariant(), QVariant(QStringLiteral("{}"))},
    {"showPowerStatusNotifications", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showBatteryIndicator", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"inlineHUD", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"showOpenDuvivHUD", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showOpenDuvivHUDPercentage", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showTaskFocusLiveActivity", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showTimersLiveActivity", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"claudeRange", QVariant(QStringLiteral("1D")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"mediaController", QVariant(QStringLiteral("Now Playing")), QVariant(QStringLiteral("Apple Music")), QVariant(QStringLiteral("Apple Music")), QVariant(QStringLiteral("bogus"))},
    {"enableLyrics", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"waitInterval", QVariant(double(3)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"coloredSpectrogram", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"enableSneakPeek", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"sneakPeekStyles", QVariant(QStringLiteral("Default")), QVariant(QStringLiteral("Inline")), QVariant(QStringLiteral("Inline")), QVariant(QStringLiteral("bogus"))},
    {"useCustomAccentColor", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"customAccentColorData", QVariant(), QVariant(QByteArray("\x01\x02")), QVariant(QByteArray("\x01\x02")), QVariant(QStringLiteral("x"))},
    {"optionKeyAction", QVariant(QStringLiteral("Open System Settings")), QVariant(QStringLiteral("Show HUD")), QVariant(QStringLiteral("Show HUD")), QVariant(QStringLiteral("bogus"))},
    {"showBatteryPercentage", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showPowerStatusIcons", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"enableGradient", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"systemEventIndicatorShadow", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"systemEventIndicatorUseAccent", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"showClosedDuvivHUDPercentage", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"quickShareProvider", QVariant(QStringLiteral("System Share Menu")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"copyOnDrag", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"autoRemoveShelfItems", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"calendarSelectionState", QVariant(QStringLiteral("{\"all\":{}}")), QVariantMap{{"selected", QVariantMap{{"_0", QVariantList{QStringLiteral("work")}}}}}, QVariant(QStringLiteral("{\"selected\":{\"_0\":[\"work\"]}}")), QVariant(QStringLiteral("{\"all\":{},\"selected\":{\"_0\":[]}}"))},
    {"hideCompletedReminders", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"hideAllDayEvents", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"homeFocusEnabled", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"focusShortcutName", QVariant(QStringLiteral("")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"taskFocusSessions", QVariant(QVariantList{}), QVariant(), QVariant(), QVariant(QStringLiteral("[]"))},
    {"taskFocusState", QVariant(), QVariant(), QVariant(), QVariant(QStringLiteral("{}"))},
    {"taskDefaultFocusMinutes", QVariant(qlonglong(25)), QVariant(7), QVariant(qlonglong(7)), QVariant(QStringLiteral("7"))},
    {"taskTimeLimits", QVariant(QVariantMap{}), QVariant(QVariantMap{{"a", qlonglong(3)}}), QVariant(QVariantMap{{"a", qlonglong(3)}}), QVariant(QStringLiteral("{}"))},
    {"tasksReminderListID", QVariant(QStringLiteral("")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"agentPromptTemplate", QVariant(QStringLiteral("Help me get this done: {task}")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"agentHandoffEnabled", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"agentTargetsEnabled", QVariant(QVariantList{QStringLiteral("claude"), QStringLiteral("codex"), QStringLiteral("cursor")}), QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QStringLiteral("a"))},
    {"quickAccessPinned", QVariant(QVariantList{}), QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QStringLiteral("a"))},
    {"quickAccessUsage", QVariant(QVariantMap{}), QVariant(QVariantMap{{"home", QVariantList{1.5, 2.5}}}), QVariant(QVariantMap{{"home", QVariantList{1.5, 2.5}}}), QVariant(QStringLiteral("{}"))},
    {"homeSmartSuggestions", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"wellnessNudges", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"wellnessPeek", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"wellnessSnoozes", QVariant(QVariantMap{}), QVariant(QVariantMap{{"a", 0.5}}), QVariant(QVariantMap{{"a", 0.5}}), QVariant(QStringLiteral("{}"))},
    {"wellnessDismissStreak", QVariant(QVariantMap{}), QVariant(QVariantMap{{"a", qlonglong(3)}}), QVariant(QVariantMap{{"a", qlonglong(3)}}), QVariant(QStringLiteral("{}"))},
    {"wellnessDoneCount", QVariant(QVariantMap{}), QVariant(QVariantMap{{"a", qlonglong(3)}}), QVariant(QVariantMap{{"a", qlonglong(3)}}), QVariant(QStringLiteral("{}"))},
    {"lastHydrationNudge", QVariant(), QVariant(QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC)), QVariant(QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC)), QVariant(QStringLiteral("2026-05-01"))},
    {"activityToday", QVariant(QStringLiteral("{\"day\":\"\",\"seconds\":0}")), QVariantMap{{"day", QStringLiteral("2026-03-04")}, {"seconds", 90.5}}, QVariant(QStringLiteral("{\"day\":\"2026-03-04\",\"seconds\":90.5}")), QVariant(qlonglong(1))},
    {"homeShowStatusChips", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"homeShowCPU", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"homeShowThought", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"homeShowTasks", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"timerItems", QVariant(QVariantList{}), QVariant(), QVariant(), QVariant(QStringLiteral("[]"))},
    {"clipboardHistoryPaused", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"clipboardHistoryLimit", QVariant(qlonglong(200)), QVariant(7), QVariant(qlonglong(7)), QVariant(QStringLiteral("7"))},
    {"filesFormat", QVariant(QStringLiteral("\"jpeg\"")), QVariant(QStringLiteral("png")), QVariant(QStringLiteral("\"png\"")), QVariant(QStringLiteral("jpeg"))},
    {"filesQuality", QVariant(double(0.8)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"filesResize", QVariant(QStringLiteral("0")), QVariant(3840), QVariant(QStringLiteral("3840")), QVariant(QStringLiteral("zero"))},
    {"filesStripMetadata", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"filesDestinationBookmark", QVariant(), QVariant(QByteArray("\x01\x02")), QVariant(QByteArray("\x01\x02")), QVariant(QStringLiteral("x"))},
    {"unitsCategory", QVariant(QStringLiteral("\"length\"")), QVariant(QStringLiteral("mass")), QVariant(QStringLiteral("\"mass\"")), QVariant(QStringLiteral("length"))},
    {"unitsPairs", QVariant(QVariantMap{}), QVariant(QVariantMap{{"length", QVariantList{QStringLiteral("m"), QStringLiteral("ft")}}}), QVariant(QVariantMap{{"length", QVariantList{QStringLiteral("m"), QStringLiteral("ft")}}}), QVariant(QStringLiteral("{}"))},
    {"unitsInput", QVariant(QStringLiteral("100")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"unitsRates", QVariant(QVariantMap{}), QVariant(QVariantMap{{"a", 0.5}}), QVariant(QVariantMap{{"a", 0.5}}), QVariant(QStringLiteral("{}"))},
    {"unitsRatesUpdated", QVariant(), QVariant(QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC)), QVariant(QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC)), QVariant(QStringLiteral("2026-05-01"))},
    {"emojiRecents", QVariant(QVariantList{}), QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QStringLiteral("a"))},
    {"emojiFavorites", QVariant(QVariantList{}), QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QStringLiteral("a"))},
    {"emojiSkinTone", QVariant(qlonglong(0)), QVariant(7), QVariant(qlonglong(7)), QVariant(QStringLiteral("7"))},
    {"messageDraft", QVariant(QStringLiteral("Hello from the notch ✨")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"messageEffect", QVariant(QStringLiteral("wave")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"messageSpeed", QVariant(qlonglong(1)), QVariant(7), QVariant(qlonglong(7)), QVariant(QStringLiteral("7"))},
    {"messageDuration", QVariant(qlonglong(60)), QVariant(7), QVariant(qlonglong(7)), QVariant(QStringLiteral("7"))},
    {"messageRecents", QVariant(QVariantList{}), QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")}), QVariant(QStringLiteral("a"))},
    {"soundsMuted", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"ambientLevels", QVariant(QVariantMap{}), QVariant(QVariantMap{{"a", 0.5}}), QVariant(QVariantMap{{"a", 0.5}}), QVariant(QStringLiteral("{}"))},
    {"ambientMaster", QVariant(double(0.8)), QVariant(1.25), QVariant(1.25), QVariant(QStringLiteral("1.25"))},
    {"claudeFolderBookmark", QVariant(), QVariant(QByteArray("\x01\x02")), QVariant(QByteArray("\x01\x02")), QVariant(QStringLiteral("x"))},
    {"analyticsProvider", QVariant(QStringLiteral("datafast")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"analyticsRange", QVariant(QStringLiteral("7D")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"googleClientID", QVariant(QStringLiteral("")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"googleAccountEmail", QVariant(), QVariant(QStringLiteral("x")), QVariant(QStringLiteral("x")), QVariant(qlonglong(1))},
    {"ga4Property", QVariant(), QVariant(QStringLiteral("x")), QVariant(QStringLiteral("x")), QVariant(qlonglong(1))},
    {"ga4PropertyName", QVariant(), QVariant(QStringLiteral("x")), QVariant(QStringLiteral("x")), QVariant(qlonglong(1))},
    {"gscSite", QVariant(), QVariant(QStringLiteral("x")), QVariant(QStringLiteral("x")), QVariant(qlonglong(1))},
    {"datafastSiteName", QVariant(), QVariant(QStringLiteral("x")), QVariant(QStringLiteral("x")), QVariant(qlonglong(1))},
    {"releaseName", QVariant(QStringLiteral("Amber Finch 🐦")), QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("abc")), QVariant(qlonglong(5))},
    {"extendHoverArea", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"showEmojis", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"mirrorShape", QVariant(QStringLiteral("Rectangular")), QVariant(QStringLiteral("Circular")), QVariant(QStringLiteral("Circular")), QVariant(QStringLiteral("bogus"))},
    {"lightingEffect", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showCalendar", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"sliderUseAlbumArtColor", QVariant(QStringLiteral("White")), QVariant(QStringLiteral("Match album art")), QVariant(QStringLiteral("Match album art")), QVariant(QStringLiteral("bogus"))},
    {"customVisualizers", QVariant(QVariantList{}), QVariant(), QVariant(), QVariant(QStringLiteral("[]"))},
    {"musicControlSlots", QVariant(QVariantList{QStringLiteral("\"none\""), QStringLiteral("\"previous\""), QStringLiteral("\"playPause\""), QStringLiteral("\"next\""), QStringLiteral("\"none\"")}), QVariant(), QVariant(), QVariant(QStringLiteral("none"))},
    {"shelfTapToOpen", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    {"showFullEventTitles", QVariant(false), QVariant(true), QVariant(true), QVariant(QStringLiteral("yes"))},
    {"autoScrollToNextEvent", QVariant(true), QVariant(false), QVariant(false), QVariant(QStringLiteral("yes"))},
    };
    return rows;
}

// Adds nothing to its base; it gives these tests their suite name. GoogleTest builds a new fixture
// object for each test, so tests don't share its members.
class SettingsKeyTable : public test::ShellFixture {};

} // namespace

// Compares the table with the registry in both directions, so a key added, dropped or renamed on
// one side fails here until the other side follows.
TEST_F(SettingsKeyTable, DeclaresExactlyTheTableKeys)
{
    // The sets compared below swallow duplicates, so the counts have to catch them: a table with
    // one name repeated would have 129 rows but still produce a matching set. Adding a key means
    // adding its row and raising both numbers.
    ASSERT_EQ(keyTable().size(), size_t(128));
    ASSERT_EQ(KeyRegistry::shared().all().size(), size_t(128));
    // Checks lookup by name separately from the full listing, and prints the name of a key that
    // can't be found.
    for (const KeyRow& row : keyTable())
        EXPECT_NE(KeyRegistry::shared().find(row.name), nullptr) << row.name;

    // The keys that registered themselves are the table's, none missing and none extra.
    std::set<QString> table;
    for (const KeyRow& row : keyTable())
        table.insert(QString::fromUtf8(row.name));
    // Sets are sorted, so neither the order of registration nor the order of the rows affects the
    // comparison.
    std::set<QString> registered;
    for (const KeyInfo& info : KeyRegistry::shared().all())
        registered.insert(info.name);
    EXPECT_EQ(registered, table);
}

// Takes each row through one fixed sequence: untouched, first read, sample write, unreadable
// object, then nil for optional keys. Later steps lean on earlier ones, so they can't be
// reordered. All rows share one store, and a row that isn't optional leaves its unreadable object
// behind under its own name.
TEST_F(SettingsKeyTable, EveryKeyDefaultsRegistersWritesAndIgnoresWrongKinds)
{
    for (const KeyRow& row : keyTable()) {
        // Adds the key's name to any failure in this pass; without it a failing line wouldn't tell
        // which row was at fault.
        SCOPED_TRACE(row.name);
        const KeyInfo* info = KeyRegistry::shared().find(row.name);
        // Has to be an ASSERT because info is dereferenced below. A failure here ends the whole
        // test, so later rows aren't checked.
        ASSERT_NE(info, nullptr);
        // Must come before the first read. It shows that finding a key registers nothing, so the
        // registration seen afterwards was caused by the read.
        EXPECT_FALSE(store->isRegistered(row.name));

        // First use registers the stored form of the default; optional keys register nothing.
        const QVariant defaultRead = info->readVariant(*store);
        // True for a key with a default and false for an optional one. For menubarIcon the read
        // has just registered true; for lastHydrationNudge there is nothing to register.
        EXPECT_EQ(store->isRegistered(row.name), row.storedDefault.isValid());
        // Nothing has been stored yet, so this plain lookup falls through to the registered
        // default. For an optional key both sides are invalid variants.
        EXPECT_EQ(store->object(row.name), row.storedDefault);
        // Ties the key's own optional flag to the missing default in the table, so the two can't
        // drift apart.
        EXPECT_EQ(info->optional, !row.storedDefault.isValid());
        // Registering a default must not count as storing a value, otherwise a key that was merely
        // read would look as if it had been set.
        EXPECT_FALSE(store->hasStored(row.name));

        // Keys without a sample go straight to the unreadable object; several of them are written
        // through their typed form in other tests.
        if (row.sample.isValid()) {
            // Goes through the untyped entry point, so the key has to accept the QML form and
            // convert it. The int 3840 for filesResize must succeed even though text is stored.
            EXPECT_TRUE(info->writeVariant(*store, row.sample));
            // Looks at the stored entry itself, not at a lookup that could fall back to the
            // default, so a write that did nothing can't pass.
            EXPECT_EQ(store->storedObject(row.name), row.storedSample);
            // Needed besides the comparison above, because QVariant equality converts between
            // number types: an int 7 equals a qlonglong 7. Only the type id shows that the stored
            // form is exact.
            EXPECT_EQ(store->storedObject(row.name).typeId(), row.storedSample.typeId());
        }

        // A stored object of the wrong kind reads as the default and stays as it is.
        ASSERT_TRUE(store->setObject(row.name, row.wrongKind));
        // defaultRead was taken before the sample write, so this also shows that the sample
        // doesn't linger. For menubarIcon false was written, then the text yes; the read gives
        // true again.
        EXPECT_EQ(info->readVariant(*store), defaultRead);
        // Reading must not repair or delete what it can't understand; the object is replaced only
        // by a later write.
        EXPECT_EQ(store->storedObject(row.name), row.wrongKind);

        // Optional keys: nil removes the entry.
        if (info->optional) {
            // An invalid QVariant stands for nil. The unreadable object from the step above is
            // still stored, so there is an entry to remove even in rows without a sample.
            EXPECT_TRUE(info->writeVariant(*store, QVariant()));
            EXPECT_FALSE(store->hasStored(row.name));
            // With the entry gone and no default to fall back on, the read is nil as well.
            EXPECT_FALSE(info->readVariant(*store).isValid());
        }
    }
}

// Reads defaults through the typed keys, which covers the step the table leaves out: turning a
// stored form into the C++ value that callers get.
TEST_F(SettingsKeyTable, NamedDefaults)
{
    // EXPECT_DOUBLE_EQ allows for rounding in the last places, which suits fractions such as 0.3
    // that binary can't hold exactly.
    EXPECT_DOUBLE_EQ(read(keys::minimumHoverDuration), 0.3);
    EXPECT_DOUBLE_EQ(read(keys::gestureSensitivity), 200);
    EXPECT_EQ(read(keys::clipboardHistoryLimit), 200);
    EXPECT_EQ(read(keys::messageDraft), QStringLiteral("Hello from the notch ✨"));
    EXPECT_EQ(read(keys::releaseName), QStringLiteral("Amber Finch 🐦"));
    // The registered default is five quoted JSON texts, one for each slot. The none entries at
    // both ends are real elements and have to survive decoding, so the list keeps its length of
    // five.
    EXPECT_EQ(read(keys::musicControlSlots),
              (QList<MusicControlButton>{MusicControlButton::none, MusicControlButton::previous,
                                         MusicControlButton::playPause, MusicControlButton::next,
                                         MusicControlButton::none}));
    EXPECT_EQ(read(keys::agentTargetsEnabled), (QStringList{"claude", "codex", "cursor"}));
    // The default is stored as JSON text with the single key all, and the typed read turns it into
    // the state that reports isAll.
    EXPECT_TRUE(read(keys::calendarSelectionState).isAll());
    // The stored default text has to decode to the same value as a default-constructed
    // ActivityDay.
    EXPECT_EQ(read(keys::activityToday), ActivityDay{});
}

// Stored texts must match a raw value exactly, letter case included, and numbers and booleans
// aren't converted. Near misses are paired with exact texts to show that the exact ones do get
// through.
TEST_F(SettingsKeyTable, ReadsThatFallBackToTheDefault)
{
    // Differs from the raw value nowPlayingOnly in its first letter, so the read ends at the
    // default, which is that same case.
    store->setObject("hideDuvivOption", QStringLiteral("NowPlayingOnly"));
    EXPECT_EQ(read(keys::hideDuvivOption), HideDuvivOption::nowPlayingOnly);
    // Here the two outcomes differ: a match that ignored case would give showHUD, while the
    // fallback gives openSettings.
    store->setObject("optionKeyAction", QStringLiteral("show hud"));
    EXPECT_EQ(read(keys::optionKeyAction), OptionKeyAction::openSettings);
    store->setObject("optionKeyAction", QStringLiteral("Show HUD"));
    EXPECT_EQ(read(keys::optionKeyAction), OptionKeyAction::showHUD);
    // This is the name of the C++ case, not its raw value, which is Default. The read lands on
    // standard because that is the key's default.
    store->setObject("sneakPeekStyles", QStringLiteral("standard"));
    EXPECT_EQ(read(keys::sneakPeekStyles), SneakPeekStyle::standard);
    store->setObject("sneakPeekStyles", QStringLiteral("Inline"));
    EXPECT_EQ(read(keys::sneakPeekStyles), SneakPeekStyle::inlineStyle);
    // Digits held as text aren't parsed for an integer key, so the limit stays at 200 and doesn't
    // become 500.
    store->setObject("clipboardHistoryLimit", QStringLiteral("500"));
    EXPECT_EQ(read(keys::clipboardHistoryLimit), 200);
    // The number 0 isn't taken as false. The key defaults to true, so a conversion would show up
    // here.
    store->setObject("menubarIcon", qlonglong(0));
    EXPECT_TRUE(read(keys::menubarIcon));
}

// Some defaults are worked out from the state of a shared service. That happens once for each
// store, at the key's first read, and the registered result holds even if the service changes
// later.
TEST_F(SettingsKeyTable, ComputedDefaultsAreFixedAtFirstUse)
{
    // Must be set before the first read of mediaController. With it set the default is Apple
    // Music; the key table expects Now Playing without it.
    MusicManager::shared().setNowPlayingDeprecated(true);
    EXPECT_EQ(read(keys::mediaController), MediaControllerType::appleMusic);
    // The condition is undone, yet the next read still gives Apple Music, because the default is
    // already registered. This also puts the shared manager back to false for other tests.
    MusicManager::shared().setNowPlayingDeprecated(false);
    EXPECT_EQ(read(keys::mediaController), MediaControllerType::appleMusic);
    // A plain lookup by name sees the same fixed default, in its stored raw text.
    EXPECT_EQ(store->object("mediaController"), QVariant(QStringLiteral("Apple Music")));

    // The provider list starts empty: the default stays "System Share Menu" for the run.
    EXPECT_EQ(read(keys::quickShareProvider), QStringLiteral("System Share Menu"));
    // Filling the list after the first read changes nothing for this store; the next read still
    // returns the registered name.
    QuickShareService::shared().setAvailableProviders({{"Messages", {}, true}, {"AirDrop", {}, false}});
    EXPECT_EQ(read(keys::quickShareProvider), QStringLiteral("System Share Menu"));

    // In a new store (a new run) the filled list decides.
    SettingsStore next;
    // This store has no registered default, so the choice is made afresh from the filled list.
    // AirDrop is picked although Messages comes first, so position in the list doesn't decide
    // here.
    EXPECT_EQ(read(keys::quickShareProvider, next), QStringLiteral("AirDrop"));
    QuickShareService::shared().setAvailableProviders({{"Messages", {}, true}});
    // A third store is needed because the second has AirDrop fixed as its default by now. With
    // Messages as the only entry, Messages is chosen.
    SettingsStore third;
    EXPECT_EQ(read(keys::quickShareProvider, third), QStringLiteral("Messages"));
    // The service outlives this test. Leaving the list filled would change the quickShareProvider
    // default for a test run later in the same process, and the key table expects System Share
    // Menu.
    QuickShareService::shared().setAvailableProviders({});
}

// For an optional key an empty optional means removing the entry. It isn't stored as a value of
// its own.
TEST_F(SettingsKeyTable, NilRemovesAndOptionalReadsNil)
{
    // The nullopt is the end date, so the record also shows that a missing date comes back as
    // missing.
    TaskFocusState s{"t1", "Write", 1500, std::nullopt, 1500, false};
    ASSERT_TRUE(write(keys::taskFocusState, std::optional<TaskFocusState>(s)));
    EXPECT_EQ(read(keys::taskFocusState), s);
    // Removal counts as a successful write, so it returns true, unlike a value that can't be
    // converted.
    ASSERT_TRUE(write(keys::taskFocusState, std::optional<TaskFocusState>()));
    EXPECT_FALSE(store->hasStored("taskFocusState"));
    // The key has no default, so once the entry is gone the read gives nullopt and not an empty
    // record.
    EXPECT_EQ(read(keys::taskFocusState), std::nullopt);
}

// A failed conversion returns false and leaves the earlier value alone. It must not be treated as
// nil, which would delete the entry.
TEST_F(SettingsKeyTable, AWriteThatCannotBeConvertedKeepsTheStoredValue)
{
    // A good date has to be stored first, otherwise there would be nothing to show that the failed
    // write keeps it.
    ASSERT_TRUE(write(keys::lastHydrationNudge, std::optional<QDateTime>(QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC))));
    // The optional does hold a value, a default-constructed QDateTime, which is invalid. That
    // makes it a failed write and not a removal.
    EXPECT_FALSE(write(keys::lastHydrationNudge, std::optional<QDateTime>(QDateTime())));   // invalid date
    EXPECT_EQ(read(keys::lastHydrationNudge), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC));
    // The failure is also reported in the diagnostics text, so a caller that ignores the return
    // value still leaves a trace.
    EXPECT_TRUE(diagnostics.contains("❌"));
}

// An observer is called once on starting, with the current value as both old and new, and then
// with the old and new value at each change of its own key.
TEST_F(SettingsKeyTable, ObservationStartsWithTheCurrentValueThenEachChange)
{
    // Stored before observing and different from the default of false, so the first event proves
    // that the stored value is what gets reported.
    write(keys::hudReplacement, true);
    QObject context;
    std::vector<std::pair<bool, bool>> events;
    observe<bool>(keys::hudReplacement, &context, [&](bool o, bool n) { events.emplace_back(o, n); });
    write(keys::hudReplacement, false);
    write(keys::hudReplacement, true);
    // A change under another name must add no event.
    store->setObject("somethingElse", true);
    // Removing the stored true uncovers the default false, which observers see as an ordinary
    // change from true to false.
    reset(keys::hudReplacement);   // back to the default
    // The four pairs are the start, the write of false, the write of true and the reset. No event
    // loop is run before this comparison, so the callbacks must already have been made.
    EXPECT_EQ(events, (std::vector<std::pair<bool, bool>>{{true, true}, {true, false}, {false, true}, {true, false}}));
}

// A binding finds its key by name and works on the store it is given, which lets QML use a key
// without its C++ type. Changes have to travel both ways between binding and store.
TEST_F(SettingsKeyTable, QmlBindingReadsWritesAndFollowsChanges)
{
    SettingBinding binding("minimumHoverDuration", store.get());
    int changes = 0;
    // Counts signals from both directions; the total is checked once both kinds of change have
    // happened.
    QObject::connect(&binding, &SettingBinding::valueChanged, [&] { ++changes; });
    EXPECT_DOUBLE_EQ(binding.value().toDouble(), 0.3);
    binding.setValue(0.5);
    // The value has reached the store as a double, not just the binding's own copy.
    EXPECT_EQ(store->storedObject("minimumHoverDuration"), QVariant(0.5));
    // Written past the binding, so the binding must follow the store to show 0.7.
    write(keys::minimumHoverDuration, 0.7);
    EXPECT_DOUBLE_EQ(binding.value().toDouble(), 0.7);
    // One signal for its own write of 0.5 and one for the outside write of 0.7. A binding that
    // announced its own write twice would give three.
    EXPECT_EQ(changes, 2);

    // An enum key appears to QML as its raw text, and is set by the same text.
    SettingBinding mode("hideDuvivOption", store.get());
    EXPECT_EQ(mode.value().toString(), "nowPlayingOnly");
    mode.setValue("never");
    EXPECT_EQ(read(keys::hideDuvivOption), HideDuvivOption::never);
    // A rejected write keeps the earlier choice. It doesn't drop to the default, nowPlayingOnly,
    // as a read of an unreadable stored object would.
    mode.setValue("Never");   // no such case: nothing changes
    EXPECT_EQ(read(keys::hideDuvivOption), HideDuvivOption::never);
}
