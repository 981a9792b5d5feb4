// The usage store with a scanner of the test's own on virtual time.

#include "TestSupport.h"
#include "shell/SecurityScopedBookmark.h"
#include "shell/ShellServices.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/agentusage/ClaudeStatsStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::test;

namespace {

// Scans stay open until the test calls answer(), which finishes them oldest first. The folders
// list keeps each request made, while pending holds only those not yet answered.
class FakeScanService : public ClaudeScanService {
public:
    void scan(const QString& folder, const QString& settingsFile, const QDateTime&,
              std::function<void(std::optional<ClaudeSnapshot>)> done) override
    {
        folders.append(folder);
        settings = settingsFile;
        pending.append(std::move(done));
    }
    void answer(std::optional<ClaudeSnapshot> result)
    {
        ASSERT_FALSE(pending.isEmpty());
        // The callback leaves the list before it runs, so a scan it starts is queued behind it and
        // not mixed up with it.
        pending.takeFirst()(std::move(result));
    }
    QStringList folders;
    QString settings;
    QList<std::function<void(std::optional<ClaudeSnapshot>)>> pending;
};

// Two snapshots made with the same number are equal, which the tests use to check that a repeat is
// not published.
ClaudeSnapshot snapshotWithTokens(qint64 tokens)
{
    ClaudeSnapshot s;
    s.isEmpty = false;
    s.ranges[ClaudeRange::day].current.tokens = tokens;
    return s;
}

class ClaudeStore : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        auto service = std::make_unique<FakeScanService>();
        // The pointer is taken before the store becomes the owner, and is valid only as long as
        // the store lives.
        fake = service.get();
        store = std::make_unique<ClaudeStatsStore>(std::move(service), home.path());
        ShellServices::shared().beginSharing = [this] { ++holds; };
        ShellServices::shared().endSharing = [this] { --holds; };
    }
    void TearDown() override
    {
        // The services are shared by the whole process and the lambdas capture this fixture, so
        // they are replaced before it goes away.
        ShellServices::shared().beginSharing = [] {};
        ShellServices::shared().endSharing = [] {};
        store.reset();
        ShellFixture::TearDown();
    }
    QTemporaryDir home;
    FakeScanService* fake = nullptr;
    std::unique_ptr<ClaudeStatsStore> store;
    // Begins minus ends of sharing: 1 while the store holds the notch, 0 once each hold is
    // released.
    int holds = 0;
};

} // namespace

TEST_F(ClaudeStore, ResolutionOrder)
{
    using A = ClaudeStatsStore::Access;
    // Nothing at all: not installed, no scan.
    store->beginViewing();
    EXPECT_EQ(store->access(), A::notInstalled);
    EXPECT_FALSE(store->isScanning());
    EXPECT_TRUE(fake->folders.isEmpty());
    // A ".claude" without a readable projects folder: the folder is needed.
    QDir(home.path()).mkpath(".claude");
    store->refresh();
    EXPECT_EQ(store->access(), A::needsFolder);
    // A picked folder is used while the home one cannot be read.
    QTemporaryDir picked;
    QDir(picked.path()).mkpath("projects");
    write(keys::claudeFolderBookmark, std::optional<QByteArray>(createBookmark(QUrl::fromLocalFile(picked.path())).data));
    store->refresh();
    // Exactly one scan, so neither of the refreshes without a usable folder started any.
    ASSERT_EQ(fake->folders.size(), 1);
    EXPECT_EQ(fake->folders.last(), picked.path());
    // The settings file is taken from the home folder even when the logs come from a picked one.
    EXPECT_EQ(fake->settings, home.path() + "/.claude.json");
    // The scan has to be finished first, since a refresh during a running scan starts no other.
    fake->answer(snapshotWithTokens(1));
    EXPECT_EQ(store->access(), A::granted);
    // The home projects folder wins over the bookmark.
    QDir(home.path()).mkpath(".claude/projects");
    store->refresh();
    EXPECT_EQ(fake->folders.last(), home.path() + "/.claude");
    store->endViewing();
}

TEST_F(ClaudeStore, OneScanAtATimeAndWhatItPublishes)
{
    QDir(home.path()).mkpath(".claude/projects");
    int published = 0, scanningChanges = 0;
    QObject::connect(store.get(), &ClaudeStatsStore::snapshotChanged, [&] { ++published; });
    QObject::connect(store.get(), &ClaudeStatsStore::isScanningChanged, [&] { ++scanningChanges; });
    store->beginViewing();
    EXPECT_TRUE(store->isScanning());
    store->refresh();
    clock.advance(5);   // the tick finds the scan running
    EXPECT_EQ(fake->pending.size(), 1);
    fake->answer(snapshotWithTokens(5));
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(store->isScanning());
    EXPECT_TRUE(store->lastScan().isValid());
    // An equal snapshot publishes nothing; the scan still ends.
    clock.advance(5);
    ASSERT_EQ(fake->pending.size(), 1);
    fake->answer(snapshotWithTokens(5));
    EXPECT_EQ(published, 1);
    // Two scans so far, each changing the flag once at its start and once at its end.
    EXPECT_EQ(scanningChanges, 4);
    // A failed scan keeps the snapshot and asks for the folder.
    clock.advance(5);
    fake->answer(std::nullopt);
    EXPECT_EQ(store->snapshot().ranges.at(ClaudeRange::day).current.tokens, 5);
    EXPECT_EQ(store->access(), ClaudeStatsStore::Access::needsFolder);
    store->endViewing();
}

TEST_F(ClaudeStore, ViewersAndTheTimer)
{
    QDir(home.path()).mkpath(".claude/projects");
    // An end without a begin must not take the count below zero, or the next viewer would only
    // bring it back to zero and not count as viewing.
    store->endViewing();
    EXPECT_EQ(store->visibleCount(), 0);
    EXPECT_FALSE(store->isViewing());
    store->beginViewing();
    store->beginViewing();
    store->endViewing();
    EXPECT_TRUE(store->isViewing());
    store->endViewing();
    store->endViewing();
    EXPECT_EQ(store->visibleCount(), 0);
    EXPECT_FALSE(store->isViewing());
    // Any open scan is finished first; otherwise it alone could keep new ones from starting and
    // the check below would prove nothing.
    while (!fake->pending.isEmpty())
        fake->answer(snapshotWithTokens(1));
    const int scans = fake->folders.size();
    // Long enough for several 5 second ticks, none of which may scan without a viewer.
    clock.advance(30);
    EXPECT_EQ(fake->folders.size(), scans);
}

TEST_F(ClaudeStore, ThePickerHoldsTheNotchUntilAMomentAfterItCloses)
{
    std::function<void(std::optional<QString>)> answer;
    QString start;
    // The picker only stores its callback, so it stays open until the test calls answer.
    store->setFolderPicker([&](const QString& from, std::function<void(std::optional<QString>)> done) {
        start = from;
        answer = std::move(done);
    });
    store->chooseFolder();
    EXPECT_EQ(start, home.path() + "/.claude");
    EXPECT_EQ(holds, 1);
    // The hold has no time limit while the picker is open.
    clock.advance(10);
    EXPECT_EQ(holds, 1);
    answer(std::nullopt);   // cancelled
    // Held at 1.4 seconds and released by 1.6; the second pick below narrows the delay to at most
    // 1.5.
    clock.advance(1.4);
    EXPECT_EQ(holds, 1);
    clock.advance(0.2);
    EXPECT_EQ(holds, 0);
    EXPECT_FALSE(read(keys::claudeFolderBookmark));
    // A pick is stored and scanned.
    QTemporaryDir picked;
    QDir(picked.path()).mkpath("projects");
    store->chooseFolder();
    answer(picked.path());
    EXPECT_TRUE(read(keys::claudeFolderBookmark));
    // Nobody is viewing here, so the pick itself starts the scan, and the single entry shows that
    // cancelling started none.
    ASSERT_EQ(fake->folders.size(), 1);
    EXPECT_EQ(fake->folders.last(), picked.path());
    clock.advance(1.5);
    EXPECT_EQ(holds, 0);
}
