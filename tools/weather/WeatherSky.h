#pragma once

#include "WeatherModel.h"

#include "platform/Scheduler.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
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

} // namespace weathersky

// The sky as a Qt Quick item: at most 30 frames a second on the shared scheduler while it is
// visible and motion is not reduced; a still frame at t = 0 otherwise.
class WeatherSkyItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString scene READ sceneName WRITE setSceneName NOTIFY sceneChanged)
    Q_PROPERTY(bool isDay READ isDay WRITE setIsDay NOTIFY sceneChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(QString skyKey READ skyKey NOTIFY sceneChanged)
    // The picture is clipped to a rounded rectangle of this radius (the card's corners).
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY sceneChanged)
public:
    explicit WeatherSkyItem(QQuickItem* parent = nullptr);
    ~WeatherSkyItem() override;

    QString sceneName() const { return weatherSceneName(m_scene); }
    void setSceneName(const QString& name);
    bool isDay() const { return m_isDay; }
    void setIsDay(bool day);
    bool running() const { return m_running; }
    void setRunning(bool running);
    QString skyKey() const;
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    bool ticking() const { return m_tick.isActive(); }

    void paint(QPainter* painter) override;

signals:
    void sceneChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void updateTicking();

    WeatherScene m_scene = WeatherScene::partlyCloudy;
    bool m_isDay = true;
    bool m_running = true;
    double m_cornerRadius = 0;
    ScheduledWork m_tick;
};

} // namespace tindral
