#include "Codecs.h"

#include <QFile>
#include <exiv2/exiv2.hpp>

#include <memory>

namespace tindral::imaging {

struct PictureMetadata {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
};

namespace {

// Whether `path` holds a HEIF container (as heif::isHeifFile, without the table).
bool isHeifFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(12);
    return head.size() == 12 && head.mid(4, 4) == "ftyp" && isHeif(head);
}

} // namespace

PictureMetadata* readMetadata(const QString& path)
{
    auto m = std::make_unique<PictureMetadata>();
    try {
        if (isHeifFile(path)) {
            QByteArray exif, xmp;
            if (readHeifMetadata(path, &exif, &xmp)) {
                if (!exif.isEmpty())
                    Exiv2::ExifParser::decode(m->exif, reinterpret_cast<const Exiv2::byte*>(exif.constData()),
                                              uint32_t(exif.size()));
                if (!xmp.isEmpty())
                    Exiv2::XmpParser::decode(m->xmp, xmp.toStdString());
            }
            return m.release();
        }
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return m.release();
        image->readMetadata();
        m->exif = image->exifData();
        m->iptc = image->iptcData();
        m->xmp = image->xmpData();
    } catch (const std::exception&) {
        return new PictureMetadata;
    }
    return m.release();
}

void freeMetadata(PictureMetadata* metadata)
{
    delete metadata;
}

bool hasMetadata(const PictureMetadata* m)
{
    return !m->exif.empty() || !m->iptc.empty() || !m->xmp.empty();
}

void dropDescriptiveMetadata(PictureMetadata* m)
{
    try {
        static const char* const exifKeys[] = {"Exif.Image.Orientation", "Exif.Image.ImageWidth",
                                               "Exif.Image.ImageLength", "Exif.Photo.PixelXDimension",
                                               "Exif.Photo.PixelYDimension"};
        for (const char* key : exifKeys) {
            auto it = m->exif.findKey(Exiv2::ExifKey(key));
            if (it != m->exif.end())
                m->exif.erase(it);
        }
        // The embedded preview has its own orientation and size, for the old pixels.
        Exiv2::ExifThumb(m->exif).erase();
        static const char* const xmpKeys[] = {"Xmp.tiff.Orientation", "Xmp.tiff.ImageWidth", "Xmp.tiff.ImageLength",
                                              "Xmp.exif.PixelXDimension", "Xmp.exif.PixelYDimension"};
        for (const char* key : xmpKeys) {
            auto it = m->xmp.findKey(Exiv2::XmpKey(key));
            if (it != m->xmp.end())
                m->xmp.erase(it);
        }
    } catch (const std::exception&) {
        // The keys are exiv2's own; no error of exiv2's leaves the module.
    }
}

bool writeMetadata(const QString& path, const PictureMetadata* m)
{
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return false;
        image->readMetadata();
        image->setExifData(m->exif);
        image->setIptcData(m->iptc);
        image->setXmpData(m->xmp);
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray exifBlock(const PictureMetadata* m)
{
    if (m->exif.empty())
        return {};
    try {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, m->exif);
        return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray xmpPacket(const PictureMetadata* m)
{
    if (m->xmp.empty())
        return {};
    try {
        std::string packet;
        if (Exiv2::XmpParser::encode(packet, m->xmp) != 0)
            return {};
        return QByteArray::fromStdString(packet);
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace tindral::imaging
