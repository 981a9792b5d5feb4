#include "ArtworkDecoding.h"

#include "media/ColorLuminance.h"

#include <QBuffer>
#include <QImageReader>

namespace tindral::artwork {

Decoded decode(const QByteArray& bytes)
{
    Decoded out;
    if (bytes.isEmpty())
        return out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The header says how large the picture is before any pixel is made: a small file may
    // declare a picture of gigabytes.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > maxSourcePixels)
        return out;
    if (std::max(size.width(), size.height()) > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return out;
    if (std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.averageColor = averageColor(image);
    out.image = std::move(image);
    return out;
}

} // namespace tindral::artwork
