#include "GraphicsBackend.h"

#include <QDir>
#include <QQuickWindow>

namespace tindral {

bool hasGraphicsDevice()
{
    // Direct rendering devices of the kernel's graphics drivers. Asking OpenGL itself would
    // load the whole software rasteriser into memory just to find out it is one.
    const QStringList nodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*"), QStringLiteral("card*")},
                                                                         QDir::System | QDir::Files);
    return !nodes.isEmpty();
}

bool softwareRendererWanted()
{
    const QByteArray asked = qgetenv("QT_QUICK_BACKEND");
    if (!asked.isEmpty())
        return asked == "software" || asked == "softwarecontext";
    return !hasGraphicsDevice() || qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE") == 1;
}

QString chooseSceneGraphBackend()
{
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return QString::fromLocal8Bit(qgetenv("QT_QUICK_BACKEND"));
    if (softwareRendererWanted()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return QStringLiteral("software");
    }
    return QStringLiteral("opengl");
}

} // namespace tindral
