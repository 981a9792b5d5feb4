#pragma once

// Builds a piece of QML in a window of its own, lets it settle and takes a picture of it.
// With TINDRAL_RENDER_DIR set the picture is also written there as <name>.png, for a look.

#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tindral::test {

class CardScene {
public:
    CardScene()
    {
        registerBundledFonts();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    }

    // Loads `qml` (a whole file's text) into a window of `size` painted `background`.
    // The root object is returned (nullptr and a test failure when it does not load).
    QQuickItem* load(const QByteArray& qml, QSize size, QColor background)
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(background);
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData(qml, QUrl(QStringLiteral("qrc:/scene/Scene.qml")));
        object.reset(component->create(engine.rootContext()));
        EXPECT_TRUE(object) << component->errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object.get());
        if (!item)
            return nullptr;
        item->setParentItem(window->contentItem());
        window->show();
        settle();
        return item;
    }

    void settle(int rounds = 25)
    {
        for (int i = 0; i < rounds; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    QImage grab(const QString& name)
    {
        // Let the fades and springs arrive before the picture is taken.
        QTest::qWait(400);
        settle();
        QImage image = window->grabWindow();
        const QByteArray dir = qgetenv("TINDRAL_RENDER_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> object;
};

} // namespace tindral::test
