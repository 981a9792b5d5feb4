#pragma once

#include "AnalyticsModel.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The analytics views' shared colours: one per provider, the accent of the provider now chosen
// (the provider is one setting, so one accent serves every notch window), the colours of a
// change for the better and for the worse, and the card surface.
class AnalyticsStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent NOTIFY accentChanged)
    Q_PROPERTY(QColor riseColor READ riseColor CONSTANT)
    Q_PROPERTY(QColor fallColor READ fallColor CONSTANT)
    Q_PROPERTY(qreal cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(qreal cardFill READ cardFill CONSTANT)
    Q_PROPERTY(qreal cardStroke READ cardStroke CONSTANT)
public:
    explicit AnalyticsStyle(QObject* parent = nullptr);

    static QColor providerColor(AnalyticsProvider provider);
    Q_INVOKABLE QColor colorOf(const QString& providerRaw) const;
    QColor accent() const;
    static QColor riseColor() { return QColor::fromRgbF(0.36f, 0.78f, 0.47f); }
    static QColor fallColor() { return QColor::fromRgbF(0.98f, 0.45f, 0.42f); }
    static qreal cardRadius() { return 14; }
    static qreal cardFill() { return 0.045; }
    static qreal cardStroke() { return 0.06; }

signals:
    void accentChanged();
};

} // namespace tindral
