/*
 * Turns Qt's screens into plain descriptions and folds Qt's separate screen signals into
 * screensChanged. The base class counts that signal, and the Qt back end raises it. Descriptions
 * are built afresh on each call, so a reader that keeps a list compares generation() to know when
 * to ask again.
 */
#include "ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>

namespace tindral {

ScreenProvider::ScreenProvider(QObject* parent) : QObject(parent)
{
    // Connected first, so it runs before every other receiver of the signal.
    connect(this, &ScreenProvider::screensChanged, this, [this] { ++m_generation; });
}

ScreenProvider* ScreenProvider::createShared()
{
    // Built on the first call, which has to come after the QGuiApplication exists: the constructor
    // connects to it once, and without it no change is signalled later.
    static QtScreenProvider real;
    return &real;
}

// ---- QtScreenProvider ----

QtScreenProvider::QtScreenProvider(QObject* parent) : ScreenProvider(parent)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Screens already present raise no screenAdded, so they are watched here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        emit screensChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        disconnect(screen, nullptr, this, nullptr);
        emit screensChanged();
    });
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenProvider::screensChanged);
}

void QtScreenProvider::watch(QScreen* screen)
{
    // A change that touches both geometries can raise screensChanged twice, so receivers must cope
    // with repeats.
    connect(screen, &QScreen::geometryChanged, this, &ScreenProvider::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenProvider::screensChanged);
}

ScreenDescription QtScreenProvider::describe(QScreen* screen)
{
    ScreenDescription d;
    if (!screen)
        return d;
    d.name = screen->name();
    d.frame = QRectF(screen->geometry());
    d.visibleFrame = QRectF(screen->availableGeometry());
    // Trimmed so that padding makes no difference when descriptions are compared, and a blank
    // string becomes empty.
    d.manufacturer = screen->manufacturer().trimmed();
    d.model = screen->model().trimmed();
    d.serialNumber = screen->serialNumber().trimmed();
    d.qscreen = screen;
    return d;
}

QList<ScreenDescription> QtScreenProvider::screens() const
{
    QList<ScreenDescription> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return out;
    for (QScreen* screen : QGuiApplication::screens())
        out.append(describe(screen));
    return out;
}

std::optional<ScreenDescription> QtScreenProvider::mainScreen() const
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return describe(primary);
    return std::nullopt;
}

} // namespace tindral
