/*
 * Drives the clipboard history store through copies, pauses, reloads and deletions, and checks
 * what it lists, what it writes to disk and what it puts back on the pasteboard. A test prepares
 * settings, pasteboard or history file first and then makes the store, which loads the file and
 * starts watching. Time comes from the fixture's clock, so delayed saves, timed polls and picture
 * reads take effect as a test advances it or runs pending work. Lists are newest first, which is
 * why entries are addressed by position. Resetting clipStore and making another store stands for a
 * restart.
 */
#include "ClipboardFixture.h"
#include "platform/HeapTrimmer.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>

namespace tindral::test {

class ClipStore : public ClipboardFixture {
protected:
    // Gives no bytes when the file cannot be opened. Parsed as JSON that is an array of size 0, so
    // a save that did not happen fails a count check instead of stopping the test.
    QByteArray historyBytes() const
    {
        QFile f(clipStore->historyPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Has to run before makeStore, as a store reads its history when it is made. The folder may
    // not exist at that point; mkpath also succeeds when it does.
    void writeHistory(const QByteArray& bytes)
    {
        const QString folder = dir.filePath(QStringLiteral("Clipboard"));
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/history.json"));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Builds an entry that loads as it stands, so a test can spoil one member and know that this
    // member decides the outcome. The fingerprint is hashed from the id, which gives entries with
    // different ids different fingerprints.
    static QJsonObject entry(const QString& id, const QString& kind = QStringLiteral("text"))
    {
        return QJsonObject{{"id", id}, {"kind", kind}, {"text", "t-" + id}, {"copiedAt", "2026-01-01T08:00:00Z"},
                           {"pinned", false}, {"fingerprint", sha256Hex(id.toUtf8())}};
    }
};

// The second "same" is matched to the entry already listed, so three copies leave two entries and
// the old one moves to the top. Id and pin belong to the entry and survive; time and source name
// come from the latest copy. A source id is replaced only by another one: the last copy has none,
// so the Editor's stays.
TEST_F(ClipStore, RepeatedCopyKeepsIdAndPinTakesNewTime)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("same"));
    const QString id = s.items().first().id;
    s.togglePin(id);
    copyText(QStringLiteral("other"));
    clock.advance(30);
    front.app = FrontmostApp{{}, QStringLiteral("Terminal"), false};   // no id this time
    copyText(QStringLiteral("same"));
    ASSERT_EQ(s.items().size(), 2);
    const ClipItem& first = s.items().first();
    EXPECT_EQ(first.id, id);
    EXPECT_TRUE(first.pinned);
    EXPECT_EQ(first.copiedAt, clock.wallNow());
    EXPECT_EQ(first.sourceBundleID, QStringLiteral("org.example.Editor"));   // kept
    EXPECT_EQ(first.sourceName, QStringLiteral("Terminal"));                 // taken
    EXPECT_EQ(s.currentID(), id);
}

// The stored limit of 3 is raised to 10, and pinned entries do not count towards it. The image and
// 11 texts make 12 unpinned entries, so the two oldest go: the image and "text 0". With the pinned
// one, 11 remain.
TEST_F(ClipStore, LimitBelowTenActsAsTenAndKeepsPins)
{
    write(keys::clipboardHistoryLimit, qint64(3));
    ClipboardStore& s = makeStore();
    copy({{QStringLiteral("image/png"), png(3, 3)}});
    // Taken by value, because the entry is gone from the list by the time its id and picture path
    // are checked.
    const ClipItem image = s.items().first();
    copyText(QStringLiteral("pinned one"));
    s.togglePin(s.items().first().id);
    for (int i = 0; i < 11; ++i)
        copyText(QStringLiteral("text %1").arg(i));
    // 10 unpinned (the image dropped) and the pinned one.
    EXPECT_EQ(s.items().size(), 11);
    EXPECT_FALSE(s.item(image.id).has_value());
    // Dropping an entry over the limit also deletes its picture, so no file is left behind that no
    // entry names.
    EXPECT_FALSE(QFile::exists(s.imagePath(image)));
    EXPECT_TRUE(imageFiles().isEmpty());
    EXPECT_TRUE(std::any_of(s.items().begin(), s.items().end(), [](const ClipItem& i) { return i.pinned; }));
}

// A copy made during a pause must count as seen although it is not recorded. Otherwise the poll
// after resuming would find a changed pasteboard and list "while paused".
TEST_F(ClipStore, ChangeWhilePausedIsLostForGood)
{
    ClipboardStore& s = makeStore();
    write(keys::clipboardHistoryPaused, true);
    copyText(QStringLiteral("while paused"));
    write(keys::clipboardHistoryPaused, false);
    clock.advance(2);
    s.poll();
    EXPECT_TRUE(s.items().isEmpty());
    copyText(QStringLiteral("after"));
    EXPECT_EQ(s.items().size(), 1);
}

TEST_F(ClipStore, ContentsAtStartAreNotCaptured)
{
    // Put on the pasteboard directly, before there is a store. The store has to take the state it
    // finds as its starting point, so the later poll sees no change.
    pasteboard.copyText(QStringLiteral("before start"));
    ClipboardStore& s = makeStore();
    clock.advance(2);
    s.poll();
    EXPECT_TRUE(s.items().isEmpty());
}

// Where the pasteboard announces nothing, the change count is polled twice a second; where
// it does, nothing is scheduled at rest.
TEST_F(ClipStore, PollsOnlyWhereChangesAreNotAnnounced)
{
    pasteboard.setNotifiesChanges(false);
    ClipboardStore& s = makeStore();
    EXPECT_TRUE(s.isPolling());
    pasteboard.copyText(QStringLiteral("x"));
    // Without an announcement the copy goes unnoticed until the next poll, which the half second
    // below brings.
    EXPECT_TRUE(s.items().isEmpty());
    clock.advance(0.5);
    EXPECT_EQ(s.items().size(), 1);
    // The polling store goes first, so that none of its timers can be counted in pendingCount
    // below.
    clipStore.reset();

    pasteboard.setNotifiesChanges(true);
    makeStore();
    clock.advance(1);   // settle the start-up work
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(ClipStore, RoundTripThroughTheFile)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("a"));
    copy({{QStringLiteral("image/png"), png(6, 4)}});
    copyText(QStringLiteral("https://example.org"));
    // Position 1 is the image: the link was copied after it and the text before it. The reload
    // therefore has to restore a pin as well as three kinds of entry.
    s.togglePin(s.items().at(1).id);
    clock.advance(ClipboardStore::saveDelay);
    clock.runPending();
    const QList<ClipItem> before = s.items();
    const QByteArray bytes = historyBytes();
    EXPECT_FALSE(bytes.contains('\n'));   // compact
    // The mask keeps only the bits that must be off, so the owner's own permissions do not matter
    // to the comparison.
    EXPECT_EQ(QFile(s.historyPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(QFile(s.folder()).permissions() & (QFile::ReadOther | QFile::ExeOther), QFile::Permissions());

    clipStore.reset();
    ClipboardStore& again = makeStore();
    ASSERT_EQ(again.items().size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        ClipItem expected = before.at(i);
        // The file keeps times to the whole second, while the entries in memory may hold
        // milliseconds. A copy at 08:00:00.250 comes back as 08:00:00.000, so the expected time is
        // cut the same way before comparing.
        QDateTime whole = expected.copiedAt;
        whole.setTime(QTime(whole.time().hour(), whole.time().minute(), whole.time().second()));
        expected.copiedAt = whole;
        EXPECT_EQ(again.items().at(i), expected) << i;
    }
    EXPECT_EQ(again.currentID(), before.first().id);
    clock.advance(5);
    EXPECT_EQ(historyBytes(), bytes);   // loading wrote nothing
}

// Of five elements only A and D survive. B has an unknown kind, C lacks the required "pinned" and
// E holds it as text, so each is dropped whole. D has a text where the optional width expects a
// number and loses only the width.
TEST_F(ClipStore, BadElementIsDroppedAlone)
{
    QJsonObject unknownKind = entry(QStringLiteral("B"), QStringLiteral("sound"));
    QJsonObject noPinned = entry(QStringLiteral("C"));
    noPinned.remove(QStringLiteral("pinned"));
    QJsonObject pinnedAsText = entry(QStringLiteral("E"));
    pinnedAsText.insert(QStringLiteral("pinned"), QStringLiteral("true"));
    // A member that may be left out, of another type, is left out alone.
    QJsonObject widthAsText = entry(QStringLiteral("D"));
    widthAsText.insert(QStringLiteral("imageWidth"), QStringLiteral("12"));
    const QJsonArray elements{entry(QStringLiteral("A")), unknownKind, noPinned, pinnedAsText, widthAsText};
    writeHistory(QJsonDocument(elements).toJson());
    // This form is indented, whereas the store saves compactly and would leave out the dropped
    // elements. Any save after the load would therefore show up as different bytes.
    const QByteArray original = QJsonDocument(elements).toJson();
    ClipboardStore& s = makeStore();
    ASSERT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().at(0).id, QStringLiteral("A"));
    EXPECT_EQ(s.items().at(1).id, QStringLiteral("D"));
    EXPECT_FALSE(s.items().at(1).imageWidth);
    clock.advance(5);
    EXPECT_EQ(historyBytes(), original);   // no save scheduled by the load
}

TEST_F(ClipStore, FileThatIsNotAnArrayIsSetAside)
{
    // The first content is valid JSON but an object, the second is no JSON. Both must lead to an
    // empty history, with the file renamed rather than deleted or left in place.
    for (const QByteArray& content : {QByteArray("{\"id\":1}"), QByteArray("not json at all")}) {
        writeHistory(content);
        ClipboardStore& s = makeStore();
        EXPECT_TRUE(s.items().isEmpty());
        EXPECT_FALSE(QFile::exists(s.historyPath())) << content.constData();
        const QStringList aside = QDir(s.folder()).entryList({QStringLiteral("history.json.corrupt-*")});
        EXPECT_EQ(aside.size(), 1);
        // The renamed file is removed so that the next round again finds exactly one.
        for (const QString& f : aside)
            QFile::remove(s.folder() + '/' + f);
        clipStore.reset();
    }
}

// The loop moves the clock 0.5 s in all, and there must be no file yet: a store writing at every
// copy would have made one. After another 0.35 s a single file holds all five entries.
TEST_F(ClipStore, BurstIsWrittenOnce)
{
    ClipboardStore& s = makeStore();
    for (int i = 0; i < 5; ++i) {
        copyText(QStringLiteral("burst %1").arg(i));
        clock.advance(0.1);
    }
    EXPECT_FALSE(QFile::exists(s.historyPath()));
    clock.advance(0.35);
    clock.runPending();
    ASSERT_TRUE(QFile::exists(s.historyPath()));
    EXPECT_EQ(QJsonDocument::fromJson(historyBytes()).array().size(), 5);
}

// The save is still waiting for its delay when the application quits. Invoking the signal by name
// with a direct connection runs the handlers before the call returns, so the file can be checked
// at once without ending an event loop.
TEST_F(ClipStore, PendingChangeIsWrittenOnQuit)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("last second"));
    EXPECT_TRUE(s.hasPendingSave());
    // As the event loop ends.
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(QJsonDocument::fromJson(historyBytes()).array().size(), 1);
    EXPECT_FALSE(s.hasPendingSave());
}

// The picture has to be read before the pasteboard is touched. If the pasteboard were cleared
// first, the failed copy would cost the user the text that is on it.
TEST_F(ClipStore, CopyBackOfMissingImageChangesNothing)
{
    ClipboardStore& s = makeStore();
    copy({{QStringLiteral("image/png"), png(5, 5)}});
    const ClipItem image = s.items().first();
    copyText(QStringLiteral("on the clipboard"));
    const QString current = s.currentID();
    QFile::remove(s.imagePath(image));
    const int count = pasteboard.changeCount();
    EXPECT_FALSE(s.copyToPasteboard(image));
    EXPECT_EQ(pasteboard.changeCount(), count);
    EXPECT_EQ(pasteboard.contents().value(QStringLiteral("text/plain")), QByteArray("on the clipboard"));
    EXPECT_EQ(s.currentID(), current);
}

TEST_F(ClipStore, CopyBackByKind)
{
    ClipboardStore& s = makeStore();
    // The second name contains a space, so its encoded URL (%20) differs from its plain path and a
    // mix-up of the two forms would show.
    const QString a = writeFile(QStringLiteral("a.txt"), "a");
    const QString b = writeFile(QStringLiteral("b b.txt"), "b");
    copy({{QStringLiteral("text/uri-list"), uriList({a, b})}});
    copyText(QStringLiteral("https://example.org/p"));
    const QByteArray picture = png(4, 4);
    copy({{QStringLiteral("image/png"), picture}});
    copyText(QStringLiteral("words"));
    const QList<ClipItem> items = s.items();

    // The expected map is the full set of formats for one entry, so an extra format fails as much
    // as an absent one. Index 0 is the text copied last, 3 the files copied first.
    struct Case {
        int index;
        QMap<QString, QByteArray> expected;
    };
    // In a URI list every line ends in CR LF, the last one included. The file manager format
    // expected below instead starts with "copy" and has plain line feeds between the lines, with
    // none at the end.
    const QByteArray uris = QUrl::fromLocalFile(a).toEncoded() + "\r\n" + QUrl::fromLocalFile(b).toEncoded() + "\r\n";
    const QList<Case> cases{
        {0, {{"text/plain", "words"}}},
        {1, {{"image/png", picture}}},
        {2, {{"text/plain", "https://example.org/p"}, {"text/uri-list", "https://example.org/p\r\n"}}},
        {3,
         {{"text/uri-list", uris},
          {"x-special/gnome-copied-files",
           "copy\n" + QUrl::fromLocalFile(a).toEncoded() + "\n" + QUrl::fromLocalFile(b).toEncoded()},
          {"text/plain", (a + "\n" + b).toUtf8()}}},
    };
    for (const Case& c : cases) {
        const ClipItem& item = items.at(c.index);
        ASSERT_TRUE(s.copyToPasteboard(item));
        EXPECT_EQ(pasteboard.contents(), c.expected) << c.index;
        EXPECT_EQ(s.currentID(), item.id);
        // Our own write is not a new copy.
        clock.runPending();
        s.poll();
        // Copying back neither adds an entry nor moves the one used: even after the files at
        // position 3 are copied, the order is as before.
        EXPECT_EQ(s.items(), items);
    }
}

// The name climbs out of the store's folder to a file that is not its own. Loading keeps the entry
// but drops the name, and the methods taking an item must refuse it too.
TEST_F(ClipStore, CraftedImageFileIsNeverTouched)
{
    const QString outside = writeFile(QStringLiteral("precious.png"), png(2, 2));
    QJsonObject crafted = entry(QStringLiteral("E"), QStringLiteral("image"));
    crafted.insert(QStringLiteral("imageFile"), QStringLiteral("../../precious.png"));
    writeHistory(QJsonDocument(QJsonArray{crafted}).toJson());
    ClipboardStore& s = makeStore();
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_FALSE(s.items().first().imageFile.has_value());
    // Since loading removed the name, it is put back by hand, so that remove, open and image each
    // meet it themselves.
    ClipItem forged = s.items().first();
    forged.imageFile = QStringLiteral("../../precious.png");
    s.remove(forged);
    s.clearUnpinned();
    EXPECT_FALSE(s.open(forged));
    EXPECT_TRUE(s.image(forged).isNull());
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(ClipStore, StoredLinkIsCheckedBeforeOpening)
{
    ClipboardStore& s = makeStore();
    // The item is built here and is in no history, so open has to judge the text it is given,
    // whatever the kind says. Neither a file address nor a script counts as a link to open.
    ClipItem link;
    link.kind = ClipKind::link;
    link.text = QStringLiteral("file:///etc/passwd");
    EXPECT_FALSE(s.open(link));
    link.text = QStringLiteral("javascript:alert(1)");
    EXPECT_FALSE(s.open(link));
}

// The current id names the entry that is on the clipboard. When that entry is deleted or cleared
// the id becomes empty instead of passing to a neighbour; a pinned current entry survives clearing
// and stays current.
TEST_F(ClipStore, DeleteAndClearKeepCurrentHonest)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("one"));
    copyText(QStringLiteral("two"));
    s.togglePin(s.items().at(1).id);   // "one" pinned
    s.remove(s.items().first());
    EXPECT_TRUE(s.currentID().isEmpty());
    copyText(QStringLiteral("three"));
    s.clearUnpinned();
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().text, QStringLiteral("one"));
    EXPECT_TRUE(s.currentID().isEmpty());
    ASSERT_TRUE(s.copyToPasteboard(s.items().first()));
    s.clearUnpinned();
    EXPECT_EQ(s.currentID(), s.items().first().id);
}

TEST_F(ClipStore, MoveToTopAndThumbnails)
{
    ClipboardStore& s = makeStore();
    copy({{QStringLiteral("image/png"), png(1200, 600)}});
    copyText(QStringLiteral("newer"));
    clock.advance(10);
    const ClipItem image = s.items().at(1);
    s.moveToTop(image.id);
    EXPECT_EQ(s.items().first().id, image.id);
    EXPECT_EQ(s.items().first().copiedAt, clock.wallNow());
    s.moveToTop(QStringLiteral("gone"));   // nothing
    const QImage thumb = s.image(image);
    // The picture is scaled down to a longer side of 480: 1200 by 600 times 0.4 gives 480 by 240.
    EXPECT_EQ(thumb.size(), QSize(480, 240));
    QFile::remove(s.imagePath(image));
    EXPECT_EQ(s.image(image).size(), QSize(480, 240));   // cached
}

} // namespace tindral::test

namespace tindral::test {

// The page asks for pictures without waiting: each is read once on a worker, and one that
// cannot be read is not read again.
TEST_F(ClipStore, ThumbnailsWithoutWaiting)
{
    ClipboardStore& s = makeStore();
    copy({{QStringLiteral("image/png"), png(1200, 600)}});
    copy({{QStringLiteral("image/png"), png(40, 40, Qt::blue)}});
    const ClipItem broken = s.items().at(0);
    const ClipItem image = s.items().at(1);
    QStringList ready;
    QObject::connect(&s, &ClipboardStore::thumbnailReady, [&](const QString& f) { ready << f; });

    // The first call starts the read and returns at once with nothing. The second must not start
    // another, which the single signal recorded in ready confirms.
    EXPECT_TRUE(s.thumbnail(image).isNull());
    EXPECT_TRUE(s.thumbnail(image).isNull());   // asked again while it is read
    clock.runPending();
    EXPECT_EQ(ready, QStringList{*image.imageFile});
    EXPECT_EQ(s.thumbnail(image).size(), QSize(480, 240));
    EXPECT_EQ(s.keptPictures(), 1);

    QFile f(s.imagePath(broken));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("not a picture");
    f.close();
    EXPECT_TRUE(s.thumbnail(broken).isNull());
    clock.runPending();
    // The file now holds a proper picture again, yet the answer stays null and no signal comes:
    // the failed read is remembered, so a broken file is not read each time the page asks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(png(40, 40));
    f.close();
    EXPECT_TRUE(s.thumbnail(broken).isNull());
    clock.runPending();
    EXPECT_EQ(ready.size(), 1);
}

// The pictures read for the page go when the heap is trimmed after the panels closed, and
// are read again when asked for.
TEST_F(ClipStore, PicturesGoWhenTheHeapIsTrimmed)
{
    HeapTrimmer trimmer;
    // The trim itself is replaced by an empty function, leaving only the notice to the store under
    // test.
    trimmer.setTrim([] {});
    HeapTrimmer::setShared(&trimmer);
    // The trimmer lives on this stack, so the shared pointer is cleared before it is destroyed,
    // also when an assertion leaves the test early.
    auto unset = qScopeGuard([] { HeapTrimmer::setShared(nullptr); });
    ClipboardStore& s = makeStore();
    copy({{QStringLiteral("image/png"), png(40, 40, Qt::blue)}});
    const ClipItem image = s.items().at(0);
    EXPECT_TRUE(s.thumbnail(image).isNull());
    clock.runPending();
    EXPECT_EQ(s.image(image).size(), QSize(40, 40));
    EXPECT_EQ(s.keptPictures(), 1);
    trimmer.trimNow();
    EXPECT_EQ(s.keptPictures(), 0);
    // Null here means the picture was let go, not marked as unreadable: the same call starts a new
    // read, which then succeeds.
    EXPECT_TRUE(s.thumbnail(image).isNull());
    clock.runPending();
    EXPECT_EQ(s.thumbnail(image).size(), QSize(40, 40));
}

} // namespace tindral::test
