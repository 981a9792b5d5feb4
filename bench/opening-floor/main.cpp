// The least a window of this toolkit costs for opening and closing the panel: the panel's own
// window (frameless, of its size, at the top centre of the display) with nothing in it but a
// black rounded shape, which grows from the closed notch's size to the open panel's while the
// pointer is on it and shrinks back when it leaves, with the application's opening and closing
// springs, drawn the way the application draws (the software renderer, its environment
// defaults, its animation driver). Where no compositing manager runs, the window is cut to
// the shape at every frame, as the panel's window must be for the shape to be seen at all;
// `--unshaped` leaves it a plain transparent window (whose shape shows only where something
// composites it). No stores, no models, no pages.
// bench/opening.sh drives it with the pointer exactly as it drives the application.
//   tindral-opening-floor-bench [--unshaped] [open width] [open height]
#include "duviv/DuvivShape.h"
#include "platform/FrameAnimationDriver.h"
#include "platform/Spring.h"
#include "shell/TindralSkyLightWindow.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <cmath>

using namespace tindral;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    qputenv("QT_XCB_NO_MITSHM", "1");
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    FrameAnimationDriver animations;
    if (FrameAnimationDriver::wanted())
        animations.install();

    QStringList args = app.arguments();
    const bool unshaped = args.removeAll(QStringLiteral("--unshaped")) > 0;
    const double openWidth = args.size() > 1 ? args.at(1).toDouble() : 640;
    const double openHeight = args.size() > 2 ? args.at(2).toDouble() : 450;   // home, as a settled user sees it
    // The notch's opening and closing springs (response, damping fraction).
    const SpringParameters open{0.42, 0.8};
    const SpringParameters close{0.45, 1.0};
    auto ms = [](const SpringParameters& s) { return int(std::ceil(s.settlingDuration() * 1000)); };

    QQmlEngine engine;
    QQmlContext* context = engine.rootContext();
    context->setContextProperty(QStringLiteral("openEasing"), QVariant::fromValue(open.easingCurve()));
    context->setContextProperty(QStringLiteral("openMs"), ms(open));
    context->setContextProperty(QStringLiteral("closeEasing"), QVariant::fromValue(close.easingCurve()));
    context->setContextProperty(QStringLiteral("closeMs"), ms(close));
    context->setContextProperty(QStringLiteral("openWidth"), openWidth);
    context->setContextProperty(QStringLiteral("openHeight"), openHeight);
    context->setContextProperty(QStringLiteral("screenX"),
                                app.primaryScreen()->geometry().center().x() - 320);
    // The shape, as a plain window shows it or as the content of the panel's window.
    const QByteArray shape =
        "  Rectangle { id: shape; objectName: 'shape'\n"
        // The spring is chosen before the change it animates, as the application does.
        "    property bool isOpen: false\n"
        "    property bool opening: false\n"
        "    anchors.horizontalCenter: parent.horizontalCenter\n"
        "    width: isOpen ? openWidth : 200; height: isOpen ? openHeight : 32\n"
        "    radius: isOpen ? 24 : 10; color: 'black'\n"
        "    HoverHandler { id: hover; onHoveredChanged: { shape.opening = hovered; shape.isOpen = hovered } }\n"
        "    Behavior on width { NumberAnimation { duration: shape.opening ? openMs : closeMs;"
        " easing: shape.opening ? openEasing : closeEasing } }\n"
        "    Behavior on height { NumberAnimation { duration: shape.opening ? openMs : closeMs;"
        " easing: shape.opening ? openEasing : closeEasing } }\n"
        "    Behavior on radius { NumberAnimation { duration: shape.opening ? openMs : closeMs;"
        " easing: shape.opening ? openEasing : closeEasing } } }\n";
    QQmlComponent component(&engine);
    std::unique_ptr<QObject> root;
    std::unique_ptr<TindralSkyLightWindow> panel;
    if (unshaped) {
        component.setData("import QtQuick\n"
                          "Window { x: screenX; y: 0; width: 640; height: 620; visible: true; color: 'transparent'\n"
                          "  flags: Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint | Qt.WindowStaysOnTopHint\n"
                              + shape + "}",
                          QUrl());
        root.reset(component.create());
    } else {
        panel = std::make_unique<TindralSkyLightWindow>();
        component.setData("import QtQuick\nItem { anchors.fill: parent\n" + shape + "}", QUrl());
        root.reset(component.beginCreate(context));
        if (auto* item = qobject_cast<QQuickItem*>(root.get()))
            item->setParentItem(panel->contentItem());
        component.completeCreate();
    }
    if (!root) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    if (panel) {
        // The drawn outline, handed to the window once a frame, as the panel does.
        auto* item = root->findChild<QQuickItem*>(QStringLiteral("shape"));
        TindralSkyLightWindow* window = panel.get();
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, item] {
            const QRectF outline(item->x(), item->y(), item->width(), item->height());
            window->setNotchRegion(duvivShapeRegion(outline, 0, item->property("radius").toDouble()));
        });
        panel->setPosition(app.primaryScreen()->geometry().center().x() - TindralSkyLightWindow::kWidth / 2, 0);
        panel->present();
    }
    return app.exec();
}
