/*
 * Decides what a preview shows for one URL by a chain of tests that goes from the outside in: not
 * a local file, a folder, then the MIME type. The name, icon and details are set before the type
 * tests, so a file that ends as `other` still has them.
 */
#include "PreviewContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QPdfDocument>

namespace tindral {

QString PreviewContent::kindName(Kind kind)
{
    switch (kind) {
    case Kind::image: return QStringLiteral("image");
    case Kind::pdf: return QStringLiteral("pdf");
    case Kind::text: return QStringLiteral("text");
    case Kind::media: return QStringLiteral("media");
    case Kind::folder: return QStringLiteral("folder");
    case Kind::link: return QStringLiteral("link");
    case Kind::other: return QStringLiteral("other");
    }
    // Reached when `kind` holds a value outside the enum; the switch has no default.
    return {};
}

PreviewContent PreviewContent::describe(const QUrl& url)
{
    PreviewContent c;
    c.url = url;
    if (!url.isLocalFile()) {
        c.kind = Kind::link;
        c.name = url.toString(QUrl::FullyEncoded);
        c.iconName = QStringLiteral("text-html");
        return c;
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    c.name = info.fileName();
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    c.mimeType = mime.name();
    c.iconName = mime.iconName();
    const QLocale locale = QLocale::c();
    if (info.isDir()) {
        c.kind = Kind::folder;
        c.entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        if (c.entries.size() > kMaxFolderEntries)
            c.entries = c.entries.mid(0, kMaxFolderEntries);
        // Counts the folder itself, since `entries` may have been cut: 700 files give 500 names
        // and "700 items". The 2 taken off are "." and "..", which count() includes here.
        c.details = QString::number(QDir(path).count() - 2) + QStringLiteral(" items");
        return c;
    }
    c.details = locale.formattedDataSize(info.size()) + QStringLiteral(" · ") +
                locale.toString(info.lastModified(), QStringLiteral("d MMM yyyy HH:mm"));
    // A PDF that does not load or has no pages falls through to `other`. An image that no reader
    // accepts goes on to the tests below instead, so an image type that inherits text/plain can
    // still be shown as text.
    if (mime.name() == QLatin1String("application/pdf")) {
        QPdfDocument doc;
        if (doc.load(path) == QPdfDocument::Error::None && doc.pageCount() > 0) {
            c.kind = Kind::pdf;
            c.pageCount = doc.pageCount();
            return c;
        }
    } else if (mime.name().startsWith(QLatin1String("image/")) && QImageReader(path).canRead()) {
        c.kind = Kind::image;
        return c;
    } else if (mime.name().startsWith(QLatin1String("video/")) || mime.name().startsWith(QLatin1String("audio/"))) {
        c.kind = Kind::media;
        return c;
    } else if (mime.inherits(QStringLiteral("text/plain"))) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            c.kind = Kind::text;
            // The cut is made in bytes, so a character split at the limit decodes to a replacement
            // character.
            c.text = QString::fromUtf8(f.read(kMaxTextBytes));
            return c;
        }
    }
    c.kind = Kind::other;
    return c;
}

} // namespace tindral
