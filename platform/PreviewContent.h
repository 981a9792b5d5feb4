#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tindral {

// What the preview panel shows for one location, decided without a window.
struct PreviewContent {
    enum class Kind { image, pdf, text, media, folder, link, other };

    // Text previews read at most this much of a file.
    static constexpr qint64 kMaxTextBytes = 1024 * 1024;
    // Folder listings show at most this many names.
    static constexpr int kMaxFolderEntries = 500;

    Kind kind = Kind::other;
    QUrl url;
    QString name;          // the file's name, or the link's address
    QString mimeType;
    QString iconName;      // the MIME type's theme icon
    QString details;       // "12.3 KB · 16 Dec 2026 09:12" (files), "" otherwise
    QString text;          // text files: the first kMaxTextBytes, decoded as UTF-8
    QStringList entries;   // folders: the sorted names
    int pageCount = 0;     // PDFs

    static PreviewContent describe(const QUrl& url);
    static QString kindName(Kind kind);
};

} // namespace tindral
