// The file pages a window brought in are let go once it has gone: pages mapped before the
// record stay, pages the process wrote stay with what it wrote, and every page still reads
// as before.
#include "platform/FilePageRecord.h"
#include "platform/HeapTrimmer.h"

#include "support/VirtualScheduler.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace tindral;

namespace {

constexpr int kPages = 4;

// Whether the page at `at` is mapped in this process (bit 63 of its page-map entry).
bool inMemory(const void* at)
{
    const long page = sysconf(_SC_PAGESIZE);
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    quint64 entry = 0;
    const bool read = fd >= 0 && pread(fd, &entry, sizeof entry,
                                       off_t(reinterpret_cast<quintptr>(at) / page) * off_t(sizeof entry)) ==
                                     ssize_t(sizeof entry);
    if (fd >= 0)
        close(fd);
    return read && (entry >> 63) != 0;
}

// Reads every page (and so maps it).
int touch(const char* at, long size)
{
    int sum = 0;
    for (long i = 0; i < size; i += 512)
        sum += static_cast<volatile const char*>(at)[i];
    return sum;
}

class FilePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        page = sysconf(_SC_PAGESIZE);
        size = kPages * page;
        ASSERT_TRUE(dir.isValid());
        file.setFileName(dir.filePath(QStringLiteral("pages")));   // a file with a name, as a library is
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray content(size, '\0');
        for (int p = 0; p < kPages; ++p)
            std::memset(content.data() + p * page, 'a' + p, page);
        ASSERT_EQ(file.write(content), size);
        ASSERT_TRUE(file.flush());
    }
    void TearDown() override
    {
        for (void* m : maps)
            munmap(m, size);
    }
    char* map(int protection)
    {
        void* m = mmap(nullptr, size, protection, MAP_PRIVATE, file.handle(), 0);
        EXPECT_NE(m, MAP_FAILED);
        maps.push_back(m);
        return static_cast<char*>(m);
    }
    bool readsAsFile(const char* at) const
    {
        for (int p = 0; p < kPages; ++p)
            for (long i = 0; i < page; i += 256)
                if (at[p * page + i] != 'a' + p)
                    return false;
        return true;
    }

    long page = 0;
    long size = 0;
    QTemporaryDir dir;
    QFile file;
    std::vector<void*> maps;
};

} // namespace

TEST_F(FilePages, PagesMappedSinceTheRecordGoAndReadTheSameAfter)
{
    char* before = map(PROT_READ);
    touch(before, size);
    const FilePageRecord record = FilePageRecord::take();
    ASSERT_FALSE(record.isEmpty());
    char* since = map(PROT_READ);
    touch(since, size);
    ASSERT_TRUE(inMemory(since));

    EXPECT_GE(record.releaseNewPages(), kPages * page / 1024);
    for (int p = 0; p < kPages; ++p) {
        EXPECT_TRUE(inMemory(before + p * page)) << "page " << p << " was there before the record";
        EXPECT_FALSE(inMemory(since + p * page)) << "page " << p << " came in since";
    }
    EXPECT_TRUE(readsAsFile(before));
    EXPECT_TRUE(readsAsFile(since));   // back from the file cache
}

TEST_F(FilePages, APageTheProcessWroteIsKept)
{
    const FilePageRecord record = FilePageRecord::take();
    // Written while writable, then made read-only, as a relocated table is.
    char* written = map(PROT_READ | PROT_WRITE);
    written[0] = 'z';
    touch(written, size);
    ASSERT_EQ(mprotect(written, size, PROT_READ), 0);
    record.releaseNewPages();
    EXPECT_TRUE(inMemory(written));
    EXPECT_EQ(written[0], 'z');
    EXPECT_EQ(written[1], 'a');
    EXPECT_EQ(written[page], 'b');
}

TEST(FilePageRecord, AnEmptyRecordLetsNothingGo)
{
    EXPECT_TRUE(FilePageRecord().isEmpty());
    EXPECT_EQ(FilePageRecord().releaseNewPages(), 0);
}

// The panels' trim lets go of the file pages that came in after the first panel opened, once
// every panel has closed; those in memory at rest stay, and none goes while a panel is open.
TEST_F(FilePages, PagesThatCameInWithThePanelsGoOnceTheyHaveAllClosed)
{
    VirtualScheduler::Installed clock;
    HeapTrimmer trimmer;
    trimmer.setTrim([] {});
    char* atRest = map(PROT_READ);
    touch(atRest, size);
    int panel = 0;
    trimmer.panelOpened(&panel);
    char* withPanel = map(PROT_READ);
    touch(withPanel, size);
    trimmer.trimNow();
    EXPECT_TRUE(inMemory(withPanel));
    EXPECT_EQ(trimmer.releasedFilePages(), 0);

    trimmer.panelClosed(&panel);
    clock.advance(HeapTrimmer::kClosedDelay + 0.1);
    EXPECT_EQ(trimmer.trims(), 2);
    EXPECT_GE(trimmer.releasedFilePages(), kPages * page / 1024);
    for (int p = 0; p < kPages; ++p) {
        EXPECT_TRUE(inMemory(atRest + p * page)) << "page " << p << " was there at rest";
        EXPECT_FALSE(inMemory(withPanel + p * page)) << "page " << p << " came in with the panel";
    }
    EXPECT_TRUE(readsAsFile(withPanel));
}
