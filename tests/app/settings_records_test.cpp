/*
 * Checks how structured settings are turned into stored objects and back, down to the exact JSON
 * text. Values are written through typed keys and inspected as raw store entries, or raw entries
 * are planted and read through the typed keys. Between them the tests fix the text format, the
 * handling of missing and unreadable parts, and the raw values of enums. Changing any expected
 * text here means that settings already stored would no longer read the same.
 */
#include "TestSupport.h"
#include "duviv/DuvivSettings.h"
#include "media/MediaSettings.h"
#include "calendar/CalendarSettings.h"
#include "tasks/TasksSettings.h"
#include "home/HomeSettings.h"
#include "settings/SettingsWindowSettings.h"
#include "tools/filepress/FilePressSettings.h"
#include "tools/timers/TimersSettings.h"
#include "tools/units/UnitsSettings.h"

#include <QJsonObject>
#include <cmath>

using namespace tindral;

namespace {
// The write calls below name no store, yet their results are checked through store, so both must
// refer to the same one.
class SettingsRecords : public test::ShellFixture {};

// Id, name and address are the same on each call, so two results differ in speed alone. The
// address contains a space to exercise URL encoding.
CustomVisualizer visualizer(double speed)
{
    return CustomVisualizer{QUuid("{8b1e9a36-9c1f-4a3e-bb1e-0f1c2d3e4f50}"), "Bars",
                            QUrl("https://example.org/a b.json"), speed};
}
} // namespace

TEST_F(SettingsRecords, ExactJsonTexts)
{
    // Each write is a callable because the keys have different value types; the stored result is
    // then looked up by the key's text name.
    struct Case {
        const char* what;
        std::function<void()> write;
        const char* key;
        QVariant stored;
    };
    // Ten seconds after the start of 2001 in UTC. Dates are stored as seconds from that moment, so
    // endsAt becomes 10.
    const QDateTime t(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC);
    // Texts are compared whole, so key order counts: keys are sorted with capitals first, which
    // puts UUID before name. The UUID loses its braces and turns upper case, and the space in the
    // address becomes %20.
    const std::vector<Case> cases{
        {"press format as JSON string", [] { write(keys::filesFormat, PressFormat::png); }, "filesFormat",
         QStringLiteral("\"png\"")},
        {"press resize as JSON number", [] { write(keys::filesResize, PressResize::medium); }, "filesResize",
         QStringLiteral("2048")},
        {"unit category", [] { write(keys::unitsCategory, UnitCategory::currency); }, "unitsCategory",
         QStringLiteral("\"currency\"")},
        {"visualizer with sorted keys and upper-case UUID",
         [] { write(keys::selectedVisualizer, std::optional(visualizer(1.5))); }, "selectedVisualizer",
         QStringLiteral("{\"UUID\":\"8B1E9A36-9C1F-4A3E-BB1E-0F1C2D3E4F50\",\"name\":\"Bars\",\"speed\":1.5,"
                        "\"url\":\"https://example.org/a%20b.json\"}")},
        {"calendar all", [] { write(keys::calendarSelectionState, CalendarSelectionState::all()); },
         "calendarSelectionState", QStringLiteral("{\"all\":{}}")},
        {"calendar selected, empty set",
         [] { write(keys::calendarSelectionState, CalendarSelectionState::selected({})); },
         "calendarSelectionState", QStringLiteral("{\"selected\":{\"_0\":[]}}")},
        {"activity day", [] { write(keys::activityToday, ActivityDay{"2026-12-16", 61.5}); }, "activityToday",
         QStringLiteral("{\"day\":\"2026-12-16\",\"seconds\":61.5}")},
        {"focus session with a 2001-based date",
         [t] { write(keys::taskFocusState, std::optional(TaskFocusState{"A", "Plan", 1500, t, 1500, true})); },
         "taskFocusState",
         QStringLiteral("{\"duration\":1500,\"enabledFocusMode\":true,\"endsAt\":10,\"remainingWhenPaused\":1500,"
                        "\"taskID\":\"A\",\"title\":\"Plan\"}")},
        {"slots one JSON text each",
         [] { write(keys::musicControlSlots, QList<MusicControlButton>{MusicControlButton::none}); },
         "musicControlSlots", QVariantList{QStringLiteral("\"none\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.write();
        // Checked straight after its own write, since two cases use calendarSelectionState and the
        // later one overwrites the earlier.
        EXPECT_EQ(store->storedObject(c.key), c.stored);
    }
    // Relies on the last case having run. The stored text is four letters plus two quotation
    // marks, which makes six characters.
    EXPECT_EQ(store->storedObject("musicControlSlots").toList().first().toString().size(), 6);
}

// startedAt is deliberately left unset, to show that a missing date is omitted from the text and
// still reads back as missing.
TEST_F(SettingsRecords, TimerItemRoundTripsAndOmitsMissingDates)
{
    TimerItem item;
    item.id = "5E0C...";
    item.kind = TimerKind::pomodoro;
    item.title = "Focus";
    item.accent = TimerAccent::mint;
    item.duration = 1500;
    item.status = TimerStatus::running;
    // Twenty-five minutes past the start of 2001 is 25 × 60 = 1500 seconds, the number looked for
    // in the text below.
    item.endsAt = QDateTime(QDate(2001, 1, 1), QTime(0, 25), Qt::UTC);
    item.laps = {1.5, 3};
    item.phase = PomodoroPhase::shortBreak;
    item.completedFocus = 2;
    item.glassesDay = "2026-12-16";
    ASSERT_TRUE(write(keys::timerItems, QList<TimerItem>{item}));
    // The list is stored as one JSON text for each timer, so the first element is the whole
    // record.
    const QString text = store->storedObject("timerItems").toList().first().toString();
    EXPECT_TRUE(text.contains("\"endsAt\":1500")) << text.toStdString();
    EXPECT_FALSE(text.contains("startedAt"));
    EXPECT_TRUE(text.contains("\"phase\":\"shortBreak\""));
    EXPECT_EQ(read(keys::timerItems), QList<TimerItem>{item});
}

// In a list each element is decoded and encoded by itself, so one bad element costs only itself. A
// single optional value has no such fallback and reads as nil.
TEST_F(SettingsRecords, ArraysDropJustTheBadElementOnReadAndOnWrite)
{
    const QString good = QString::fromUtf8(json::text(visualizer(1).toJson()));
    const QString noSpeed = QStringLiteral(
        "{\"UUID\":\"8B1E9A36-9C1F-4A3E-BB1E-0F1C2D3E4F50\",\"name\":\"Bars\",\"url\":\"https://example.org/x.json\"}");
    // Five elements: a good one, one without speed, text that isn't JSON, a number, and the good
    // one again. Two remain, in order, and the duplicate is kept.
    store->setObject("customVisualizers", QVariantList{good, noSpeed, QStringLiteral("not json"), qlonglong(3), good});
    EXPECT_EQ(read(keys::customVisualizers), (QList<CustomVisualizer>{visualizer(1), visualizer(1)}));
    // The stored array is left as it was until the next write.
    EXPECT_EQ(store->storedObject("customVisualizers").toList().size(), 5);

    // Under the optional key the same element is unreadable as a whole: nil.
    store->setObject("selectedVisualizer", noSpeed);
    EXPECT_EQ(read(keys::selectedVisualizer), std::nullopt);

    // On write, an element JSON cannot hold is left out and the others stay.
    ASSERT_TRUE(write(keys::customVisualizers, QList<CustomVisualizer>{visualizer(2), visualizer(NAN), visualizer(3)}));
    // JSON has no number for NaN, so the middle element is dropped and the write still succeeds
    // with two.
    EXPECT_EQ(store->storedObject("customVisualizers").toList().size(), 2);
    EXPECT_EQ(read(keys::customVisualizers), (QList<CustomVisualizer>{visualizer(2), visualizer(3)}));

    // Slots stored without their quotation marks are unreadable, the rest stay.
    store->setObject("musicControlSlots", QVariantList{QStringLiteral("none"), QStringLiteral("\"next\"")});
    // The unreadable slot isn't replaced by a filler, so the list gets shorter.
    EXPECT_EQ(read(keys::musicControlSlots), QList<MusicControlButton>{MusicControlButton::next});
}

// Takes each text through the decoder directly and through the settings key. The key hides a
// decoding failure behind its default, so both views are needed.
TEST_F(SettingsRecords, CalendarSelectionDecoding)
{
    struct Case {
        const char* text;
        bool readable;
        bool isAll;
        int count;
    };
    // Exactly one key is accepted, and its value must be an object. What is inside all is ignored,
    // identifiers form a set, so a, b, a counts 2, and an identifier that isn't text spoils the
    // whole value.
    const std::vector<Case> cases{
        {"{\"all\":{\"ignored\":1}}", true, true, 0},
        {"{\"selected\":{\"_0\":[\"a\",\"b\",\"a\"]}}", true, false, 2},
        {"{\"selected\":{\"_0\":[]}}", true, false, 0},
        {"{\"all\":{},\"selected\":{\"_0\":[\"a\"]}}", false, true, 0},
        {"{}", false, true, 0},
        {"{\"all\":true}", false, true, 0},
        {"{\"selected\":{\"_0\":[1]}}", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The parse result is dereferenced unchecked, so each text in the table has to be valid
        // JSON even where the decoder rejects it.
        auto decoded = CalendarSelectionState::fromJson(*json::parse(c.text));
        EXPECT_EQ(decoded.has_value(), c.readable);
        store->setObject("calendarSelectionState", QString::fromUtf8(c.text));
        const CalendarSelectionState s = read(keys::calendarSelectionState);
        // For the unreadable rows this is true through the key's default of all, which is why
        // readable is checked separately above.
        EXPECT_EQ(s.isAll(), c.isAll);
        EXPECT_EQ(s.identifiers().size(), c.count);
    }
    // Called for its side effect: the error text belongs to the latest failed decode, and the loop
    // ended on a different failure.
    CalendarSelectionState::fromJson(*json::parse("{}"));
    EXPECT_EQ(CalendarSelectionState::lastDecodeError(), "Invalid number of keys found, expected one.");
}

TEST_F(SettingsRecords, VisualizerEqualityAndHash)
{
    EXPECT_EQ(visualizer(1), visualizer(1));
    EXPECT_NE(visualizer(1), visualizer(1.5));
    // Equal values must hash alike for use in hashed containers. Unequal values may still collide,
    // so that isn't tested.
    EXPECT_EQ(qHash(visualizer(1)), qHash(visualizer(1)));
    // Starts from a complete record and takes out one field, so the failure below can only come
    // from the missing speed.
    QJsonObject missing = visualizer(1).toJson().toObject();
    missing.remove("speed");
    EXPECT_FALSE(CustomVisualizer::fromJson(missing).has_value());
}

// Raw values are what the store holds, so renaming a C++ case is harmless while changing its raw
// text makes stored choices unreadable.
TEST_F(SettingsRecords, EnumRawValues)
{
    EXPECT_EQ(fromRawValue<OptionKeyAction>("Show HUD"), OptionKeyAction::showHUD);
    EXPECT_EQ(fromRawValue<OptionKeyAction>("show hud"), std::nullopt);
    EXPECT_EQ(fromRawValue<SneakPeekStyle>("Default"), SneakPeekStyle::standard);
    // The case name isn't accepted in place of the raw value Default.
    EXPECT_EQ(fromRawValue<SneakPeekStyle>("standard"), std::nullopt);
    EXPECT_EQ(allCases<MediaControllerType>().size(), 4);
    EXPECT_EQ(rawValue(WindowHeightMode::custom), "Custom height");
    EXPECT_EQ(rawValue(SliderColorEnum::albumArt), "Match album art");
    EXPECT_EQ(rawValue(MirrorShapeEnum::circle), "Circular");
    EXPECT_EQ(kMediaControllerChanged, "mediaControllerChanged");
}
