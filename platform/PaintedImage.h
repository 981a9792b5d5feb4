#pragma once

#include <QImage>
#include <QPainter>
#include <utility>

namespace tindral {

// Paints on `image` through a second image over the same pixels. An image that was painted on
// keeps the painter's engine (a few kilobytes of raster state) for as long as it lives; painted
// this way, the engine goes when the painting ends. For pictures that are kept (an image
// provider's, which the views and their caches hold while they show them).
template<typename Paint>
void paintWithoutKeptEngine(QImage& image, Paint&& paint)
{
    if (image.isNull())
        return;
    QImage view(image.bits(), image.width(), image.height(), image.bytesPerLine(), image.format());
    view.setDevicePixelRatio(image.devicePixelRatio());
    QPainter painter(&view);
    std::forward<Paint>(paint)(painter);
}

} // namespace tindral
