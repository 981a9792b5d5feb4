#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QMimeData;

namespace tindral {

struct DraggedContent;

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

    // Raw data and texts above this size (in bytes, a text as UTF-8) are refused when a
    // drop is copied.
    static constexpr qint64 kMaxDataBytes = qint64(256) * 1024 * 1024;

    bool isFile() const { return url.isLocalFile(); }
    bool isLink() const { return url.isValid() && !url.isLocalFile(); }
    bool isText() const { return !url.isValid() && !text.isEmpty(); }
    bool operator==(const ItemProvider&) const = default;

    bool hasItemConformingTo(const QString& typeIdentifier) const;
    QStringList registeredTypeIdentifiers() const;

    // The providers of a drop: one per URL (see DraggedContent). The text and raw data
    // join a provider only when the drag has at most one URL.
    static QList<ItemProvider> fromMimeData(const QMimeData* data);
    static QList<ItemProvider> fromContent(const DraggedContent& content);
};

// What a drag carries, read from every format that file managers, browsers and the Qt and
// GTK toolkits offer for files, links and text:
//  - URLs from "text/uri-list", else "text/x-moz-url" (UTF-16 or UTF-8, URL and title lines),
//    "_NETSCAPE_URL", "x-special/gnome-copied-files" ("copy" or "cut", then URIs), and
//    last a plain text made of nothing but `file:` URL lines (as some file managers drag);
//  - the text from "text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "STRING" or
//    "TEXT", refused above kMaxDataBytes;
//  - raw data (the first "image/*" format, else the first binary format, named by
//    "application/x-kde-suggestedfilename"), fetched only when the drag has neither URL nor
//    text, and refused above kMaxDataBytes.
// Every refusal leaves one log line.
struct DraggedContent {
    QList<QUrl> urls;
    QString text;   // null when the drag offers none
    QByteArray data;
    QString dataType;
    QString suggestedName;

    bool isEmpty() const { return urls.isEmpty() && text.isNull() && data.isNull(); }
    // Reads the raw format's bytes where the drag's own reading can check the size first:
    // none when it refused them (and said why). Files, links and text are read through the
    // mime data first, and through this reader when that answered nothing.
    using RawReader = std::function<std::optional<QByteArray>(const QString& format)>;
    static DraggedContent read(const QMimeData* data, const RawReader& readRaw = {});
    // The URLs of one URL format's bytes (exposed for tests).
    static QList<QUrl> urlsFromFormat(const QString& format, const QByteArray& bytes);
};

} // namespace tindral

Q_DECLARE_METATYPE(tindral::ItemProvider)
