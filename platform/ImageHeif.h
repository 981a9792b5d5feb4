#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace tindral::heif {

// HEIF/HEIC pictures through libheif, which Qt's readers do not cover. Every function may be
// called from any thread; a failure gives a null image or empty bytes.

// Whether `path` holds a HEIF container (by its "ftyp" brand, not its name).
bool isHeifFile(const QString& path);
// The primary picture, rotated and mirrored as the file says. With `fitting` set, an embedded
// thumbnail that covers it is decoded instead of the full picture when there is one, and the
// result is scaled down to fit.
QImage read(const QString& path, QSize fitting = {});
// Whether this libheif can write HEVC (its x265 encoder is looked up at run time).
bool canEncode();
// 8-bit RGB(A) in the sRGB colour space, lossy at `quality` (0 to 1). A picture moved in is
// let go once it is copied for the encoder, before the encoder's own memory is taken.
QByteArray encode(QImage image, double quality);
// The same with an Exif block and an XMP packet carried into the file (either may be empty).
QByteArray encode(QImage image, double quality, const QByteArray& exif, const QByteArray& xmp);
// The primary picture's Exif block (from its TIFF header) and XMP packet; false when `path` is
// no HEIF file or cannot be read.
bool readMetadata(const QString& path, QByteArray* exif, QByteArray* xmp);

} // namespace tindral::heif
