#pragma once

#include "platform/AnimationBeat.h"
#include "tools/sounds/DotMeterGeometry.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// A level meter of small round dots that is also a slider: the dots light up from the first
// to show `fill`, and a press or drag on a dot reports the level up to that dot (levelSet);
// the caller decides what it changes. `fill` is a plain property, so a Behavior animates it
// dot by dot. While `playing` the lit dots shimmer, stepped on the shared animation beat at
// 20 a second (the wave is slow: a step moves a dot's brightness by under 3 %, and each frame
// of the page costs its window some 0.7 ms, so 30 a second took over 2 % of a core for two
// sounds); otherwise the meter draws only when its properties change.
class DotMeter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY shapeChanged)
    Q_PROPERTY(int rows READ rows WRITE setRows NOTIFY shapeChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    // The colour of the tracks (drawn at opacity 0.08): the panel's primary label colour.
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY tintChanged)
    Q_PROPERTY(bool playing READ playing WRITE setPlaying NOTIFY playingChanged)
    // Whether the meter steps on the beat now (playing and shown).
    Q_PROPERTY(bool shimmering READ shimmering NOTIFY shimmeringChanged)
    // A press or drag on the meter is under way (the view follows it without animating).
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
public:
    static constexpr double kShimmerRate = 20;

    explicit DotMeter(QQuickItem* parent = nullptr);
    ~DotMeter() override;

    double fill() const { return m_fill; }
    void setFill(double fill);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int rows() const { return m_rows; }
    void setRows(int rows);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    QColor trackColor() const { return m_trackColor; }
    void setTrackColor(const QColor& color);
    bool playing() const { return m_playing; }
    void setPlaying(bool playing);
    bool shimmering() const { return m_beat.isActive(); }
    bool pressed() const { return m_pressed; }

    DotMeterGrid grid() const;
    // The picture drawn now (the shimmer at the clock's time).
    DotMeterPicture picture() const;
    // Seconds on the shared scheduler's wall clock, from the first day of 2001.
    static double shimmerClock();

    void paint(QPainter* painter) override;
    // How many tracks' pictures the meters have drawn in all: one is drawn for a size and
    // colour, whatever the level, and shared by the meters that have them (tests).
    static int tracksPicturesDrawn();

    // What the tracks' picture was drawn for.
    struct TracksKey {
        QSize pixels;
        qreal dpr = 0;
        QRgb colour = 0;
        double cell = 0, dot = 0, x0 = 0, y0 = 0;
        int count = -1;
        bool operator==(const TracksKey&) const = default;
    };

signals:
    void fillChanged();
    void shapeChanged();
    void tintChanged();
    void playingChanged();
    void shimmeringChanged();
    void pressedChanged();
    // A press or drag chose this level (0 to 1).
    void levelSet(double value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;
    // Once pressed, the meter has the keys: Left/Down a dot less, Right/Up a dot more, Home
    // none, End all; each reported by levelSet.
    void keyPressEvent(QKeyEvent* event) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void report(const QPointF& position);
    void updateBeat();
    void setPressed(bool pressed);
    // A lit dot's disc of the tint at full brightness, `diameter` points wide.
    const QImage& litDisc(double diameter, qreal dpr);

    double m_fill = 0;
    int m_columns = 16;
    int m_rows = 1;
    QColor m_tint = Qt::white;
    QColor m_trackColor = Qt::white;
    bool m_playing = false;
    bool m_pressed = false;
    AnimationBeat::Membership m_beat;
    // The tracks' picture of `key`: one of the recent ones, or drawn now.
    QImage tracksPicture(const TracksKey& key, const DotMeterGrid& grid);

    // The tracks' picture and what it was drawn for; the lit discs by size.
    TracksKey m_tracksKey;
    QImage m_tracks;
    QHash<qint64, QImage> m_discs;
    QRgb m_discTint = 0;
    qreal m_discDpr = 0;
};

} // namespace tindral
