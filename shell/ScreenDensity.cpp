/*
 * Keeps one number, the highest device pixel ratio among the attached screens, in step with the
 * displays. The constructor connects the signals and then takes the first reading. After that,
 * screen signals lead to update(), which rescans the whole list and notifies only when the result
 * differs.
 */
#include "ScreenDensity.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace tindral {

ScreenDensity::ScreenDensity(QObject* parent) : QObject(parent)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        update();
    });
    // Still in the list while it is announced gone: read again once it has left.
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        // Cuts this screen's own signals now; the queued rescan runs from the event loop, after
        // this handler has returned.
        disconnect(screen, nullptr, this, nullptr);
        QMetaObject::invokeMethod(this, &ScreenDensity::update, Qt::QueuedConnection);
    });
    m_pixelRatio = sharpest();
}

double ScreenDensity::sharpest()
{
    // Starting at 1 sets the floor: ratios 0.8 and 1.5 give 1.5, while a lone 0.8 gives 1.
    double ratio = 1;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return ratio;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const double r = screen->devicePixelRatio();
        if (std::isfinite(r))
            ratio = std::max(ratio, r);
    }
    return ratio;
}

void ScreenDensity::watch(QScreen* screen)
{
    // A display's ratio moves with its resolution and its dots per inch.
    connect(screen, &QScreen::geometryChanged, this, &ScreenDensity::update);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ScreenDensity::update);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &ScreenDensity::update);
}

void ScreenDensity::update()
{
    const double ratio = sharpest();
    if (ratio == m_pixelRatio)
        return;
    m_pixelRatio = ratio;
    emit pixelRatioChanged();
}

} // namespace tindral
