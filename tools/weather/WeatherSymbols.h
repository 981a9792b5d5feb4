#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The colours of the weather symbols' multicolour form: our symbol set draws in one colour,
// so each condition symbol takes the colour of its main element (sun, moon, rain, snow, bolt).
class WeatherSymbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QColor tint(const QString& symbol);
};

} // namespace tindral
