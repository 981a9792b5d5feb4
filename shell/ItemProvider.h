#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

namespace tindral {

// One dragged item as a drop hands it over, copied out of the drag while the drop happens
// (nothing is read from the drag source afterwards). What it offers, by type identifier:
//  - "public.url": `url` (a web link or a local file); a `file:` URL is "public.file-url" too;
//  - "public.utf8-plain-text" and "public.plain-text": `text` (present when not null; an
//    empty text still counts);
//  - "public.data": `data` with its MIME type, or a file received for a promise
//    (`promisedFile`), named by `suggestedName` when the source gave one.
struct ItemProvider {
    QUrl url;
    QString text;
    QByteArray data;
    QString dataType;
    QString suggestedName;
    QUrl promisedFile;

    // Raw data above this size is refused when a drop is copied.
    static constexpr qint64 kMaxDataBytes = qint64(256) * 1024 * 1024;

    bool isFile() const { return url.isLocalFile(); }
    bool isLink() const { return url.isValid() && !url.isLocalFile(); }
    bool isText() const { return !url.isValid() && !text.isEmpty(); }
    bool operator==(const ItemProvider&) const = default;

    bool hasItemConformingTo(const QString& typeIdentifier) const;
    QStringList registeredTypeIdentifiers() const;

    // The providers of a drop: one per "text/uri-list" entry. The text ("text/plain;
    // charset=utf-8", else "text/plain") and raw data join a provider only when the drag
    // has at most one URL. Raw data (the first "image/*" format, else the first binary
    // format, named by "application/x-kde-suggestedfilename") is fetched only when the drag
    // has neither URL nor text, and refused above kMaxDataBytes.
    static QList<ItemProvider> fromMimeData(const QMimeData* data);
};

} // namespace tindral

Q_DECLARE_METATYPE(tindral::ItemProvider)
