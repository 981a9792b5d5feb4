#pragma once

#include "WeatherSky.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <algorithm>
#include <cmath>

class QPainter;

// The pieces of the sky that the whole picture (WeatherSky.cpp) and the kept forms of it
// (CachedSky, FallingLayer, WeatherSkyItem) draw and place alike.
namespace tindral::weathersky {

constexpr double kTwoPi = 6.283185307179586;

inline QColor rgb(double r, double g, double b, double a = 1)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

inline QColor white(double opacity)
{
    return rgb(1, 1, 1, std::clamp(opacity, 0.0, 1.0));
}

// The stars of the night sky, twinkling at `t`.
void drawStarField(QPainter& p, int n, double W, double H, double t);
// The moon's glow and the moon, centred on `m`.
void drawMoonAndGlow(QPainter& p, const QPointF& m);

// One cloud's four ellipses with its top-left corner at `at`.
QPainterPath cloudShape(const QPointF& at, double w, double h);
// Cloud `i`'s width, its left edge at `t` in a picture `W` wide, its top and its opacity.
inline double cloudWidth(int i) { return 150 + 120 * skyNoise(i, 11); }
inline double cloudLeft(int i, double w, double W, double t)
{
    const double v = 4 + 7 * skyNoise(i, 12);
    const double s = W + 2 * w;
    return std::fmod(skyNoise(i, 13) * s + v * t, s) - w;
}
inline double cloudTop(int i, double h, double H) { return skyNoise(i, 14) * 0.55 * H - 0.3 * h; }
inline double cloudAlpha(int i, double opacity) { return (0.7 + 0.3 * skyNoise(i, 15)) * opacity; }
// Fog band `k`'s left edge at `t`.
inline double fogLeft(int k, double W, double t)
{
    const double b = 0.9 * W;
    const double s = W + b;
    return std::fmod((6 + 2 * k) * t + skyNoise(k, 21) * s, s) - b;
}

struct CloudRecipe {
    int count = 0;
    double grey = 0;
    double opacity = 0;
};

// The clouds of a scene (none for a clear sky).
CloudRecipe cloudRecipe(WeatherScene scene, bool isDay);

// The streaks of drizzle, rain or a storm.
struct StreakKind {
    int count;
    double speed;
    double wrapExtra;
    double shift;
    double dx, dy;
    double opacity;
};

// A scene's streaks; null where none fall.
const StreakKind* streakKind(WeatherScene scene);

// The storm's flash at `t`: 0 none, 1 the first, 2 the second of its cycle of 7 s.
int lightningFlash(double t);

// What a scene draws besides its clouds and fog, in drawing order after them; what falls
// only with `falling`.
void drawForeground(QPainter& p, WeatherScene scene, double W, double H, double t, bool falling = true);

} // namespace tindral::weathersky
