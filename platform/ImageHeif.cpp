#include "ImageHeif.h"

#include "platform/ImagingModule.h"

#include <QFile>

namespace tindral::heif {

// libheif lives in the image module; a file that is no ISO media container (no "ftyp" box
// first) is told apart here, so that ordinary pictures never load it.
bool isHeifFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const imaging::Functions* module = imaging::functions();
    return module && module->isHeif(head);
}

QImage read(const QString& path, QSize fitting)
{
    if (!isHeifFile(path))
        return {};
    return imaging::functions()->readHeif(path, fitting);
}

bool canEncode()
{
    const imaging::Functions* module = imaging::functions();
    return module && module->canEncodeHeif();
}

QByteArray encode(QImage image, double quality)
{
    if (image.isNull() || !canEncode())
        return {};
    return imaging::functions()->encodeHeif(std::move(image), quality);
}

QByteArray encode(QImage image, double quality, const QByteArray& exif, const QByteArray& xmp)
{
    if (image.isNull() || !canEncode())
        return {};
    return imaging::functions()->encodeHeifWithMetadata(std::move(image), quality, exif, xmp);
}

bool readMetadata(const QString& path, QByteArray* exif, QByteArray* xmp)
{
    if (!isHeifFile(path))
        return false;
    return imaging::functions()->readHeifMetadata(path, exif, xmp);
}

} // namespace tindral::heif
