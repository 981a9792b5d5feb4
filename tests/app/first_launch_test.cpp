// A new user's first start: the onboarding window appears beside the notch, Return walks it
// to the try-it page, the user hovers the notch (and, in the disabled case, drags a file onto
// it, which completes the checklist), Done closes the window, and the next start shows no
// onboarding. The application runs as its own process on a private X server with openbox; the pointer and keys are
// driven with XTest. The application's timing marks say which page shows.

#include "TestSupport.h"

#include <QFile>
#include <QGuiApplication>

// Xlib last: its macros clash with other headers.
#include "support/DesktopSession.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace tindral;
using test::DesktopSession;

namespace {

class X11FirstLaunchTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "runs with the X11 checks";
        if (const QString why = DesktopSession::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(session.startServer());
        ASSERT_TRUE(session.addMonitors());
        int ev = 0, err = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(session.x(), &ev, &err, &major, &minor))
            GTEST_SKIP() << "needs XTest";
        qputenv("TINDRAL_BENCH_TRACE", "1");
    }
    void TearDown() override
    {
        if (session.x()) {
            XTestFakeButtonEvent(session.x(), 1, False, 0);
            XFlush(session.x());
        }
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished(3000);
        }
        qunsetenv("TINDRAL_BENCH_TRACE");
        qunsetenv("TINDRAL_DRAG_CHILD");
        ShellFixture::TearDown();
    }

    // What the application has said so far.
    bool said(const QByteArray& line)
    {
        output += session.app().readAll();
        return output.contains(line);
    }
    bool waitForMark(const QByteArray& mark, int ms = 30000)
    {
        return DesktopSession::waitFor([&] { return said("trace " + mark + " "); }, ms);
    }
    QRect onboardingFrame()
    {
        for (const auto& w : session.windowsTitled("Onboarding"))
            if (w.viewable)
                return w.geometry;
        return {};
    }
    void moveTo(QPoint to)
    {
        const int steps = std::max(1, int((to - at).manhattanLength() / 12));
        const QPoint from = at;
        for (int i = 1; i <= steps; ++i) {
            at = from + (to - from) * i / steps;
            XTestFakeMotionEvent(session.x(), -1, at.x(), at.y(), 0);
            XFlush(session.x());
            DesktopSession::waitFor([] { return false; }, 8);
        }
    }
    // A click on the onboarding window's empty top strip gives it the keyboard.
    void focusOnboarding()
    {
        const QRect frame = onboardingFrame();
        moveTo(QPoint(frame.left() + 30, frame.top() + frame.height() / 2 - 280));
        XTestFakeButtonEvent(session.x(), 1, True, 0);
        XTestFakeButtonEvent(session.x(), 1, False, 0);
        XFlush(session.x());
    }
    void pressReturn()
    {
        const KeyCode code = XKeysymToKeycode(session.x(), XK_Return);
        XTestFakeKeyEvent(session.x(), code, True, 0);
        XTestFakeKeyEvent(session.x(), code, False, 0);
        XFlush(session.x());
    }
    bool firstLaunchStored()
    {
        SettingsStore stored(path);
        return stored.hasStored(QStringLiteral("firstLaunch")) &&
               stored.storedObject(QStringLiteral("firstLaunch")).toBool() == false;
    }

    DesktopSession session;
    QProcess source;
    QByteArray output;
    QPoint at{1500, 900};
    QString path;

public:
    void walk(bool dragAFile);
    void dragFileOntoTheNotch();
};

} // namespace

// The whole first run; with `dragAFile`, the try-it page's second step is done with a file
// dragged from another program.
void X11FirstLaunchTest::walk(bool dragAFile)
{
    ASSERT_TRUE(session.startWindowManager());
    path = session.settings().filePath();
    session.startApp();
    ASSERT_TRUE(DesktopSession::waitFor([&] { return !onboardingFrame().isEmpty(); }, 30000)) << output.toStdString();
    EXPECT_FALSE(firstLaunchStored());

    // Return: welcome → permissions → music (the choice stored) → try-it.
    focusOnboarding();
    const char* steps[] = {"onboarding-step-permissions", "onboarding-step-music", "onboarding-step-tryIt"};
    for (const char* step : steps) {
        pressReturn();
        ASSERT_TRUE(waitForMark(step)) << step << "\n" << output.toStdString();
    }
    // Entering the try-it page ended the first run: the notch now answers the pointer.
    EXPECT_TRUE(DesktopSession::waitFor([&] { return firstLaunchStored(); }));

    // Hover the notch at the top of display A.
    moveTo(QPoint(960, 40));
    moveTo(QPoint(960, 12));
    ASSERT_TRUE(waitForMark("tryit-duviv-opened")) << output.toStdString();

    if (dragAFile) {
        dragFileOntoTheNotch();
        if (HasFatalFailure())
            return;
    }

    // Return continues to the finish page and Done closes it.
    moveTo(QPoint(1500, 900));
    focusOnboarding();
    pressReturn();
    ASSERT_TRUE(waitForMark("onboarding-step-finished")) << output.toStdString();
    pressReturn();
    ASSERT_TRUE(DesktopSession::waitFor([&] { return onboardingFrame().isEmpty(); })) << output.toStdString();
    EXPECT_TRUE(firstLaunchStored());

    // A second start shows the notch and no onboarding.
    session.app().terminate();
    ASSERT_TRUE(session.app().waitForFinished(15000));
    output.clear();
    session.startApp();
    ASSERT_TRUE(DesktopSession::waitFor([&] { return session.anyViewable("Tindral"); }, 30000)) << output.toStdString();
    // The onboarding would open on the loop's next turn after launch; the notch's first
    // frame comes later than that.
    ASSERT_TRUE(waitForMark("frame"));
    EXPECT_FALSE(DesktopSession::waitFor([&] { return !onboardingFrame().isEmpty(); }, 2000));
    EXPECT_FALSE(said("trace onboarding-requested "));
}

void X11FirstLaunchTest::dragFileOntoTheNotch()
{
    // Drag a file from the drag source program onto the notch.
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/notes.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("try it\n");
    }
    qputenv("TINDRAL_DRAG_CHILD", file.toUtf8());
    session.startProgram(source, QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--gtest_filter=DragSourceChild.DragsOneFile")});
    QByteArray sourceSaid;
    ASSERT_TRUE(DesktopSession::waitFor([&] {
        sourceSaid += source.readAll();
        return sourceSaid.contains("ready\n") || source.state() == QProcess::NotRunning;
    }, 30000));
    ASSERT_TRUE(sourceSaid.contains("ready\n")) << sourceSaid.toStdString();
    // A drop let go just as the pointer crosses into another window of the notch is refused
    // by the source before the notch's answer comes (the source says "dropped 0"); a user
    // drags again, and so does the test, a few times at most.
    bool dropped = false;
    for (int attempt = 0; attempt < 3 && !dropped; ++attempt) {
        const int dragsBefore = int(sourceSaid.count("dragging\n"));
        const int refusalsBefore = int(sourceSaid.count("dropped 0\n"));
        moveTo(QPoint(200, 800));
        XTestFakeButtonEvent(session.x(), 1, True, 0);
        XFlush(session.x());
        moveTo(QPoint(260, 760));
        ASSERT_TRUE(DesktopSession::waitFor([&] {
            sourceSaid += source.readAll();
            return int(sourceSaid.count("dragging\n")) > dragsBefore || source.state() == QProcess::NotRunning;
        }, 30000)) << sourceSaid.toStdString();
        output += session.app().readAll();
        const int opensBefore = int(output.count("trace tryit-duviv-opened "));
        // Over the notch's drag area, well below its strip, and above the onboarding window in
        // the middle of the screen: where the two overlap, the drag's target is whichever is
        // stacked on top at that moment.
        const QPoint over(960, 150);
        moveTo(over);
        // The pointer keeps moving a pixel, as a resting hand does, until the notch opens for
        // the drag (it may still be open from a refused attempt).
        int nudge = 1;
        const bool opened = DesktopSession::waitFor([&] {
            output += session.app().readAll();
            if (int(output.count("trace tryit-duviv-opened ")) > opensBefore)
                return true;
            nudge = -nudge;
            moveTo(over + QPoint(nudge, 0));
            return false;
        }, attempt == 0 ? 30000 : 10000);
        if (attempt == 0)
            ASSERT_TRUE(opened) << output.toStdString();
        moveTo(over + QPoint(5, -100));
        XTestFakeButtonEvent(session.x(), 1, False, 0);
        XFlush(session.x());
        // Either the drop lands, or the source says it was refused.
        DesktopSession::waitFor([&] {
            sourceSaid += source.readAll();
            return said("trace tryit-dropped ") || int(sourceSaid.count("dropped 0\n")) > refusalsBefore;
        }, 30000);
        dropped = said("trace tryit-dropped ");
        if (!dropped && int(sourceSaid.count("dropped 0\n")) > refusalsBefore)
            std::fprintf(stderr, "the source refused drop %d; dragging again\n", attempt + 1);
        else
            break;
    }
    sourceSaid += source.readAll();
    ASSERT_TRUE(waitForMark("tryit-dropped")) << output.toStdString() << "\nsource: " << sourceSaid.toStdString();
    // The source program stays after its drag, as programs do; its window goes now.
    source.kill();
    source.waitForFinished(30000);

}

TEST_F(X11FirstLaunchTest, WalksThroughOnboardingOnceAndNeverAgain)
{
    walk(false);
}

TEST_F(X11FirstLaunchTest, ADroppedFileCompletesTheChecklist)
{
    walk(true);
}
