#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// The open panel's colours, dark or light by the stored preference "protoDarkMode" (true
// paints the panel black). One table holds both schemes; QML reads the singleton
// `PanelPalette` and redraws when the preference changes, whoever writes it.
class PanelPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondaryFill READ secondaryFill NOTIFY changed)
    Q_PROPERTY(QColor tertiaryFill READ tertiaryFill NOTIFY changed)
    Q_PROPERTY(QColor windowBackground READ windowBackground NOTIFY changed)
    // The panel's own paint (black or white) behind every page.
    Q_PROPERTY(QColor panelBackground READ panelBackground NOTIFY changed)

public:
    struct Scheme {
        QColor primary;
        QColor secondaryFill;
        QColor tertiaryFill;
        QColor windowBackground;
        QColor panelBackground;
    };
    static const Scheme& scheme(bool dark);

    // Follows the shared settings store of the moment it is made.
    explicit PanelPalette(QObject* parent = nullptr);
    static PanelPalette* create(QQmlEngine*, QJSEngine*);

    bool dark() const { return m_dark; }
    QColor primary() const { return scheme(m_dark).primary; }
    QColor secondaryFill() const { return scheme(m_dark).secondaryFill; }
    QColor tertiaryFill() const { return scheme(m_dark).tertiaryFill; }
    QColor windowBackground() const { return scheme(m_dark).windowBackground; }
    QColor panelBackground() const { return scheme(m_dark).panelBackground; }

    // A colour at a fraction of its own opacity (QML: PanelPalette.faded(primary, 0.1)).
    Q_INVOKABLE static QColor faded(const QColor& colour, double opacity);

    // Whether a point lies inside a rounded rectangle at the origin (the cards' hit shape).
    Q_INVOKABLE static bool roundedRectContains(double x, double y, double width, double height, double radius);

    static constexpr const char* darkModeKey = "protoDarkMode";

signals:
    void changed();

private:
    void reload();
    bool m_dark = true;
};

// The rounded hit shape of a card or chip: `containmentMask: RoundedHitShape { width: …;
// height: …; radius: … }`.
class RoundedHitShape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double width MEMBER m_width)
    Q_PROPERTY(double height MEMBER m_height)
    Q_PROPERTY(double radius MEMBER m_radius)
public:
    explicit RoundedHitShape(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE bool contains(const QPointF& point) const
    {
        return PanelPalette::roundedRectContains(point.x(), point.y(), m_width, m_height, m_radius);
    }

private:
    double m_width = 0;
    double m_height = 0;
    double m_radius = 0;
};

} // namespace tindral
