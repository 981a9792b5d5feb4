#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace tindral::imaging {

// A picture's metadata (Exif, IPTC and XMP) as the module read it; opaque outside it.
struct PictureMetadata;

// The image work that needs large libraries (libheif with its codecs, OpenCV, exiv2) lives in a
// module of its own, `tindral-imaging.so` beside the program, that is loaded on the first
// call that needs it: an application that never touches such a picture never maps those
// libraries. Every entry may be called from any thread.
struct Functions {
    // Whether the first 12 bytes of a file name a HEIF container libheif reads.
    bool (*isHeif)(const QByteArray& head);
    // See heif::read and heif::encode (platform/ImageHeif.h). The encoder takes the picture
    // by value: a caller that hands its only reference over lets it go before x265 runs.
    QImage (*readHeif)(const QString& path, QSize fitting);
    bool (*canEncodeHeif)();
    QByteArray (*encodeHeif)(QImage image, double quality);
    // GrabCut's foreground of `image` (see GrabCutForegroundMasker): the mask, or a null
    // mask with the library's message in `error` (empty when nothing was found).
    QImage (*grabCutMask)(const QImage& image, QString* error);
    // Lanczos from `source` into `out`, both RGB888 or both RGBA8888_Premultiplied, `out`
    // already at its size. False when the library refused.
    bool (*lanczos)(const QImage& source, QImage* out);
    // The primary picture's Exif block (from its TIFF header on, without the container's
    // offset word) and XMP packet; false when the file cannot be read.
    bool (*readHeifMetadata)(const QString& path, QByteArray* exif, QByteArray* xmp);
    // As encodeHeif, with an Exif block (from its TIFF header, or with an "Exif\0\0" head)
    // and an XMP packet attached to the picture when they are not empty.
    QByteArray (*encodeHeifWithMetadata)(QImage image, double quality, const QByteArray& exif,
                                         const QByteArray& xmp);
    // The metadata of the picture at `path` (a HEIF file or any format exiv2 reads): never
    // null, empty where the file has none or cannot be read. Given back with freeMetadata.
    PictureMetadata* (*readMetadata)(const QString& path);
    void (*freeMetadata)(PictureMetadata* metadata);
    bool (*hasMetadata)(const PictureMetadata* metadata);
    // Drops what describes the old pixels: the orientation, the sizes and the embedded preview.
    void (*dropDescriptiveMetadata)(PictureMetadata* metadata);
    // Puts it into the written file at `path` in place of the file's own; false on failure.
    bool (*writeMetadata)(const QString& path, const PictureMetadata* metadata);
    // Its Exif block (from the TIFF header, little-endian) and XMP packet, for a HEIF file
    // being written; empty when there is none or it cannot be encoded.
    QByteArray (*exifBlock)(const PictureMetadata* metadata);
    QByteArray (*xmpPacket)(const PictureMetadata* metadata);
};

// Raised when the table above changes, so that a stale module is refused.
inline constexpr int kFunctionsVersion = 4;

// The module's one exported symbol: its table, or nullptr for another version.
inline constexpr const char* kEntryName = "tindral_imaging_functions";
using Entry = const Functions* (*)(int version);

// The loaded module's table, loaded on the first call; nullptr (said once in the log) where
// the module is missing or cannot be loaded.
const Functions* functions();

} // namespace tindral::imaging
