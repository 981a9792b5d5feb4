// The least a window of this toolkit costs for opening and closing the panel: a transparent,
// frameless window of the panel window's size at the top centre of the display with nothing in
// it but a black rounded shape, which grows from the closed notch's size to the open panel's
// while the pointer is on it and shrinks back when it leaves, with the application's opening
// and closing springs, drawn the way the application draws (the software renderer, its
// environment defaults, its animation driver). No stores, no models, no pages.
// bench/opening.sh drives it with the pointer exactly as it drives the application.
//   tindral-opening-floor-bench [open width] [open height]
#include "platform/FrameAnimationDriver.h"
#include "platform/Spring.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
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

    const QStringList args = app.arguments();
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
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\n"
        "Window { x: screenX; y: 0; width: 640; height: 620; visible: true; color: 'transparent'\n"
        "  flags: Qt.FramelessWindowHint | Qt.X11BypassWindowManagerHint | Qt.WindowStaysOnTopHint\n"
        "  Rectangle { id: shape\n"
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
        " easing: shape.opening ? openEasing : closeEasing } } } }",
        QUrl());
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    return app.exec();
}
