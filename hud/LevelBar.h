#pragma once

#include "shell/DuvivStates.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class BrightnessManager;
class VolumeManager;

namespace levels {

// The level at `x` on a bar `width` wide: x / width clamped to 0…1, a result that is not a
// number counts as 0. A bar of width 0 gives 1 for any position after its origin, else 0.
double levelAt(double x, double width);
// The bar's height: 6 (9 while dragged), or 5 (8) in the inline HUD.
double barHeight(bool inlineHUD, bool dragging);
// The fill's width on a bar `width` wide: never below 0 nor beyond the track; 0 for a
// level that is not a number.
double fillWidth(double width, double value);
// The fill shows unless the level is exactly zero.
bool fillVisible(double value);
// `c` with every channel scaled so its relative luminance is `luminance`, capped at 1.
QColor withLuminance(const QColor& c, double luminance);

// A level dragged on a bar, for the peek's kind: brightness goes (clamped) to the
// brightness manager on the next turn, volume to the volume manager at once (clamped, with
// its mute rule, without a peek); the keyboard backlight and the microphone change nothing.
void applyHUDLevel(SneakContentType type, double level, VolumeManager& volume, BrightnessManager& brightness);
void applyHUDLevel(SneakContentType type, double level);

} // namespace levels

// The level bar's drawing state and its drag: the four appearance switches ("inlineHUD",
// "enableGradient", "systemEventIndicatorUseAccent", "systemEventIndicatorShadow") are
// read live. `drag(x)` turns a pointer position into a level.
//   DraggableProgressBarModel { value: 0.4; width: 120 }
class DraggableProgressBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY changed)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging WRITE setDragging NOTIFY changed)
    // The accent colour the fill and glow take with "systemEventIndicatorUseAccent".
    Q_PROPERTY(QColor accentColor READ accentColor WRITE setAccentColor NOTIFY changed)

    Q_PROPERTY(double barHeight READ barHeight NOTIFY changed)
    Q_PROPERTY(double fillWidth READ fillWidth NOTIFY changed)
    Q_PROPERTY(bool fillVisible READ fillVisible NOTIFY changed)
    Q_PROPERTY(bool gradient READ gradient NOTIFY changed)
    // The solid fill, or the gradient's colour at the fill's tip.
    Q_PROPERTY(QColor tipColor READ tipColor NOTIFY changed)
    // The gradient's colour at the fill's leading end.
    Q_PROPERTY(QColor leadingColor READ leadingColor NOTIFY changed)
    // Transparent while the glow is off.
    Q_PROPERTY(QColor glowColor READ glowColor NOTIFY changed)
public:
    explicit DraggableProgressBarModel(QObject* parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);
    double width() const { return m_width; }
    void setWidth(double width);
    bool dragging() const { return m_dragging; }
    void setDragging(bool on);
    QColor accentColor() const;
    void setAccentColor(const QColor& color);

    double barHeight() const;
    double fillWidth() const { return levels::fillWidth(m_width, m_value); }
    bool fillVisible() const { return levels::fillVisible(m_value); }
    bool gradient() const;
    QColor tipColor() const;
    QColor leadingColor() const;
    QColor glowColor() const;

    // A press or move at `x`: dragging starts, the level there becomes the value and is
    // returned.
    Q_INVOKABLE double drag(double x);
    Q_INVOKABLE void endDrag() { setDragging(false); }

signals:
    void changed();

private:
    double m_value = 0;
    double m_width = 0;
    bool m_dragging = false;
    QColor m_accent;
};

// What a drag on an indicator's bar does with the notch's level peek: the new level is
// written into the coordinator's peek (which keeps it up 1.5 s longer) and applied for the
// peek's kind.
class LevelPeekControl : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;
    // Writes `level` into the shown peek and applies it.
    Q_INVOKABLE void dragTo(double level);
    // Writes `level` into the shown peek only (the closed notch applies it itself).
    Q_INVOKABLE void writeLevel(double level);
};

} // namespace tindral
