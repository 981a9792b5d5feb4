#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace tindral {

// Makes one small picture of a file, at most `pixels` in size, keeping its proportions.
// Blocking; may be called from any thread. Tests use their own.
class ThumbnailGenerator {
public:
    virtual ~ThumbnailGenerator() = default;
    // A null image when nothing could be made.
    virtual QImage generate(const QString& path, QSize pixels) = 0;
};

// The desktop's way, in this order: a freedesktop thumbnail cache entry whose "Thumb::URI"
// and "Thumb::MTime" match the file; images decoded already scaled (QImageReader); a PDF's
// first page (QtPdf); the D-Bus thumbnailer "org.freedesktop.thumbnails.Thumbnailer1"
// (bus-activated, at most 10 s), which fills that cache; else the icon of the file's type.
class DesktopThumbnailGenerator : public ThumbnailGenerator {
public:
    QImage generate(const QString& path, QSize pixels) override;

    // The parts, for tests.
    static QString cacheRoot();                                     // $XDG_CACHE_HOME/thumbnails
    static QString cachePath(const QString& flavor, const QString& path);
    static QImage fromCache(const QString& path, QSize pixels);
    static QImage fromImageReader(const QString& path, QSize pixels);
    static QImage fromPdf(const QString& path, QSize pixels);
    // Asks the thumbnailer on `bus` (the session bus when not given) and waits (at most
    // `timeoutMs`); true when it reported the picture ready.
    static bool requestFromThumbnailer(const QString& path, QSize pixels, int timeoutMs = 10000,
                                       const std::optional<QDBusConnection>& bus = std::nullopt);
    static QImage typeIcon(const QString& path, QSize pixels);

    // The smallest cache flavour that covers `pixels` ("normal" 128 … "xx-large" 1024).
    static QString flavorFor(QSize pixels);
};

} // namespace tindral
