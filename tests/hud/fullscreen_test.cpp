/*
 * Checks which displays are reported as covered by a full-screen window, from the bare rule up to
 * a real window manager. A table drives updateStatus directly; a fixture then feeds fake windows
 * on two fake displays through FullscreenMediaWatcher and reads the outcome from
 * FullscreenMediaDetector. The process lookup runs on a temporary folder laid out like /proc. The
 * last test joins the X11 window source, watcher and detector on a separate X server, and is
 * skipped where the platform or a tool is lacking.
 */
#include "TestSupport.h"
#include "support/FakeScreenProvider.h"
#include "support/PrivateServices.h"
#include "hud/FullscreenMediaWatcher.h"
#include "platform/X11FullscreenWindows.h"
#include "shell/FullscreenMediaDetector.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScreen>

#include "support/DesktopSession.h"   // last: it brings Xlib

using namespace tindral;
using fullscreen::updateStatus;
using tindral::test::waitUntil;

namespace {
// The display is optional so that a row can describe a space that belongs to no display.
FullscreenSpace space(std::optional<QString> display, QStringList apps)
{
    return FullscreenSpace{std::move(display), std::move(apps)};
}
} // namespace

TEST(FullscreenStatus, UpdateStatusRule)
{
    using O = HideDuvivOption;
    struct Row {
        const char* what;
        QList<FullscreenSpace> spaces;
        O option;
        // No value means that nothing is playing, which is a different case from another program
        // playing.
        std::optional<QString> playing;
        // A display with no full-screen space is absent from the map, while false marks one whose
        // space does not count; the comparison tells the two apart.
        QMap<QString, bool> expected;
    };
    // Order matters within a row: for display A, a space with mpv gives true, then a space with
    // firefox overwrites it with false. The results are not combined.
    const Row rows[] = {
        {"no full-screen space", {}, O::nowPlayingOnly, QStringLiteral("mpv"), {}},
        {"nowPlayingOnly, nothing playing: every space counts", {space("A", {"firefox"})}, O::nowPlayingOnly,
         std::nullopt, {{"A", true}}},
        {"nowPlayingOnly, another app plays", {space("A", {"firefox"})}, O::nowPlayingOnly, QStringLiteral("mpv"),
         {{"A", false}}},
        {"nowPlayingOnly, the playing app is full screen", {space("A", {"mpv", "gl"})}, O::nowPlayingOnly,
         QStringLiteral("mpv"), {{"A", true}}},
        {"always", {space("A", {"firefox"})}, O::always, QStringLiteral("mpv"), {{"A", true}}},
        {"never still reports", {space("A", {"firefox"})}, O::never, QStringLiteral("mpv"), {{"A", true}}},
        {"a space without a display is skipped", {space(std::nullopt, {"mpv"})}, O::always, std::nullopt, {}},
        {"the later space on a display wins", {space("A", {"mpv"}), space("A", {"firefox"})}, O::nowPlayingOnly,
         QStringLiteral("mpv"), {{"A", false}}},
        {"two displays", {space("A", {"mpv"}), space("B", {"firefox"})}, O::nowPlayingOnly, QStringLiteral("mpv"),
         {{"A", true}, {"B", false}}},
        {"ids compare exactly", {space("A", {"MPV"})}, O::nowPlayingOnly, QStringLiteral("mpv"), {{"A", false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(updateStatus(row.spaces, row.option, row.playing), row.expected);
    }
}

namespace {

class FakeWindows : public FullscreenWindows {
public:
    QList<FullscreenWindow> windows() const override { return list; }
    void set(QList<FullscreenWindow> l)
    {
        // The list is replaced before the signal goes out, so a receiver that calls windows() from
        // its slot reads the new list.
        list = std::move(l);
        emit changed();
    }
    QList<FullscreenWindow> list;
};

// The connector also fills the model and serial number, so two displays with different connectors
// differ in identity and not just in frame.
ScreenDescription display(const QString& connector, QRectF frame)
{
    ScreenDescription d;
    d.name = connector;
    d.frame = frame;
    d.visibleFrame = frame;
    d.manufacturer = QStringLiteral("TST");
    d.model = connector;
    d.serialNumber = connector;
    return d;
}

class FullscreenWatcher : public tindral::test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The displays stand side by side: the second starts at x = 1920, where the first ends, so
        // a rectangle at that x lies wholly on DP-2.
        screens.setScreens({display("DP-1", QRectF(0, 0, 1920, 1080)), display("DP-2", QRectF(1920, 0, 1920, 1080))});
        ScreenProvider::setShared(&screens);
        // The cache is shared by the whole process; resetting it after the provider is in place
        // keeps identifiers from an earlier test's screens out of this one.
        ScreenUUIDCache::shared().resetForTesting();
    }
    void TearDown() override
    {
        // The provider is a member of this fixture, so the shared pointer to it is withdrawn
        // before the fixture is destroyed.
        ScreenProvider::setShared(nullptr);
        ScreenUUIDCache::shared().resetForTesting();
        ShellFixture::TearDown();
    }
    // The optional is dereferenced unchecked: i must be the index of a display set in SetUp that
    // has an identifier.
    QString uuid(int i) const { return *displayUUID(screens.screens().at(i)); }
    FakeScreenProvider screens;
    FakeWindows windows;
    FullscreenMediaDetector detector;
};

} // namespace

TEST_F(FullscreenWatcher, AWindowCountsOnTheDisplayItCovers)
{
    FullscreenMediaWatcher watcher(&windows, &detector);
    QSignalSpy published(&detector, &FullscreenMediaDetector::fullscreenStatusChanged);
    windows.set({FullscreenWindow{QRect(1920, 0, 1920, 1080), {"mpv"}}});
    // No playing application has been supplied yet, so the mpv window counts. DP-1 is covered by
    // nothing and has no entry.
    EXPECT_EQ(detector.fullscreenStatus(), (QMap<QString, bool>{{uuid(1), true}}));
    watcher.nowPlayingApplication = [] { return std::optional<QString>(QStringLiteral("spotify")); };
    // Setting the same window again emits changed(), which makes the watcher evaluate with the new
    // playing application; spotify is not mpv, so the entry turns false.
    windows.set({FullscreenWindow{QRect(1920, 0, 1920, 1080), {"mpv"}}});
    EXPECT_EQ(detector.fullscreenStatus(), (QMap<QString, bool>{{uuid(1), false}}));
    // Republished even when nothing changed.
    const int before = int(published.count());
    watcher.update();
    EXPECT_EQ(published.count(), before + 1);
    windows.set({});
    EXPECT_TRUE(detector.fullscreenStatus().isEmpty());
}

TEST(ProcessApplicationIds, LauncherScopeThenProgram)
{
    // The lookup takes the root folder as an argument, so this folder replaces /proc and needs
    // just the two entries read for process 42.
    QTemporaryDir proc;
    QDir(proc.path()).mkpath(QStringLiteral("42"));
    QFile cgroup(proc.filePath(QStringLiteral("42/cgroup")));
    ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
    // The identifier comes from the scope's name: without the leading "app-gnome-" and the
    // trailing "-4242.scope", org.gnome.Totem is left.
    cgroup.write("0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Totem-4242.scope\n");
    cgroup.close();
    // As in /proc, exe is a symbolic link; the second identifier is the file name of its target,
    // which need not exist.
    QFile::link(QStringLiteral("/usr/bin/totem"), proc.filePath(QStringLiteral("42/exe")));
    const QStringList ids = processApplicationIds(42, proc.path());
    // Stops here on a shorter list, because first() and last() require an element.
    ASSERT_GE(ids.size(), 2);
    EXPECT_EQ(ids.first(), "org.gnome.Totem");
    EXPECT_EQ(ids.last(), "totem");
    EXPECT_TRUE(processApplicationIds(0, proc.path()).isEmpty());
}

// A real window set full screen by the window manager (openbox) on an X server of its own.
TEST(X11Fullscreen, AWindowSetFullScreenFlipsItsDisplayAndBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    for (const char* tool : {"Xvfb", "wmctrl", "openbox", "xmessage"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << "needs " << tool;
    // The server is the size of the application's first screen and at its place, so the
    // window's display is that screen.
    tindral::test::DesktopSession session;
    ASSERT_TRUE(session.startServer(QGuiApplication::primaryScreen()->geometry().size()));
    ASSERT_TRUE(session.startWindowManager());
    const QProcessEnvironment env = session.environment();
    // Runs with the session's environment, so the commands act on the private server and not on
    // the desktop running the tests.
    const auto wmctrl = [&](const QStringList& args) { return tindral::test::run(QStringLiteral("wmctrl"), args, env); };
    X11FullscreenWindows source(session.display().toLatin1());
    ASSERT_TRUE(source.isConnected());
    FullscreenMediaDetector detector;
    FullscreenMediaWatcher watcher(&source, &detector);

    // Another program's window (x11-utils' xmessage, window class "Xmessage").
    QProcess other;
    other.setProcessEnvironment(env);
    other.setProcessChannelMode(QProcess::MergedChannels);
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("fullscreen-probe"),
                                             QStringLiteral("full-screen test")});
    QString id;
    // Besides reporting success, this leaves the window's identifier, the first column of the
    // listing, in id for the later commands.
    const auto listed = [&] {
        for (const QString& line : wmctrl({QStringLiteral("-lx")}).split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("fullscreen-probe")))
                id = line.section(QLatin1Char(' '), 0, 0);
        return !id.isEmpty();
    };
    // The streamed details are evaluated only on failure, which is why xwininfo is not among the
    // tools required above.
    ASSERT_TRUE(waitUntil(listed, 30))
        << "xmessage: " << (other.state() == QProcess::NotRunning ? "(not running) " : "") << other.readAll().toStdString()
        << "\nwindow manager: " << wmctrl({QStringLiteral("-m")}).toStdString()
        << "\nclients:\n" << wmctrl({QStringLiteral("-lx")}).toStdString()
        << "\nwindows:\n" << tindral::test::run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")}, env).toStdString();
    // The window is open but not yet full screen, so the later entry must come from the state
    // change.
    EXPECT_TRUE(source.windows().isEmpty());

    // With -i, the argument of -r is taken as a window identifier instead of a title.
    wmctrl({QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"), QStringLiteral("add,fullscreen")});
    // Waits on the detector without calling update(), so the change has to travel from the source
    // through the watcher.
    ASSERT_TRUE(waitUntil([&] { return !detector.fullscreenStatus().isEmpty(); }));
    ASSERT_EQ(source.windows().size(), 1);
    EXPECT_TRUE(source.windows().first().applicationIds.contains(QStringLiteral("fullscreen-probe")));
    EXPECT_TRUE(source.windows().first().applicationIds.contains(QStringLiteral("xmessage")));
    // The window manager sets the state, then gives the window the display's size: the size
    // follows with the window's next configure event.
    EXPECT_TRUE(waitUntil([&] {
        return source.windows().size() == 1
            && source.windows().first().geometry.size() == QGuiApplication::primaryScreen()->size();
    }));
    EXPECT_EQ(detector.fullscreenStatus().first(), true);

    // Only the playing application's window counts with "nowPlayingOnly".
    watcher.nowPlayingApplication = [] { return std::optional<QString>(QStringLiteral("mpv")); };
    // No window changes at this point, so the watcher is asked to evaluate again.
    watcher.update();
    EXPECT_EQ(detector.fullscreenStatus().first(), false);

    wmctrl({QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"), QStringLiteral("remove,fullscreen")});
    EXPECT_TRUE(waitUntil([&] { return detector.fullscreenStatus().isEmpty(); }));
    other.terminate();
    // Gives the program time to exit; destroying a QProcess that still runs would kill it.
    other.waitForFinished(5000);
}
