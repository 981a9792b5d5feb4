#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <variant>

namespace tindral {

// What to write into the temporary storage.
struct TempFileType {
    struct Data {
        QByteArray bytes;
        std::optional<QString> suggestedName;
    };
    struct Text {
        QString text;
    };
    struct Url {
        QUrl url;
    };
    // A file already on disk (a received promise) moved in under a name.
    struct Move {
        QString path;
        std::optional<QString> suggestedName;
    };
    std::variant<Data, Text, Url, Move> value;

    static TempFileType data(QByteArray bytes, std::optional<QString> name = std::nullopt)
    {
        return {Data{std::move(bytes), std::move(name)}};
    }
    static TempFileType text(QString text) { return {Text{std::move(text)}}; }
    static TempFileType url(QUrl url) { return {Url{std::move(url)}}; }
    static TempFileType move(QString path, std::optional<QString> name = std::nullopt)
    {
        return {Move{std::move(path), std::move(name)}};
    }
};

// Files the shelf makes itself (dropped data, texts and links written out, image results,
// archives), each in a folder of its own under a private root, "$XDG_CACHE_HOME/Tindral/tmp"
// (mode 0700). Deletion happens only below that root, file by file.
//
// The "…Now" operations block and may run on any thread; the others run them on a worker
// (Scheduler::background) and call back on the main thread. No state: make an instance
// where one is needed.
class TemporaryFileStorageService {
public:
    // The root (created 0700 on first use); canonical.
    static QString root();

    // One path component from a name a drag source or a URL gave us: everything up to the
    // last separator and every control character go; "", "." and ".." become ".dat"; at
    // most 255 bytes of UTF-8.
    static QString safeFileName(const QString& name);
    // The web-location property list for `url`.
    static QByteArray webLocationFile(const QUrl& url);

    std::optional<QString> createTempFileNow(const TempFileType& type) const;
    void createTempFile(const TempFileType& type, std::function<void(std::optional<QString>)> done) const;

    // Archives `sources` (paths) with "/usr/bin/zip": one source as "<name>.zip" made in its
    // own folder, several (or none) as `archiveName` (else "Archive.zip") of copies.
    std::optional<QString> createZipArchiveNow(const QStringList& sources,
                                               const std::optional<QString>& archiveName = std::nullopt) const;
    void createZipArchive(const QStringList& sources, const std::optional<QString>& archiveName,
                          std::function<void(std::optional<QString>)> done) const;

    // Deletes a regular file canonically below the root, then its folder when that is a
    // direct child of the root and is left empty. Anything else is refused with a line.
    void removeTemporaryFile(const QString& path) const;
};

} // namespace tindral
