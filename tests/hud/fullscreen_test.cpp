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

#include <iostream>

#include <X11/Xlib.h>

using namespace tindral;
using fullscreen::updateStatus;
using tindral::test::waitUntil;

namespace {
FullscreenSpace space(std::optional<QString> display, QStringList apps)
{
    return FullscreenSpace{std::move(display), std::move(apps)};
}

// Whether a window manager holds the first screen of the X server.
bool windowManagerRuns()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return false;
    const bool held = XGetSelectionOwner(d, XInternAtom(d, "WM_S0", False)) != None;
    XCloseDisplay(d);
    return held;
}
} // namespace

TEST(FullscreenStatus, UpdateStatusRule)
{
    using O = HideDuvivOption;
    struct Row {
        const char* what;
        QList<FullscreenSpace> spaces;
        O option;
        std::optional<QString> playing;
        QMap<QString, bool> expected;
    };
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
        list = std::move(l);
        emit changed();
    }
    QList<FullscreenWindow> list;
};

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
        screens.setScreens({display("DP-1", QRectF(0, 0, 1920, 1080)), display("DP-2", QRectF(1920, 0, 1920, 1080))});
        ScreenProvider::setShared(&screens);
        ScreenUUIDCache::shared().resetForTesting();
    }
    void TearDown() override
    {
        ScreenProvider::setShared(nullptr);
        ScreenUUIDCache::shared().resetForTesting();
        ShellFixture::TearDown();
    }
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
    EXPECT_EQ(detector.fullscreenStatus(), (QMap<QString, bool>{{uuid(1), true}}));
    watcher.nowPlayingApplication = [] { return std::optional<QString>(QStringLiteral("spotify")); };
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
    QTemporaryDir proc;
    QDir(proc.path()).mkpath(QStringLiteral("42"));
    QFile cgroup(proc.filePath(QStringLiteral("42/cgroup")));
    ASSERT_TRUE(cgroup.open(QIODevice::WriteOnly));
    cgroup.write("0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.gnome.Totem-4242.scope\n");
    cgroup.close();
    QFile::link(QStringLiteral("/usr/bin/totem"), proc.filePath(QStringLiteral("42/exe")));
    const QStringList ids = processApplicationIds(42, proc.path());
    ASSERT_GE(ids.size(), 2);
    EXPECT_EQ(ids.first(), "org.gnome.Totem");
    EXPECT_EQ(ids.last(), "totem");
    EXPECT_TRUE(processApplicationIds(0, proc.path()).isEmpty());
}

// A real window set full screen by the window manager (openbox) under the X server.
TEST(X11Fullscreen, AWindowSetFullScreenFlipsItsDisplayAndBack)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    if (QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        GTEST_SKIP() << "needs wmctrl and openbox";
    // The window manager on this X server, else openbox of our own. Whether one runs is its
    // selection's owner: a window manager that was killed leaves its root properties behind.
    QProcess wm;
    wm.setProcessChannelMode(QProcess::MergedChannels);
    const auto startWindowManager = [&](bool replace) {
        if (wm.state() != QProcess::NotRunning) {
            wm.kill();
            wm.waitForFinished(5000);
        }
        QStringList args{QStringLiteral("--sm-disable")};
        if (replace)
            args << QStringLiteral("--replace");
        wm.start(QStringLiteral("openbox"), args);
        return waitUntil([] { return windowManagerRuns() && !tindral::test::run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).isEmpty(); }, 30);
    };
    if (!windowManagerRuns())
        ASSERT_TRUE(startWindowManager(false)) << wm.readAll().toStdString();
    X11FullscreenWindows source;
    ASSERT_TRUE(source.isConnected());
    FullscreenMediaDetector detector;
    FullscreenMediaWatcher watcher(&source, &detector);

    // Another program's window (x11-utils' xmessage, window class "Xmessage").
    QProcess other;
    other.setProcessChannelMode(QProcess::MergedChannels);
    const auto startProbe = [&] {
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished(5000);
        }
        other.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("fullscreen-probe"),
                                                 QStringLiteral("full-screen test")});
    };
    const auto said = [](QProcess& p) { return p.state() == QProcess::NotRunning ? std::string("(not running)") : p.readAll().toStdString(); };
    QString id;
    const auto listed = [&] {
        const QStringList lines = tindral::test::run(QStringLiteral("wmctrl"), {QStringLiteral("-lx")}).split(QLatin1Char('\n'));
        for (const QString& line : lines)
            if (line.contains(QStringLiteral("fullscreen-probe")))
                id = line.section(QLatin1Char(' '), 0, 0);
        return !id.isEmpty();
    };
    startProbe();
    // A window manager and a new client can take a while on a busy machine; when the window is
    // not listed by then, both start again, the window manager as one of our own.
    if (!waitUntil(listed, 20)) {
        std::cerr << "the probe window is not listed yet; window manager: "
                  << tindral::test::run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}).toStdString()
                  << "\nxmessage: " << said(other) << "\nopenbox: " << said(wm) << "\nstarting both again" << std::endl;
        ASSERT_TRUE(startWindowManager(true)) << said(wm);
        startProbe();
        ASSERT_TRUE(waitUntil(listed, 20)) << "xmessage: " << said(other) << "\nopenbox: " << said(wm);
    }
    EXPECT_TRUE(source.windows().isEmpty());

    tindral::test::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
                                                  QStringLiteral("add,fullscreen")});
    ASSERT_TRUE(waitUntil([&] { return !detector.fullscreenStatus().isEmpty(); }));
    ASSERT_EQ(source.windows().size(), 1);
    EXPECT_TRUE(source.windows().first().applicationIds.contains(QStringLiteral("fullscreen-probe")));
    EXPECT_TRUE(source.windows().first().applicationIds.contains(QStringLiteral("xmessage")));
    EXPECT_EQ(source.windows().first().geometry.size(), QGuiApplication::primaryScreen()->size());
    EXPECT_EQ(detector.fullscreenStatus().first(), true);

    // Only the playing application's window counts with "nowPlayingOnly".
    watcher.nowPlayingApplication = [] { return std::optional<QString>(QStringLiteral("mpv")); };
    watcher.update();
    EXPECT_EQ(detector.fullscreenStatus().first(), false);

    tindral::test::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-b"),
                                                  QStringLiteral("remove,fullscreen")});
    EXPECT_TRUE(waitUntil([&] { return detector.fullscreenStatus().isEmpty(); }));
    other.terminate();
    other.waitForFinished(5000);
    if (wm.state() != QProcess::NotRunning) {
        wm.terminate();
        wm.waitForFinished(5000);
    }
}
