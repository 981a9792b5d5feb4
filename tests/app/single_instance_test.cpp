// One Tindral per session: the application started twice under the tests' bus and X server.

#include "TestSupport.h"

#include "platform/SessionInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include "support/X11Windows.h"

using namespace tindral;
using tindral::test::viewableWindowTitled;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class X11SingleInstanceTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs the xcb platform and an X server";
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "needs a session bus";
        app = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Tindral");
        if (!QFileInfo::exists(app))
            GTEST_SKIP() << "the application is not built";
        env = QProcessEnvironment::systemEnvironment();
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QString::fromLatin1(var), home.path() + QLatin1Char('/') + QLatin1String(var));
        // A runtime folder of its own, as a login session gives (otherwise Qt warns on standard error).
        const QString runtime = home.path() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("TINDRAL_TESTING"));
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        for (auto& p : starts) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(2000);
            }
        }
        if (display)
            XCloseDisplay(display);
        ShellFixture::TearDown();
    }
    QProcess* start()
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->start(app, {});
        p->waitForStarted();
        starts.push_back(std::move(p));
        return starts.back().get();
    }
    static bool nameOwned()
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(SessionInstance::kServiceName).value();
    }
    static qint64 ownerPid()
    {
        return QDBusConnection::sessionBus().interface()->servicePid(SessionInstance::kServiceName).value();
    }
    static QStringList lines(QProcess* p)
    {
        return QString::fromUtf8(p->readAllStandardError() + p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    bool settingsShown() { return viewableWindowTitled(display, DefaultRootWindow(display), "Tindral Settings"); }

    QString app;
    QTemporaryDir home;
    QProcessEnvironment env;
    Display* display = nullptr;
    std::vector<std::unique_ptr<QProcess>> starts;
};

} // namespace

TEST_F(X11SingleInstanceTest, ASecondStartBringsTheFirstForwardAndLeaves)
{
    ASSERT_FALSE(nameOwned());
    QProcess* first = start();
    ASSERT_TRUE(waitFor([] { return nameOwned(); }));
    EXPECT_EQ(ownerPid(), first->processId());
    EXPECT_FALSE(settingsShown());

    QProcess* second = start();
    ASSERT_TRUE(waitFor([&] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    const QStringList said = lines(second);
    ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("already running"))) << said[0].toStdString();

    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(waitFor([&] { return settingsShown(); }, 10000));
    EXPECT_EQ(ownerPid(), first->processId());
}

TEST_F(X11SingleInstanceTest, SimultaneousStartsEndWithExactlyOne)
{
    ASSERT_TRUE(waitFor([] { return !nameOwned(); }));
    QProcess* a = start();
    QProcess* b = start();
    ASSERT_TRUE(waitFor([&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }));
    QProcess* stayed = a->state() == QProcess::NotRunning ? b : a;
    QProcess* left = stayed == a ? b : a;
    EXPECT_EQ(left->exitCode(), 0) << lines(left).join('\n').toStdString();
    // The one that stays keeps running and owns the name.
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(stayed->state(), QProcess::Running);
    EXPECT_EQ(ownerPid(), stayed->processId());
}
