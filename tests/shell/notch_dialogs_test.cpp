// Dialogs of the open panel: placed under the drawn panel where they are seen whole, the
// panel held open while they show, and stacked above the panel, which the stacking keeper
// otherwise keeps above every window.

#include "shell/NotchDialogs.h"
#include "shell/ShellServices.h"
#include "shell/TindralSkyLightWindow.h"
#include "platform/X11StackingKeeper.h"

#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include "support/QtWaits.h"
#include <gtest/gtest.h>

// Xlib last: its macros clash with Qt's headers.
#include <X11/Xlib.h>

using namespace tindral;

namespace {

// Counts the holds of the open panel while alive.
struct HoldCounter {
    int holds = 0;
    int releases = 0;
    ShellServices saved = ShellServices::shared();
    HoldCounter()
    {
        ShellServices::shared().beginSharing = [this] { ++holds; };
        ShellServices::shared().endSharing = [this] { ++releases; };
    }
    ~HoldCounter() { ShellServices::shared() = saved; }
};

} // namespace

TEST(NotchDialogs, PlacedUnderThePanelWhereSeenWhole)
{
    const QRect screen(0, 0, 1920, 1050);   // the free part of a 1920 by 1080 screen
    const QRect panel(640, 0, 640, 250);     // the drawn open panel
    struct Case {
        const char* what;
        QRect panel;
        QSize dialog;
        QRect expected;
    };
    const QList<Case> cases = {
        {"under the panel, centred on it", panel, QSize(760, 480), QRect(580, 262, 760, 480)},
        {"too tall to fit under: as high as it must, over the panel", panel, QSize(700, 900), QRect(610, 150, 700, 900)},
        {"taller than the screen: the screen's height", panel, QSize(700, 1400), QRect(610, 0, 700, 1050)},
        {"a panel at the screen's left edge: kept on the screen", QRect(0, 0, 300, 100), QSize(800, 400),
         QRect(0, 112, 800, 400)},
        {"a panel on the second screen", QRect(2560, 0, 640, 250), QSize(760, 480), QRect(2500, 262, 760, 480)},
        {"no panel: top centre of the screen", QRect(), QSize(760, 480), QRect(580, 0, 760, 480)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect area = c.panel.left() >= 1920 ? screen.translated(1920, 0) : screen;
        EXPECT_EQ(placeDialogUnderPanel(c.panel, c.dialog, area), c.expected);
    }
}

TEST(NotchDialogs, TheOpenPanelIsHeldUntilTheDialogFinishesOrGoes)
{
    HoldCounter counter;
    // Finished: released once, also when the dialog then goes.
    auto* dialog = new QDialog;
    openAboveNotch(dialog);
    EXPECT_EQ(counter.holds, 1);
    EXPECT_EQ(counter.releases, 0);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    dialog->reject();
    EXPECT_EQ(counter.releases, 1);
    delete dialog;
    EXPECT_EQ(counter.releases, 1);

    // Gone without finishing: released.
    auto* other = new QFileDialog;
    other->setOption(QFileDialog::DontUseNativeDialog, true);
    openAboveNotch(other);
    EXPECT_EQ(counter.holds, 2);
    delete other;
    EXPECT_EQ(counter.releases, 2);

    // Closed by its own button, deleting itself on close.
    QPointer<QFileDialog> closing = new QFileDialog;
    closing->setOption(QFileDialog::DontUseNativeDialog, true);
    closing->setAttribute(Qt::WA_DeleteOnClose);
    openAboveNotch(closing);
    closing->close();
    EXPECT_EQ(counter.releases, 3);
    QTRY_VERIFY(closing.isNull());
    EXPECT_EQ(counter.releases, 3);
}

namespace {

// The children of the root window from bottom to top.
QList<Window> stacking(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QList<Window> out;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            out << children[i];
        XFree(children);
    }
    return out;
}

// The child of the root that holds `window`.
Window topLevelOf(Display* display, Window window)
{
    for (int depth = 0; depth < 8 && window; ++depth) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

TEST(X11NotchDialogs, ADialogShowsAboveTheKeptPanelAndThePanelReturnsOnTopAfter)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs with the X11 checks";
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    HoldCounter counter;

    TindralSkyLightWindow panel;
    panel.setColor(Qt::black);
    panel.setGeometry(QRect(640, 0, TindralSkyLightWindow::kWidth, TindralSkyLightWindow::kHeight));
    panel.setNotchRegion(QRegion(0, 0, TindralSkyLightWindow::kWidth, 250));
    panel.present();
    X11StackingKeeper::shared().keep(&panel);
    QTRY_VERIFY(panel.isExposed());

    auto position = [display](Window w) { return stacking(display).indexOf(topLevelOf(display, w)); };
    const Window panelId = Window(panel.winId());

    // Another application's window shown later goes under the panel.
    QWidget ordinary;
    ordinary.setGeometry(700, 100, 400, 300);
    ordinary.show();
    QTRY_VERIFY(ordinary.windowHandle() && ordinary.windowHandle()->isExposed());
    QTRY_VERIFY_WITH_TIMEOUT(position(panelId) > position(Window(ordinary.winId())), 10000);

    // The dialog: above the panel, transient for it, under its drawn part on its screen.
    auto* dialog = new QFileDialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->resize(700, 400);
    QPointer<QFileDialog> guard(dialog);
    openAboveNotch(dialog, &panel);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), &panel);
    QTRY_VERIFY(dialog->windowHandle()->isExposed());
    const Window dialogId = Window(dialog->winId());
    QTRY_VERIFY_WITH_TIMEOUT(position(dialogId) > position(panelId), 10000);
    // A new round of the keeper (another window restacked) keeps the order.
    ordinary.raise();
    X11StackingKeeper::shared().raiseAll();
    QTRY_VERIFY_WITH_TIMEOUT(position(dialogId) > position(panelId) && position(panelId) > position(Window(ordinary.winId())),
                             10000);
    EXPECT_EQ(counter.holds, 1);
    // With TINDRAL_SCREENSHOT_DIR set, a picture of the screen is left there.
    if (const QByteArray shots = qgetenv("TINDRAL_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QTest::qWait(500);
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     QString::fromLocal8Bit(shots) + QStringLiteral("/notch-dialog.png")});
    }

    // Closed: the panel is on top again and no longer held.
    dialog->reject();
    EXPECT_EQ(counter.releases, 1);
    QTRY_VERIFY(guard.isNull());
    ordinary.raise();
    QTRY_VERIFY_WITH_TIMEOUT(position(panelId) > position(Window(ordinary.winId())), 10000);

    X11StackingKeeper::shared().forget(&panel);
    XCloseDisplay(display);
}
