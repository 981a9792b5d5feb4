/*
 * Checks shelf items without a shelf around them: the name an item shows, the key that identifies
 * it, how its bookmark finds the file again, and when its temporary file is deleted. The file
 * cases run on real files, which the fixture's writeFile creates and fileItem turns into items. An
 * item holds bookmark bytes rather than a path, so its name and key follow from what those bytes
 * resolve to at the moment of asking. Failures to resolve are read back from the fixture's
 * diagnostics.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/TemporaryFileStorageService.h"

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {
class ItemTest : public ShelfFixture {};

QString repeated(const QString& s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
} // namespace

TEST_F(ItemTest, DisplayNamesOfTextsAndLinks)
{
    struct Case {
        ShelfItem item;
        QString expected;
    };
    // Trimming has to cover Unicode spaces too: the second text starts with U+2003 and ends with
    // U+2028. Only http and https lose their scheme, and a bare trailing slash stays.
    const Case cases[] = {
        {ShelfItem::ofText(QStringLiteral("  word\n")), QStringLiteral("word")},
        {ShelfItem::ofText(QStringLiteral("\u2003two words\u2028")), QStringLiteral("two words")},
        {ShelfItem::link(QUrl(QStringLiteral("https://example.org/a"))), QStringLiteral("example.org/a")},
        {ShelfItem::link(QUrl(QStringLiteral("http://example.org/"))), QStringLiteral("example.org/")},
        {ShelfItem::link(QUrl(QStringLiteral("ftp://example.org/f"))), QStringLiteral("ftp://example.org/f")},
        {ShelfItem::link(QUrl(QStringLiteral("mailto:me@example.org"))), QStringLiteral("mailto:me@example.org")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.item.displayName(), c.expected);
}

TEST_F(ItemTest, TextPreviewCountsWhatTheUserSees)
{
    // A family emoji is seven code points and eleven UTF-16 units, but one character.
    const QString family = QStringLiteral("👨‍👩‍👧‍👦");
    // 49 letters and one emoji make 50 visible characters, although they take 49 + 11 = 60 UTF-16
    // units. That is just within the limit, so nothing is cut.
    const QString fifty = repeated(QStringLiteral("a"), 49) + family;
    // One character over the limit. The expected preview keeps 47 characters, the emoji and 46
    // letters, and adds three dots, which makes 50 again.
    const QString fiftyOne = family + repeated(QStringLiteral("b"), 50);
    struct Case {
        QString content;
        std::optional<QString> title;
        QString expected;
    };
    // Only the first line of the content counts, and a \r\n break leaves no \r behind. A title
    // wins over the content and is not shortened, but an empty title counts as none.
    const Case cases[] = {
        {fifty, std::nullopt, fifty},
        {fiftyOne, std::nullopt, family + repeated(QStringLiteral("b"), 46) + QStringLiteral("...")},
        {fifty + QStringLiteral("\nsecond"), std::nullopt, fifty},
        {QStringLiteral("x"), repeated(QStringLiteral("t"), 80), repeated(QStringLiteral("t"), 80)},
        {QStringLiteral("first\r\nsecond"), QString(), QStringLiteral("first")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShelfItem::textPreview(c.content, c.title), c.expected);
}

TEST_F(ItemTest, FileNamesTextBlocksAndWebLocations)
{
    // The web-location lists are made by the real plistutil, in both of its formats.
    const QString xml = writeFile(QStringLiteral("WebLocs/site.webloc"),
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>URL</key><string>https://example.org/?a=1&amp;b=2</string>"
                                  "<key>Title</key><string>Example</string></dict></plist>");
    const QString binary = path(QStringLiteral("WebLocs/bin.webloc"));
    run(QStringLiteral("plistutil"), {QStringLiteral("-i"), xml, QStringLiteral("-o"), binary, QStringLiteral("-f"),
                                      QStringLiteral("bin")});
    // Guards the binary row below: without this check that row could pass on a file that is still
    // XML.
    ASSERT_TRUE(readFile(binary).startsWith("bplist00"));
    const QString noTitle = writeFile(QStringLiteral("WebLocs/plain.webloc"),
                                      "<plist version=\"1.0\"><dict><key>URL</key><string>https://a.example/</string></dict></plist>");
    const QString noURL = writeFile(QStringLiteral("WebLocs/none.webloc"),
                                    "<plist version=\"1.0\"><dict><key>Title</key><string>T</string></dict></plist>");
    // Same bytes and extension as the titled file, but another folder. Its plain file name is
    // expected, so the folder decides whether the content is read.
    const QString elsewhere = writeFile(QStringLiteral("Other/site.webloc"), readFile(xml));
    // An empty title falls back to the first line of the content.
    const QString block = writeFile(QStringLiteral("TextBlocks/b.json"),
                                    R"({"content":"first line\nsecond","title":""})");
    const QString titled = writeFile(QStringLiteral("TextBlocks/t.json"), R"({"content":"c","title":"Title"})");
    // Unreadable JSON must end in the plain file name, not in an empty one.
    const QString broken = writeFile(QStringLiteral("TextBlocks/broken.json"), "{");

    struct Case {
        QString file;
        QString expected;
    };
    const Case cases[] = {
        {xml, QStringLiteral("Example")},
        {binary, QStringLiteral("Example")},
        {noTitle, QStringLiteral("https://a.example/")},
        {noURL, QStringLiteral("none.webloc")},
        {elsewhere, QStringLiteral("site.webloc")},
        {block, QStringLiteral("first line")},
        {titled, QStringLiteral("Title")},
        {broken, QStringLiteral("broken.json")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileItem(c.file).displayName(), c.expected) << c.file.toStdString();
}

TEST_F(ItemTest, IdentityKeys)
{
    const QString a = writeFile(QStringLiteral("a.txt"));
    const ShelfItem file = fileItem(a);
    // Bytes that resolve to nothing still need a key, so it is built from their base64 form, and
    // different bytes give different keys.
    const ShelfItem gone = ShelfItem::file("not a bookmark");
    // The text and the link below hold the same string. The prefix alone keeps them from being
    // taken for one item.
    EXPECT_EQ(ShelfItem::ofText(QStringLiteral("https://x.org")).identityKey(), QStringLiteral("text://https://x.org"));
    EXPECT_EQ(ShelfItem::link(QUrl(QStringLiteral("https://x.org"))).identityKey(), QStringLiteral("link://https://x.org"));
    EXPECT_EQ(file.identityKey(), QStringLiteral("file://") + a);
    EXPECT_EQ(gone.identityKey(), QStringLiteral("file://missing/") + QString::fromLatin1(QByteArray("not a bookmark").toBase64()));
    EXPECT_EQ(gone.displayName(), QString());
}

TEST_F(ItemTest, ARenameInTheSameFolderIsFollowedAMoveIsNot)
{
    const QString a = writeFile(QStringLiteral("in/a.txt"));
    const ShelfItem item = fileItem(a);
    ASSERT_TRUE(QFile::rename(a, path(QStringLiteral("in/b.txt"))));
    // The item still carries the bookmark made for a.txt. Resolving it finds b.txt and also offers
    // fresh bytes for the new place.
    ResolvedBookmark r = resolveBookmark(item.bookmark);
    ASSERT_TRUE(r.url.has_value());
    EXPECT_EQ(r.url->toLocalFile(), path(QStringLiteral("in/b.txt")));
    ASSERT_TRUE(r.replacement.has_value());
    EXPECT_EQ(resolveBookmark(*r.replacement).url, r.url);
    // The fresh bookmark already matches the file, so it asks for no further replacement.
    // Otherwise each resolve would cause another update.
    EXPECT_FALSE(resolveBookmark(*r.replacement).replacement.has_value());
    EXPECT_EQ(item.identityKey(), QStringLiteral("file://") + path(QStringLiteral("in/b.txt")));

    // Moved to another folder: gone, and the folder is not searched again until it changes.
    QDir().mkpath(path(QStringLiteral("out")));
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("in/b.txt")), path(QStringLiteral("out/b.txt"))));
    EXPECT_FALSE(resolveBookmark(item.bookmark).url.has_value());
    // Asked twice, so that the answer after a remembered failure is checked as well as the first
    // one.
    EXPECT_FALSE(resolveBookmark(item.bookmark).url.has_value());
    // Back into its folder under a third name: found again.
    ASSERT_TRUE(QFile::rename(path(QStringLiteral("out/b.txt")), path(QStringLiteral("in/c.txt"))));
    // The rename changed the folder, so the earlier failure no longer counts, even though the
    // bookmark still names a.txt.
    EXPECT_EQ(resolveBookmark(item.bookmark).url, QUrl::fromLocalFile(path(QStringLiteral("in/c.txt"))));
}

TEST_F(ItemTest, OnlyOurOwnBytesDecodeAsABookmark)
{
    const QString a = writeFile(QStringLiteral("a.txt"));
    const QByteArray good = createBookmark(QUrl::fromLocalFile(a)).data;
    // The rows below write this format by hand. If the version moved on, they would be refused for
    // the wrong reason.
    ASSERT_TRUE(good.contains("\"v\":1"));
    const QByteArray ino = QByteArray::number(QFileInfo(a).size());   // any number
    struct Case {
        const char* what;
        QByteArray data;
    };
    // The row with 5000 added spaces is a good bookmark that JSON parsing would still accept, so
    // only a size limit can refuse it. The foreign bytes get an explicit length, 8 + 2 = 10.
    const Case cases[] = {
        {"no version", "{\"path\":\"" + a.toUtf8() + "\",\"device\":\"1\",\"inode\":\"2\"}"},
        {"other version", "{\"v\":2,\"path\":\"" + a.toUtf8() + "\",\"device\":\"1\",\"inode\":\"2\"}"},
        {"relative path", R"({"v":1,"path":"a.txt","device":"1","inode":"2"})"},
        {"ids not numbers", "{\"v\":1,\"path\":\"" + a.toUtf8() + "\",\"device\":\"-1\",\"inode\":\"2x\"}"},
        {"too large", good + QByteArray(5000, ' ')},
        {"foreign bytes", QByteArray("bplist00\x01\x02", 10)},
    };
    for (const Case& c : cases) {
        // Cleared for each row, because the check below expects exactly one line from this row
        // alone.
        diagnostics.lines.clear();
        const ResolvedBookmark r = resolveBookmark(c.data);
        EXPECT_FALSE(r.url.has_value()) << c.what;
        EXPECT_EQ(diagnostics.lines, QStringList{"❌ Failed to resolve bookmark: The bookmark data is damaged"}) << c.what;
    }
    // The unchanged bytes still resolve, so the rows failed because of their changes.
    EXPECT_EQ(resolveBookmark(good).url, QUrl::fromLocalFile(a));
}

// Deletion needs both conditions: the item is marked as temporary and the file lies in the
// temporary storage. The first two calls each lack one of them.
TEST_F(ItemTest, CleanUpDeletesOnlyTemporaryFilesInTheTemporaryFolder)
{
    const auto written = TemporaryFileStorageService().createTempFileNow(TempFileType::text(QStringLiteral("t")));
    ASSERT_TRUE(written);
    const QString mine = writeFile(QStringLiteral("mine.txt"));
    fileItem(*written, false).cleanupTemporaryFile();
    EXPECT_TRUE(QFileInfo::exists(*written));
    fileItem(mine, true).cleanupTemporaryFile();   // marked, but outside: refused
    EXPECT_TRUE(QFileInfo::exists(mine));
    fileItem(*written, true).cleanupTemporaryFile();
    EXPECT_FALSE(QFileInfo::exists(*written));
    // The folder that held the file goes with it, so no empty folders pile up.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(*written).absolutePath()));
}
