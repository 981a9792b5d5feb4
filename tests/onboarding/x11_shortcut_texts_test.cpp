// The onboarding's words about keys against what the X server really gives us: the finish
// page promises the quick launcher's combination only while it is registered.
#include "TestSupport.h"
#include "onboarding/FinishTips.h"
#include "onboarding/OnboardingWindowController.h"
#include "onboarding/ShortcutFormatter.h"
#include "platform/X11KeyboardShortcuts.h"
#include "shell/GlobalShortcutNames.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace tindral;

TEST(X11FinishTips, TheLauncherTipPromisesOnlyAKeyThatIsRegistered)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs with the X11 checks";
    Display* other = XOpenDisplay(nullptr);
    if (!other)
        GTEST_SKIP() << "cannot open the X display";
    SettingsStore store;
    SettingsStore::setShared(&store);

    // Another client (the window manager, say) holds Alt+Space before we start.
    const Window root = DefaultRootWindow(other);
    const KeyCode space = XKeysymToKeycode(other, XK_space);
    XGrabKey(other, space, Mod1Mask, root, 0, GrabModeAsync, GrabModeAsync);
    XSync(other, 0);

    {
        X11KeyboardShortcuts service;
        ASSERT_TRUE(service.isConnected());
        shortcuts::declareGlobalShortcuts(service);
        service.onKeyDown(shortcuts::openQuickLauncher, [] {});
        FinishTips tips(KeyboardLayout::fromNames("us"), &service);
        ASSERT_EQ(tips.tipList().size(), 3);
        EXPECT_FALSE(shortcuts::isRegistered(shortcuts::openQuickLauncher, service));
        EXPECT_EQ(tips.tipList().at(2).detail, FinishTips::unregisteredDetail("Alt+Space"));
        EXPECT_FALSE(tips.tipList().at(2).detail.startsWith("Press "));

        // The user records a free combination: it is registered, and that one is promised.
        int changes = 0;
        QObject::connect(&tips, &FinishTips::changed, [&] { ++changes; });
        service.setCombination(shortcuts::openQuickLauncher, KeyCombination(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier));
        EXPECT_GE(changes, 1);
        EXPECT_TRUE(service.isGrabbed(shortcuts::openQuickLauncher));
        EXPECT_EQ(tips.tipList().at(2).detail, "Press Ctrl+Alt+L from anywhere.");
    }

    XUngrabKey(other, space, Mod1Mask, root);
    XSync(other, 0);
    XCloseDisplay(other);
    SettingsStore::setShared(nullptr);
}

TEST(OnboardingWindowPlace, BelowTheOpenPanelWhereTheDisplayAllows)
{
    const QSize window(400, 600);
    struct Case {
        QRect screen;
        QRect area;
        QPoint at;
    };
    const double panel = 460;
    const Case cases[] = {
        // 1080 high: centred would start at 240, under the panel; it goes below it.
        {QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080), QPoint(760, 476)},
        // A desktop panel of 24 at the top: the notch's panel hangs over it from the very top.
        {QRect(0, 0, 1920, 1080), QRect(0, 24, 1920, 1056), QPoint(760, 476)},
        // Tall enough that centring already clears the panel.
        {QRect(0, 0, 1920, 2160), QRect(0, 0, 1920, 2160), QPoint(760, 780)},
        // Too short for both: as low as the window fits.
        {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768), QPoint(483, 168)},
        // A second display to the right.
        {QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1080), QPoint(2680, 476)},
    };
    for (const Case& c : cases) {
        const QPoint at = OnboardingWindowController::windowPosition(c.screen, c.area, window, panel);
        EXPECT_EQ(at, c.at) << c.area.width() << "x" << c.area.height();
        EXPECT_LE(at.y() + window.height(), c.area.bottom() + 1);
    }
}
