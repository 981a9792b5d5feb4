/*
 * Exercises the conversion queue without converting anything: each conversion the store starts
 * lands in the pending list as a request, and the test decides when and how it returns. Indexes
 * into pending follow the order in which conversions started, not the order of the jobs, and they
 * keep counting after jobs are removed. After finish the tests look at the store at once, while
 * after answer they wait with settle for the outcome to arrive. The later tests use several slots
 * and a memory budget to check how many conversions run side by side.
 */
#include "PressFixture.h"

#include "tools/filepress/FilesPageText.h"

#include <QMap>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

namespace tindral::test {

using Kind = PressJobState::Kind;

TEST(PressModel, SummaryLabelsAndExtensions)
{
    struct Case {
        PressOptions options;
        const char* summary;
    };
    // Quality is shown as a rounded whole percentage, so 0.125 becomes 12.5 and then q13, and 0.05
    // becomes q5 without padding. PNG shows no quality even though one is set, and the original
    // size adds no part of its own.
    const Case cases[] = {
        {{PressFormat::jpeg, 0.8, PressResize::medium, true}, "jpg \u00b7 q80 \u00b7 2k"},
        {{PressFormat::png, 0.8, PressResize::original, true}, "png"},
        {{PressFormat::pdf, 0.65, PressResize::original, false}, "pdf \u00b7 q65"},
        {{PressFormat::heic, 1.0, PressResize::small, true}, "heic \u00b7 q100 \u00b7 1k"},
        {{PressFormat::jpeg, 0.125, PressResize::original, true}, "jpg \u00b7 q13"},
        {{PressFormat::jpeg, 0.05, PressResize::large, true}, "jpg \u00b7 q5 \u00b7 4k"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.options.summary(), QString::fromUtf8(c.summary));

    FileJob job;
    job.name = QStringLiteral("REPORT.PDF");
    EXPECT_EQ(job.ext(), QStringLiteral("pdf"));
    job.name = QStringLiteral("scan");
    EXPECT_EQ(job.ext(), QStringLiteral("file"));
    EXPECT_FALSE(pressResizeFromRaw(4000));
    // The raw value of a format is not its label: JPEG is shown as jpg, but jpg does not read back
    // as a format.
    EXPECT_FALSE(pressFormatFromRaw(QStringLiteral("jpg")));
    // The message is part of the state, so two failures with different texts are different states.
    // A failure with an empty message still counts as settled.
    EXPECT_NE(PressJobState::failed(QStringLiteral("a")), PressJobState::failed(QStringLiteral("b")));
    EXPECT_TRUE(PressJobState::failed(QString()).isSettled());
    PressOptions nan{PressFormat::jpeg, std::nan(""), PressResize::original, true};
    // NaN is unequal to itself, and the comparison of options follows that, so options with such a
    // quality never match even their own copy.
    EXPECT_FALSE(nan == nan);
}

class PressQueue : public PressFixture {};

TEST_F(PressQueue, StartEmptiesTheWorkingFolderAndKeepsTheOptions)
{
    // This stands for what an earlier run left behind. It has to exist before makeStore, because
    // the folder is emptied when the store starts.
    QDir().mkpath(root() + QStringLiteral("/in/OLD"));
    QFile old(root() + QStringLiteral("/in/OLD/left.jpg"));
    old.open(QIODevice::WriteOnly);
    old.write("x");
    old.close();
    // A file beside the working folder is not ours to delete.
    QFile beside(dir.filePath(QStringLiteral("cache/keep.txt")));
    beside.open(QIODevice::WriteOnly);
    beside.close();
    // The settings are written before the store is made, since it takes its options from them at
    // the start. Values other than the ones used elsewhere show that they were really read.
    write(keys::filesFormat, PressFormat::png);
    write(keys::filesQuality, 0.55);
    write(keys::filesResize, PressResize::small);
    write(keys::filesStripMetadata, false);

    FilesStore& s = makeStore();
    EXPECT_TRUE(QDir(root()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo::exists(beside.fileName()));
    EXPECT_EQ(s.options(), (PressOptions{PressFormat::png, 0.55, PressResize::small, false}));
    EXPECT_EQ(s.jobCount(), 0);

    s.setQuality(0.9);
    EXPECT_EQ(read(keys::filesQuality), 0.9);
}

TEST_F(PressQueue, AddsRegularFilesOnlyAsCopies)
{
    FilesStore& s = makeStore();
    const QString photo = makeFile(QStringLiteral("photo.jpg"));
    const QString link = dir.filePath(QStringLiteral("src/link.jpg"));
    QFile::link(photo, link);
    const QString fifo = dir.filePath(QStringLiteral("src/pipe.jpg"));
    // Opening a FIFO for reading blocks until something writes to it, so the store has to turn it
    // away by its type and not by trying to copy it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    s.addFiles({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(dir.filePath(QStringLiteral("src"))),
                QUrl::fromLocalFile(fifo), QUrl::fromLocalFile(link), QUrl::fromLocalFile(photo),
                QUrl(QStringLiteral("https://example.com/a.jpg"))});
    // Six URLs go in and three jobs come out: the photo, the link and the photo again. The folder,
    // the FIFO and the web address are skipped without stopping those after them.
    ASSERT_EQ(s.jobCount(), 3);
    EXPECT_EQ(s.jobs().at(0).name, QStringLiteral("photo.jpg"));
    EXPECT_EQ(s.jobs().at(1).name, QStringLiteral("link.jpg"));
    // The link's contents are copied, not the link.
    EXPECT_FALSE(QFileInfo(s.jobs().at(1).sourcePath).isSymLink());
    EXPECT_EQ(s.jobs().at(1).inputBytes, 1000);
    // The same file given twice makes two jobs, each with its own id and folder, so removing one
    // can't take the other's copy away.
    EXPECT_NE(s.jobs().at(0).id, s.jobs().at(2).id);
    EXPECT_NE(QFileInfo(s.jobs().at(0).sourcePath).path(), QFileInfo(s.jobs().at(2).sourcePath).path());
    for (const FileJob& j : s.jobs())
        EXPECT_TRUE(j.sourcePath.startsWith(root() + QStringLiteral("/in/")));
}

TEST_F(PressQueue, RunsOneAtATimeAndRetriesBeforeLaterJobs)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(states(), (QStringList{"a.jpg:working", "b.jpg:queued", "c.jpg:queued"}));
    // A job that has just started shows 0.04 before its conversion has reported anything.
    EXPECT_DOUBLE_EQ(s.jobs().at(0).progress, 0.04);
    finish(0);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(states(), (QStringList{"a.jpg:done", "b.jpg:working", "c.jpg:queued"}));

    // b.jpg is working when a.jpg is queued again. The next job is the first queued one in list
    // order, so a.jpg runs as request 2 and c.jpg only as request 3.
    s.retry(s.jobs().at(0).id);
    finish(1);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_TRUE(pending.at(2).request.sourcePath.endsWith(QStringLiteral("/a.jpg")));
    finish(2);
    EXPECT_TRUE(pending.at(3).request.sourcePath.endsWith(QStringLiteral("/c.jpg")));
    finish(3);
    EXPECT_FALSE(s.workerRunning());
    // One haptic per batch: the retry made the batch longer.
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);
}

TEST_F(PressQueue, ReapplyRequeuesSettledJobsOnly)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    finish(0);
    const QString outA = pending.at(0).request.outputFolder;
    ASSERT_TRUE(QFileInfo::exists(outA));
    s.setFormat(PressFormat::png);
    s.reapplySettings();
    // a.jpg was done and goes back to the queue, b.jpg keeps running undisturbed, and c.jpg was
    // still waiting anyway.
    EXPECT_EQ(states(), (QStringList{"a.jpg:queued", "b.jpg:working", "c.jpg:queued"}));
    // Requeuing drops the options the job was converted with and deletes its output folder. The
    // job gets options again when it next starts, which is why request 2 below carries PNG.
    EXPECT_FALSE(s.jobs().at(0).options);
    EXPECT_TRUE(s.jobs().at(0).outputs.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outA));
    finish(1);
    EXPECT_TRUE(pending.at(2).request.sourcePath.endsWith(QStringLiteral("/a.jpg")));
    EXPECT_EQ(pending.at(2).request.options.format, PressFormat::png);
}

TEST_F(PressQueue, DerivedValues)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("big.jpg")}, 2000000));
    s.addFiles(urls({QStringLiteral("small.jpg")}, 100));
    s.addFiles(urls({QStringLiteral("bad.jpg")}));
    s.addFiles(urls({QStringLiteral("last.jpg")}));
    finish(0, 500000);
    finish(1, 300);
    finish(2, 0, QStringLiteral("Couldn't read this image"));
    // big.jpg saves 2000000 - 500000 = 1500000. small.jpg grew from 100 to 300 and counts as
    // nothing saved, not as -200.
    EXPECT_EQ(s.bytesSaved(), 1500000);
    EXPECT_EQ(s.finishedCount(), 2);
    EXPECT_EQ(s.jobs().at(2).state, PressJobState::failed(QStringLiteral("Couldn't read this image")));
    // last.jpg works; its reports only ever raise the bar, and only while it works.
    pending.at(3).progress(0.55);
    pending.at(3).progress(0.3);
    QTest::qWaitFor([&] { return s.jobs().at(3).progress == 0.55; }, 5000);
    EXPECT_EQ(s.jobs().at(3).progress, 0.55);
    EXPECT_EQ(s.activeJob()->name, QStringLiteral("last.jpg"));
    // A failed job counts as a whole one, like a finished job, so the bar can reach its end when
    // some files fail.
    EXPECT_DOUBLE_EQ(s.overallProgress(), (1 + 1 + 1 + 0.55) / 4);
    EXPECT_EQ(s.outdatedCount(), 0);
    s.setStripMetadata(false);
    // Settled jobs with options count, the working one does not.
    EXPECT_EQ(s.outdatedCount(), 3);
    s.remove(s.jobs().at(0).id);
    // The list closes up after the first removal, so index 0 now means small.jpg. That leaves
    // bad.jpg and last.jpg, for (1 + 0.55) / 2 = 0.775.
    s.remove(s.jobs().at(0).id);
    EXPECT_DOUBLE_EQ(s.overallProgress(), (1 + 0.55) / 2);
    EXPECT_EQ(s.outdatedCount(), 1);
}

TEST_F(PressQueue, RemovalWhileWorkingBringsNothingBack)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("a.jpg")}));
    // The path is read before the removal, because afterwards there is no job to ask.
    const QString in = QFileInfo(s.jobs().at(0).sourcePath).path();
    s.remove(s.jobs().at(0).id);
    EXPECT_EQ(s.jobCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(in));
    // The conversion returns after its job is gone. Its outcome is dropped, and the batch ends
    // without a haptic.
    finish(0);
    EXPECT_EQ(s.jobCount(), 0);
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 0);
    EXPECT_FALSE(s.workerRunning());
}

TEST_F(PressQueue, ClearFinishedKeepsBusyJobs)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"), QStringLiteral("d.jpg")}));
    finish(0);
    finish(1, 0, QStringLiteral("Not an image or PDF"));
    s.clearFinished();
    EXPECT_EQ(states(), (QStringList{"c.jpg:working", "d.jpg:queued"}));
    // Clearing deletes the input folders along with the jobs, for the failed one too, so only
    // those of c.jpg and d.jpg remain.
    EXPECT_EQ(QDir(root() + QStringLiteral("/in")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

// Clear All during a run, then files added before that run returns: the new worker waits for
// the old conversion, so conversions still run one at a time, and the old worker leaves the
// new one's handle alone.
TEST_F(PressQueue, ClearAllThenAddRunsOneConversionAtATime)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    ASSERT_EQ(pending.size(), 1u);
    s.clearAll();
    EXPECT_EQ(s.jobCount(), 0);
    s.addFiles(urls({QStringLiteral("c.jpg"), QStringLiteral("d.jpg")}));
    EXPECT_EQ(pending.size(), 1u) << "a second conversion started beside the first";
    EXPECT_EQ(states(), (QStringList{"c.jpg:queued", "d.jpg:queued"}));
    finish(0);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_TRUE(pending.at(1).request.sourcePath.endsWith(QStringLiteral("/c.jpg")));
    EXPECT_TRUE(s.workerRunning());
    finish(1);
    ASSERT_EQ(pending.size(), 3u);
    finish(2);
    EXPECT_EQ(states(), (QStringList{"c.jpg:done", "d.jpg:done"}));
    EXPECT_FALSE(s.workerRunning());
    // With everything settled and the worker gone, a new file has to start a worker again at once.
    s.addFiles(urls({QStringLiteral("e.jpg")}));
    EXPECT_EQ(pending.size(), 4u);
    EXPECT_EQ(s.conversionsInFlight(), 1);
}


// Several conversions at once, up to the slots; outcomes published in the order the files
// were given, a later one that returns first waiting for those above it; no more running
// than the slots, whatever was cleared meanwhile.
TEST_F(PressQueue, ConvertsSeveralAtOnceAndPublishesInOrder)
{
    // One processor is left free, but a computer with a single one would give 1 - 1 = 0 and
    // convert nothing, hence the lower bound of 1.
    EXPECT_EQ(FilesStore::defaultMaxConversions(), std::max(1, QThread::idealThreadCount() - 1));
    // This second store gets a folder of its own, because a store empties its working folder when
    // it starts.
    EXPECT_EQ(FilesStore(nullptr, dir.filePath(QStringLiteral("other/FilePress"))).maxConversions(),
              FilesStore::defaultMaxConversions());

    FilesStore& s = makeStore(true, 3);
    s.addFiles(urls({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(states(), (QStringList{"a.jpg:working", "b.jpg:working", "c.jpg:working", "d.jpg:queued", "e.jpg:queued"}));
    EXPECT_EQ(s.activeJob()->name, QStringLiteral("a.jpg"));

    // c returns first: its slot goes to d, its outcome waits for a and b.
    answer(2);
    ASSERT_TRUE(settle([&] { return pending.size() == 4u; }));
    // c.jpg has returned but still reads as working, since its outcome is held. The three in
    // flight are therefore a.jpg, b.jpg and d.jpg.
    EXPECT_EQ(states(), (QStringList{"a.jpg:working", "b.jpg:working", "c.jpg:working", "d.jpg:working", "e.jpg:queued"}));
    EXPECT_EQ(s.conversionsInFlight(), 3);
    answer(0);
    ASSERT_TRUE(settle([&] { return s.jobs().at(0).state.kind == Kind::done; }));
    EXPECT_EQ(states(), (QStringList{"a.jpg:done", "b.jpg:working", "c.jpg:working", "d.jpg:working", "e.jpg:working"}));
    // A failure is an outcome like any other: once b.jpg has one, c.jpg is no longer held back and
    // both are published.
    answer(1, 0, QStringLiteral("Couldn't read this image"));
    ASSERT_TRUE(settle([&] { return s.jobs().at(2).state.kind == Kind::done; }));
    EXPECT_EQ(states(), (QStringList{"a.jpg:done", "b.jpg:failed", "c.jpg:done", "d.jpg:working", "e.jpg:working"}));
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 0);
    // e.jpg returns before d.jpg, so both are published only after d.jpg has answered, and the
    // batch's single haptic follows.
    answer(4);
    answer(3);
    ASSERT_TRUE(settle([&] { return !s.isBusy(); }));
    EXPECT_EQ(states(), (QStringList{"a.jpg:done", "b.jpg:failed", "c.jpg:done", "d.jpg:done", "e.jpg:done"}));
    EXPECT_EQ(haptics.count(Haptics::Pattern::levelChange), 1);
    EXPECT_FALSE(s.workerRunning());
    EXPECT_EQ(s.conversionsInFlight(), 0);
}

// Removing a working job and Clear All stop what runs: the conversions are told to stop,
// later outcomes are no longer held behind a removed one, and what was told to stop keeps its
// slot until it returns.
TEST_F(PressQueue, RemovingAndClearingStopWhatRuns)
{
    FilesStore& s = makeStore(true, 2);
    s.addFiles(urls({"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_EQ(pending.size(), 2u);
    // b.jpg's outcome has a.jpg above it and would wait for it. Removing a.jpg is what lets it
    // through, while the stop flag of b.jpg's own request stays unset.
    answer(1);
    s.remove(s.jobs().at(0).id);
    EXPECT_TRUE(pending.at(0).request.stop->load());
    EXPECT_FALSE(pending.at(1).request.stop->load());
    ASSERT_TRUE(settle([&] { return s.jobs().at(0).state.kind == Kind::done; }));
    EXPECT_EQ(states(), (QStringList{"b.jpg:done", "c.jpg:working"}));
    EXPECT_EQ(s.conversionsInFlight(), 2);   // a's conversion has not returned yet

    s.clearAll();
    EXPECT_TRUE(pending.at(2).request.stop->load());
    s.addFiles(urls({"d.jpg", "e.jpg"}));
    // Both slots are still taken, by the stopped conversions of a.jpg and c.jpg, so the new files
    // wait. Each of the two returns below lets exactly one of them start.
    EXPECT_EQ(pending.size(), 3u) << "a conversion started while the stopped ones held the slots";
    answer(0, 0, QStringLiteral("Cancelled"));
    ASSERT_TRUE(settle([&] { return pending.size() == 4u; }));
    EXPECT_EQ(states(), (QStringList{"d.jpg:working", "e.jpg:queued"}));
    answer(2, 0, QStringLiteral("Cancelled"));
    ASSERT_TRUE(settle([&] { return pending.size() == 5u; }));
    answer(4);
    answer(3);
    ASSERT_TRUE(settle([&] { return !s.isBusy(); }));
    EXPECT_EQ(states(), (QStringList{"d.jpg:done", "e.jpg:done"}));
    EXPECT_FALSE(s.workerRunning());
}


// Memory bounds how many run at once: HEVC's encoder takes several times the picture, so
// HEIC converts three photos of 12 MP at a time within the largest budget, where JPEG runs as
// many as the slots.
TEST_F(PressQueue, AFormatThatTakesMuchMemoryRunsFewerAtOnce)
{
    const QString photo = dir.filePath(QStringLiteral("twelve.png"));
    QImage twelve(4000, 3000, QImage::Format_RGB32);
    twelve.fill(Qt::black);
    ASSERT_TRUE(twelve.save(photo, "png"));
    FilesStore& s = makeStore(true, 8);
    s.setMemoryBudget(FilesStore::maxMemoryBudget);
    s.setFormat(PressFormat::heic);
    // The same picture five times is enough, because each URL becomes a job of its own.
    s.addFiles(QList<QUrl>(5, QUrl::fromLocalFile(photo)));
    // There are eight slots, so it is memory that stops the count at three. The next line confirms
    // that a fourth would go over the budget.
    EXPECT_EQ(pending.size(), 3u);
    EXPECT_GT(4 * FilesStore::conversionMemory(12000000, PressFormat::heic), s.memoryBudget());
    answer(0);
    ASSERT_TRUE(settle([&] { return pending.size() == 4u; }));
    EXPECT_EQ(s.conversionsInFlight(), 3);
    answer(1);
    ASSERT_TRUE(settle([&] { return pending.size() == 5u; }));

    s.clearAll();
    for (int i = 2; i < 5; ++i)
        answer(i, 0, QStringLiteral("Cancelled"));
    // Stopped conversions still count until they return, so the JPEG part must wait for zero or it
    // would start fewer than eight.
    ASSERT_TRUE(settle([&] { return s.conversionsInFlight() == 0; }));
    s.setFormat(PressFormat::jpeg);
    s.addFiles(QList<QUrl>(10, QUrl::fromLocalFile(photo)));
    // The five HEIC requests are still in the list, and eight of the ten JPEG files join them, one
    // for each slot.
    EXPECT_EQ(pending.size(), 5u + 8u);
    EXPECT_GE(s.memoryBudget(), 8 * FilesStore::conversionMemory(12000000, PressFormat::jpeg));
}

// How many convert at once: the budget is a sixteenth of the computer's memory, at most
// 800 MB; as many pictures as fit in it (what each takes measured with the heap set up as the
// application sets it), at least one, at most the slots (the processors less one).
TEST_F(PressQueue, ConversionsAtOnceFollowTheMemoryBudget)
{
    constexpr qint64 GiB = 1LL << 30;
    struct Case {
        qint64 ram;
        int width, height;
        PressFormat format;
        int slotCount;
        int atOnce;
    };
    // 24 GiB / 16 is 1.5 GiB, which is cut to 800 MB; 8 GiB / 16 is 512 MiB and stays below the
    // limit. Three HEIC photos of 12 MP fit in 800 MB and a fourth does not, so each takes more
    // than 200 MB and at most about 267 MB. Twice the pixels leave room for one.
    const Case cases[] = {
        {24 * GiB, 4000, 3000, PressFormat::heic, 9, 3},   // 800 MB
        {64 * GiB, 4000, 3000, PressFormat::heic, 14, 3},  // still 800 MB
        {8 * GiB, 4000, 3000, PressFormat::heic, 7, 2},    // 512 MiB
        {4 * GiB, 4000, 3000, PressFormat::heic, 3, 1},    // 256 MiB
        {24 * GiB, 6000, 4000, PressFormat::heic, 9, 1},   // 24 MP
        {24 * GiB, 2000, 1500, PressFormat::heic, 9, 9},   // 3 MP: the slots
        {24 * GiB, 4000, 3000, PressFormat::jpeg, 9, 9},
        {4 * GiB, 4000, 3000, PressFormat::jpeg, 9, 4},
        {2 * GiB, 4000, 3000, PressFormat::png, 9, 2},
        {1 * GiB, 6000, 4000, PressFormat::png, 3, 1},
        {24 * GiB, 4000, 3000, PressFormat::png, 1, 1},    // one processor
    };
    EXPECT_EQ(FilesStore::memoryBudgetFor(24 * GiB), FilesStore::maxMemoryBudget);
    EXPECT_EQ(FilesStore::memoryBudgetFor(8 * GiB), 512LL << 20);
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    // The page count is widened before the multiplication, so the product can't overflow where
    // long has 32 bits.
    EXPECT_EQ(FilesStore::defaultMemoryBudget(), FilesStore::memoryBudgetFor(qint64(pages) * pageSize));
    EXPECT_EQ(FilesStore(nullptr, dir.filePath(QStringLiteral("other/FilePress"))).memoryBudget(),
              FilesStore::defaultMemoryBudget());

    // The cases share three sizes, and keeping the files saves drawing and encoding the same large
    // picture again for each case.
    QMap<QString, QString> pictures;   // "w×h" → a picture of that size
    for (const Case& c : cases) {
        const QString size = QStringLiteral("%1x%2").arg(c.width).arg(c.height);
        SCOPED_TRACE(QStringLiteral("%1 GiB, %2, %3, %4 slots").arg(c.ram / GiB).arg(size, pressFormatExtension(c.format)).arg(c.slotCount).toStdString());
        const qint64 budget = FilesStore::memoryBudgetFor(c.ram);
        EXPECT_EQ(FilesStore::conversionsAtOnce(budget, qint64(c.width) * c.height, c.format, c.slotCount), c.atOnce);

        // The queue starts as many.
        if (!pictures.contains(size)) {
            pictures[size] = dir.filePath(size + QStringLiteral(".png"));
            QImage picture(c.width, c.height, QImage::Format_RGB32);
            picture.fill(Qt::black);
            ASSERT_TRUE(picture.save(pictures[size], "png"));
        }
        // Requests of the case before are dropped so that the size counts only this one's. They
        // have all returned by then, as the wait at the end of the loop makes sure.
        pending.clear();
        FilesStore& s = makeStore(true, c.slotCount);
        s.setMemoryBudget(budget);
        s.setFormat(c.format);
        // Two files more than the slots, so that the budget or the slots set the count and never a
        // lack of files. The budget and format are set first, because conversions start as soon as
        // files are added.
        s.addFiles(QList<QUrl>(c.slotCount + 2, QUrl::fromLocalFile(pictures[size])));
        EXPECT_EQ(int(pending.size()), c.atOnce);
        EXPECT_EQ(s.conversionsInFlight(), c.atOnce);
        s.clearAll();
        // Clearing only tells the conversions to stop, so each has to be answered before the next
        // case. A promise that has already finished is skipped, since it can't take another
        // result.
        for (Pending& p : pending)
            if (!p.promise->future().isFinished()) {
                p.promise->addResult(press::ConvertResult{});
                p.promise->finish();
            }
        ASSERT_TRUE(settle([&] { return s.conversionsInFlight() == 0; }));
    }
}

} // namespace tindral::test
