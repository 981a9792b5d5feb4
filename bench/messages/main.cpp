// The closed notch's banner alone: a transparent window the notch's size with the black strip
// of a live banner (474 by 44 points, a 200-point notch widened by 280 and 12) and the dot
// matrix running in it at normal speed with one effect, drawn the way the application draws
// (the software renderer, the same environment defaults). bench/messages.sh measures its
// processor share beside bench/scroll-floor.sh's.
//   tindral-message-banner-bench EFFECT        (scroll, wave, bounce, pulse, sparkle, rainbow)
//   tindral-message-banner-bench raster        (times rasterising new 60-character texts)
#include "platform/Scheduler.h"
#include "tools/messages/DotMatrixBitmap.h"
#include "tools/messages/DotMatrixFrame.h"
#include "tools/messages/DotMatrixItem.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tindral;

namespace {

int raster()
{
    // The first text also loads the lettering face and the emoji face (once per run).
    QElapsedTimer first;
    first.start();
    DotMatrixBitmap::make(QStringLiteral("warm-up 🚀"), dotMatrixTextRows);
    std::printf("first text of the run (loads the faces): %.2f ms\n", first.nsecsElapsed() / 1e6);
    // Each text is new to the cache: 60 characters, an emoji among them.
    std::vector<double> ms;
    for (int n = 0; n < 30; ++n) {
        QString text = QStringLiteral("Banner %1: shipping the release tonight, back at 9 🚀 ok?").arg(n, 3, 10, QLatin1Char('0'));
        text = messageFirstCharacters(text.leftJustified(60, QLatin1Char('.')), 60);
        QElapsedTimer timer;
        timer.start();
        const DotMatrixBitmap b = DotMatrixBitmap::make(text, dotMatrixTextRows);
        ms.push_back(timer.nsecsElapsed() / 1e6);
        if (b.columns == 0)
            return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("rasterise a new 60-character text: median %.2f ms, worst %.2f ms\n", ms[ms.size() / 2], ms.back());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("scroll");
    if (what == QLatin1String("raster")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return raster();
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    qputenv("QT_XCB_NO_MITSHM", "1");
    QGuiApplication app(argc, argv);
    if (!messageEffectFromRawValue(what)) {
        std::fprintf(stderr, "unknown effect %s\n", qPrintable(what));
        return 2;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Window { width: 640; height: 300; visible: true; color: 'transparent'\n"
                      "  flags: Qt.FramelessWindowHint\n"
                      "  Rectangle { objectName: 'strip'; x: 83; width: 474; height: 44; radius: 12; color: 'black' } }",
                      QUrl());
    std::unique_ptr<QObject> window(component.create());
    if (!window) {
        qWarning("%s", qPrintable(component.errorString()));
        return 1;
    }
    auto* strip = window->findChild<QQuickItem*>(QStringLiteral("strip"));
    auto* banner = new DotMatrixItem(strip);
    banner->setSize(strip->size());
    banner->setPitch(bannerPitch(strip->height()));
    banner->setText(QStringLiteral("Back in 5 \u2615\uFE0F shipping tonight"));
    banner->setEffectName(what);
    banner->setSpeedValue(int(MessageSpeed::normal));
    banner->setStartedAt(Scheduler::shared().wallNow());
    return app.exec();
}
