// Real-X checks of typing in the open panel: which notch panel takes the keyboard, and its
// hand-back. They run in the X11 CTest entry (under Xvfb in `make test`) and skip elsewhere.
#include "TestSupport.h"
#include "duviv/KeyWindowFocus.h"
#include "platform/X11Panel.h"
#include "shell/ShellServices.h"
#include "shell/TindralSkyLightWindow.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

using namespace tindral;

namespace {

// The real keyboard handling with the pointer placed by the test.
class PlacedPointerFocus : public KeyWindowFocus {
public:
    QPoint pointerPosition() const override
    {
        ++pointerAsked;
        return pointer;
    }
    void makeKey(QWindow* panel) override
    {
        ++keyed;
        KeyWindowFocus::makeKey(panel);
    }
    QPoint pointer;
    int keyed = 0;
    mutable int pointerAsked = 0;
};

class X11KeyWindow : public test::ShellFixture {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11::available())
            GTEST_SKIP() << "needs the xcb platform and an X server";
        test::ShellFixture::SetUp();
        KeyWindowFocus::setShared(&focus);
    }
    void TearDown() override
    {
        KeyWindowFocus::setShared(nullptr);
        test::ShellFixture::TearDown();
    }
    static void present(TindralSkyLightWindow& panel, QPoint at)
    {
        panel.setPosition(at);
        panel.present();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
    // Bounded waits for the X server's answer; no timing is asserted.
    static bool becomesKey(QWindow* w)
    {
        return QTest::qWaitFor([w] { return QGuiApplication::focusWindow() == w; }, 5000);
    }

    PlacedPointerFocus focus;
};

TEST_F(X11KeyWindow, ThePanelUnderThePointerElseTheFirstVisibleTakesTheKeyboard)
{
    TindralSkyLightWindow a, b;
    present(a, QPoint(0, 0));
    present(b, QPoint(800, 0));
    struct Row {
        const char* what;
        QPoint pointer;
        QWindow* key;
    } rows[] = {
        {"over the second display's panel", QPoint(1000, 100), &b},
        {"over no panel", QPoint(1700, 900), &a},
        {"over the first", QPoint(100, 100), &a},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        focus.pointer = r.pointer;
        // Through the shell's hook, as the views above the shell reach it.
        ShellServices::shared().activateDuvivWindowUnderMouse();
        EXPECT_TRUE(becomesKey(r.key));
    }
    EXPECT_EQ(focus.keyed, 3);
}

// The pointer's place is a question to the X server, waited for: with one panel shown (one
// display) it is never asked, wherever the pointer is.
TEST_F(X11KeyWindow, WithOnePanelShownThePointerIsNotAskedFor)
{
    TindralSkyLightWindow a;
    present(a, QPoint(0, 0));
    focus.pointer = QPoint(1700, 900);   // over no panel
    focus.activateWindowUnderMouse();
    EXPECT_TRUE(becomesKey(&a));
    EXPECT_EQ(focus.pointerAsked, 0);
}

TEST_F(X11KeyWindow, NoVisiblePanelOrAPanelOverTheLockScreenChangesNothing)
{
    focus.activateWindowUnderMouse();
    EXPECT_EQ(focus.keyed, 0);

    TindralSkyLightWindow a, b;
    present(a, QPoint(0, 0));
    present(b, QPoint(800, 0));
    b.setSkyLightEnabled(true);   // shown over the lock screen
    focus.pointer = QPoint(1000, 100);
    focus.activateWindowUnderMouse();
    EXPECT_EQ(focus.keyed, 0);
    EXPECT_NE(QGuiApplication::focusWindow(), &b);
}

TEST_F(X11KeyWindow, ResigningHandsTheKeyboardBackOnlyFromAPanel)
{
    // Another window of the application (the settings window) is key: nothing changes.
    QQuickWindow settings;
    settings.setGeometry(200, 700, 300, 200);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    settings.requestActivate();
    ASSERT_TRUE(becomesKey(&settings));
    ShellServices::shared().resignDuvivWindowKey();
    EXPECT_EQ(QGuiApplication::focusWindow(), &settings);
    settings.hide();

    // A panel is key: it lets go of the keyboard.
    TindralSkyLightWindow a;
    present(a, QPoint(0, 0));
    focus.pointer = QPoint(100, 100);
    focus.activateWindowUnderMouse();
    ASSERT_TRUE(becomesKey(&a));
    focus.resignKeyWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() != &a; }, 5000));
}

} // namespace
