#include "tools/agentusage/ClaudeLogScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tindral {

using namespace claudelog;

namespace {

constexpr qsizetype kTailBytes = 64;
// The settings file and the statistics cache are read whole, up to this size.
constexpr qint64 kWholeFileCap = 64LL * 1024 * 1024;

bool laterThan(const FileTime& a, const FileTime& b)
{
    return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

// Calls `visit` with each regular ".jsonl" file below `folder` and its lstat, skipping hidden
// entries and never going through a link.
void walkLogs(const QString& folder, const std::function<void(const QString&, const struct stat&)>& visit)
{
    struct Walker {
        const std::function<void(const QString&, const struct stat&)>& visit;
        void walk(int fd, const QString& path)
        {
            DIR* dir = ::fdopendir(fd);
            if (!dir) {
                ::close(fd);
                return;
            }
            while (const dirent* entry = ::readdir(dir)) {
                const char* name = entry->d_name;
                if (name[0] == '.')
                    continue;   // hidden, and the folder and its parent
                const bool log = std::string_view(name).ends_with(".jsonl");
                if (!log && entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
                    continue;
                struct stat st;
                if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const QString child = path + QLatin1Char('/') + QFile::decodeName(name);
                if (S_ISDIR(st.st_mode)) {
                    const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0)
                        walk(sub, child);
                } else if (log && S_ISREG(st.st_mode)) {
                    visit(child, st);
                }
            }
            ::closedir(dir);
        }
    };
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        Walker{visit}.walk(fd, folder);
}

} // namespace

std::optional<QByteArray> ClaudeFileReader::read(const QString& path, qint64 offset, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    if (!file.seek(offset))
        return std::nullopt;
    // No more than the file holds now: a buffer of the whole cap for every file would cost
    // more than the reading.
    const qint64 want = std::clamp<qint64>(file.size() - offset, 0, std::max<qint64>(0, maxBytes));
    QByteArray data(qsizetype(want), Qt::Uninitialized);
    qint64 total = 0;
    while (total < want) {
        const qint64 n = file.read(data.data() + total, want - total);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        total += n;
    }
    data.truncate(qsizetype(total));
    return data;
}

ClaudeLogScanner::ClaudeLogScanner(QObject* parent)
    : QObject(parent), m_reader(std::make_shared<ClaudeFileReader>())
{
}

ClaudeLogScanner::~ClaudeLogScanner() = default;

void ClaudeLogScanner::requestScan(quint64 ticket, const QString& folder, const QString& settingsFile, const QDateTime& now)
{
    const auto snapshot = scan(folder, settingsFile, now);
    emit scanned(ticket, snapshot.has_value(), snapshot.value_or(ClaudeSnapshot()));
}

std::optional<ClaudeSnapshot> ClaudeLogScanner::scan(const QString& folder, const QString& settingsFile, const QDateTime& now)
{
    const QString projects = QDir::cleanPath(folder + QStringLiteral("/projects"));
    m_projectsPath = projects;
    const QFileInfo projectsInfo(projects);
    if (!projectsInfo.isDir() || !projectsInfo.isReadable())
        return std::nullopt;

    QSet<QString> seen;
    // Hidden files and folders are skipped, and a link to a folder is never followed: the walk
    // stays inside the projects folder. Only regular files are read (no link to a file). One
    // look at each entry: a rescan with nothing new costs little more than listing the folders.
    walkLogs(projects, [&](const QString& path, const struct stat& st) {
        seen.insert(path);
        FileState& state = m_files[path];
        const quint64 size = quint64(st.st_size);
        const FileTime mtime{qint64(st.st_mtim.tv_sec), qint64(st.st_mtim.tv_nsec)};
        const bool sameFile = state.device == quint64(st.st_dev) && state.inode == quint64(st.st_ino);
        if (state.offset > 0 && (!sameFile || size < state.offset))
            state = FileState();   // replaced or cut: read again from the start
        if (size > state.offset || (state.offset > 0 && !(mtime == state.mtime)) || state.skippingLine) {
            if (size > state.offset || state.offset > 0)
                readNewLines(path, state);
            m_dirty = true;
        }
        state.device = quint64(st.st_dev);
        state.inode = quint64(st.st_ino);
    });
    if (seen.isEmpty()) {
        QDir dir(projects);
        if (!dir.exists() || !dir.isReadable())
            return std::nullopt;
    }
    if (m_files.size() > seen.size()) {
        for (auto i = m_files.begin(); i != m_files.end();) {
            if (!seen.contains(i.key()))
                i = m_files.erase(i);
            else
                ++i;
        }
        m_dirty = true;
    }
    loadStatsCache(folder);
    loadLimits(settingsFile, QDir::cleanPath(folder + QStringLiteral("/duviv/limits.json")));

    if (!m_dirty && m_lastBuild && now.toMSecsSinceEpoch() - m_lastBuild->at.toMSecsSinceEpoch() < 60'000)
        return m_lastBuild->snapshot;
    const ClaudeSnapshot snapshot = snapshotAt(now);
    m_lastBuild = LastBuild{snapshot, now, m_zone.value_or(QTimeZone::systemTimeZone()), m_locale.value_or(QLocale())};
    m_dirty = false;
    return snapshot;
}

void ClaudeLogScanner::readNewLines(const QString& path, FileState& state)
{
    // The bytes just before `offset` are read again with the new ones: when they differ, the
    // file was rewritten in place and is read again from the start.
    const qint64 tailSize = state.tail.size();
    const auto read = m_reader->read(path, qint64(state.offset) - tailSize, m_readCap + tailSize);
    if (!read)
        return;   // nothing consumed; tried again next scan
    if (tailSize > 0 && read->left(tailSize) != state.tail) {
        state = FileState();
        const auto again = m_reader->read(path, 0, m_readCap);
        if (!again)
            return;
        // Falls through with the fresh state.
        QByteArray data = *again;
        QByteArray consumed;
        const qsizetype lastLF = data.lastIndexOf('\n');
        if (lastLF < 0) {
            if (data.size() >= m_readCap) {
                state.skippingLine = true;
                state.offset = quint64(data.size());
                state.tail = data.right(kTailBytes);
            }
            return;
        }
        state.offset = quint64(lastLF + 1);
        state.tail = data.left(lastLF + 1).right(kTailBytes);
        if (auto t = modificationTime(path))
            state.mtime = *t;
        state.project = projectFromPath(path, m_projectsPath);
        parseLines(data.left(lastLF + 1), state);
        return;
    }
    if (auto t = modificationTime(path))
        state.mtime = *t;
    QByteArray data = read->mid(tailSize);
    if (data.isEmpty())
        return;
    const qsizetype readSize = data.size();
    qsizetype start = 0;
    if (state.skippingLine) {
        const qsizetype lf = data.indexOf('\n');
        if (lf < 0) {
            state.offset += quint64(readSize);
            state.tail = (state.tail + data).right(kTailBytes);
            return;
        }
        start = lf + 1;
        state.skippingLine = false;
    }
    const qsizetype lastLF = data.lastIndexOf('\n');
    if (lastLF < start) {
        // No complete line after what was skipped.
        if (start == 0 && readSize >= m_readCap) {
            // A line longer than a whole read: skipped to its line feed, so it cannot stall the file.
            state.skippingLine = true;
            state.offset += quint64(readSize);
            state.tail = (state.tail + data).right(kTailBytes);
        } else if (start > 0) {
            state.offset += quint64(start);
            state.tail = (state.tail + data.left(start)).right(kTailBytes);
        }
        return;
    }
    state.offset += quint64(lastLF + 1);
    state.tail = (state.tail + data.left(lastLF + 1)).right(kTailBytes);
    if (state.project.isEmpty())
        state.project = projectFromPath(path, m_projectsPath);
    parseLines(data.mid(start, lastLF + 1 - start), state);
}

void ClaudeLogScanner::loadStatsCache(const QString& folder)
{
    const QString path = QDir::cleanPath(folder + QStringLiteral("/stats-cache.json"));
    const auto stamp = modificationTime(path);
    if (stamp == m_historyStamp)
        return;
    m_historyStamp = stamp;
    m_dirty = true;
    m_history.clear();
    if (const auto contents = m_reader->read(path, 0, kWholeFileCap))
        m_history = readStatsCache(*contents);
}

void ClaudeLogScanner::loadLimits(const QString& settingsFile, const QString& limitsFile)
{
    std::optional<FileTime> stamp;
    for (const QString& path : {settingsFile, limitsFile}) {
        const auto t = modificationTime(path);
        if (t && (!stamp || laterThan(*t, *stamp)))
            stamp = t;
    }
    if (stamp == m_limitsStamp)
        return;
    m_limitsStamp = stamp;
    m_dirty = true;
    std::optional<ClaudeLimits> fromFile;
    if (const auto contents = m_reader->read(limitsFile, 0, kWholeFileCap))
        fromFile = readLimitsFile(*contents);
    // The settings file holds account data: only its cached utilisation is taken, and
    // nothing of it is logged.
    std::optional<ClaudeLimits> fromSettings;
    if (const auto contents = m_reader->read(settingsFile, 0, kWholeFileCap))
        fromSettings = readCachedUsage(*contents);
    if (fromFile && fromSettings) {
        const QDateTime past = QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2, QTimeZone::utc());
        m_limits = fromFile->fetchedAt.value_or(past) < fromSettings->fetchedAt.value_or(past) ? fromSettings : fromFile;
    } else {
        m_limits = fromFile ? fromFile : fromSettings;
    }
}

} // namespace tindral
