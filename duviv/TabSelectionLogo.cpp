#include "TabSelectionLogo.h"

#include "duviv/DuvivShape.h"
#include "platform/ExtrasModule.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace tindral {

namespace {

QString bundledLogoPath()
{
    for (const char* path : {":/resources/images/TindralLogo.svg", ":/resources/images/TindralLogo.png"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return {};
}

} // namespace

TabSelectionLogo::TabSelectionLogo(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

bool TabSelectionLogo::bundled() const
{
    return !bundledLogoPath().isEmpty();
}

void TabSelectionLogo::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF bounds(0, 0, width(), height());
    if (bounds.isEmpty())
        return;

    const QString path = bundledLogoPath();
    if (path.endsWith(QLatin1String(".svg"))) {
        if (const extras::Functions* svgDrawing = extras::functions())
            svgDrawing->renderSvg(path, nullptr, painter, [bounds](QSizeF) { return bounds; });
        return;
    }
    if (!path.isEmpty()) {
        painter->drawImage(bounds, QImage(path));
        return;
    }

    // The drawn mark.
    const double side = std::min(bounds.width(), bounds.height());
    const QRectF tile(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    QLinearGradient light(tile.topLeft(), tile.bottomLeft());
    light.setColorAt(0, QColor(246, 246, 248));
    light.setColorAt(1, QColor(196, 198, 206));
    painter->setPen(Qt::NoPen);
    painter->setBrush(light);
    painter->drawRoundedRect(tile, side * 0.26, side * 0.26);

    const QRectF notch(tile.center().x() - side * 0.26, tile.top(), side * 0.52, side * 0.3);
    painter->fillPath(duvivShapePath(notch, side * 0.06, side * 0.12), Qt::black);
}

} // namespace tindral
