#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace tindral {

// What a shelf entry holds. The names are the "type" values of the store file.
enum class ShelfItemKind { file, text, link };

QString kindTag(ShelfItemKind kind);
std::optional<ShelfItemKind> kindFromTag(const QString& tag);

// One shelf entry: a file, kept only as a bookmark (shell/SecurityScopedBookmark.h), a
// text as it was dropped, or a web link; `isTemporary` marks a file that the shelf itself
// wrote into its temporary storage and deletes when the entry leaves. Only the payload of
// the entry's kind is set. Values are plain data: usable on any thread.
struct ShelfItem {
    QUuid id = QUuid::createUuid();
    ShelfItemKind kind = ShelfItemKind::text;
    QByteArray bookmark;   // file
    QString text;          // text
    QUrl url;              // link
    bool isTemporary = false;
    bool operator==(const ShelfItem&) const = default;

    static ShelfItem file(const QByteArray& bookmark, bool isTemporary = false);
    static ShelfItem ofText(const QString& text);
    static ShelfItem link(const QUrl& url);

    // The title tiles and panels show: a text trimmed at both ends; a link without its
    // "https://" or "http://"; a file by its name (a text block's title or first line, a
    // web location's title or address), empty when its bookmark does not resolve.
    QString displayName() const;
    // A title that is present and not empty, else the content's first line, cut to 47
    // user-perceived characters and "..." when it has more than 50.
    static QString textPreview(const QString& content, const std::optional<QString>& title);
    // The duplicates test's key: "text://…", "link://…", "file://<path>" or
    // "file://missing/<Base64 of the bookmark>".
    QString identityKey() const;
    // The file's location now, empty when the bookmark does not resolve (a refreshed
    // bookmark is not kept here: the shelf state stores those).
    QUrl fileURL() const;
    // Deletes the file of a temporary file entry from the temporary storage.
    void cleanupTemporaryFile() const;

    // The store file's element form, and back. fromJson names the problem in `error`.
    QJsonObject toJson() const;
    static std::optional<ShelfItem> fromJson(const QJsonValue& value, QString* error = nullptr);
};

// The "Title" (else "URL") of a web-location property list, XML or binary; none when the
// bytes are no dictionary with a "URL" string.
std::optional<QString> webLocationTitle(const QByteArray& plistBytes);

} // namespace tindral
