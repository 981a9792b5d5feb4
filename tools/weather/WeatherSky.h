#pragma once

#include "WeatherModel.h"

#include <QColor>
#include <QDateTime>
#include <QSizeF>
#include <utility>

class QPainter;

namespace tindral {

// The animated sky behind the weather page: a gradient per scene and day or night, and a
// scene drawn from a fixed pseudo-random function and the time. Nothing is stored per element.
namespace weathersky {

// fract(sin(i × 12.9898 + salt × 78.233) × 43758.5453), in [0, 1).
double skyNoise(int i, int salt);
std::pair<QColor, QColor> skyGradient(WeatherScene scene, bool isDay);   // top, bottom
// The animation time of a wall-clock moment: seconds since 1 January 2001, modulo 3600.
double animationTime(const QDateTime& now);
// One frame of the scene (without the gradient) into `painter`, `size` in points.
void drawSky(QPainter& painter, WeatherScene scene, bool isDay, const QSizeF& size, double t);
// Gradient, scene and the leading shade: the whole picture.
void drawPicture(QPainter& painter, WeatherScene scene, bool isDay, const QSizeF& size, double t);

// The frames a second what falls steps at (rain's streaks, snow's flakes): each of its steps
// repaints the whole card.
constexpr double kFallingRate = 5;
// The frames a second a scene's motion needs: its fastest element moving about a point a
// frame (clouds, fog, the sun's rays, twinkling); kFallingRate where something falls.
double frameRate(WeatherScene scene, bool isDay);
// Whether something falls through the scene (rain's streaks, snow's flakes): drawn apart,
// over a picture of the rest of the sky that moves only at skyRate.
bool hasFalling(WeatherScene scene);
// The frames a second the sky behind what falls needs (its faint clouds' drift, half
// kFallingRate); frameRate for a scene where nothing falls.
double skyRate(WeatherScene scene, bool isDay);

} // namespace weathersky

} // namespace tindral
