#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QScreen;

namespace tindral {

// The sharpest display's device pixels per point (at least 1), worked out once and again
// only when a display comes, goes or changes: every icon reads it instead of going through
// the list of screens itself.
//   sourceSize.width: Math.ceil(size * ScreenDensity.pixelRatio)
class ScreenDensity : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double pixelRatio READ pixelRatio NOTIFY pixelRatioChanged)
public:
    explicit ScreenDensity(QObject* parent = nullptr);

    double pixelRatio() const { return m_pixelRatio; }

    // The largest ratio of the application's screens, 1 without any.
    static double sharpest();

signals:
    void pixelRatioChanged();

private:
    void watch(QScreen* screen);
    void update();

    double m_pixelRatio = 1;
};

} // namespace tindral
