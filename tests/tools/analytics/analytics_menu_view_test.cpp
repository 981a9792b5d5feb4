/*
 * Loads the actions menu from inline QML into a real window and operates it with simulated mouse
 * and key events. Helper functions find the menu object and its items by class name and title,
 * since both come into being at run time. Each step waits on a property before the next event is
 * sent, because opening, triggering and closing take several turns of the event loop.
 */
#include "shell/SymbolImageProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Matches by class name because QQuickMenu is a private Qt type. It returns null until the menu
// has been created, so callers can poll it.
QObject* menuOf(QObject* root)
{
    for (QObject* o : root->findChildren<QObject*>())
        if (o->inherits("QQuickMenu"))
            return o;
    return nullptr;
}

// A shown menu item of that title, among the window's items (the menu lives in its overlay).
QQuickItem* itemTitled(QQuickItem* under, const QString& title)
{
    // Searches depth first. The visibility check matters because items of a closed menu can still
    // exist with the same title.
    for (QQuickItem* item : under->childItems()) {
        if (item->inherits("QQuickMenuItem") && item->property("text").toString() == title && item->isVisible())
            return item;
        if (QQuickItem* found = itemTitled(item, title))
            return found;
    }
    return nullptr;
}
QQuickItem* itemTitled(QQuickWindow& window, const QString& title)
{
    return itemTitled(window.contentItem(), title);
}

// Mouse events are sent to the window, so the item's centre is mapped to scene coordinates first.
void clickAt(QQuickWindow& window, QQuickItem* item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
}

} // namespace

// The page's actions menu as a person uses it: an entry whose action changes the menu's own
// entries (signing out of Google drops the Google items) closes the menu, and the menu opened
// again closes on Escape.
TEST(AnalyticsActionsMenuView, AnEntryThatChangesTheEntriesClosesTheMenu)
{
    // Has to be chosen before the first window is created; the software renderer needs no graphics
    // hardware.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new tindral::SymbolImageProvider);
    QQmlComponent component(&engine);
    // The entries depend on "last", which the triggered handler sets. Clicking the sign-out entry
    // thus swaps the entry list while the menu is still handling that click. The URL just names
    // the inline source.
    component.setData(R"(import QtQuick
import Tindral.Analytics
Item {
    id: page
    width: 320; height: 260
    property string last
    property var signedIn: [{kind: "action", id: "open", title: "Open Search Console"},
                            {kind: "divider", id: "", title: ""},
                            {kind: "action", id: "signOut", title: "Sign Out of Google"}]
    property var signedOut: [{kind: "action", id: "open", title: "Open Search Console"}]
    AnalyticsActionsMenu {
        objectName: "button"
        x: 40; y: 10
        prepared: true
        entries: page.last === "signOut" ? page.signedOut : page.signedIn
        onTriggered: id => page.last = id
    }
})",
                      QUrl(QStringLiteral("file:///menu.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(320, 260);
    // This sets the visual parent so the item is drawn in the window; the unique_ptr keeps the
    // ownership.
    static_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* button = root->findChild<QQuickItem*>(QStringLiteral("button"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuOf(root.get()) != nullptr; }, 10000));
    QObject* menu = menuOf(root.get());

    clickAt(window, button);
    // "opened" turns true once the opening transition is over, so later clicks do not land on a
    // moving menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 10000));
    QQuickItem* signOut = nullptr;
    // The lambda assigns as it polls, which leaves the found item in signOut when the wait
    // succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (signOut = itemTitled(window, QStringLiteral("Sign Out of Google"))); }, 10000));
    clickAt(window, signOut);
    // First the action must have run, then the menu must close; a menu that closes without
    // triggering would fail here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->property("last").toString() == QLatin1String("signOut"); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 10000));

    // Opened again: only what is left, and Escape closes it.
    clickAt(window, button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 10000));
    EXPECT_FALSE(itemTitled(window, QStringLiteral("Sign Out of Google")));
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 10000));
}
