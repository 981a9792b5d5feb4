/*
 * Runs a throwaway X display and drives the application on it from outside, through child
 * processes and one Xlib connection. startServer comes first: it sets the display name that
 * environment() hands to the programs started there, and opens the connection behind pointer
 * moves, window searches and pixel reads. Settings are written before startApp, which adds the bus
 * and folders. startApp does not wait for the application's windows, so tests poll for them with
 * waitFor. stop() ends the clients before the server.
 */
#pragma once

// Include it after every other header (it brings Xlib, whose macros clash with others).
//
// A desktop of its own for tests that start the application: a private Xvfb (two RandR
// monitors side by side, A and B, 1920 by 1080 each), optionally openbox, and Tindral on a
// private session bus with private folders and given settings. Everything is stopped by
// its process id.

#include "platform/SettingsStore.h"
#include "support/EndsWithTheTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/OpenboxReady.h"

namespace tindral::test {

class DesktopSession {
public:
    // The geometry is in root coordinates and leaves out the X border. A window that is mapped
    // inside an unmapped parent is not viewable.
    struct TopLevel {
        Window id = 0;
        QRect geometry;
        bool viewable = false;
    };

    ~DesktopSession() { stop(); }

    static QString appPath()
    {
        // Resolved from the test program's own folder: a test in /b/tests finds
        // /b/tests/../bin/Tindral.
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Tindral");
    }
    // Why the session cannot run here, or empty.
    static QString unavailable()
    {
        // The first missing tool is the one reported. Openbox is not in the list because
        // startWindowManager reports its absence itself.
        for (const char* tool : {"Xvfb", "xrandr", "dbus-daemon", "xsetroot"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("needs ") + QLatin1String(tool);
        if (!QFileInfo::exists(appPath()))
            return QStringLiteral("the application is not built");
        return {};
    }

    // Polls by running the event loop, which lets QProcess notice output and exits meanwhile. The
    // condition is asked once more at the end, so it must still hold after first coming true, and
    // success right at the time limit counts.
    static bool waitFor(const std::function<bool()>& done, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    bool startServer(const QSize& size = QSize(3840, 1080))
    {
        // The server writes its display number to standard output once it listens.
        endWithTheTest(m_xvfb);
        // With -displayfd the server picks a free display number itself, so several sessions can
        // run side by side. -noreset keeps it from starting afresh when its last client leaves.
        m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"),
                                             QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                             QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp")});
        // Watching for an exit as well spares the full timeout when the server cannot start; the
        // line read is then empty and the start fails.
        if (!waitFor([&] { return m_xvfb.canReadLine() || m_xvfb.state() == QProcess::NotRunning; }))
            return false;
        const QByteArray number = m_xvfb.readLine().trimmed();
        if (number.isEmpty())
            return false;
        // A server that writes "7" is reached as ":7".
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        m_x = XOpenDisplay(m_display.toLatin1().constData());
        if (!m_x)
            return false;
        run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#3a6ea5")});
        return true;
    }

    // Each geometry reads width/mm x height/mm + x + y, so B starts at x 1920, where A ends, and
    // both fill the default 3840 by 1080 screen. A takes the server's output "screen"; B has no
    // output of its own.
    bool addMonitors()
    {
        return run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("A"),
                                             QStringLiteral("1920/508x1080/286+0+0"), QStringLiteral("screen")}) &&
               run(QStringLiteral("xrandr"), {QStringLiteral("--setmonitor"), QStringLiteral("B"),
                                             QStringLiteral("1920/508x1080/286+1920+0"), QStringLiteral("none")});
    }
    bool removeMonitor(const QString& name)
    {
        return run(QStringLiteral("xrandr"), {QStringLiteral("--delmonitor"), name});
    }

    // Openbox, when installed; false when it is not.
    bool startWindowManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        m_wm.setProcessEnvironment(environment());
        endWithTheTest(m_wm);
        // The probe works on the session's own connection, so startServer must have succeeded
        // before this.
        OpenboxProbe probe(m_x);
        m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return waitFor([&] { return probe.ready(); });
    }

    // The settings the application starts with.
    SettingsStore& settings()
    {
        // Opened on first use, at the path the application derives from the XDG_CONFIG_HOME set in
        // startApp. startApp closes the store, so a reference kept from before it is no longer
        // valid; a later call opens the file anew.
        if (!m_settings)
            m_settings = std::make_unique<SettingsStore>(m_home.path() + QStringLiteral("/config/Tindral/settings.json"));
        return *m_settings;
    }

    void startApp() { startApp(m_app); }
    // Starts the application (again) into `p`, on the same bus and folders.
    void startApp(QProcess& p)
    {
        m_settings.reset();   // written through
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The application under test must not inherit this variable from the test run.
        env.remove(QStringLiteral("TINDRAL_TESTING"));
        // A session bus of its own: nothing of the tests' bus leaks in or out.
        if (m_bus.state() == QProcess::NotRunning) {
            endWithTheTest(m_bus);
            // --nofork keeps the daemon a direct child, so stop() can end it. A second startApp
            // finds it running and reuses the stored address, which puts both instances on one
            // bus.
            m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                        QStringLiteral("--print-address=1")});
            waitFor([&] { return m_bus.canReadLine() || m_bus.state() == QProcess::NotRunning; });
            m_busAddress = QString::fromLatin1(m_bus.readLine().trimmed());
        }
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        endWithTheTest(p);
        p.start(appPath(), {});
    }
    QProcess& app() { return m_app; }

    // Starts another program on this display (a test helper).
    void startProgram(QProcess& p, const QString& program, const QStringList& args)
    {
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        endWithTheTest(p);
        p.start(program, args);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        // The inherited file holds the keys of the surrounding display, not of this private one.
        env.remove(QStringLiteral("XAUTHORITY"));
        return env;
    }

    Display* x() const { return m_x; }
    // The server's display name (":N").
    QString display() const { return m_display; }

    void warpPointer(int x, int y) const
    {
        XWarpPointer(m_x, 0, DefaultRootWindow(m_x), 0, 0, 0, 0, x, y);
        // Waits until the server has handled the move, so whatever the test asks next sees the
        // pointer in its new place.
        XSync(m_x, False);
    }

    // Every window named `title` (the notch panels are named "Tindral"), with its place on
    // the screen and whether it is mapped and viewable.
    std::vector<TopLevel> windowsTitled(const QByteArray& title) const
    {
        // The whole tree is searched, not just the root's children, because a window manager puts
        // application windows inside its frames. Without a connection the list is empty.
        std::vector<TopLevel> out;
        if (m_x)
            collect(DefaultRootWindow(m_x), title, out);
        return out;
    }
    bool anyViewable(const QByteArray& title) const
    {
        for (const TopLevel& t : windowsTitled(title))
            if (t.viewable)
                return true;
        return false;
    }

    // The colour of one pixel of the screen, as 0xRRGGBB.
    unsigned long pixel(int x, int y) const
    {
        // Reads the screen as shown, with whatever window lies on top there. A failed read gives
        // 0, the same value as black.
        XImage* image = XGetImage(m_x, DefaultRootWindow(m_x), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        const unsigned long value = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return value;
    }

    unsigned long rootWindowProperty(const char* name) const
    {
        Atom type = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        unsigned long value = 0;
        // Reads a single 32-bit item of any type; a property that is absent, empty or of another
        // format gives 0. Xlib hands out format 32 data as longs, even where a long has 64 bits,
        // hence the cast.
        if (XGetWindowProperty(m_x, DefaultRootWindow(m_x), XInternAtom(m_x, name, False), 0, 1, False,
                               AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
            data && n == 1 && format == 32)
            value = *reinterpret_cast<unsigned long*>(data);
        if (data)
            XFree(data);
        return value;
    }

    void stop()
    {
        // The clients go first, while the server they talk to still runs. Each gets 5 seconds to
        // end on its own before it is killed. Calling stop() again does nothing, as ended
        // processes are skipped and the connection is null.
        for (QProcess* p : {&m_app, &m_wm, &m_bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
        // Closed before the server ends, since Xlib by default exits the whole program when it
        // loses its server.
        if (m_x) {
            XCloseDisplay(m_x);
            m_x = nullptr;
        }
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }

    bool run(const QString& program, const QStringList& args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        // Blocks for up to 10 seconds. A program that cannot be started, runs longer, crashes or
        // returns a non-zero code counts as failed.
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

private:
    void collect(Window w, const QByteArray& title, std::vector<TopLevel>& out) const
    {
        char* name = nullptr;
        if (XFetchName(m_x, w, &name) && name) {
            if (title == name) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_x, w, &a)) {
                    int rx = 0, ry = 0;
                    Window child = 0;
                    // The attributes give a position relative to the parent, which may be a window
                    // manager's frame, so the window's origin is translated to the root.
                    XTranslateCoordinates(m_x, w, DefaultRootWindow(m_x), 0, 0, &rx, &ry, &child);
                    out.push_back(TopLevel{w, QRect(rx, ry, a.width, a.height), a.map_state == IsViewable});
                }
            }
            XFree(name);
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_x, w, &root, &parent, &children, &count)) {
            // The search goes on below a match too, so nested windows with the same title are each
            // listed.
            for (unsigned i = 0; i < count; ++i)
                collect(children[i], title, out);
            if (children)
                XFree(children);
        }
    }

    // Declared first and so destroyed last: the folder outlives the settings store and the
    // processes that use it.
    QTemporaryDir m_home;
    QProcess m_xvfb;
    QProcess m_wm;
    QProcess m_app;
    QProcess m_bus;
    QString m_busAddress;
    QString m_display;
    Display* m_x = nullptr;
    std::unique_ptr<SettingsStore> m_settings;
};

} // namespace tindral::test
