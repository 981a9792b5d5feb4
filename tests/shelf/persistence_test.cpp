/*
 * Checks how the shelf's items travel to and from items.json. Bytes are planted at the store path
 * or written by save, then read back by ShelfPersistenceService::load for the parsing and its
 * diagnostics, or by a ShelfStateViewModel built on the store, whose construction loads the list
 * and may rewrite the file. Several tests put each store and view model in a block of its own, so
 * the next block acts as a fresh start on what the previous one left on disk. Files set aside and
 * interrupted saves are found by listing the Shelf folder by name pattern.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfStateViewModel.h"
#include "support/KilledWrite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <sys/stat.h>

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {

class PersistenceTest : public ShelfFixture {
protected:
    QString storePath() const { return path(QStringLiteral("Shelf/items.json")); }
    // Returns bare names, so callers prepend "Shelf/". Folders are listed as well as files,
    // because an unreadable store that is a folder is moved aside as a folder.
    QStringList asideFiles() const
    {
        return QDir(path(QStringLiteral("Shelf"))).entryList({QStringLiteral("items.json.corrupt-*")},
                                                             QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    // Asks Qt for its own wording of the error, so the expected diagnostics do not depend on how a
    // Qt release phrases it.
    static QString parseError(const QByteArray& bytes)
    {
        QJsonParseError e{};
        QJsonDocument::fromJson(bytes, &e);
        return e.errorString();
    }
};

// The two valid elements are placed around damaged ones, to show that a bad element costs neither
// its predecessor nor its successor.
const QByteArray kText1 = R"({"id":"11111111-1111-1111-1111-111111111111","kind":{"type":"text","value":"one"},"isTemporary":false})";
// Its keys come in another order than in kText1, with "value" before "type" and "id" last, so
// decoding must not depend on key order.
const QByteArray kText3 = R"({"kind":{"value":"https://example.org/a?b=1&c=2","type":"link"},"isTemporary":false,"id":"33333333-3333-3333-3333-333333333333"})";

} // namespace

TEST_F(PersistenceTest, LoadTable)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> content;   // none: no file
        int kept;
        QStringList lines;
    };
    // Three elements of which the middle one has an unknown type: two are kept, and the diagnostic
    // counts from zero and names index 1.
    const QByteArray folder = "[" + kText1 +
                              R"(,{"id":"22222222-2222-2222-2222-222222222222","kind":{"type":"folder","value":"x"},"isTemporary":false},)" +
                              kText3 + "]";
    // The expected lines are exact. A missing file and an empty array are silent, but a file of
    // zero bytes is a parse error. A fault in the file as a whole gives one line and no summary.
    // Faulty elements give one line each and then a summary: in the last row, indexes 1 and 2
    // fail, so 1 item is loaded and 2 are discarded.
    const Case cases[] = {
        {"missing", std::nullopt, 0, {}},
        {"object", "{\"a\": 1}", 0, {"⚠️ Shelf persistence file is not a valid JSON array"}},
        {"not JSON", "items!", 0, {"❌ Failed to parse shelf persistence file: " + parseError("items!")}},
        {"empty", "", 0, {"❌ Failed to parse shelf persistence file: " + parseError("")}},
        {"empty array", "[]", 0, {}},
        {"\"folder\" at index 1", folder, 2,
         {"⚠️ Failed to decode shelf item at index 1: Cannot initialize KindTag from invalid String value folder",
          "📦 Successfully loaded 2 shelf items, discarded 1 corrupted items"}},
        {"no isTemporary, a number", "[" + kText1 + R"(,{"id":"22222222-2222-2222-2222-222222222222","kind":{"type":"text","value":"x"}},7])", 1,
         {"⚠️ Failed to decode shelf item at index 1: No value associated with key \"isTemporary\".",
          "⚠️ Failed to decode shelf item at index 2: Expected to decode a dictionary but found another kind of value.",
          "📦 Successfully loaded 1 shelf items, discarded 2 corrupted items"}},
    };
    for (const Case& c : cases) {
        // Each row starts with an empty folder, so the "missing" row really has no file and
        // nothing from an earlier row is read.
        QDir(path(QStringLiteral("Shelf"))).removeRecursively();
        QDir().mkpath(path(QStringLiteral("Shelf")));
        if (c.content)
            writeFile(QStringLiteral("Shelf/items.json"), *c.content);
        // Cleared after the file is planted and before the store exists, so the lines compared
        // below come from the store.
        diagnostics.lines.clear();
        ShelfPersistenceService store(storePath());
        const QList<ShelfItem> items = store.load();
        EXPECT_EQ(items.size(), c.kept) << c.what;
        EXPECT_EQ(diagnostics.lines, c.lines) << c.what;
    }
}

TEST_F(PersistenceTest, TheValidElementsInFileOrder)
{
    // The middle element is complete except that its id "x" is not a UUID, which is enough to
    // discard it.
    QDir().mkpath(path(QStringLiteral("Shelf")));
    writeFile(QStringLiteral("Shelf/items.json"),
              "[" + kText1 + R"(,{"id":"x","kind":{"type":"text","value":"x"},"isTemporary":false},)" + kText3 + "]");
    ShelfPersistenceService store(storePath());
    const QList<ShelfItem> items = store.load();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, QUuid(QStringLiteral("11111111-1111-1111-1111-111111111111")));
    EXPECT_EQ(items[0].kind, ShelfItemKind::text);
    EXPECT_EQ(items[0].text, QStringLiteral("one"));
    EXPECT_EQ(items[1].kind, ShelfItemKind::link);
    EXPECT_EQ(items[1].url, QUrl(QStringLiteral("https://example.org/a?b=1&c=2")));
}

TEST_F(PersistenceTest, GoldenFile)
{
    // The ids are replaced by fixed ones so that the written text can be compared literally. They
    // are given in lower case, while the file holds them in upper case without braces.
    ShelfItem text = ShelfItem::ofText(QStringLiteral("hello \"world\""));
    text.id = QUuid(QStringLiteral("0f6b3a52-5c1e-4d7a-9b0e-2a6f4c8d1e93"));
    ShelfItem link = ShelfItem::link(QUrl(QStringLiteral("https://example.org/a?b=1&c=2")));
    link.id = QUuid(QStringLiteral("a1b2c3d4-e5f6-4711-8899-aabbccddeeff"));
    // The byte FF cannot occur in UTF-8 text, so a file's bytes are stored as Base64: 62 6D 01 FF
    // becomes "Ym0B/w==". The explicit length 4 fixes how many bytes are taken.
    ShelfItem file = ShelfItem::file(QByteArray("bm\x01\xff", 4), true);
    file.id = QUuid(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    ShelfPersistenceService store(storePath());
    store.save({text, link, file});
    // Compares the whole file, so indentation, key order, the unescaped slashes and the final
    // newline are all part of the format. A change to any of them would make existing files differ
    // from the store's layout and be rewritten at the next start.
    EXPECT_EQ(QString::fromUtf8(readFile(storePath())), QStringLiteral(R"([
    {
        "id": "0F6B3A52-5C1E-4D7A-9B0E-2A6F4C8D1E93",
        "isTemporary": false,
        "kind": {
            "type": "text",
            "value": "hello \"world\""
        }
    },
    {
        "id": "A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF",
        "isTemporary": false,
        "kind": {
            "type": "link",
            "value": "https://example.org/a?b=1&c=2"
        }
    },
    {
        "id": "00000000-0000-4000-8000-000000000001",
        "isTemporary": true,
        "kind": {
            "type": "file",
            "value": "Ym0B/w=="
        }
    }
]
)"));
    // And back, equal field by field.
    EXPECT_EQ(ShelfPersistenceService(storePath()).load(), (QList<ShelfItem>{text, link, file}));
}

TEST_F(PersistenceTest, StartingRewritesAFileThatWasReadOrMissing)
{
    // Missing: written with an empty array.
    {
        ShelfPersistenceService store(storePath());
        // Constructing the view model is what loads the list and writes the file; no further call
        // is needed.
        ShelfStateViewModel state(&store);
        EXPECT_TRUE(state.isEmpty());
        EXPECT_EQ(QJsonDocument::fromJson(readFile(storePath())).array().size(), 0);
        EXPECT_TRUE(asideFiles().isEmpty());
    }
    // Damaged: the valid elements are kept, and the file as it was is copied aside first.
    const QByteArray damaged = "[" + kText1 + ",42," + kText3 + "]";
    writeFile(QStringLiteral("Shelf/items.json"), damaged);
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);
        // Of the three elements, 42 is not an object and is dropped, which leaves 2.
        EXPECT_EQ(state.count(), 2);
        EXPECT_EQ(QJsonDocument::fromJson(readFile(storePath())).array().size(), 2);
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        // The copy holds the original bytes, including the 42 that the rewritten file no longer
        // has.
        EXPECT_EQ(readFile(path(QStringLiteral("Shelf/") + aside.first())), damaged);
    }
}

// A file that already holds what starting would write is left as it is (no write, no sync
// at every start); one laid out otherwise is written in the store's own layout.
TEST_F(PersistenceTest, StartingLeavesAFileThatIsAlreadyAsItWouldBeWritten)
{
    writeFile(QStringLiteral("Shelf/items.json"), "[" + kText1 + "]");
    // A save renames a finished file over items.json, so a new inode number reveals a write even
    // when the content is the same. The old file still exists while the new one is written, so the
    // two cannot share a number. A failed stat gives 0.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(storePath()).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);   // rewritten: the compact line is not the store's layout
        EXPECT_EQ(state.count(), 1);
    }
    const QByteArray ownLayout = readFile(storePath());
    // Confirms that the first start did rewrite the compact line. Without this, the second start
    // would not be tested against the store's own layout.
    ASSERT_NE(ownLayout, "[" + kText1 + "]");
    const ino_t before = inode();
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);
        EXPECT_EQ(state.count(), 1);
        EXPECT_EQ(inode(), before);   // not replaced
        // A later change is written as always.
        state.setItems({});
        // Shows that the inode comparison does notice a write, so the equality above is
        // meaningful.
        EXPECT_NE(inode(), before);
        EXPECT_EQ(QJsonDocument::fromJson(readFile(storePath())).array().size(), 0);
    }
}

TEST_F(PersistenceTest, AnUnreadableStoreIsKept)
{
    // A folder where the file should be cannot be read (even by root): it is moved aside
    // whole before the first save, never wiped.
    QDir().mkpath(storePath());
    writeFile(QStringLiteral("Shelf/items.json/inside"), "keep me");
    ShelfPersistenceService store(storePath());
    ShelfStateViewModel state(&store);
    EXPECT_TRUE(state.isEmpty());
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(path(QStringLiteral("Shelf/") + aside.first() + QStringLiteral("/inside"))), "keep me");
    // Once the folder is out of the way, the start has written a regular file at the path, and
    // saving remains allowed.
    EXPECT_TRUE(QFileInfo(storePath()).isFile());
    EXPECT_TRUE(store.savesAllowed());
}

// A kill between the save's link of its finished list and the rename over items.json leaves
// "items.json.XXXXXX" with the whole new list: the next start shows that list, and nothing
// piles up beside the file. An older or torn one is removed.
TEST_F(PersistenceTest, ASaveAKillInterruptedIsTakenUpAtTheNextStart)
{
    const ShelfItem first = ShelfItem::ofText(QStringLiteral("first"));
    const ShelfItem dropped = ShelfItem::ofText(QStringLiteral("dropped just before the kill"));
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);
        state.setItems({first});
        // The interrupted save should leave the two-item list in a stray file beside items.json,
        // which still holds only the first item. The test itself carries on after the kill.
        ASSERT_TRUE(test::killedBeforeRename([&] { state.setItems({first, dropped}); }, QStringLiteral("items.json")));
    }
    const auto strays = [this] {
        // Each question mark matches exactly one character, so files set aside as
        // "items.json.corrupt-..." are too long to be counted as strays.
        return QDir(path(QStringLiteral("Shelf"))).entryList({QStringLiteral("items.json.??????")}, QDir::Files);
    };
    ASSERT_EQ(strays().size(), 1);
    // Restricts the count below to the next start, which reports taking up the stray with a single
    // line.
    diagnostics.lines.clear();
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);
        // Only the stray held both items, so this result shows that it was preferred to
        // items.json.
        EXPECT_EQ(state.items(), (QList<ShelfItem>{first, dropped}));
    }
    EXPECT_TRUE(strays().isEmpty());
    EXPECT_EQ(diagnostics.lines.size(), 1);

    // Killed again, then the list changed and saved before the next start: the stray is older
    // than the file and goes.
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);
        ASSERT_TRUE(test::killedBeforeRename([&] { state.setItems({}); }, QStringLiteral("items.json")));
        // This save completes, but does not clear away the stray of the interrupted one: the next
        // check still finds one.
        state.setItems({dropped});
    }
    ASSERT_EQ(strays().size(), 1);
    {
        QFile stray(path(QStringLiteral("Shelf/") + strays().first()));
        ASSERT_TRUE(stray.open(QIODevice::ReadWrite));
        // The two files are written moments apart, so their times may be too close to tell which
        // is older. Setting the stray 60 seconds before items.json makes the order certain.
        ASSERT_TRUE(stray.setFileTime(QFileInfo(storePath()).lastModified().addSecs(-60),
                                      QFileDevice::FileModificationTime));
    }
    {
        ShelfPersistenceService store(storePath());
        ShelfStateViewModel state(&store);
        // The stray holds an empty list, so getting the one item back proves that the newer
        // items.json was used.
        EXPECT_EQ(state.items(), (QList<ShelfItem>{dropped}));
    }
    EXPECT_TRUE(strays().isEmpty());
}
