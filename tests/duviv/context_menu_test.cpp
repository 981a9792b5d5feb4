// The notch's context menu holds the panel open while it is shown.

#include "ContentViewFixture.h"

#include "settings/SettingsWindowController.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QQmlApplicationEngine>

using namespace tindral;

namespace {
class ContextMenuTest : public test::ContentViewFixture {};
} // namespace

TEST_F(ContextMenuTest, AShownMenuKeepsThePanelOpenPastItsAutoCloseTime)
{
    openNow();
    controller->handleHover(true);
    controller->showContextMenu(QPointF(700, 40));
    QMenu* menu = controller->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(controller->contextMenuShown());
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Settings"));

    // The pointer moves onto the menu, out of the notch: the leave delay and far beyond.
    controller->handleHover(false);
    clock.advance(0.1);
    EXPECT_TRUE(isOpen());
    clock.advance(30);
    EXPECT_TRUE(isOpen());
    controller->closeIfIdle();   // the idle close waits for the menu too
    EXPECT_TRUE(isOpen());

    // Dismissed with the pointer outside: the panel closes as after leaving it.
    menu->hide();
    EXPECT_FALSE(controller->contextMenuShown());
    clock.advance(0.09);
    EXPECT_TRUE(isOpen());
    clock.advance(0.02);
    EXPECT_FALSE(isOpen());
}

TEST_F(ContextMenuTest, DismissedOverTheNotchOrDuringAHoldOpenThePanelStays)
{
    openNow();
    controller->handleHover(true);
    controller->setContextMenuShown(true);
    controller->setContextMenuShown(false);   // the pointer never left
    clock.advance(5);
    EXPECT_TRUE(isOpen());

    controller->setContextMenuShown(true);
    controller->handleHover(false);
    coordinator->setSuppressAutoCloseUntil(clock.wallNow().addSecs(2));
    controller->setContextMenuShown(false);
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    clock.advance(1.5);
    EXPECT_FALSE(isOpen());
}

TEST_F(ContextMenuTest, ChoosingSettingsShowsTheWindowAfterTheMenuAndClosesThePanel)
{
    QQmlApplicationEngine engine;
    SettingsWindowController::setEngine(&engine);
    SettingsWindowController::resetForTesting();
    openNow();
    controller->handleHover(true);
    controller->showContextMenu(QPointF(700, 40));
    QMenu* menu = controller->contextMenu();
    ASSERT_NE(menu, nullptr);
    controller->handleHover(false);
    clock.advance(1);
    // Choosing the item closes the menu first, then runs the action.
    menu->hide();
    menu->actions().at(0)->trigger();
    QQuickWindow* settingsWindow = SettingsWindowController::shared().window();
    EXPECT_TRUE(!settingsWindow || !settingsWindow->isVisible());   // not inside the menu's action
    clock.advance(0.2);
    settingsWindow = SettingsWindowController::shared().window();
    ASSERT_NE(settingsWindow, nullptr);
    EXPECT_TRUE(settingsWindow->isVisible());
    EXPECT_FALSE(isOpen());
    // Centred on the display under the pointer.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    EXPECT_LE((settingsWindow->geometry().center() - screen->availableGeometry().center()).manhattanLength(), 2);

    // The pointer, still where the menu was, is over the notch: it does not open it again
    // until it has left.
    controller->handleHover(true);
    clock.advance(5);
    EXPECT_FALSE(isOpen());
    controller->handleHover(false);
    clock.advance(0.2);
    controller->handleHover(true);
    clock.advance(5);
    EXPECT_TRUE(isOpen());
    SettingsWindowController::shared().close();
    SettingsWindowController::resetForTesting();
}
