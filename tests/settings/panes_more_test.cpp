/*
 * Drives the models behind the settings panes without a window: a test sets stored values or
 * replaces hooks, calls the model, then checks what it shows, stores or posts. The hooks sit in
 * one shared SettingsServices object, so the fixture saves it before each test and restores it
 * afterwards. Stored values are also changed behind a model's back, through the set helper or the
 * typed write, to check that the model follows. Posts may wait on the fixture's clock, which then
 * has to be run before they can be counted. The final test replaces the calendar hooks' answers
 * with a CalendarManager over a stub service.
 */
#include "TestSupport.h"
#include "calendar/CalendarManager.h"
#include "calendar/CalendarService.h"
#include "calendar/CalendarSettings.h"
#include "media/AccentColor.h"
#include "platform/NotificationCenter.h"
#include "platform/SettingsStore.h"
#include "platform/VdirCalendarStore.h"
#include "settings/AdvancedPaneModel.h"
#include "settings/AppearancePaneModel.h"
#include "settings/CalendarPaneModel.h"
#include "settings/HomePaneModel.h"
#include "settings/ShelfPaneModel.h"
#include "settings/SettingsWindowSettings.h"
#include "settings/VisualizerListModel.h"
#include "shell/SettingsServices.h"
#include "shell/VessaViewCoordinator.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

using namespace tindral;

namespace {

// Turns the event loop until the condition holds or the time is up, so that work finishing through
// events can complete. The condition is asked once more at the end, so success during the last
// turn still counts.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The features' hooks replaced by the test's for each case, and put back afterwards.
class PanesMoreTest : public test::ShellFixture {
protected:
    // The copy is taken after the base set-up and put back before the base tear-down. Tests
    // install lambdas that refer to their own local variables, so a hook left behind would point
    // at variables that no longer exist.
    void SetUp() override
    {
        ShellFixture::SetUp();
        saved = SettingsServices::shared();
    }
    void TearDown() override
    {
        SettingsServices::shared() = saved;
        ShellFixture::TearDown();
    }
    // A fresh PaneModel is made for each read, so the answer cannot come from state held in the
    // model under test.
    QVariant get(const QString& key) const { return PaneModel(QStringList()).value(key); }
    // A failed ASSERT leaves this helper and not the calling test, which records the failure and
    // carries on.
    void set(const QString& key, const QVariant& v) { ASSERT_TRUE(PaneModel(QStringList()).setValue(key, v)) << key.toStdString(); }
    // Counts the posts of one name made while act runs. Posts that wait for the clock count only
    // if act runs the clock itself. The observer must be removed before returning because it
    // refers to the local counter.
    int posts(const QString& name, const std::function<void()>& act)
    {
        int n = 0;
        const auto token = NotificationCenter::shared().addObserver(name, nullptr, [&](const Notification&) { ++n; });
        act();
        NotificationCenter::shared().removeObserver(token);
        return n;
    }
    SettingsServices& services() { return SettingsServices::shared(); }
    SettingsServices saved;
};

// Takes one field from each row as text, so a whole column compares against a list in one step.
// Booleans come out as "true" or "false", and a missing field as an empty string.
QStringList column(const QVariantList& rows, const char* field)
{
    QStringList out;
    for (const QVariant& r : rows)
        out << r.toMap().value(QLatin1String(field)).toString();
    return out;
}

} // namespace

// ---- Home -----------------------------------------------------------------------------------

TEST_F(PanesMoreTest, HomeEnablementTable)
{
    CalendarAccess access = CalendarAccess::notDetermined;
    QSet<QString> installed;
    // The hooks refer to the local variables, so assigning to access or installed later changes
    // their answers without installing them again.
    services().tasksAuthorization = [&] { return access; };
    services().agentInstalled = [&](const QString& raw) { return installed.contains(raw); };
    services().agentWebHost = [] { return QStringLiteral("claude.ai"); };

    // Test buttons: a name with something besides white space.
    HomePaneModel model;
    // Tabs and line ends count as blank too. A name padded with spaces is accepted as it stands,
    // without being trimmed in the store first.
    for (const auto& [name, enabled] : std::vector<std::pair<QString, bool>>{
             {"", false}, {"   ", false}, {" \n\t", false}, {"x", true}, {"  my focus  ", true}}) {
        set("focusShortcutName", name);
        EXPECT_EQ(model.focusTestEnabled(), enabled) << name.toStdString();
    }

    // The list picker: tasks shown and full access, nothing else.
    for (bool shown : {true, false})
        for (CalendarAccess a : {CalendarAccess::notDetermined, CalendarAccess::restricted, CalendarAccess::denied,
                                 CalendarAccess::fullAccess, CalendarAccess::writeOnly}) {
            set("homeShowTasks", shown);
            access = a;
            SCOPED_TRACE(testing::Message() << "shown " << shown << " access " << int(a));
            // Write-only access is not enough: of the ten combinations just one, shown with full
            // access, enables the picker.
            EXPECT_EQ(model.listPickerEnabled(), shown && a == CalendarAccess::fullAccess);
            EXPECT_EQ(model.tasksControlsEnabled(), shown);
            // The button depends on access alone, so it is offered even while tasks are hidden.
            EXPECT_EQ(model.accessButtonShown(), a != CalendarAccess::fullAccess);
            // After a refusal or a restriction the text points to the privacy settings.
            // Undetermined and write-only access still offer to ask.
            if (a != CalendarAccess::fullAccess)
                EXPECT_EQ(model.accessButtonText(), (a == CalendarAccess::denied || a == CalendarAccess::restricted)
                                                        ? "Open Reminders Privacy Settings"
                                                        : "Allow Reminders Access");
        }

    // The agents: Claude always usable; the others only when installed; none while the hand-off is off.
    struct Case {
        // One row of the table: the switch, the programs found, and the expected state and note of
        // each agent in the fixed order checked below.
        bool handoff;
        QSet<QString> installed;
        QList<bool> enabled;   // claude, codex, cursor
        QStringList notes;
    };
    for (const Case& c : {Case{true, {}, {true, false, false}, {"Opens claude.ai in your browser", "Not installed", "Not installed"}},
                          Case{true, {"codex"}, {true, true, false}, {"Opens claude.ai in your browser", "", "Not installed"}},
                          Case{true, {"claude", "codex", "cursor"}, {true, true, true}, {"", "", ""}},
                          Case{false, {"claude", "codex", "cursor"}, {false, false, false}, {"", "", ""}}}) {
        set("agentHandoffEnabled", c.handoff);
        installed = c.installed;
        // The model keeps what it last learned about installed programs, so a change to the local
        // set goes unseen until this call.
        model.refreshInstalledAgents();
        const QVariantList rows = model.agents();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(column(rows, "raw"), QStringList({"claude", "codex", "cursor"}));
        // The browser note belongs to the first agent when it is missing, and it is gone once that
        // program is installed. With the hand-off off and everything installed the rows are
        // disabled but carry no note.
        EXPECT_EQ(column(rows, "note"), c.notes);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rows.at(i).toMap().value("enabled").toBool(), c.enabled.at(i)) << i;
        EXPECT_EQ(model.promptEnabled(), c.handoff);
    }

    // The installed state is kept, not asked for while drawing.
    int asked = 0;
    services().agentInstalled = [&](const QString&) { ++asked; return true; };
    model.agents();
    model.agents();
    EXPECT_EQ(asked, 0);
    model.refreshInstalledAgents();
    // One question for each of the three agents.
    EXPECT_EQ(asked, 3);
}

TEST_F(PanesMoreTest, HomeAgentSwitchedOffThenOnIsAppendedOnce)
{
    HomePaneModel model;
    set("agentTargetsEnabled", QStringList({"claude", "codex", "cursor"}));
    // Switching off takes the name out and keeps the order of the rest. Switching on appends, so
    // "codex" returns at the end and not in its old middle place.
    model.setAgentEnabled("codex", false);
    EXPECT_EQ(get("agentTargetsEnabled").toStringList(), QStringList({"claude", "cursor"}));
    model.setAgentEnabled("codex", true);
    EXPECT_EQ(get("agentTargetsEnabled").toStringList(), QStringList({"claude", "cursor", "codex"}));
    // On again while on: moved to the end, still once; copies stored elsewhere are merged.
    set("agentTargetsEnabled", QStringList({"cursor", "claude", "cursor"}));
    model.setAgentEnabled("cursor", true);
    EXPECT_EQ(get("agentTargetsEnabled").toStringList(), QStringList({"claude", "cursor"}));
    // Switching off the last agent must leave an empty list, with nothing filled in to replace it.
    model.setAgentEnabled("cursor", false);
    model.setAgentEnabled("claude", false);
    EXPECT_EQ(get("agentTargetsEnabled").toStringList(), QStringList());
}

TEST_F(PanesMoreTest, HomeListPickerPlaceholderAndRefreshRule)
{
    QList<SettingsCalendar> lists{{"a", "Errands", Qt::red}, {"b", "Work", Qt::blue}};
    int refreshes = 0, forgets = 0;
    services().tasksAuthorization = [] { return CalendarAccess::fullAccess; };
    services().taskLists = [&] { return lists; };
    // The callback runs at once, so a reload is over before the call that caused it returns. It
    // may be empty, hence the test before calling it.
    services().refreshTasks = [&](SettingsServices::Then then) { ++refreshes; if (then) then(); };
    services().forgetTasksList = [&] { ++forgets; };

    HomePaneModel model;
    EXPECT_EQ(refreshes, 0);   // not shown yet
    // The reload hangs on the change from hidden to shown; a second call with true changes nothing
    // and must not load again.
    model.setShown(true);
    EXPECT_EQ(refreshes, 1);   // once per showing
    model.setShown(true);
    EXPECT_EQ(refreshes, 1);

    // Nothing stored: "Duviv Tasks" with the stored (empty) id stands first and is chosen.
    EXPECT_EQ(column(model.listEntries(), "title"), QStringList({"Duviv Tasks", "Errands", "Work"}));
    EXPECT_EQ(column(model.listEntries(), "id"), QStringList({"", "a", "b"}));
    // The index counts rows as displayed, placeholder included, so it shifts by one when the
    // placeholder appears or goes.
    EXPECT_EQ(model.listIndex(), 0);

    // A stored list that exists: no placeholder.
    set("tasksReminderListID", "b");
    EXPECT_EQ(column(model.listEntries(), "title"), QStringList({"Errands", "Work"}));
    // No placeholder now, so "a" is row 0 and "b" is row 1.
    EXPECT_EQ(model.listIndex(), 1);
    // A deleted list: the placeholder carries its id.
    set("tasksReminderListID", "gone");
    EXPECT_EQ(column(model.listEntries(), "id"), QStringList({"gone", "a", "b"}));
    EXPECT_EQ(model.listIndex(), 0);
    EXPECT_EQ(refreshes, 1);   // changes from elsewhere reload nothing
    EXPECT_EQ(forgets, 0);

    // Choosing a list stores it, forgets the resolved one and reloads once.
    model.chooseList(1);
    // The placeholder for "gone" still held row 0 when row 1 was chosen, so the choice was "a".
    // Storing it removes the placeholder and "a" moves up to row 0, which is why choosing row 0
    // next is the same list again.
    EXPECT_EQ(get("tasksReminderListID").toString(), "a");
    EXPECT_EQ(forgets, 1);
    EXPECT_EQ(refreshes, 2);
    model.chooseList(0);   // the same list again: nothing
    model.chooseList(9);   // out of range: nothing
    EXPECT_EQ(forgets, 1);
    EXPECT_EQ(refreshes, 2);

    // Hidden and shown again: one more reload.
    model.setShown(false);
    model.setShown(true);
    EXPECT_EQ(refreshes, 3);

    // The stepper: 5 to 180 in fives.
    EXPECT_EQ(model.focusLengthText(), "Default focus length: 25 min");
    // Four steps lead from 25 down to 5; the other six must have no effect.
    for (int i = 0; i < 10; ++i)
        model.stepFocusLength(-1);
    EXPECT_EQ(get("taskDefaultFocusMinutes").toLongLong(), 5);
    EXPECT_FALSE(model.canDecreaseFocusLength());
    // From 5 to 180 takes 35 steps of five, so the last five of these press against the upper
    // limit.
    for (int i = 0; i < 40; ++i)
        model.stepFocusLength(1);
    EXPECT_EQ(get("taskDefaultFocusMinutes").toLongLong(), 180);
    EXPECT_FALSE(model.canIncreaseFocusLength());
}

TEST_F(PanesMoreTest, HomePinsAndResets)
{
    QList<DuvivViews> pins{DuvivViews::timers, DuvivViews::weather};
    QList<DuvivViews> toggled;
    int resets = 0, wellness = 0;
    services().pinnedPages = [&] { return pins; };
    services().togglePin = [&](DuvivViews v) { toggled << v; pins.removeAll(v); };
    services().resetQuickAccess = [&] { ++resets; };
    services().resetWellnessHistory = [&] { ++wellness; };
    HomePaneModel model;
    EXPECT_EQ(column(model.pinned(), "title"), QStringList({"Timers", "Weather"}));
    model.unpin("weather");
    model.unpin("clipboard");   // not pinned: unpinning must not pin it
    // A name that matches no page must be dropped before it reaches the hook.
    model.unpin("nonsense");
    // Toggling a page that is not pinned would pin it, so the hook may hear of "weather" alone out
    // of the three calls.
    EXPECT_EQ(toggled, QList<DuvivViews>{DuvivViews::weather});
    model.resetQuickAccess();
    model.resetWellness();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(wellness, 1);
}

TEST_F(PanesMoreTest, HomeFocusTestRunsTheNamedProgramWithOnAndOff)
{
    // A stand-in program in the focus folder whose name holds spaces and quotes; it records
    // its arguments, one call per line.
    QTemporaryDir dir;
    const QString record = dir.filePath("record");
    const QString name = QStringLiteral("my \"focus\" it's $(touch pwned)");
    // The folder may not exist yet, and opening a file does not create its parent folders.
    QDir().mkpath(HomePaneModel::focusFolder());
    const QString program = HomePaneModel::focusFolder() + QLatin1Char('/') + name;
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Each run appends the number of arguments and then every argument after a bar, so "1|on"
    // means one argument, "on". Only %1 is filled in with the record's path; the %s marks are left
    // for the shell's printf.
    script.write(QStringLiteral("#!/bin/sh\n{ printf '%s' \"$#\"; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo; } >> '%1'\n")
                     .arg(record)
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A record that does not exist yet gives an empty list, so this can be polled before the first
    // run has written anything.
    auto lines = [&] {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    HomePaneModel model;
    set("focusShortcutName", QStringLiteral("  ") + name + QStringLiteral(" \n"));
    model.testFocus(true);
    // The first line must be there before the second run starts, or two programs running side by
    // side could append in either order.
    EXPECT_TRUE(waitFor([&] { return lines().size() == 1; }));
    model.testFocus(false);
    EXPECT_TRUE(waitFor([&] { return lines().size() == 2; }));
    EXPECT_EQ(lines(), QStringList({"1|on", "1|off"}));
    // The name holds a command substitution. Had a shell expanded it, a file called "pwned" would
    // now lie in the current folder.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
    // The script stands outside the temporary folder, so it is not deleted along with it.
    QFile::remove(program);

    // A blank name runs nothing.
    set("focusShortcutName", "   ");
    model.testFocus(true);
    EXPECT_EQ(lines().size(), 2);
}

// ---- Shelf ----------------------------------------------------------------------------------

TEST_F(PanesMoreTest, ShelfProvidersIconsAndCurrentlySelected)
{
    // A real picture is encoded in memory, so that one provider below has bytes that decode as an
    // image.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    QList<SettingsShareProvider> providers;
    std::function<void()> announce;
    int refreshes = 0;
    services().shareProviders = [&] { return providers; };
    services().refreshShareProviders = [&] { ++refreshes; };
    // Keeps the pane's callback so the test can fire it by hand. There is no real signal behind
    // it, hence the empty connection.
    services().observeShareProviders = [&](QObject*, std::function<void()> changed) {
        announce = std::move(changed);
        return QMetaObject::Connection();
    };
    set("quickShareProvider", "Email");
    ShelfPaneModel model;
    EXPECT_EQ(refreshes, 1);   // one refresh per pane
    EXPECT_EQ(model.providerIndex(), -1);   // nothing offered yet: no selection, no line
    EXPECT_TRUE(model.selected().isEmpty());

    providers = {{"Pixel (KDE Connect)", png}, {"Email", "not a picture"}, {"System Share Menu", {}}};
    // The list is replaced before the callback runs, so a pane that reads the providers inside it
    // finds the new ones.
    announce();
    ASSERT_EQ(model.providers().size(), 3);
    EXPECT_TRUE(model.providers().at(0).toMap().value("image").toString().startsWith("data:image/"));
    EXPECT_EQ(model.providers().at(1).toMap().value("image").toString(), "");   // the share symbol
    EXPECT_EQ(model.providers().at(2).toMap().value("image").toString(), "");
    // The stored "Email" is matched against the new list and found at row 1; the index was -1
    // until then without the stored choice being lost.
    EXPECT_EQ(model.providerIndex(), 1);
    EXPECT_EQ(model.selected().value("id").toString(), "Email");

    model.chooseProvider(2);
    EXPECT_EQ(get("quickShareProvider").toString(), "System Share Menu");
    EXPECT_EQ(model.selected().value("id").toString(), "System Share Menu");
    ShelfPaneModel second;
    // The second pane does its own refresh and stays alive, so both panes react to the changes
    // below.
    EXPECT_EQ(refreshes, 2);

    // Only the drag area switch is announced, on each change.
    EXPECT_EQ(posts("expandedDragDetectionChanged", [&] {
                  set("expandedDragDetection", false);
                  set("expandedDragDetection", true);
                  set("copyOnDrag", true);
                  set("vessaShelf", false);
              }),
              4);   // two panes, two changes each
}

// ---- Appearance ----------------------------------------------------------------------------

namespace {
// Each call gets a new identifier unless one is passed in, so two entries of the same name are
// still different entries.
CustomVisualizer visualizer(const char* name, double speed = 1.0, QUuid id = QUuid::createUuid())
{
    return CustomVisualizer{id, QLatin1String(name), QUrl(QStringLiteral("https://example.com/%1.json").arg(QLatin1String(name))), speed};
}
} // namespace

TEST_F(PanesMoreTest, VisualizerListTable)
{
    VisualizerListModel model;
    // Addresses are data: http(s) with a host and local files only, within the length limit.
    for (const auto& [text, ok] : std::vector<std::pair<QString, bool>>{
             {"https://example.com/bars.json", true},
             {"http://example.com/bars.json", true},
             {"file:///home/me/bars.json", true},
             {"  https://example.com/a.json  ", true},
             {"", false},
             {"bars.json", false},
             {"ftp://example.com/bars.json", false},
             {"javascript:alert(1)", false},
             {"qrc:/resources/animations/visualizer.json", false},
             {"http:///bars.json", false},
             {"file://otherhost/bars.json", false},
             {"https://example.com/" + QString(3000, QLatin1Char('a')), false}}) {
        EXPECT_EQ(VisualizerListModel::parseAddress(text).has_value(), ok) << text.left(60).toStdString();
    }
    EXPECT_FALSE(model.add("bad", "ftp://example.com/x.json", 1.0));
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(model.countText(), "");

    // Appended untrimmed, speed kept in tenths within 0…2.
    ASSERT_TRUE(model.add("  spaced  ", "https://example.com/a.json", 1.26));
    ASSERT_TRUE(model.add("", "file:///tmp/b.json", 7));
    const QList<CustomVisualizer> two = model.entries();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two.at(0).name, "  spaced  ");
    // 1.26 goes to the nearest tenth, 1.3, while 7 is cut to the upper limit of 2.
    EXPECT_DOUBLE_EQ(two.at(0).speed, 1.3);
    EXPECT_DOUBLE_EQ(two.at(1).speed, 2.0);
    EXPECT_EQ(model.countText(), " \u2013 2");
    EXPECT_FALSE(model.selectedVisualizer().has_value());   // adding chooses nothing

    // Removal takes the first entry equal over all four fields.
    const CustomVisualizer a = visualizer("a"), b = visualizer("b");
    CustomVisualizer aSlower = a;
    aSlower.speed = 0.5;   // same identifier, another speed: a different entry
    // Written straight to the store, so the model has to work from the stored list and not from
    // one it built with add.
    write(keys::customVisualizers, QList<CustomVisualizer>{aSlower, a, b, a});
    // Row 3 is the second copy of a. The highlight is matched by value, so it is reported at row
    // 1, where the first equal entry stands, and that is the one removed: {aSlower, a, b, a}
    // becomes {aSlower, b, a}.
    model.toggleHighlight(3);
    EXPECT_EQ(model.highlightedIndex(), 1);   // the first equal entry
    model.removeHighlighted();
    EXPECT_EQ(model.entries(), (QList<CustomVisualizer>{aSlower, b, a}));
    EXPECT_FALSE(model.highlighted().has_value());
    model.removeHighlighted();   // nothing highlighted: nothing removed
    EXPECT_EQ(model.count(), 3);

    // Highlight toggles and moves.
    model.toggleHighlight(1);
    EXPECT_EQ(model.highlightedIndex(), 1);
    model.toggleHighlight(1);
    EXPECT_EQ(model.highlightedIndex(), -1);
    model.toggleHighlight(0);
    // Toggling another row moves the highlight there instead of adding a second one.
    model.toggleHighlight(2);
    EXPECT_EQ(model.highlightedIndex(), 2);

    // The chosen visualizer removed while others remain: the first becomes chosen.
    model.chooseSelected(1);   // b
    EXPECT_EQ(*model.selectedVisualizer(), b);
    EXPECT_TRUE(model.rows().at(1).toMap().value("selected").toBool());
    EXPECT_FALSE(model.rows().at(0).toMap().value("selected").toBool());
    // The highlight was on row 2, so this moves it to b, which is also the chosen entry. Removing
    // it leaves {aSlower, a}, and the choice falls to aSlower in row 0.
    model.toggleHighlight(1);
    model.removeHighlighted();
    EXPECT_EQ(*model.selectedVisualizer(), aSlower);
    // A chosen entry equal by identifier only is not the row's.
    EXPECT_TRUE(model.rows().at(0).toMap().value("selected").toBool());
    // Row 1 is a, which shares its identifier with the chosen aSlower and differs in speed, so it
    // must not be marked.
    EXPECT_FALSE(model.rows().at(1).toMap().value("selected").toBool());

    // The chosen one removed as the last entry: the choice stays.
    write(keys::customVisualizers, QList<CustomVisualizer>{aSlower});
    model.toggleHighlight(0);
    model.removeHighlighted();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(*model.selectedVisualizer(), aSlower);

    // Changed elsewhere while highlighted: nothing is removed.
    write(keys::customVisualizers, QList<CustomVisualizer>{a, b});
    model.toggleHighlight(0);
    // The highlight still stands for a, while row 0 now holds b. Removing by row number would
    // delete the wrong entry.
    write(keys::customVisualizers, QList<CustomVisualizer>{b});
    model.removeHighlighted();
    EXPECT_EQ(model.entries(), QList<CustomVisualizer>{b});

    // JSON under the four keys, and back.
    const QJsonValue json = VisualizerListModel::toJson({aSlower, b});
    const QJsonObject first = json.toArray().at(0).toObject();
    // QJsonObject returns its keys sorted, capitals first, so this checks which names are present
    // and not the order they were written in.
    EXPECT_EQ(QStringList(first.keys()), QStringList({"UUID", "name", "speed", "url"}));
    // aSlower is a copy of a with another speed, so both have the same identifier.
    EXPECT_EQ(first.value("UUID").toString(), uuidText(a.UUID));
    EXPECT_EQ(VisualizerListModel::fromJson(json), (QList<CustomVisualizer>{aSlower, b}));
}

TEST_F(PanesMoreTest, VisualizerSheetStartsEmptyAndAddsOnlyAnAddress)
{
    VisualizerListModel model;
    model.openSheet();
    // All three fields are changed so that the later reset can be seen on each of them.
    model.setSheetName("Bars");
    model.setSheetUrl("not an address");
    model.setSheetSpeed(1.7);
    EXPECT_FALSE(model.canAdd());
    // A refused add leaves the sheet open, so what was typed can still be corrected.
    EXPECT_FALSE(model.addFromSheet());
    EXPECT_TRUE(model.sheetOpen());
    model.cancelSheet();
    EXPECT_FALSE(model.sheetOpen());
    EXPECT_EQ(model.sheetName(), "Bars");   // cancel keeps the fields
    // The fields are reset on opening and not on closing, so a cancelled sheet keeps its text
    // until it is opened again.
    model.openSheet();
    EXPECT_EQ(model.sheetName(), "");
    EXPECT_EQ(model.sheetUrl(), "");
    EXPECT_EQ(model.speedText(), "1.0s");
    model.setSheetUrl("https://example.com/bars.json");
    // The address alone decides; the name is still empty here and the entry is accepted.
    EXPECT_TRUE(model.canAdd());
    EXPECT_TRUE(model.addFromSheet());
    EXPECT_FALSE(model.sheetOpen());
    EXPECT_EQ(model.count(), 1);
}

TEST_F(PanesMoreTest, AppearanceVisualizerSectionMatrix)
{
    AppearancePaneModel model;
    // The expected rows: with the built-in visualizer in use neither one shows, and with it off
    // the picker needs at least one entry while the "none" row stands in for an empty list.
    struct Case {
        bool use;
        int count;
        bool picker, noRow;
    };
    for (const Case& c : {Case{true, 0, false, false}, Case{true, 2, false, false}, Case{false, 0, false, true},
                          Case{false, 2, true, false}}) {
        // The entries share a name but get separate identifiers, so they remain two distinct
        // entries.
        QList<CustomVisualizer> list;
        for (int i = 0; i < c.count; ++i)
            list << visualizer("v");
        write(keys::customVisualizers, list);
        set("useMusicVisualizer", c.use);
        SCOPED_TRACE(testing::Message() << "use " << c.use << " count " << c.count);
        EXPECT_EQ(model.animationPickerShown(), c.picker);
        EXPECT_EQ(model.noAnimationRowShown(), c.noRow);
    }
    // The pickers store the raw values.
    EXPECT_EQ(AppearancePaneModel::sliderColorChoices(), QStringList({"White", "Match album art", "Accent color"}));
    model.setSliderColorIndex(2);
    EXPECT_EQ(get("sliderUseAlbumArtColor").toString(), "Accent color");
    EXPECT_EQ(AppearancePaneModel::mirrorShapeChoices(), QStringList({"Circle", "Square"}));
    EXPECT_EQ(model.mirrorShapeIndex(), 1);   // rectangle by default
    // The label and the stored text differ here: the choice shown as "Circle" is stored as
    // "Circular".
    model.setMirrorShapeIndex(0);
    EXPECT_EQ(get("mirrorShape").toString(), "Circular");
    // Tabs off turns "open last tab" off too.
    VessaViewCoordinator::shared().setOpenLastTabByDefault(true);
    EXPECT_TRUE(model.alwaysShowTabs());
    model.setAlwaysShowTabs(false);
    // The coordinator is shared by the whole program, so the pane's change must show there and not
    // just in the model.
    EXPECT_FALSE(VessaViewCoordinator::shared().openLastTabByDefault());
    EXPECT_FALSE(model.alwaysShowTabs());
}

// ---- Advanced -------------------------------------------------------------------------------

TEST_F(PanesMoreTest, AdvancedColorsMatchBelowOneHundredthIgnoringAlpha)
{
    const SrgbComponents base{0.5, 0.25, 0.75, 1};
    for (int channel = 0; channel < 3; ++channel) {
        // The pointer arrays let the loop move one channel by its index and leave the other two
        // equal. A match therefore has to hold on each channel by itself, and a difference in one
        // is enough to fail it.
        SrgbComponents near = base, far = base;
        double* n[] = {&near.red, &near.green, &near.blue};
        double* f[] = {&far.red, &far.green, &far.blue};
        *n[channel] += 0.0099;
        *f[channel] += 0.01;
        EXPECT_TRUE(AdvancedPaneModel::colorsMatch(base, near)) << channel;
        EXPECT_FALSE(AdvancedPaneModel::colorsMatch(base, far)) << channel;
    }
    // Fully transparent against fully opaque still matches, because alpha is left out of the
    // comparison.
    SrgbComponents clear = base;
    clear.alpha = 0;
    EXPECT_TRUE(AdvancedPaneModel::colorsMatch(base, clear));
}

TEST_F(PanesMoreTest, AdvancedPresetIsStoredMarkedPostedAndReadBack)
{
    EXPECT_EQ(column(AdvancedPaneModel::presets(), "name"),
              QStringList({"Blue", "Purple", "Pink", "Red", "Orange", "Yellow", "Green", "Graphite"}));
    // Preset names must match exactly: another case, a trailing space or an unlisted name gives no
    // colour.
    for (const char* wrong : {"orange", "ORANGE", "Orange ", "", "Grey", "System"})
        EXPECT_FALSE(AdvancedPaneModel::presetColor(QLatin1String(wrong)).has_value()) << wrong;

    AdvancedPaneModel model;
    model.setUseCustomAccentColor(true);
    // Runs whatever switching the custom colour on has left waiting, so that it cannot be counted
    // with the preset's post.
    clock.runPending();
    // The clock runs inside the counted stretch because a post delivered after the observer is
    // removed would be missed.
    int posted = posts("AccentColorChanged", [&] {
        model.selectPreset("Orange");
        clock.runPending();
    });
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(model.selectedPreset(), "Orange");
    // The text is #AARRGGBB. Green is 0.584 of 255, about 149 or hex 95; red is full, blue is zero
    // and alpha is FF.
    EXPECT_EQ(get("customAccentColorData").toByteArray(), "#FFFF9500");
    EXPECT_TRUE(AdvancedPaneModel::colorsMatch(effectiveAccentColor(), QColor::fromRgbF(1, 0.584f, 0)));

    // A new pane marks it again; a colour near a preset is marked the next time.
    AdvancedPaneModel again;
    again.refreshPresetSelection();
    EXPECT_EQ(again.selectedPreset(), "Orange");
    // This lies within a hundredth of "Green" on each channel, yet a freely picked colour clears
    // the mark at once. The next pane works from the stored colour and finds the preset.
    again.pickCustomColor(QColor::fromRgbF(0.403f, 0.82f, 0.18f));
    EXPECT_EQ(again.selectedPreset(), "");
    AdvancedPaneModel third;
    third.refreshPresetSelection();
    EXPECT_EQ(third.selectedPreset(), "Green");

    // System: the stored colour stays but nothing is marked and the accent is the desktop's.
    third.setUseCustomAccentColor(false);
    // The switch decides before the stored colour does: the colour that matched "Green" a moment
    // ago now gives no mark.
    third.refreshPresetSelection();
    EXPECT_EQ(third.selectedPreset(), "");
    EXPECT_EQ(effectiveAccentColor(), systemAccentColor());
    EXPECT_FALSE(get("customAccentColorData").toByteArray().isEmpty());
}

TEST_F(PanesMoreTest, AdvancedGarbageColourFallsBackToTheSystemColour)
{
    set("useCustomAccentColor", true);
    // The length is given for the two-byte value because its first byte is zero, which would
    // otherwise end the text and leave it empty.
    for (const QByteArray& garbage : {QByteArray("garbage"), QByteArray("#12345"), QByteArray("\x00\x01", 2),
                                      QByteArray("bplist00"), QByteArray()}) {
        set("customAccentColorData", garbage);
        // The custom colour is switched on throughout, so the fallback here comes from the
        // unreadable value and not from the switch.
        EXPECT_EQ(effectiveAccentColor(), systemAccentColor()) << garbage.toStdString();
        AdvancedPaneModel model;
        model.refreshPresetSelection();
        EXPECT_EQ(model.selectedPreset(), "");
        EXPECT_EQ(model.customColor(), systemAccentColor());
    }
    // Storing an invalid colour stores and announces nothing.
    const QByteArray before = get("customAccentColorData").toByteArray();
    EXPECT_EQ(posts("AccentColorChanged", [&] {
                  // A default QColor is invalid. It must be refused before the store is touched,
                  // so the old value is compared again afterwards.
                  EXPECT_FALSE(AdvancedPaneModel::storeCustomColor(QColor()));
                  clock.runPending();
              }),
              0);
    EXPECT_EQ(get("customAccentColorData").toByteArray(), before);
}

// ---- Calendar -------------------------------------------------------------------------------

TEST_F(PanesMoreTest, CalendarAccessTableAndDisabledRowsKeepTheirSelection)
{
    // Both start undetermined and are read through the hooks by reference, so the loop below can
    // change them between checks.
    CalendarAccess calendars = CalendarAccess::notDetermined, reminders = CalendarAccess::notDetermined;
    QStringList asked;
    services().calendarAccess = [&] { return calendars; };
    services().reminderAccess = [&] { return reminders; };
    // The callback runs at once, so each request is finished when the hook returns. The shared
    // list records the order, calendars before reminders.
    services().requestCalendarAccess = [&](SettingsServices::Then then) { asked << "calendars"; then(); };
    services().requestReminderAccess = [&](SettingsServices::Then then) { asked << "reminders"; then(); };
    services().eventCalendars = [] { return QList<SettingsCalendar>{{"a", "Home", QColor(0, 0, 0)}, {"b", "Work", Qt::blue}}; };
    services().reminderLists = [] { return QList<SettingsCalendar>{{"r", "Errands", Qt::white}}; };
    // One set holds the identifiers of event calendars and reminder lists together, so "a" and "r"
    // mark a row in each section.
    services().selectedCalendarIDs = [] { return QSet<QString>{"a", "r"}; };

    CalendarPaneModel model;
    // Building the model asks for nothing; the request waits until the pane is shown.
    EXPECT_TRUE(asked.isEmpty());
    model.setShown(true);
    EXPECT_EQ(asked, QStringList({"calendars", "reminders"}));
    model.setShown(false);
    model.setShown(true);
    EXPECT_EQ(asked.size(), 4);   // on every showing

    for (CalendarAccess a : {CalendarAccess::notDetermined, CalendarAccess::restricted, CalendarAccess::denied,
                             CalendarAccess::writeOnly, CalendarAccess::fullAccess}) {
        calendars = a;
        // Reminders get the opposite answer each time, so a model that mixed up the two would
        // fail. Write-only access does not count as allowed for either.
        reminders = a == CalendarAccess::fullAccess ? CalendarAccess::writeOnly : CalendarAccess::fullAccess;
        EXPECT_EQ(model.calendarsAllowed(), a == CalendarAccess::fullAccess) << int(a);
        EXPECT_EQ(model.remindersAllowed(), a != CalendarAccess::fullAccess) << int(a);
    }
    EXPECT_EQ(CalendarPaneModel::calendarsMessage(), "Calendar access is denied. Please enable it in settings.");
    EXPECT_EQ(CalendarPaneModel::remindersMessage(), "Reminder access is denied. Please enable it in settings.");

    // "Show calendar" off (the default): rows disabled, still showing the selection.
    EXPECT_FALSE(model.rowsEnabled());
    // Of the two calendars only "a" is in the selected set, so being disabled must not turn the
    // rows to all off.
    EXPECT_EQ(column(model.calendars(), "on"), QStringList({"true", "false"}));
    EXPECT_EQ(column(model.reminders(), "on"), QStringList({"true"}));
    set("showCalendar", true);
    EXPECT_TRUE(model.rowsEnabled());
}

TEST_F(PanesMoreTest, CalendarLightenedTintAtZeroAndOne)
{
    // The numbers expected here fit moving each channel 14 percent of the way towards one: 0
    // becomes 0.14 and 1 stays 1. Alpha is carried over unchanged. QColor keeps channels as 16-bit
    // integers, so the comparison needs a small tolerance.
    const QColor black = CalendarPaneModel::lightened(QColor::fromRgbF(0, 0, 0, 0.5f));
    EXPECT_NEAR(black.redF(), 0.14, 1e-3);
    EXPECT_NEAR(black.greenF(), 0.14, 1e-3);
    EXPECT_NEAR(black.blueF(), 0.14, 1e-3);
    EXPECT_NEAR(black.alphaF(), 0.5, 1e-3);
    const QColor white = CalendarPaneModel::lightened(Qt::white);
    EXPECT_NEAR(white.redF(), 1.0, 1e-6);
    EXPECT_NEAR(white.blueF(), 1.0, 1e-6);
    // A colour of another model is converted first.
    const QColor hsv = CalendarPaneModel::lightened(QColor::fromHsvF(0, 1, 1));
    EXPECT_NEAR(hsv.redF(), 1.0, 1e-3);
    EXPECT_NEAR(hsv.greenF(), 0.14, 1e-3);
}

namespace {
// Calendars the test lists, over a store that grants access.
class ListedCalendars : public CalendarService {
public:
    using CalendarService::CalendarService;
    // Returned for both queries below, reminder lists included, so telling the two kinds apart is
    // left to the flag on each entry.
    QList<CalendarModel> cals;
    QList<CalendarModel> calendars() const override { return cals; }
    QList<CalendarModel> writableEventCalendars() const override { return cals; }
    QList<EventModel> events(const QDateTime&, const QDateTime&, const QStringList&) const override { return {}; }
};
} // namespace

TEST_F(PanesMoreTest, CalendarSelectionDecidesOnLiveCalendarsOnly)
{
    QTemporaryDir dir;
    VdirCalendarStore store(dir.path() + "/calendars");
    // The service keeps a plain pointer's worth of trust in the store, which is declared first and
    // so outlives both the service and the manager.
    auto service = std::make_shared<ListedCalendars>(&store);
    auto model = [](const char* id, bool reminder = false) {
        return CalendarModel{QLatin1String(id), QStringLiteral("Other"), QLatin1String(id), Qt::red, false, reminder};
    };
    service->cals = {model("a"), model("b"), model("r", true)};
    // The runner does the work and then its completion at once on the calling thread, so results
    // are ready when a manager call returns and no event loop is needed.
    CalendarManager manager(service, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
    // The manager lives on this test's stack, so the shared pointer is cleared in the last line,
    // before the manager is destroyed.
    CalendarManager::setShared(&manager);
    // The two kinds of access are requested separately, and the pane below needs both to list
    // calendars and reminders.
    manager.requestCalendarAccess();
    manager.requestReminderAccess();

    // Stored before "gone" was deleted: "gone" and "a" were chosen.
    write(keys::calendarSelectionState, CalendarSelectionState::selected({"gone", "a"}));
    // The state was written straight to the store, so the manager is told to take it up before the
    // pane reads from it.
    manager.applySelection();
    CalendarPaneModel pane;
    set("showCalendar", true);
    ASSERT_TRUE(pane.calendarsAllowed());
    EXPECT_EQ(column(pane.calendars(), "on"), QStringList({"true", "false"}));

    // Turning "b" on leaves "r" off: not all live ones are chosen, whatever the stale id adds.
    pane.setSelected("b", true);
    EXPECT_FALSE(read(keys::calendarSelectionState).isAll());
    pane.setSelected("r", true);
    // Every live calendar chosen: all, and the stale id no longer counts.
    EXPECT_TRUE(read(keys::calendarSelectionState).isAll());
    EXPECT_EQ(column(pane.calendars(), "on"), QStringList({"true", "true"}));
    EXPECT_EQ(column(pane.reminders(), "on"), QStringList({"true"}));
    // Turning the last one off from all: every other stays on.
    pane.setSelected("a", false);
    EXPECT_EQ(read(keys::calendarSelectionState).identifiers(), (QSet<QString>{"b", "r"}));
    CalendarManager::setShared(nullptr);
}
