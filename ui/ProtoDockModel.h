#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The rules of the panel's tool strip (ProtoDockBar, ProtoRailBar): the tools it offers,
// which one carries the dot, and its two toggles — dock or rail, dark or light — with the
// glyphs and tooltips that name what a click switches to. Reads and writes the shared
// coordinator.
class ProtoDockModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList tools READ tools CONSTANT)
    Q_PROPERTY(QString current READ current NOTIFY changed)
    Q_PROPERTY(bool vertical READ vertical NOTIFY changed)
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY changed)
    Q_PROPERTY(QString layoutGlyph READ layoutGlyph NOTIFY changed)
    Q_PROPERTY(QString layoutTooltip READ layoutTooltip NOTIFY changed)
    Q_PROPERTY(QString appearanceGlyph READ appearanceGlyph NOTIFY changed)
    Q_PROPERTY(QString appearanceTooltip READ appearanceTooltip NOTIFY changed)

public:
    static constexpr double kHoldSeconds = 2.5;

    explicit ProtoDockModel(QObject* parent = nullptr);

    // Every selectable page, home first (no revenue, no analytics).
    QStringList tools() const;
    QString current() const;
    bool vertical() const;
    bool darkMode() const;
    // Dither glyph names: "arrowsHorizontal" / "arrowsVertical", "moon" / "sun".
    QString layoutGlyph() const;
    QString layoutTooltip() const;
    QString appearanceGlyph() const;
    QString appearanceTooltip() const;

    // Whether `view` carries the current dot.
    Q_INVOKABLE bool isCurrent(const QString& view) const { return view == current(); }
    Q_INVOKABLE QString title(const QString& view) const;
    // Shows the tool's page, the panel held open 2.5 s.
    Q_INVOKABLE void open(const QString& view);
    // Dock ↔ rail; the panel held open 2.5 s first.
    Q_INVOKABLE void toggleLayout();
    // Dark ↔ light; no hold.
    Q_INVOKABLE void toggleAppearance();

signals:
    void changed();
};

} // namespace tindral
