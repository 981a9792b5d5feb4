#include "SecurityScopedBookmark.h"

#include "platform/Diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tuple>

namespace tindral {

namespace {

constexpr int kBookmarkVersion = 1;
// Bookmarks are small; anything larger is not one of ours.
constexpr qsizetype kMaxBookmarkBytes = 4096;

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
    o.insert(QStringLiteral("v"), kBookmarkVersion);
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

// A decimal number and nothing else (no sign, no spaces).
std::optional<quint64> decimal(const QJsonValue& v)
{
    const QString text = v.toString();
    if (text.isEmpty() || text.size() > 20)
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const quint64 n = text.toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

struct Decoded {
    QString path;
    FileIdentity id;
};

// Only bytes this file wrote decode: the version, a bounded size, an absolute path and
// numeric identities.
std::optional<Decoded> decode(const QByteArray& data)
{
    if (data.size() > kMaxBookmarkBytes)
        return std::nullopt;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("v")).toInt(-1) != kBookmarkVersion)
        return std::nullopt;
    const QString path = o.value(QStringLiteral("path")).toString();
    if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return std::nullopt;
    const auto device = decimal(o.value(QStringLiteral("device")));
    const auto inode = decimal(o.value(QStringLiteral("inode")));
    if (!device || !inode)
        return std::nullopt;
    return Decoded{path, {*device, *inode}};
}

// Folders already searched in vain for an inode, keyed by the folder's change time so a
// later change to the folder searches again. Shared by every thread that resolves.
class MissMemory {
public:
    using Key = std::tuple<QString, quint64, quint64, qint64, qint64>;
    bool contains(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        return m_misses.count(key) != 0;
    }
    void insert(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        if (m_misses.size() > 4096)
            m_misses.clear();
        m_misses.insert(key);
    }

private:
    std::mutex m_mutex;
    std::set<Key> m_misses;
};

MissMemory& misses()
{
    static MissMemory memory;
    return memory;
}

// A file that was renamed inside its folder: one scan of the folder for its inode.
std::optional<QString> findRenamed(const QString& oldPath, const FileIdentity& id)
{
    const QString parent = QFileInfo(oldPath).absolutePath();
    struct stat dirStat {};
    const QByteArray encodedParent = QFile::encodeName(parent);
    if (::stat(encodedParent.constData(), &dirStat) != 0 || !S_ISDIR(dirStat.st_mode))
        return std::nullopt;
    if (quint64(dirStat.st_dev) != id.device)
        return std::nullopt;   // a rename never leaves its file system
    const MissMemory::Key key{parent, id.device, id.inode, qint64(dirStat.st_mtim.tv_sec),
                              qint64(dirStat.st_mtim.tv_nsec)};
    if (misses().contains(key))
        return std::nullopt;
    DIR* dir = ::opendir(encodedParent.constData());
    if (!dir)
        return std::nullopt;
    std::optional<QString> found;
    while (const dirent* entry = ::readdir(dir)) {
        if (quint64(entry->d_ino) != id.inode)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString candidate = QDir(parent).filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(candidate).constData(), &st) == 0 && quint64(st.st_dev) == id.device &&
            quint64(st.st_ino) == id.inode) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    if (!found)
        misses().insert(key);
    return found;
}

// A bookmark is resolved many times for one look at an item (its name, icon, key, preview):
// each bookmark's state (stale with a new target, unresolvable) is logged once, not at every
// resolution. Resolutions run on workers too.
bool firstReportOf(const QByteArray& bookmark, const QByteArray& state)
{
    static QMutex mutex;
    static QSet<QByteArray> reported;
    const QByteArray key = bookmark + '\0' + state;
    QMutexLocker lock(&mutex);
    if (reported.contains(key))
        return false;
    if (reported.size() >= 4096)
        reported.clear();
    reported.insert(key);
    return true;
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
    const auto decoded = decode(data);
    if (!decoded) {
        diag::failure(QStringLiteral("Failed to resolve bookmark: The bookmark data is damaged"));
        return {};
    }
    const QString& path = decoded->path;
    const FileIdentity& id = decoded->id;
    const auto now = identify(path, nullptr);
    if (!now) {
        // Renamed inside its folder: follow it, and hand back a bookmark of the new name.
        if (const auto renamed = findRenamed(path, id)) {
            if (firstReportOf(data, "renamed:" + renamed->toUtf8()))
                diag::warning(QStringLiteral("Bookmark was stale for ") + *renamed + QStringLiteral(", refreshed"));
            return {QUrl::fromLocalFile(*renamed), encode(*renamed, id)};
        }
        if (firstReportOf(data, "missing"))
            diag::failure(QStringLiteral("Failed to resolve bookmark: ") +
                          badInputDescription(QUrl::fromLocalFile(path)));
        return {};
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (now->device == id.device && now->inode == id.inode)
        return {url, std::nullopt};
    // The path now names another file (replaced, as an atomic save does): refresh.
    const QByteArray refreshed = encode(path, *now);
    if (firstReportOf(data, "replaced:" + refreshed))
        diag::warning(QStringLiteral("Bookmark was stale for ") + path + QStringLiteral(", refreshed"));
    return {url, refreshed};
}

bool startAccessingSecurityScopedResource(const QUrl&)
{
    return true;
}

void stopAccessingSecurityScopedResource(const QUrl&) {}

} // namespace tindral
