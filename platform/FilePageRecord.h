#pragma once

#include <QtGlobal>
#include <vector>

namespace tindral {

// Which pages of the process's read-only file mappings (its libraries, fonts, the program's
// compiled views) are in its memory at one moment. A window that comes and goes brings in
// pages of code and fonts that nothing else touches; once it has gone, those that came in
// after the record and are still unchanged copies of their file are let go. They stay in
// the system's file cache: a later touch maps them again (a minor fault), so nothing is
// lost and nothing is read from disk. A page that was written (a relocated table, a patched
// page) belongs to the process, not to its file, and is always kept.
class FilePageRecord {
public:
    // The pages in memory now; an empty record where the process's page map cannot be read.
    static FilePageRecord take();

    bool isEmpty() const { return m_mappings.empty(); }
    // Lets go of the file pages mapped since the record was taken; returns how many KiB.
    long releaseNewPages() const;

private:
    struct Mapping {
        quintptr start = 0;
        quintptr end = 0;
        quint64 inode = 0;
        std::vector<bool> present;   // one per page
    };
    std::vector<Mapping> m_mappings;
};

} // namespace tindral
