#include "FilePageRecord.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tindral {

namespace {

// A mapping of a file that the process cannot write through: its pages are either the
// file's own (in the file cache) or, if it was writable once and written, the process's.
struct FileMapping {
    quintptr start = 0;
    quintptr end = 0;
    quint64 inode = 0;
};

std::vector<FileMapping> readOnlyFileMappings()
{
    std::vector<FileMapping> out;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return out;
    // "start-end perms offset dev inode path"
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6)
            continue;
        const QByteArray& perms = f[1];
        if (perms.size() < 4 || perms[1] == 'w' || perms[3] != 'p')
            continue;   // writable, or shared with other processes' writes
        const QByteArray& path = f[5];   // its first word is enough here
        if (!path.startsWith('/') || path.startsWith("/dev/") || path.startsWith("/memfd:") ||
            line.endsWith(" (deleted)"))
            continue;
        const quint64 inode = f[4].toULongLong();
        const int dash = f[0].indexOf('-');
        bool okStart = false, okEnd = false;
        const quintptr start = f[0].left(dash).toULongLong(&okStart, 16);
        const quintptr end = f[0].mid(dash + 1).toULongLong(&okEnd, 16);
        if (inode == 0 || !okStart || !okEnd || end <= start)
            continue;
        out.push_back({start, end, inode});
    }
    return out;
}

// The page map's entry of each page of [start, end): bit 63 in memory, bit 61 a page of a
// file (clear for a page the process wrote, which is its own).
constexpr quint64 kPresent = quint64(1) << 63;
constexpr quint64 kFilePage = quint64(1) << 61;

bool readPageMap(int fd, quintptr start, quintptr end, std::vector<quint64>& entries)
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t count = (end - start) / page;
    entries.resize(count);
    const off_t offset = off_t(start / page) * off_t(sizeof(quint64));
    const ssize_t want = ssize_t(count * sizeof(quint64));
    return pread(fd, entries.data(), want, offset) == want;
}

} // namespace

FilePageRecord FilePageRecord::take()
{
    FilePageRecord record;
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return record;
    std::vector<quint64> entries;
    for (const FileMapping& m : readOnlyFileMappings()) {
        if (!readPageMap(fd, m.start, m.end, entries))
            continue;
        Mapping kept{m.start, m.end, m.inode, std::vector<bool>(entries.size())};
        for (size_t i = 0; i < entries.size(); ++i)
            kept.present[i] = (entries[i] & kPresent) != 0;
        record.m_mappings.push_back(std::move(kept));
    }
    close(fd);
    return record;
}

long FilePageRecord::releaseNewPages() const
{
    if (m_mappings.empty())
        return 0;
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const long page = sysconf(_SC_PAGESIZE);
    long released = 0;
    std::vector<quint64> entries;
    for (const FileMapping& m : readOnlyFileMappings()) {
        if (!readPageMap(fd, m.start, m.end, entries))
            continue;
        // The same mapping in the record (a mapping made since has no page recorded).
        const auto at = std::find_if(m_mappings.begin(), m_mappings.end(), [&m](const Mapping& r) {
            return r.start == m.start && r.end == m.end && r.inode == m.inode;
        });
        const auto wasPresent = [&](size_t i) { return at != m_mappings.end() && at->present[i]; };
        // Runs of pages that are the file's own and came in since: let go of each run at once.
        size_t i = 0;
        while (i < entries.size()) {
            const auto isNew = [&](size_t k) {
                return (entries[k] & kPresent) && (entries[k] & kFilePage) && !wasPresent(k);
            };
            if (!isNew(i)) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < entries.size() && isNew(j))
                ++j;
            if (madvise(reinterpret_cast<void*>(m.start + i * page), (j - i) * page, MADV_DONTNEED) == 0)
                released += long((j - i) * page / 1024);
            i = j;
        }
    }
    close(fd);
    return released;
}

} // namespace tindral
