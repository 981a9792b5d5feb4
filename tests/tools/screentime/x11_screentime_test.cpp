// Real windows under openbox: two xmessage windows named by desktop entries of a private data
// folder, activated in turn with xdotool. Each change reaches the tracker through the root
// window's PropertyNotify (the scheduler is virtual and never fires: no polling), and the
// time, opens, switches and categories are counted. A row's application comes forward.
#include "ScreenTimeFixture.h"

#include "platform/DesktopEntryIndex.h"
#include "support/PrivateServices.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <X11/Xlib.h>
#include "support/OpenboxReady.h"

using namespace tindral;
using namespace tindral::test;

namespace {

// A window manager that follows the ICCCM owns the selection WM_S0 on screen 0, so an owner means
// one is running. Both tests ask this before starting openbox, since a second manager could not
// take over the screen.
bool windowManagerRuns()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    // With False the atom is made if nobody has interned it yet, so a bare server gives "no owner"
    // rather than a lookup of an invalid atom.
    const bool held = XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)) != None;
    XCloseDisplay(d);
    return held;
}

QString windowOf(const QString& instance)
{
    // xdotool reads the name as a regular expression, so the anchors keep "alpha" from matching a
    // longer instance name. It prints one window id a line and the first is taken. No match gives
    // an empty string, which the callers poll on.
    return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^") + instance + QStringLiteral("$")})
        .section(QLatin1Char('\n'), 0, 0);
}

} // namespace

TEST(X11ScreenTime, ActiveWindowChangesAreCountedWithoutPolling)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    for (const char* tool : {"openbox", "xdotool", "xmessage"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    QTemporaryDir data;
    // An unset variable reads back as empty and is put back as empty, which the XDG base directory
    // rules treat like unset.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    // The file name gives the id, and -name gives the window the same word as its instance name,
    // which ties window and entry together. The two categories differ so that the counts below can
    // tell productivity from entertainment.
    for (const auto& [name, categories] : {std::pair{"alpha", "Development;"}, std::pair{"beta", "Game;"}}) {
        QFile f(data.filePath(QStringLiteral("applications/%1.desktop").arg(QString::fromLatin1(name))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=xmessage -name " + name + " "
                + name + "\nCategories=" + categories + "\n");
    }

    // Stays in the NotRunning state when another window manager already runs, which is how the end
    // of the test knows whether there is one to stop.
    QProcess wm;
    if (!windowManagerRuns()) {
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The windows below are mapped once it has finished starting.
        Display* d = XOpenDisplay(nullptr);
        bool ready = false;
        {
            // The probe works on this connection, so the inner block ends its life before
            // XCloseDisplay. The assertion waits until after the close, so a failed start does not
            // leave the connection open.
            test::OpenboxProbe probe(d);
            ready = waitUntil([&] { return probe.ready(); }, 30);
        }
        XCloseDisplay(d);
        ASSERT_TRUE(ready);
    }
    QProcess alpha, beta;
    alpha.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("alpha"), QStringLiteral("alpha window")});
    beta.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("beta"), QStringLiteral("beta window")});
    QString alphaWindow, betaWindow;
    // Both ids are looked up again at each poll, until both windows exist; xdotool needs the ids
    // to activate them.
    ASSERT_TRUE(waitUntil([&] {
        alphaWindow = windowOf(QStringLiteral("alpha"));
        betaWindow = windowOf(QStringLiteral("beta"));
        return !alphaWindow.isEmpty() && !betaWindow.isEmpty();
    }, 30));

    {
        // Everything that watches the windows lives in this block and is gone before the two
        // programs are terminated, so closing windows cannot disturb the counts.
        VirtualScheduler::Installed clock;
        // A morning hour keeps the 55 seconds counted below well away from midnight, so they fall
        // into a single day.
        clock.setWallNow(QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin()));
        X11FrontmostApplication front;
        ASSERT_TRUE(front.isWatching());
        FakeIdleTime idle;
        SessionEvents session;
        XdgApplicationRegistry registry(&DesktopEntryIndex::shared());
        ApplicationRegistry::setShared(&registry);
        int changes = 0;
        QObject::connect(&front, &FrontmostApplication::changed, [&] { ++changes; });
        const auto activate = [&](const QString& window) {
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), window});
        };
        // Either window may have taken the focus when it was mapped. Putting beta in front first
        // makes the next activation of alpha a real change.
        activate(betaWindow);
        ASSERT_TRUE(waitUntil([&] { return front.current() && front.current()->id == QLatin1String("beta"); }, 20));
        // Clears what mapping and the first activation have added, so that the wait below sees a
        // change made by alpha alone.
        changes = 0;
        activate(alphaWindow);
        ASSERT_TRUE(waitUntil([&] { return changes >= 1 && front.current() && front.current()->id == QLatin1String("alpha"); }, 20));
        EXPECT_EQ(front.current()->path, data.filePath(QStringLiteral("applications/alpha.desktop")));
        EXPECT_EQ(front.current()->windowInstance, "alpha");

        QTemporaryDir dir;
        ScreenTimeSources s;
        s.front = &front;
        s.idle = &idle;
        s.session = &session;
        s.registry = &registry;
        s.filePath = dir.filePath(QStringLiteral("history.json"));
        s.zone = berlin();
        ScreenTimeTracker tracker(s);
        // Alpha is already in front here, so the tracker has a foreground application at once,
        // without waiting for an event.
        tracker.start();
        ASSERT_TRUE(tracker.foreground());
        EXPECT_EQ(tracker.foreground()->bundleID, "alpha");

        // Only the PropertyNotify can bring each change: the virtual timer never fires here.
        clock.setWallNow(clock.wallNow().addSecs(20));
        // The clock is moved before the window changes, so the 20 seconds go to alpha, which was
        // in front during them. The next step likewise gives 30 seconds to beta. Time spent in the
        // waits adds nothing, since the wall clock moves only when it is set.
        activate(betaWindow);
        ASSERT_TRUE(waitUntil([&] { return tracker.foreground() && tracker.foreground()->bundleID == QLatin1String("beta"); }, 20));
        clock.setWallNow(clock.wallNow().addSecs(30));
        activate(alphaWindow);
        ASSERT_TRUE(waitUntil([&] { return tracker.foreground() && tracker.foreground()->bundleID == QLatin1String("alpha"); }, 20));
        clock.setWallNow(clock.wallNow().addSecs(5));
        // Counts the last 5 seconds of alpha, which no window change has closed, before the totals
        // are read.
        tracker.tick(clock.wallNow());

        ASSERT_EQ(tracker.days().size(), 1);
        const ScreenTimeDay& day = tracker.days().first();
        // Alpha's two stretches add up: 20 seconds before beta and 5 after it.
        EXPECT_DOUBLE_EQ(day.apps.value("alpha").total(), 25);
        EXPECT_DOUBLE_EQ(day.apps.value("beta").total(), 30);
        EXPECT_EQ(day.apps.value("alpha").category, ScreenTimeCategory::productivity);
        EXPECT_EQ(day.apps.value("beta").category, ScreenTimeCategory::entertainment);
        // Alpha is in front twice, at the start and again after beta, yet it has one open: a
        // return after 30 seconds is not a second one.
        EXPECT_EQ(day.apps.value("alpha").opens, 1);
        EXPECT_EQ(day.apps.value("beta").opens, 1);
        // Alpha to beta and beta to alpha; being in front at the start is no switch.
        EXPECT_EQ(day.switches, 2);
        EXPECT_EQ(day.apps.value("alpha").path, data.filePath(QStringLiteral("applications/alpha.desktop")));

        // A row of beta brings its window forward instead of starting another.
        EXPECT_TRUE(front.activate(QStringLiteral("beta")));
        EXPECT_TRUE(waitUntil([&] { return front.current() && front.current()->id == QLatin1String("beta"); }, 20));
        // No window carries this name, so there is nothing to bring forward and the answer is
        // false.
        EXPECT_FALSE(front.activate(QStringLiteral("gamma")));
        // The shared pointer refers to a registry local to this block and has to be cleared before
        // that registry goes.
        ApplicationRegistry::setShared(nullptr);
    }
    alpha.terminate();
    beta.terminate();
    alpha.waitForFinished(5000);
    beta.waitForFinished(5000);
    // Only an openbox started by this test is stopped; one that was there before keeps running.
    if (wm.state() != QProcess::NotRunning) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
    qputenv("XDG_DATA_HOME", oldData);
}

// Windows whose names are no entry's id, as XTerm's ("xterm", "XTerm") beside debian-xterm.desktop:
// each is taken for the entry it belongs to (its StartupWMClass, else its program, else an id
// spelt otherwise), and its row draws that entry's icon. The entries are a private data folder's.
TEST(X11ScreenTime, WindowsTakeTheEntryTheirClassBelongsTo)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    for (const char* tool : {"openbox", "xdotool", "xmessage"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    // Returns nothing, as ASSERT_TRUE requires. The file is closed when the lambda ends, so the
    // entry is complete on disk before the index is rebuilt.
    const auto entry = [&](const char* id, const QByteArray& fields) {
        QFile f(data.filePath(QStringLiteral("applications/%1.desktop").arg(QString::fromLatin1(id))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Desktop Entry]\nType=Application\n" + fields);
    };
    // xmessage's windows are of the class "Xmessage" whatever their instance name.
    entry("debian-xmessage", "Name=Message Box\nExec=/usr/bin/xmessage -center %f\nIcon=mini.xmessage\n");
    // Its program has nothing to do with xmessage, so only StartupWMClass can tie it to the
    // window. The entry above has no StartupWMClass and can match only through its program.
    entry("org.example.Notes", "Name=Notes\nExec=notes-app\nStartupWMClass=Xmessage\nIcon=notes\n");
    // The index is shared by the whole process and may have been read from another folder by an
    // earlier test, so it has to read this one afresh.
    DesktopEntryIndex::shared().rebuild();
    QProcess wm;
    if (!windowManagerRuns()) {
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted());
        Display* d = XOpenDisplay(nullptr);
        bool ready = false;
        {
            test::OpenboxProbe probe(d);
            ready = waitUntil([&] { return probe.ready(); }, 30);
        }
        XCloseDisplay(d);
        ASSERT_TRUE(ready);
    }
    QProcess window;
    // The instance name "gamma" belongs to no entry, which leaves the class to decide.
    window.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("gamma"), QStringLiteral("gamma window")});
    QString gamma;
    ASSERT_TRUE(waitUntil([&] { return !(gamma = windowOf(QStringLiteral("gamma"))).isEmpty(); }, 30));
    XdgApplicationRegistry registry(&DesktopEntryIndex::shared());
    struct Case {
        const char* name;
        const char* expected;   // the entry the class belongs to
    };
    // The order matters: the first pass sees both entries, and its end removes org.example.Notes,
    // so the second can fall back to the program.
    const Case cases[] = {{"StartupWMClass first", "org.example.Notes"}, {"then the program", "debian-xmessage"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            VirtualScheduler::Installed clock;
            clock.setWallNow(QDateTime(QDate(2026, 3, 4), QTime(10, 0), berlin()));
            // The window source and the tracker are made anew in each pass, so no match found
            // before the rebuild is carried into the next one.
            X11FrontmostApplication front;
            FakeIdleTime idle;
            SessionEvents session;
            run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), gamma});
            // Waits for the instance name, not the entry's id, as the id is what is being tested.
            // It also holds in the second pass, where gamma is in front already and no change may
            // come.
            ASSERT_TRUE(waitUntil([&] { return front.current() && front.current()->windowInstance == QLatin1String("gamma"); }, 20));
            EXPECT_EQ(front.current()->windowClass, QStringLiteral("Xmessage"));
            QTemporaryDir dir;
            ScreenTimeSources s;
            s.front = &front;
            s.idle = &idle;
            s.session = &session;
            s.registry = &registry;
            s.filePath = dir.filePath(QStringLiteral("history.json"));
            s.zone = berlin();
            ScreenTimeTracker tracker(s);
            tracker.start();
            ASSERT_TRUE(tracker.foreground());
            EXPECT_EQ(tracker.foreground()->bundleID, QLatin1String(c.expected));
            EXPECT_EQ(tracker.foreground()->path,
                      data.filePath(QStringLiteral("applications/%1.desktop").arg(QLatin1String(c.expected))));
        }
        // After the second pass the file is already gone; the removal then does nothing.
        QFile::remove(data.filePath(QStringLiteral("applications/org.example.Notes.desktop")));
        DesktopEntryIndex::shared().rebuild();
    }
    // The class name alone, as older records hold it, finds the entry too, in any case.
    entry("xcalc", "Name=Calculator\nExec=/opt/calc/bin/calculator\nIcon=mini.xcalc\n");
    DesktopEntryIndex::shared().rebuild();
    ASSERT_TRUE(registry.applicationForWindowClass(QStringLiteral("XCalc")));
    // This entry has no StartupWMClass and its program is "calculator", so only the id "xcalc",
    // compared without regard to case, can match "XCalc".
    EXPECT_EQ(registry.applicationForWindowClass(QStringLiteral("XCalc"))->iconName, QStringLiteral("mini.xcalc"));
    EXPECT_EQ(registry.applicationForWindowClass(QStringLiteral("XMESSAGE"))->id, QStringLiteral("debian-xmessage"));
    EXPECT_FALSE(registry.applicationForWindowClass(QStringLiteral("Unknown")));

    window.terminate();
    window.waitForFinished(5000);
    if (wm.state() != QProcess::NotRunning) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
    // The variable goes back first and the index is rebuilt after it, so later tests do not find
    // entries of a folder that is deleted when this test returns.
    qputenv("XDG_DATA_HOME", oldData);
    DesktopEntryIndex::shared().rebuild();
}
