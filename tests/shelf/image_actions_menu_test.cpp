// The "Image Actions" submenu as QML builds it, inside a context menu the way a tile's menu
// carries it.

#include "shelf/ShelfImageActions.h"

#include "TestSupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The plugins are linked statically. Without these references the linker may drop them, and the
// import of Tindral.Shelf below would fail.
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShelfPlugin)

using namespace tindral;

TEST(ShelfImageActionsMenu, IsASubmenuOfThreeEntriesOverItsModel)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Tindral.Shelf
        Window {
            width: 420; height: 200; color: "#2b2d33"
            property alias context: context
            property alias images: images
            Menu {
                id: context
                MenuItem { text: "Open" }
                MenuItem { text: "Copy" }
                ShelfImageActionsMenu { id: images; itemIds: ["{00000000-0000-0000-0000-000000000001}"] }
                MenuItem { text: "Remove" }
            }
        }
    )", QUrl::fromLocalFile(QStringLiteral("/image-actions-menu-test.qml")));
    // Null when the source does not compile or an import is not found; the assertion then prints
    // the engine's reason.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    // Ids are not visible from C++, so the root window exposes both menus as alias properties.
    auto* images = root->property("images").value<QObject*>();
    ASSERT_TRUE(images);
    EXPECT_EQ(images->property("title").toString(), "Image Actions");
    auto* actions = images->property("actions").value<ShelfImageActions*>();
    ASSERT_TRUE(actions);
    EXPECT_EQ(actions->itemIds(), QStringList({"{00000000-0000-0000-0000-000000000001}"}));

    QStringList entries;
    // The entries are looked up by object name. A missing one is passed over, which leaves the
    // list short and fails the comparison instead of reading through a null pointer. The order
    // checked is that of this loop.
    for (const char* name : {"removeBackground", "convertImage", "createPdf"})
        if (auto* item = images->findChild<QQuickItem*>(QString::fromLatin1(name)))
            entries.append(item->property("text").toString());
    EXPECT_EQ(entries, QStringList({"Remove Background", "Convert Image…", "Create PDF"}));

    if (const QString out = qEnvironmentVariable("TINDRAL_RENDER_DIR"); !out.isEmpty()) {
        window->show();
        auto* context = root->property("context").value<QObject*>();
        context->setProperty("x", 10);
        context->setProperty("y", 10);
        QMetaObject::invokeMethod(context, "open");
        // Real time, not virtual: the event loop has to run for the menu to open and be drawn
        // before the grab.
        QTest::qWait(200);
        // The submenu as hovering its entry opens it.
        context->setProperty("currentIndex", 2);
        // The current index was set to 2 because Open is 0 and Copy is 1, which makes the submenu
        // the third entry.
        QMetaObject::invokeMethod(images, "open");
        QTest::qWait(400);
        window->grabWindow().save(out + QStringLiteral("/image-actions-menu.png"));
    }
}
