// The application ended by SIGTERM (a log-out, a service manager) right after it changed a
// setting, with a large settings file: it ends within moments, and the file holds the change
// and everything it held before. The application runs as its own process on a private X
// server; its timing marks say how far its start has come.

#include "TestSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <csignal>

// Xlib last: its macros clash with other headers.
#include "support/DesktopSession.h"

using namespace tindral;
using test::DesktopSession;

namespace {

class X11TerminationTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs with the X11 checks";
        if (const QString why = DesktopSession::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(session.startServer());
        qputenv("TINDRAL_BENCH_TRACE", "1");
    }
    void TearDown() override
    {
        qunsetenv("TINDRAL_BENCH_TRACE");
        ShellFixture::TearDown();
    }
    bool waitForMark(const QByteArray& mark, int ms = 30000)
    {
        return DesktopSession::waitFor(
            [&] {
                output += session.app().readAll();
                return output.contains("trace " + mark + " ");
            },
            ms);
    }

    DesktopSession session;
    QByteArray output;
};

// Tables a tool might keep, each under the limit of one value: about 12 MB together.
QVariantMap table(int entries)
{
    QVariantMap out;
    for (int i = 0; i < entries; ++i)
        out.insert(QStringLiteral("R%1").arg(i), 1.0 + i * 0.001);
    return out;
}

// Under the sanitizers every step takes some three times as long: a quarter of the tables
// keeps the write under way at the signal while it still fits in the time the app allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEntries = 11250;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kEntries = 11250;
#else
constexpr int kEntries = 45000;
#endif
#else
constexpr int kEntries = 45000;
#endif

} // namespace

TEST_F(X11TerminationTest, ASigtermRightAfterAChangeKeepsItAndEveryOtherValue)
{
    SettingsStore& settings = session.settings();
    const QString path = settings.filePath();
    settings.setObject(QStringLiteral("firstLaunch"), false);
    for (int t = 0; t < 4; ++t)
        settings.setObject(QStringLiteral("table%1").arg(t), table(kEntries));
    session.startApp();
    // A first start on this display stores the display it chose, while the file is large:
    // its write is still under way when the first frame is drawn.
    ASSERT_TRUE(waitForMark("frame")) << output.toStdString();
    QElapsedTimer ending;
    ending.start();
    ::kill(pid_t(session.app().processId()), SIGTERM);
    ASSERT_TRUE(session.app().waitForFinished(15000)) << "still running 15 s after SIGTERM";
    std::printf("ended %lld ms after SIGTERM\n", static_cast<long long>(ending.elapsed()));
    output += session.app().readAll();

    SettingsStore after(path);
    EXPECT_TRUE(after.hasStored(QStringLiteral("preferred_screen_uuid"))) << output.toStdString();
    EXPECT_EQ(after.storedObject(QStringLiteral("firstLaunch")), QVariant(false));
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(after.storedObject(QStringLiteral("table%1").arg(t)).toMap().size(), kEntries) << t;
}
