// The weather sky: one 640×288 frame of every scene drawn with QPainter into an image, as the
// software renderer does, drawn whole and from the kept pictures the page uses. Goal: a storm
// frame under 8 ms drawn whole. Prints the mean and the slowest frame of each scene, the kept
// pictures' mean and the processor share at the scene's frame rate, and exits 1 when the
// storm misses.
#include "tools/weather/CachedSky.h"
#include "tools/weather/WeatherSky.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace tindral;

namespace {
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
} // namespace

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
            double keptTotal = 0;
            weathersky::CachedSky kept;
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
                // Processor time of the whole process: the raster engine shares large fills
                // with a pool of threads. The kept pictures step at the scene's own rate, as
                // the page steps them (what a step may reuse from the last is reused).
                const double before = processCpuMs();
                QPainter q(&image);
                kept.draw(q, scene, day, QSizeF(size), i / weathersky::frameRate(scene, day), 18);
                q.end();
                if (i > 0)   // the first frame builds the pictures
                    keptTotal += processCpuMs() - before;
            }
            const double keptMean = keptTotal / (frames - 1);
            const double mean = total / frames;
            if (scene == WeatherScene::storm && day)
                stormMean = mean;
            const double rate = weathersky::frameRate(scene, day);
            std::printf("%-13s %-5s mean %6.2f ms   slowest %6.2f ms   kept %5.2f ms x %2.0f/s = %4.1f %% of a core\n",
                        qPrintable(weatherSceneName(scene)), day ? "day" : "night", mean, worst, keptMean, rate,
                        keptMean * rate / 10.0);
        }
    }
    const bool ok = stormMean < 8.0;
    std::printf("storm frame %.2f ms (goal under 8 ms): %s\n", stormMean, ok ? "met" : "MISSED");
    return ok ? 0 : 1;
}
