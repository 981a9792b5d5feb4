#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace tindral {

// A bookmark of a file or folder the user chose: its path with the device and inode it
// named when the bookmark was made, as compact JSON bytes with a version ("v": 1), the
// form kept in shelf items and the "…Bookmark" settings keys. Only bytes of that form
// decode (at most 4 KiB, an absolute path, decimal identities); anything else is damaged.
// A file renamed inside its folder is followed (one scan of the folder for its inode,
// answered as stale with a bookmark of the new name); a file moved elsewhere no longer
// resolves. Both functions may be called from any thread.

struct BookmarkError {
    static inline const QString badInputDomain = QStringLiteral("Bookmark");
    QString domain = badInputDomain;
    int code = 1;
    QString localizedDescription;
};

struct BookmarkCreation {
    QByteArray data;
    std::optional<BookmarkError> error;
    bool ok() const { return !error.has_value(); }
};

// A new bookmark for the existing local file or folder `url` names. A URL that is not a
// file URL, or names nothing, fails with domain "Bookmark", code 1.
BookmarkCreation createBookmark(const QUrl& url);

struct ResolvedBookmark {
    std::optional<QUrl> url;
    // Present when the bookmark was stale (the path now names another file) and a new one
    // was made: the caller stores it in place of the one it passed.
    std::optional<QByteArray> replacement;
};

// Never fails outright: empty, damaged or missing gives (nothing, nothing).
ResolvedBookmark resolveBookmark(const QByteArray& data);

// Access to a resolved location is opened before use and closed after it. Linux has no
// per-file sandbox grant, so opening always succeeds and closing does nothing; the pairing
// is kept so that callers read the same everywhere (they write their own "🔐" lines).
bool startAccessingSecurityScopedResource(const QUrl& url);
void stopAccessingSecurityScopedResource(const QUrl& url);

} // namespace tindral
