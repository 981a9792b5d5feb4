#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The image module's work, behind the table of platform/ImagingModule.h.
namespace tindral::imaging {

struct PictureMetadata;

// libheif.
bool isHeif(const QByteArray& head);
QImage readHeif(const QString& path, QSize fitting);
bool canEncodeHeif();
QByteArray encodeHeif(QImage image, double quality);
bool readHeifMetadata(const QString& path, QByteArray* exif, QByteArray* xmp);
QByteArray encodeHeifWithMetadata(QImage image, double quality, const QByteArray& exif, const QByteArray& xmp);

// exiv2 (PictureMetadata.cpp).
PictureMetadata* readMetadata(const QString& path);
void freeMetadata(PictureMetadata* metadata);
bool hasMetadata(const PictureMetadata* metadata);
void dropDescriptiveMetadata(PictureMetadata* metadata);
bool writeMetadata(const QString& path, const PictureMetadata* metadata);
QByteArray exifBlock(const PictureMetadata* metadata);
QByteArray xmpPacket(const PictureMetadata* metadata);

// OpenCV.
QImage grabCutMask(const QImage& image, QString* error);
bool lanczos(const QImage& source, QImage* out);

} // namespace tindral::imaging
