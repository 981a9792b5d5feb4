// The process's file writer: held writes wait until asked for, and a write replaced before it
// started lets its snapshot go on the writer's thread, not on the caller's.
#include "platform/BackgroundFileWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

using namespace tindral;

namespace {

// Records the thread it goes on.
struct Snapshot {
    std::shared_ptr<std::atomic<std::thread::id>> freedOn = std::make_shared<std::atomic<std::thread::id>>();
    ~Snapshot() { freedOn->store(std::this_thread::get_id()); }
};

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(BackgroundFileWriter, AHeldWriteWaitsUntilAskedFor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("held.json"));
    BackgroundFileWriter& writer = BackgroundFileWriter::shared();
    writer.write(path, [] { return std::optional<QByteArray>("first"); }, {.held = true});
    writer.write(dir.filePath(QStringLiteral("other.json")), [] { return std::optional<QByteArray>("other"); });
    writer.wait(dir.filePath(QStringLiteral("other.json")));
    EXPECT_TRUE(writer.isPending(path));
    EXPECT_FALSE(QFile::exists(path)) << "a held write starts only when asked for";
    writer.write(path, [] { return std::optional<QByteArray>("second"); }, {.held = true});
    EXPECT_TRUE(writer.wait(path));
    EXPECT_EQ(contents(path), "second");
    EXPECT_FALSE(writer.isPending(path));
    EXPECT_TRUE(writer.lastSucceeded(path));
}

TEST(BackgroundFileWriter, AReplacedSnapshotGoesOnTheWritersThread)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("replaced.json"));
    BackgroundFileWriter& writer = BackgroundFileWriter::shared();
    auto freedOn = std::make_shared<std::atomic<std::thread::id>>();
    {
        auto snapshot = std::make_shared<Snapshot>();
        snapshot->freedOn = freedOn;
        writer.write(path, [snapshot] { return std::optional<QByteArray>("old"); }, {.held = true});
    }
    // The held write is the snapshot's last holder; a newer write replaces it.
    writer.write(path, [] { return std::optional<QByteArray>("new"); });
    writer.wait(path);
    EXPECT_EQ(contents(path), "new");
    EXPECT_NE(freedOn->load(), std::thread::id());
    EXPECT_NE(freedOn->load(), std::this_thread::get_id()) << "the replaced snapshot was freed on the caller's thread";
}
