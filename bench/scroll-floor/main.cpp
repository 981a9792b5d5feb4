// The least a window of this toolkit costs for the closed notch's scrolling title: a
// transparent window the notch's size with a black rounded strip and one line of text in it,
// the text moved 24 times a second at 30 points a second in whole pixels, as the title
// scrolls, drawn the way the application draws (the
// software renderer, the same environment defaults). Nothing else runs: no stores, no
// models, no other animation. bench/scroll-floor.sh measures it beside the application.
//   tindral-scroll-floor-bench
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cmath>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    qputenv("QT_XCB_NO_MITSHM", "1");
    QGuiApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Window { width: 640; height: 300; visible: true; color: 'transparent'\n"
                      "  flags: Qt.FramelessWindowHint\n"
                      "  Rectangle { x: 100; width: 440; height: 44; radius: 12; color: 'black'\n"
                      "    Item { x: 48; width: 88; height: 44; clip: true\n"
                      "      Text { objectName: 'title'; y: 14; text: 'Benchmark Tone'; color: 'white'\n"
                      "             font.pixelSize: 12; font.weight: Font.DemiBold } } } }",
                      QUrl());
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    auto* title = window->findChild<QQuickItem*>(QStringLiteral("title"));
    QTimer step;
    step.setTimerType(Qt::PreciseTimer);
    int frame = 0;
    QObject::connect(&step, &QTimer::timeout, [title, &frame] {
        frame = (frame + 1) % 80;   // 100 points a loop
        title->setX(-std::round(frame * 30.0 / 24.0));
    });
    step.start(1000 / 24);
    return app.exec();
}
