/*
 * Checks which names saved copies get in a chosen folder, which jobs are saved there, and how long
 * the notch is held around a file panel. The tests drive a FilesStore from the fixture: files go
 * in as jobs, finish() ends a conversion by hand, and the store then copies the outputs into the
 * destination. Panels are answered through a captured callback and time is moved with
 * clock.advance, so the hold counts can be checked right at their limits.
 */
#include "PressFixture.h"

#include "shell/SecurityScopedBookmark.h"

namespace tindral::test {

class PressDestination : public PressFixture {
protected:
    QString folder(const QString& name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // The bytes "old" are what the saving test reads back to prove that an existing file was not
    // overwritten. The file is closed when f goes out of scope, so the content is written by the
    // time this returns.
    void touch(const QString& path)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("old");
    }
};

TEST_F(PressDestination, FreeNamesNeverOverwrite)
{
    const QString out = folder(QStringLiteral("out"));
    struct Case {
        QStringList existing;
        QString name;
        QString expected;
    };
    // The number goes before the last dot and counts up from 2 until a name is free: with
    // photo.jpg and photo 2.jpg taken, photo.jpg becomes photo 3.jpg. A name without a dot gets it
    // at the end, and photo.final.jpg keeps its inner dot.
    const Case cases[] = {
        {{"photo.jpg", "photo 2.jpg"}, "photo.jpg", "photo 3.jpg"},
        {{}, "scan", "scan"},
        {{"scan"}, "scan", "scan 2"},
        {{"scan", "scan 2"}, "scan", "scan 3"},
        {{"photo.final.jpg"}, "photo.final.jpg", "photo.final 2.jpg"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty folder, since a file left by an earlier case could turn the
        // expected name into a numbered one.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        for (const QString& e : c.existing)
            touch(out + QLatin1Char('/') + e);
        EXPECT_EQ(FilesStore::uniqueDestinationPath(out, c.name), out + QLatin1Char('/') + c.expected) << c.name.toStdString();
    }
}

TEST_F(PressDestination, ChoosingAFolderSavesFinishedJobsOnce)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    finish(0);
    // A failed job has no output to copy, so its saved list must stay empty while its neighbours
    // are saved.
    finish(1, 0, QStringLiteral("Couldn't read this image"));
    finish(2);
    const QString first = folder(QStringLiteral("First"));
    // An output's name already taken in the folder is left alone.
    touch(first + QStringLiteral("/out-0.jpg"));
    s.setDestination(QUrl::fromLocalFile(first));
    EXPECT_EQ(s.destinationName(), QStringLiteral("First"));
    EXPECT_EQ(s.jobs().at(0).saved, QStringList{first + QStringLiteral("/out-0 2.jpg")});
    EXPECT_TRUE(s.jobs().at(1).saved.isEmpty());
    EXPECT_EQ(s.jobs().at(2).saved, QStringList{first + QStringLiteral("/out-2.jpg")});
    QFile kept(first + QStringLiteral("/out-0.jpg"));
    kept.open(QIODevice::ReadOnly);
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    // A second folder: the saved jobs are not copied again; a later job lands there.
    const QString second = folder(QStringLiteral("Second"));
    s.setDestination(QUrl::fromLocalFile(second));
    EXPECT_TRUE(QDir(second).isEmpty());
    s.addFiles(urls({QStringLiteral("d.jpg")}));
    finish(3);
    EXPECT_EQ(s.jobs().at(3).saved, QStringList{second + QStringLiteral("/out-3.jpg")});
    // Re-applying saves the new outputs beside the earlier copies.
    s.reapplySettings();
    // finish() counts conversions, not jobs: 0 to 3 are used up, so pressing the four jobs again
    // takes 4 to 7.
    for (int i = 4; i < 8; ++i)
        finish(i);
    EXPECT_EQ(s.jobs().at(3).saved.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("/out-4.jpg")) ||
                QFileInfo::exists(second + QStringLiteral("/out-5.jpg")));
}

TEST_F(PressDestination, AnUnresolvableBookmarkSavesNothing)
{
    const QString gone = folder(QStringLiteral("Gone"));
    const BookmarkCreation bookmark = createBookmark(QUrl::fromLocalFile(gone));
    ASSERT_TRUE(bookmark.ok());
    write(keys::filesDestinationBookmark, std::optional<QByteArray>(bookmark.data));
    // Every folder the test makes later is made first, so none takes the gone folder's inode.
    QDir().mkpath(root());
    makeFile(QStringLiteral("a.jpg"));
    QDir(gone).removeRecursively();

    FilesStore& s = makeStore();
    EXPECT_FALSE(s.destinationName());
    // The bookmark stays stored.
    EXPECT_EQ(read(keys::filesDestinationBookmark), std::optional<QByteArray>(bookmark.data));
    s.addFiles(urls({QStringLiteral("a.jpg")}));
    finish(0);
    EXPECT_EQ(states(), QStringList{"a.jpg:done"});
    EXPECT_TRUE(s.jobs().at(0).saved.isEmpty());
    EXPECT_EQ(s.jobs().at(0).resultFiles(), s.jobs().at(0).outputs);

    s.stopSavingCopies();
    EXPECT_FALSE(read(keys::filesDestinationBookmark));
}

TEST_F(PressDestination, CancelHoldsTheNotchForOneAndAHalfSeconds)
{
    FilesStore& s = makeStore();
    std::function<void(bool, const QList<QUrl>&)> answer;
    // Keeps the panel's callback instead of showing a panel, so the test picks the moment of the
    // answer.
    s.setPanelPresenter([&](FilesStore::Panel, std::function<void(bool, const QList<QUrl>&)> a) { answer = a; });
    s.browseFiles();
    EXPECT_EQ(holds, 1);
    clock.advance(30);
    EXPECT_EQ(holds, 1) << "held while the panel shows";
    answer(false, {});
    EXPECT_EQ(s.jobCount(), 0);
    clock.advance(1.49);
    EXPECT_EQ(holds, 1);
    // 1.49 + 0.02 = 1.51 s since the answer, just past the limit.
    clock.advance(0.02);
    EXPECT_EQ(holds, 0);
}

TEST_F(PressDestination, AddedFilesHoldTheNotchUntilTwoSecondsAfterTheLastJob)
{
    FilesStore& s = makeStore();
    std::function<void(bool, const QList<QUrl>&)> answer;
    s.setPanelPresenter([&](FilesStore::Panel, std::function<void(bool, const QList<QUrl>&)> a) { answer = a; });
    s.browseFiles();
    answer(true, urls({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(s.jobCount(), 2);
    clock.advance(5);
    EXPECT_EQ(holds, 1);
    finish(0);
    finish(1);
    EXPECT_FALSE(s.isBusy());
    // The busy check comes every 0.25 s; then 2 s more.
    clock.advance(1.99);
    EXPECT_EQ(holds, 1);
    // 1.99 + 0.27 = 2.26 s, just past the longest wait of 0.25 + 2 = 2.25 s.
    clock.advance(0.27);
    EXPECT_EQ(holds, 0);

    // A panel closed while the count was reset elsewhere never drives it below 0.
    s.chooseDestination();
    holds = 0;
    answer(false, {});
    clock.advance(2);
    EXPECT_EQ(holds, 0);
}

} // namespace tindral::test
