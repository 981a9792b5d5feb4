#pragma once

#include "tools/filepress/PressOptions.h"
#include "shell/FigureDrawing.h"
#include "shell/FigureItem.h"

#include <QtQml/qqmlregistration.h>

#include <optional>

class QPaintDevice;

namespace tindral {

class FilesStore;

// The drawn press at the top of the file press page: a machine on a base with a feed slot,
// a two-line display, an output tray where finished pages pile up, a status lamp and four
// keys that choose the output format. It mirrors the store and changes its format when a key
// is clicked or typed ("1"–"4", "j", "p", "h", "d").
class FilePressFigure : public FigureItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool targeted READ targeted WRITE setTargeted NOTIFY targetedChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY accessibleValueChanged)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel CONSTANT)
public:
    explicit FilePressFigure(QQuickItem* parent = nullptr);

    // The machine's reference bounds: origin (−129.904, −89), 320.429 by 274.
    static const QRectF& machineBounds();
    // The key under a canvas point for a canvas of `size` (none for a zero size).
    static std::optional<PressFormat> keyAt(const QPointF& point, const QSizeF& size);
    // The format a typed character picks: "1"/"j", "2"/"p", "3"/"h", "4"/"d".
    static std::optional<PressFormat> keyForCharacter(QChar c);

    // Draws one frame on any paint device (the view, an image in the tests).
    struct Look {
        bool targeted = false;
        bool reduceMotion = false;
        std::optional<PressFormat> hoveredKey;
        std::optional<PressFormat> pressedKey;
        bool dark = true;
    };
    static void drawMachine(QPainter* painter, const QSizeF& size, double time, const FilesStore& store, const Look& look);

    bool targeted() const { return m_targeted; }
    void setTargeted(bool on);
    QString accessibleValue() const;
    static QString accessibleLabel();
    std::optional<PressFormat> hoveredKey() const { return m_hovered; }
    std::optional<PressFormat> pressedKey() const { return m_pressed; }

    // What a click or a typed key does: the key dips for 0.11 s, the format changes, a tap and
    // a click sound answer.
    Q_INVOKABLE void press(int formatIndex);
    void press(PressFormat format);

signals:
    void targetedChanged();
    void accessibleValueChanged();

protected:
    void drawFigure(QPainter* painter, const QSizeF& size, double now) override;
    bool isMoving(double now) const override;
    void tapped(const QPointF& point) override;
    void hovered(const std::optional<QPointF>& point) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    FilesStore& store() const;
    bool m_targeted = false;
    std::optional<PressFormat> m_hovered;
    std::optional<PressFormat> m_pressed;
    quint64 m_pressSerial = 0;
};

} // namespace tindral
