#pragma once

// A QML scene for the pages' views: the shell's settings and clock, a coordinator of the
// test's own installed as the shared one, and a window to place items in. A scene imports
// the platform, the shell and the page kit, and the modules in `imports`.
#include "TestSupport.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "shell/VessaViewCoordinator.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

namespace tindral::test {

class PageSceneFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
        registerBundledFonts();
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        window = std::make_unique<QQuickWindow>();
        window->resize(600, 400);
        window->setColor(Qt::black);
    }
    void TearDown() override
    {
        objects.clear();
        window.reset();
        engine.reset();
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        ShellFixture::TearDown();
    }

    // Builds `qml` (imports added) into the window at (0, 0); null with a test failure when
    // it does not load.
    QQuickItem* build(const QString& qml)
    {
        QQmlComponent component(engine.get());
        component.setData(("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Ui\n" + imports + qml).toUtf8(),
                          QUrl(QStringLiteral("qrc:/test/Scene.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object.get());
        if (!item)
            return nullptr;
        item->setParentItem(window->contentItem());
        objects.push_back(std::move(object));
        settle();
        return item;
    }
    void show()
    {
        window->show();
        settle();
    }
    static void settle(int rounds = 5)
    {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The first child item (depth first) whose objectName is `name`.
    static QQuickItem* find(QQuickItem* root, const QString& name)
    {
        return root ? root->findChild<QQuickItem*>(name) : nullptr;
    }
    // Every item under `root` (by the visual tree) whose objectName is `name`.
    static QList<QQuickItem*> findAll(QQuickItem* root, const QString& name)
    {
        QList<QQuickItem*> found;
        if (!root)
            return found;
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                found.append(child);
            found += findAll(child, name);
        }
        return found;
    }
    static bool shows(QQuickItem* item)
    {
        return item && item->isVisible() && item->opacity() > 0;
    }

    // Further import lines of the scenes ("import Tindral.Home\n").
    QString imports;
    std::unique_ptr<VessaViewCoordinator> coordinator;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::vector<std::unique_ptr<QObject>> objects;
};

} // namespace tindral::test
