#include "duviv/DuvivPicture.h"

#include <QQmlComponent>
#include <QScopeGuard>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "support/PrivateServices.h"

using namespace tindral;

// A picture taken by a ShaderEffectSource that does not draw it, drawn elsewhere by a
// DuvivPicture: upright, only there (the source itself hidden), and taken anew when the
// source changes.
TEST(DuvivPicture, DrawsTheTakenPictureUprightAndFollowsItsSource)
{
    // The renderer this item serves (each test runs in a process of its own).
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const auto restore = qScopeGuard([api] { QQuickWindow::setGraphicsApi(api); });
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Duviv\n"
                      "Item {\n"
                      "  Rectangle { id: page; width: 100; height: 60; color: 'red'\n"
                      "    Rectangle { objectName: 'top'; width: 100; height: 20; color: 'blue' } }\n"
                      "  ShaderEffectSource { id: taken; width: 0; height: 0; sourceItem: page; hideSource: true\n"
                      "    textureMirroring: ShaderEffectSource.NoMirroring }\n"
                      "  DuvivPicture { x: 120; y: 30; width: 100; height: 60; source: taken }\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(240, 100);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto shows = [&](QPoint at, QColor colour) {
        return test::waitUntil([&] {
            const QImage shown = window.grabWindow();
            const double dpr = double(shown.width()) / window.width();
            return shown.pixelColor(int(at.x() * dpr), int(at.y() * dpr)) == colour;
        });
    };
    EXPECT_TRUE(shows(QPoint(170, 40), Qt::blue));    // the source's top band, at the picture's top
    EXPECT_TRUE(shows(QPoint(170, 80), Qt::red));
    EXPECT_TRUE(shows(QPoint(50, 10), Qt::white));    // the source itself is not drawn

    root->findChild<QQuickItem*>(QStringLiteral("top"))->setProperty("color", QColor(Qt::green));
    EXPECT_TRUE(shows(QPoint(170, 40), Qt::green));
    EXPECT_TRUE(shows(QPoint(170, 80), Qt::red));
}
