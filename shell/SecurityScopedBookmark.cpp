#include "SecurityScopedBookmark.h"

#include "platform/Diagnostics.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace tindral {

namespace {

struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
};

// The identity of what `path` names (following symbolic links), or the errno text.
std::optional<FileIdentity> identify(const QString& path, QString* failure, int* code = nullptr)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        if (code)
            *code = errno;
        if (failure)
            *failure = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

QByteArray encode(const QString& path, const FileIdentity& id)
{
    QJsonObject o;
    o.insert(QStringLiteral("path"), path);
    // Numbers beyond 2^53 would lose precision as JSON numbers.
    o.insert(QStringLiteral("device"), QString::number(id.device));
    o.insert(QStringLiteral("inode"), QString::number(id.inode));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString badInputDescription(const QUrl& url)
{
    return QStringLiteral("Not a valid file URL or file does not exist at ") + url.path();
}

} // namespace

BookmarkCreation createBookmark(const QUrl& url)
{
    if (!url.isLocalFile() || !QFileInfo::exists(url.toLocalFile()))
        return {{}, BookmarkError{BookmarkError::badInputDomain, 1, badInputDescription(url)}};
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    QString failure;
    int code = 0;
    const auto id = identify(path, &failure, &code);
    if (!id) {
        // Removed between the existence test and the bookmark request.
        diag::failure(QStringLiteral("Failed to create bookmark for ") + path + QStringLiteral(": ") + failure);
        return {{}, BookmarkError{QStringLiteral("POSIX"), code, failure}};
    }
    diag::success(QStringLiteral("Successfully created bookmark for ") + path);
    return {encode(path, *id), std::nullopt};
}

ResolvedBookmark resolveBookmark(const QByteArray& data)
{
    if (data.isEmpty())
        return {};
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    const QJsonObject o = doc.object();
    const QString path = o.value(QStringLiteral("path")).toString();
    bool deviceOk = false, inodeOk = false;
    const quint64 device = o.value(QStringLiteral("device")).toString().toULongLong(&deviceOk);
    const quint64 inode = o.value(QStringLiteral("inode")).toString().toULongLong(&inodeOk);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || path.isEmpty() || !deviceOk ||
        !inodeOk) {
        diag::failure(QStringLiteral("Failed to resolve bookmark: The bookmark data is damaged"));
        return {};
    }
    const auto now = identify(path, nullptr);
    if (!now) {
        diag::failure(QStringLiteral("Failed to resolve bookmark: ") +
                      badInputDescription(QUrl::fromLocalFile(path)));
        return {};
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (now->device == device && now->inode == inode)
        return {url, std::nullopt};
    // The path now names another file (replaced, or moved and recreated): refresh.
    diag::warning(QStringLiteral("Bookmark was stale for ") + path + QStringLiteral(", refreshed"));
    return {url, encode(path, *now)};
}

bool startAccessingSecurityScopedResource(const QUrl&)
{
    return true;
}

void stopAccessingSecurityScopedResource(const QUrl&) {}

} // namespace tindral
