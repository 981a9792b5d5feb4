// Every popup of a notch window holds the open panel: a shelf tile's menu (a window of its
// own), its submenus, and the popups drawn in the window (menus, boxes' lists, popovers).
// Tooltips are placed on screen and off their controls.

#include "ContentViewFixture.h"

#include "shell/PanelPopups.h"
#include "shelf/ShelfItem.h"
#include "shelf/ShelfItemViewModel.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include "support/QtWaits.h"

using namespace tindral;

namespace {

class PopupHoldTest : public test::ContentViewFixture {
protected:
    void SetUp() override
    {
        ContentViewFixture::SetUp();
        window = std::make_unique<QQuickWindow>();
        window->resize(640, 620);
        controller->setWindow(window.get());
    }
    void TearDown() override
    {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        controller->setWindow(nullptr);
        window.reset();
        ContentViewFixture::TearDown();
    }

    // Opens the panel under the pointer, then the pointer leaves for the popup.
    void openAndLeave()
    {
        openNow();
        controller->handleHover(true);
    }

    static QMenu* shownMenu()
    {
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    std::unique_ptr<QQuickWindow> window;
};

} // namespace

TEST_F(PopupHoldTest, AShelfTilesMenuKeepsThePanelOpenUntilItCloses)
{
    openAndLeave();
    ShelfItemViewModel tile(ShelfItem::ofText(QStringLiteral("A note on the shelf")));
    tile.showContextMenu(QPoint(700, 60), window.get());
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(controller->popups()->windowPopupShown());

    controller->handleHover(false);   // onto the menu, off the notch
    clock.advance(0.1);
    EXPECT_TRUE(isOpen());
    clock.advance(60);
    EXPECT_TRUE(isOpen());
    controller->closeIfIdle();
    EXPECT_TRUE(isOpen());

    // Dismissed off the notch: closes as after leaving it, not before the leave delay.
    menu->close();
    EXPECT_FALSE(controller->popupHoldsOpen());
    clock.advance(0.09);
    EXPECT_TRUE(isOpen());
    clock.advance(0.02);
    EXPECT_FALSE(isOpen());
}

TEST_F(PopupHoldTest, ASubmenuHoldsAsItsMenuDoesAndOtherWindowsPopupsDoNot)
{
    openAndLeave();
    auto top = std::make_unique<QMenu>();
    QMenu* sub = top->addMenu(QStringLiteral("Share"));
    sub->addAction(QStringLiteral("Mail"));
    top->winId();
    top->windowHandle()->setTransientParent(window.get());
    top->popup(QPoint(700, 60));
    sub->popup(QPoint(800, 80));
    controller->handleHover(false);
    EXPECT_TRUE(controller->popupHoldsOpen());
    top->hide();
    if (sub->isVisible()) {
        // The submenu alone holds as well.
        EXPECT_TRUE(controller->popupHoldsOpen());
        clock.advance(5);
        EXPECT_TRUE(isOpen());
        sub->hide();
    }
    EXPECT_FALSE(controller->popupHoldsOpen());
    clock.advance(0.2);
    EXPECT_FALSE(isOpen());
    top.reset();

    // Another window's menu (the tray's, say) holds nothing.
    openAndLeave();
    QQuickWindow other;
    QMenu foreign;
    foreign.addAction(QStringLiteral("Quit"));
    foreign.winId();
    foreign.windowHandle()->setTransientParent(&other);
    foreign.popup(QPoint(10, 10));
    EXPECT_FALSE(controller->popupHoldsOpen());
    controller->handleHover(false);
    clock.advance(0.2);
    EXPECT_FALSE(isOpen());
    foreign.close();
}

TEST_F(PopupHoldTest, APopupInTheWindowHoldsWhileThePointerIsOnTheNotch)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "Item { width: 640; height: 300\n"
                      "  property alias menu: menu\n"
                      "  Menu { id: menu; y: 40; MenuItem { text: \"Edit\" } MenuItem { text: \"Delete\" } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    item->setParentItem(window->contentItem());
    window->setPosition(0, 0);
    window->show();
    controller->setNotchGeometry(QRectF(0, 0, 640, 300), 10, 20);
    QCursor::setPos(QPoint(320, 60));

    openAndLeave();
    QObject* menu = root->property("menu").value<QObject*>();
    QMetaObject::invokeMethod(menu, "open");
    QTRY_VERIFY_WITH_TIMEOUT(controller->popups()->scenePopupShown(), 5000);
    // The hover area under the menu reports a leave; the pointer is still on the notch.
    controller->handleHover(false);
    clock.advance(5);
    EXPECT_TRUE(isOpen());

    // Closed over the notch (an item chosen): the panel stays, the pointer is on it.
    QMetaObject::invokeMethod(menu, "close");
    QTRY_VERIFY_WITH_TIMEOUT(!controller->popups()->scenePopupShown(), 5000);
    clock.advance(5);
    EXPECT_TRUE(isOpen());

    // Open again, and the pointer leaves the notch with the menu still shown: it closes.
    QMetaObject::invokeMethod(menu, "open");
    QTRY_VERIFY_WITH_TIMEOUT(controller->popups()->scenePopupShown(), 5000);
    controller->handleHover(false);
    clock.advance(1);
    EXPECT_TRUE(isOpen());
    QCursor::setPos(QPoint(320, 500));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    clock.advance(0.2);
    EXPECT_FALSE(isOpen());
}

// A row's menu near the panel's bottom reaches past the notch's outline: the pointer on its
// lower items ("Delete") is on the menu, and the panel stays open for the choice.
TEST_F(PopupHoldTest, AMenuReachingPastTheOutlineHoldsWhileThePointerIsOnIt)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "Item { width: 640; height: 600\n"
                      "  property alias menu: menu\n"
                      "  Menu { id: menu; x: 300; y: 260; MenuItem { text: \"Edit\" } MenuItem { text: \"Delete\" } } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    item->setParentItem(window->contentItem());
    window->setPosition(0, 0);
    window->show();
    controller->setNotchGeometry(QRectF(0, 0, 640, 300), 10, 20);
    QCursor::setPos(QPoint(320, 270));

    openAndLeave();
    QObject* menu = root->property("menu").value<QObject*>();
    QMetaObject::invokeMethod(menu, "open");
    QTRY_VERIFY_WITH_TIMEOUT(controller->popups()->scenePopupShown(), 5000);
    auto* menuItem = menu->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(menuItem, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(menuItem->parentItem() && menuItem->parentItem()->height() > 50, 5000);
    const QRectF shown = menuItem->parentItem()->mapRectToScene(
        QRectF(0, 0, menuItem->parentItem()->width(), menuItem->parentItem()->height()));
    ASSERT_GT(shown.bottom(), 310) << "the menu does not reach past the outline";

    // Down onto its last item, below the outline.
    QCursor::setPos(window->mapToGlobal(QPoint(int(shown.center().x()), int(shown.bottom()) - 6)));
    controller->handleHover(false);
    clock.advance(5);
    EXPECT_TRUE(isOpen());
    controller->closeIfIdle();
    EXPECT_TRUE(isOpen());

    // Off the menu and the notch, the menu still shown: the panel closes.
    QCursor::setPos(QPoint(100, 580));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window.get(), &leave);
    clock.advance(0.2);
    EXPECT_FALSE(isOpen());
}

TEST(TooltipPlacement, StaysOnScreenAndNeverCoversItsControl)
{
    const QRectF screen(0, 0, 640, 400);
    const QSizeF tip(100, 20);
    struct Case {
        const char* name;
        QRectF control;
        QRectF bounds;
        QPointF expected;
    };
    const Case cases[] = {
        {"room above: centred over it", {270, 100, 100, 30}, screen, {270, 76}},
        {"at the top edge: below it", {270, 2, 100, 30}, screen, {270, 36}},
        {"left edge: moved right", {0, 100, 20, 20}, screen, {0, 76}},
        {"right edge: moved left", {630, 100, 10, 20}, screen, {540, 76}},
        {"top left corner: below and inside", {0, 0, 24, 24}, screen, {0, 28}},
        {"bottom right corner: above and inside", {620, 380, 20, 20}, screen, {540, 356}},
        {"a short screen: the roomier side", {270, 8, 100, 30}, QRectF(0, 0, 640, 50), {270, 42}},
        {"wider than the screen: from its left", {40, 100, 20, 20}, QRectF(0, 0, 80, 400), {0, 76}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF at = placeTooltip(c.control, tip, c.bounds);
        EXPECT_EQ(at, c.expected);
        const QRectF placed(at, tip);
        EXPECT_FALSE(placed.intersects(c.control));
        if (c.bounds.width() >= tip.width())
            EXPECT_TRUE(c.bounds.left() <= placed.left() && placed.right() <= c.bounds.right());
    }
}

TEST_F(PopupHoldTest, ATooltipShowsOnTheNotchAndOffItsControl)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "Item { width: 640; height: 200\n"
                      "  property alias button: button\n"
                      "  property bool tipShown: false\n"
                      "  Button { id: button; x: 2; y: 4; width: 30; height: 24; text: \"+\"\n"
                      "    ToolTip.visible: tipShown; ToolTip.text: \"Add an event to the calendar\" } }",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(root.get());
    item->setParentItem(window->contentItem());
    controller->setNotchGeometry(QRectF(0, 0, 640, 200), 10, 20);
    window->setPosition(0, 0);
    window->show();
    // Shown once the button is in the window, as a hovered control's tip is.
    root->setProperty("tipShown", true);
    auto* button = root->property("button").value<QQuickItem*>();
    const QRectF control = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    QQuickItem* tip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        // Drawn on the window's overlay (the tip's item belongs to the tip, not to the scene).
        for (QQuickItem* layer : window->contentItem()->childItems())
            for (QQuickItem* i : layer->childItems())
                if (i->parent() && i->parent()->inherits("QQuickToolTip") && i->isVisible() && i->width() > 0)
                    tip = i;
        return tip != nullptr;
    }()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(tip->mapRectToScene(QRectF(0, 0, tip->width(), tip->height())).top() >= control.bottom(),
                             5000);
    const QRectF placed = tip->mapRectToScene(QRectF(0, 0, tip->width(), tip->height()));
    EXPECT_FALSE(placed.intersects(control));
    EXPECT_GE(placed.left(), 0);
    EXPECT_LE(placed.right(), 640);
}
