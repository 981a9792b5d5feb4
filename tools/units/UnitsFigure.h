#pragma once

#include "tools/units/UnitsStore.h"

#include "shell/FigureDrawing.h"
#include "shell/FigureItem.h"

#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace tindral {

// The drawn calculator at the top of the converter page: a base with a status lamp and vents,
// a raised display echoing the typed amount over the result, and eight keys, one per category.
// A click on a key, or the digits 1 to 8 typed while it has the keyboard, picks that category
// with a dip, a key click and a haptic tap; the screen's rim flashes for half a second when the
// result changes, and the lamp blinks while the rates load.
class UnitsFigure : public FigureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tindral::UnitsStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool darkMode READ darkMode WRITE setDarkMode NOTIFY darkModeChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY textsChanged)
    Q_PROPERTY(QString pressCaption READ pressCaption CONSTANT)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
    Q_PROPERTY(QColor panelColor READ panelColor NOTIFY darkModeChanged)
    Q_PROPERTY(QColor detailColor READ detailColor NOTIFY darkModeChanged)
    Q_PROPERTY(QColor captionColor READ captionColor NOTIFY darkModeChanged)
public:
    static constexpr double pressSeconds = 0.11;
    static constexpr double flashSeconds = 0.5;
    static constexpr double flashCheckSeconds = 0.55;
    static constexpr int echoLimit = 30;
    static constexpr int resultLimit = 20;

    struct KeyBox {
        double minX, maxX, minY, maxY;
    };
    static KeyBox keyBox(int index);
    // The device's extent in projected model units, computed once.
    static const QRectF& deviceBounds();

    explicit UnitsFigure(QQuickItem* parent = nullptr);

    UnitsStore* store() const { return m_store; }
    void setStore(UnitsStore* store);
    bool darkMode() const { return m_dark; }
    void setDarkMode(bool dark);

    // The figure's result: the typed value converted with the chosen pair.
    std::optional<double> result() const;
    // The two screen lines, cut to their lengths.
    QString echoLine() const;
    QString resultLine() const;
    // The lamp's colour at `now` (continuous seconds).
    QColor lampColor(double now) const;
    // How lit the screen's rim is at `now`, 0 to 1.
    double flashLevel(double now) const;
    bool flashing() const { return m_flashing; }
    QString statusText() const;
    QString pressCaption() const { return QStringLiteral("PRESS 1–8"); }
    QString accessibleLabel() const;
    QColor panelColor() const { return PressInk::forScheme(m_dark).panel; }
    QColor detailColor() const { return PressInk::forScheme(m_dark).detail; }
    QColor captionColor() const { return PressInk::forScheme(m_dark).caption; }
    std::optional<UnitCategory> hoveredKey() const { return m_hoveredKey; }
    std::optional<UnitCategory> pressedKey() const { return m_pressedKey; }

    // The key under a canvas point (front row first), or none.
    std::optional<UnitCategory> keyAt(const QPointF& point) const;
    // What a click on a key or its typed digit does.
    void press(UnitCategory category);
    // A typed text: its first character 1 to 8 presses that key. Returns whether it did.
    Q_INVOKABLE bool typed(const QString& text);
    // The pointer over the canvas (its point), or gone from it.
    Q_INVOKABLE void pointerMoved(const QPointF& point);
    Q_INVOKABLE void pointerLeft();

    void drawDevice(QPainter* painter, const QTransform& fit, const PressInk& ink, double now) const;
    void drawDisplay(QPainter* painter, const QTransform& fit, const PressInk& ink, double now) const;

signals:
    void storeChanged();
    void darkModeChanged();
    void textsChanged();

protected:
    void drawFigure(QPainter* painter, const QSizeF& size, double now) override;
    bool isMoving(double now) const override;
    void tapped(const QPointF& point) override;
    void hovered(const std::optional<QPointF>& point) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void storeDidChange();

    UnitsStore* m_store = nullptr;
    bool m_dark = true;
    std::optional<UnitCategory> m_hoveredKey;
    std::optional<UnitCategory> m_pressedKey;
    double m_flashAt = -1e9;
    bool m_flashing = false;
    bool m_haveResult = false;                  // a first result was seen
    std::optional<double> m_lastResult;
};

} // namespace tindral
