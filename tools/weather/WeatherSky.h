#pragma once

#include "WeatherModel.h"

#include "platform/AnimationBeat.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QSGImageNode;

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

// The same picture as drawPicture, with what does not change from frame to frame drawn once
// and kept: the gradient, the leading shade, each cloud and the fog band blurred once into a
// picture that is then only moved. Kept for one scene, flag, size and pixel ratio; anything
// else rebuilds it. Corners of `cornerRadius` are cut out of the picture.
class CachedSky {
public:
    // Without `falling`, the picture leaves out what falls (FallingLayer draws it).
    void draw(QPainter& painter, WeatherScene scene, bool isDay, const QSizeF& size, double t,
              double cornerRadius = 0, bool falling = true);
    void clear();
    qsizetype bytes() const;   // the pictures kept

private:
    struct Sprite {
        QImage image;     // at device resolution, premultiplied
        QPointF offset;   // of the image's top-left corner from the element's own origin
    };
    void rebuild(WeatherScene scene, bool isDay, const QSizeF& size, double dpr, double cornerRadius);
    void drawClouds(QPainter& p, double W, double H, double t) const;
    void drawFog(QPainter& p, double W, double H, double t) const;
    void drawSun(QPainter& p, double t);

    // The sun's rays and glow are worked out per pixel of the part of the picture they can
    // reach, from each pixel's distance and angle to the sun kept beside it; the disc does
    // not move and is kept drawn.
    struct SunLayer {
        QRect pixels;                 // the part of the picture, in device pixels
        std::vector<float> radius;    // points from the sun's centre, per pixel
        std::vector<float> angle;     // radians, per pixel
        QImage image;                 // the rays and the glow of the last frame
        double drawnAt = -1;          // the time `image` shows
        QImage disc;
        QPointF discAt;
    };
    SunLayer m_sun;
    bool m_valid = false;
    WeatherScene m_scene = WeatherScene::clear;
    bool m_isDay = true;
    QSizeF m_size;
    double m_dpr = 1;
    double m_cornerRadius = 0;
    QImage m_background;   // the gradient
    QImage m_shade;        // the leading shade
    std::array<QImage, 4> m_corners;   // coverage of the corners: top left, top right, bottom left, bottom right
    std::vector<Sprite> m_clouds;
    Sprite m_fog;
    Sprite m_moon;   // its glow and the moon; offset: where its top-left corner goes
};

// What falls through a scene, as small pictures kept side by side in one atlas: a streak
// per band of the picture's width (the leading shade darkens it as it darkens the sky) and
// per quarter-pixel offset, or a flake per flake and half-pixel offset. Each frame only
// places them, so a view moves just these small pieces over a still sky. The pieces over the
// cut corners' squares are left out.
class FallingLayer {
public:
    struct Placed {
        QRect target;   // device pixels in the picture; empty: not shown
        QRect source;   // in the atlas
    };
    // Makes the pieces of `scene` for a picture of `size` at `dpr`; true when they were
    // made anew (nothing kept was for these), false when the kept ones serve.
    bool prepare(WeatherScene scene, const QSizeF& size, double dpr, double cornerRadius);
    void clear();
    bool isEmpty() const { return m_count == 0; }
    int count() const { return m_count; }
    const QImage& atlas() const { return m_atlas; }
    double devicePixelRatio() const { return m_dpr; }
    // Where each piece is at time `t`, `count()` of them.
    void place(double t, std::vector<Placed>& out) const;
    // Lays the pieces at `t` over `target`, a premultiplied picture of the prepared size
    // and pixel ratio.
    void blend(QImage& target, double t) const;
    qsizetype bytes() const { return m_atlas.sizeInBytes(); }

private:
    bool m_valid = false;
    WeatherScene m_scene = WeatherScene::clear;
    QSizeF m_size;
    double m_dpr = 1;
    double m_cornerRadius = 0;
    int m_count = 0;
    QImage m_atlas;
    QSize m_cell;      // one piece's cell in the atlas, device pixels
    int m_columns = 1;
    QPoint m_anchor;   // the falling point's place within its cell, device pixels
};

} // namespace weathersky

// Everything on the weather page that steps (the sky, the placeholder's and the error
// symbol's breathing, the refresh arrow) steps on the shared animation beat, counted from the
// scheduler's continuous clock, so steps that fall together are drawn in one frame instead of
// one each; none faster than kRate a second.
namespace weatherbeat {
constexpr double kRate = 30;
// Runs `step` `rate` times a second until the membership is cancelled or `context` goes.
AnimationBeat::Membership join(double rate, const QObject* context, std::function<void()> step);
} // namespace weatherbeat

// The sky as a Qt Quick item: it moves at its scene's frame rate on the page's beat while it
// is visible, in a window and motion is not reduced; a still frame at t = 0 otherwise. What
// does not move is drawn once (CachedSky) and released with the item. A step draws the
// picture into a kept image and hands the scene graph only the tiles whose pixels changed, so
// the window repaints (and sends the display) only those; a step in which nothing moved by a
// pixel draws no frame at all. Where something falls (FallingLayer), the sky behind it is
// drawn at skyRate and kept, and a step only lays the falling pieces over a copy of it.
class WeatherSkyItem : public QQuickItem {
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
    double tickRate() const { return m_tick.isActive() ? m_tickRate : 0; }   // frames a second
    qsizetype cachedBytes() const
    {
        return m_cache.bytes() + m_falling.bytes() + m_frame.sizeInBytes() + m_sky.sizeInBytes();
    }
    // The tiles (device pixels) the last step found changed: all of them after a new picture.
    static constexpr int kTile = 64;
    int changedTiles() const { return m_changedTiles; }
    // The pictures of the sky behind drawn so far (every step's, where nothing falls).
    int skyDraws() const { return m_skyDraws; }

    // The picture of now, whole, into `painter` (a still view, a test).
    void paint(QPainter* painter);
    // Draws the picture of now into the kept image and marks the tiles that changed.
    void step();

signals:
    void sceneChanged();
    void runningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void releaseResources() override;

private:
    void updateTicking();
    void redraw();   // a new picture: every tile
    static std::vector<QRect> tileLayout(const QSize& pixels, int corner, bool whole);
    void present();   // hands the new picture to the scene graph
    QSGNode* updateTiles(QSGNode* old);
    double timeNow() const;

    WeatherScene m_scene = WeatherScene::partlyCloudy;
    bool m_isDay = true;
    bool m_running = true;
    double m_cornerRadius = 0;
    AnimationBeat::Membership m_tick;
    double m_tickRate = 0;
    weathersky::CachedSky m_cache;
    QImage m_frame;   // the picture the scene graph shows, at device resolution
    QImage m_next;    // the one drawn by a step, before it is compared
    // The pieces the picture is handed over in (device pixels), and those changed since the
    // scene graph last took them.
    std::vector<QRect> m_layout;
    bool m_wholeLayout = false;
    int m_layoutCorner = 0;
    bool m_layoutChanged = true;
    std::vector<int> m_pending;
    bool m_allPending = true;
    int m_changedTiles = 0;
    int m_skyDraws = 0;
    // Where something falls: the sky behind it, drawn at its own rate and kept, and the
    // pieces laid over a copy of it at each step.
    QImage m_sky;
    qint64 m_skySlot = -1;   // the step of the sky it shows
    int m_flash = 0;         // and the storm's flash
    double m_lastStep = -1;  // the animation time of the last step
    weathersky::FallingLayer m_falling;
    std::vector<QSGImageNode*> m_tiles;   // owned by the scene graph, one per piece
    QSGNode* m_root = nullptr;            // the item's node, once made
    bool m_framePending = false;          // a picture for m_root at the next synchronizing
    QMetaObject::Connection m_synchronizing;
    QMetaObject::Connection m_invalidated;
};

// The loading placeholder's breathing: from full opacity to `low` (0.55) and back,
// `halfPeriod` (0.9 s) each way, eased in and out, stepped on the page's beat at `rate` (at
// most kRate) a second while `running` and motion is not reduced (held full otherwise). A
// bright symbol needs kRate; faint blocks, whose whole swing is a few levels of grey, need
// less, and each of their steps repaints most of the card.
//   WeatherPlaceholderPulse { id: pulse; running: root.visible }   opacity: pulse.value
class WeatherPlaceholderPulse : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(double low MEMBER m_low NOTIFY valueChanged)
    Q_PROPERTY(double halfPeriod MEMBER m_half NOTIFY valueChanged)
    Q_PROPERTY(double rate READ rate WRITE setRate NOTIFY valueChanged)
public:
    static constexpr double kRate = 10;
    explicit WeatherPlaceholderPulse(QObject* parent = nullptr);
    ~WeatherPlaceholderPulse() override;

    // The opacity `seconds` after the breathing started.
    static double valueAt(double seconds, double low = 0.55, double halfPeriod = 0.9);

    bool running() const { return m_running; }
    void setRunning(bool running);
    double value() const { return m_value; }
    double rate() const { return m_rate; }
    void setRate(double rate);
    bool ticking() const { return m_tick.isActive(); }

signals:
    void runningChanged();
    void valueChanged();

private:
    void follow();   // ticks or rests as running and reduced motion want
    void step();
    void join();

    bool m_running = false;
    double m_value = 1;
    double m_low = 0.55;
    double m_half = 0.9;
    double m_rate = kRate;
    double m_start = 0;
    AnimationBeat::Membership m_tick;
};

// The refresh arrow's turn while the forecast loads: a whole turn in kPeriod (2.4 s), stepped
// on the page's beat at kRate a second (a twelfth of a turn a step, on the sky's steps, so
// the page draws no frames of its own for it) while `running` and motion is not reduced,
// back to 0 otherwise.
//   WeatherSpinner { id: spin; running: pm.isLoading }   rotation: spin.angle
class WeatherSpinner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double angle READ angle NOTIFY angleChanged)
public:
    static constexpr double kRate = 5;
    static constexpr double kPeriod = 2.4;
    explicit WeatherSpinner(QObject* parent = nullptr);
    ~WeatherSpinner() override;

    bool running() const { return m_running; }
    void setRunning(bool running);
    double angle() const { return m_angle; }
    bool ticking() const { return m_tick.isActive(); }

signals:
    void runningChanged();
    void angleChanged();

private:
    void follow();   // turns or rests as running and reduced motion want
    bool m_running = false;
    double m_angle = 0;
    double m_start = 0;
    AnimationBeat::Membership m_tick;
};

} // namespace tindral
