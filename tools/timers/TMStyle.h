#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The timers page's colours that depend on the scheme (dark = the panel's dark scheme):
//   Symbol { color: TMStyle.roundSymbolColor(PanelPalette.dark) }
class TMStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TMStyle(QObject* parent = nullptr) : QObject(parent) {}

    // The symbol on a round button's accent circle: white in the light scheme, black at 82 %
    // in the dark one.
    Q_INVOKABLE static QColor roundSymbolColor(bool dark);
    // The start button's green and its capsule.
    Q_INVOKABLE static QColor startGreen(bool dark);
    Q_INVOKABLE static QColor startFill(bool dark);
    // The page's green of the dark scheme.
    static QColor darkGreen();
};

} // namespace tindral
