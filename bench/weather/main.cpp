// The weather sky: one 640×288 frame of every scene drawn with QPainter into an image, as the
// software renderer does. Goal: a storm frame under 8 ms. Prints the mean and the slowest
// frame of each scene and exits 1 when the storm misses.
#include "tools/weather/WeatherSky.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>

using namespace tindral;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize size(640, 288);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    double stormMean = 0;
    for (WeatherScene scene : allWeatherScenes()) {
        for (bool day : {true, false}) {
            constexpr int frames = 120;
            double total = 0;
            double worst = 0;
            for (int i = 0; i < frames; ++i) {
                const double t = i / 30.0;   // four seconds of animation, flashes included
                QElapsedTimer timer;
                timer.start();
                QPainter p(&image);
                weathersky::drawPicture(p, scene, day, QSizeF(size), t);
                p.end();
                const double ms = timer.nsecsElapsed() / 1e6;
                total += ms;
                worst = std::max(worst, ms);
            }
            const double mean = total / frames;
            if (scene == WeatherScene::storm && day)
                stormMean = mean;
            std::printf("%-13s %-5s mean %6.2f ms   slowest %6.2f ms\n", qPrintable(weatherSceneName(scene)),
                        day ? "day" : "night", mean, worst);
        }
    }
    const bool ok = stormMean < 8.0;
    std::printf("storm frame %.2f ms (goal under 8 ms): %s\n", stormMean, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
