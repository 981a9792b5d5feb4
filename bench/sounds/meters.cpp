// The sounds page's drawing while sounds play: `n` meters shimmering on the shared beat in a
// window of the page's size (software renderer, as under the desktop's X server), the
// process's processor share over `seconds`. The budget with two playing: 2 % of one core.
// Prints "cpu_percent value"; run it three times for the median, least and most.
//   build/bin/tindral-sounds-meters-bench [meters] [seconds]
#include "../BenchFrames.h"
#include "tools/sounds/DotMeter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tindral;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const int meters = argc > 1 ? std::max(0, atoi(argv[1])) : 2;
    const double seconds = argc > 2 ? std::max(1.0, atof(argv[2])) : 10;

    QQuickWindow window;
    window.resize(568, 252);
    window.setColor(Qt::black);
    std::vector<std::unique_ptr<DotMeter>> all;
    for (int i = 0; i < 8; ++i) {
        auto meter = std::make_unique<DotMeter>(window.contentItem());
        meter->setPosition(QPointF(12 + (i % 4) * 136, 40 + (i / 4) * 100));
        meter->setSize(QSizeF(128, 42));
        meter->setColumns(12);
        meter->setRows(4);
        meter->setTint(QColor(0x30, 0xd1, 0x58));
        meter->setTrackColor(Qt::white);
        meter->setFill(i < meters ? 0.6 : 0);
        meter->setPlaying(i < meters);
        all.push_back(std::move(meter));
    }
    window.show();
    bench::waitForFrame(&window);
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const double cpu0 = bench::processMs();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = bench::processMs() - cpu0;
    std::printf("cpu_percent %.2f\nframes_per_second %.1f\n", 100.0 * cpu / wall.elapsed(), frames * 1000.0 / wall.elapsed());
    return 0;
}
