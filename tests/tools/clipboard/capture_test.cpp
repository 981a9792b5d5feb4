/*
 * Checks what the store makes of a copy: which kind of entry it becomes, what text, picture or
 * paths are kept, and which copies are passed over. Most tests make a store, copy one or more sets
 * of formats through the fixture and look at items(), where the newest entry comes first.
 * Fingerprints decide whether a copy is a new entry or one already held, so several tests pin
 * their exact form.
 */
#include "ClipboardFixture.h"

#include <QImageReader>

namespace tindral::test {

namespace {
const QString kText = QStringLiteral("text/plain");
const QString kPng = QStringLiteral("image/png");
const QString kUris = QStringLiteral("text/uri-list");
} // namespace

class ClipCapture : public ClipboardFixture {};

// One string copied on its own: the kind it becomes and the text kept.
TEST_F(ClipCapture, StringsByKind)
{
    struct Case {
        QString copied;
        std::optional<ClipKind> kind;   // nullopt: nothing captured
        QString text;
    };
    // Six and eight hex digits make a colour, while four stay text. Colours are kept in upper case
    // and links lose the space around them, but plain text keeps its spaces and line ends. A
    // scheme with no host, or a space inside the address, leaves the string as text.
    const QList<Case> cases{
        {"#abcd", ClipKind::text, "#abcd"},
        {"#ggg", ClipKind::text, "#ggg"},
        {"#AABBCCDD", ClipKind::color, "#AABBCCDD"},
        {"#12ab34", ClipKind::color, "#12AB34"},
        {"HTTPS://x.y", ClipKind::link, "HTTPS://x.y"},
        {"  https://example.org/a?b=1\n", ClipKind::link, "https://example.org/a?b=1"},
        {"http://a b", ClipKind::text, "http://a b"},
        {"ftp://h", ClipKind::text, "ftp://h"},
        {"https://", ClipKind::text, "https://"},
        {"  word \n", ClipKind::text, "  word \n"},
        {"   \n\t", std::nullopt, {}},
        {"", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        ClipboardStore& s = makeStore();
        copyText(c.copied);
        SCOPED_TRACE(c.copied.toStdString());
        if (!c.kind) {
            EXPECT_TRUE(s.items().isEmpty());
            continue;
        }
        ASSERT_EQ(s.items().size(), 1);
        EXPECT_EQ(s.items().first().kind, *c.kind);
        EXPECT_EQ(s.items().first().text, c.text);
        EXPECT_EQ(s.items().first().id, s.items().first().id.toUpper());
        // 36 is the length of a UUID written without braces: 32 hex digits and four hyphens.
        EXPECT_EQ(s.items().first().id.size(), 36);
        EXPECT_FALSE(s.items().first().pinned);
        // The next round opens a new store over the same folder, so the entry is cleared lest it
        // add to that round's expected count of one.
        s.setItems({});
    }
}

TEST_F(ClipCapture, ColourCodesShareOneEntry)
{
    ClipboardStore& s = makeStore();
    // Three spellings differing in case and outer space fold into one entry. The kept text is
    // upper case, while the fingerprint is taken over the lower-case code with a "color:" prefix.
    for (const char* code : {"#fff", " #FFF\n", "#FfF"})
        copyText(QString::fromLatin1(code));
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().kind, ClipKind::color);
    EXPECT_EQ(s.items().first().text, QStringLiteral("#FFF"));
    EXPECT_EQ(s.items().first().fingerprint, sha256Hex("color:#fff"));
}

TEST_F(ClipCapture, TrimmedAndBareWordsAreDifferentEntries)
{
    // Trimming is for colours and links. Plain text is compared with its spaces, so these two do
    // not merge.
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("  word \n"));
    copyText(QStringLiteral("word"));
    EXPECT_EQ(s.items().size(), 2);
}

// A fixed fingerprint: a change in how keys are hashed would split every stored history.
TEST_F(ClipCapture, GoldenFingerprints)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("hello"));
    copyText(QStringLiteral(" https://example.org "));
    ASSERT_EQ(s.items().size(), 2);
    // Index 1 is "hello", copied first; the link copied after it sits at index 0.
    EXPECT_EQ(s.items().at(1).fingerprint, QStringLiteral("eadf732aba96d643feaa39909a300bc8a25b15fabdf41bf20819b8ce8fd3746f"));
    EXPECT_EQ(s.items().at(0).fingerprint, QStringLiteral("c4a8768cd8da056b9102d7f726f214417d1184357e89cfb9ff2420b4f7a3d51c"));
    EXPECT_EQ(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(ClipCapture, SpacesBesideAnImageCaptureNothing)
{
    // Blank text yields no entry, yet its presence still keeps the picture from being taken, and
    // no image file is left behind.
    ClipboardStore& s = makeStore();
    copy({{kText, "   \n"}, {kPng, png(4, 4)}});
    EXPECT_TRUE(s.items().isEmpty());
    EXPECT_TRUE(imageFiles().isEmpty());
}

TEST_F(ClipCapture, TextBesideAnImageIsText)
{
    ClipboardStore& s = makeStore();
    copy({{kText, "rich"}, {kPng, png(4, 4)}});
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().kind, ClipKind::text);
}

TEST_F(ClipCapture, MarkedCopiesAndOwnWindowAreIgnored)
{
    ClipboardStore& s = makeStore();
    // One store serves all rounds, so an entry let through by any marker would show up at once.
    for (const QString& marker : ClipboardStore::ignoredFormats()) {
        copy({{kText, "secret"}, {marker, "secret"}});
        EXPECT_TRUE(s.items().isEmpty()) << marker.toStdString();
    }
    EXPECT_TRUE(ClipboardStore::ignoredFormats().contains(QStringLiteral("x-kde-passwordManagerHint")));
    // The true flag alone stands for one of the program's own windows; the copy carries no marker.
    front.app = FrontmostApp{{}, {}, true};
    copyText(QStringLiteral("typed in our own field"));
    EXPECT_TRUE(s.items().isEmpty());
}

TEST_F(ClipCapture, SourceApplicationIsRecorded)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("one"));
    EXPECT_EQ(s.items().first().sourceBundleID, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(s.items().first().sourceName, QStringLiteral("Editor"));
    // The application is looked up per copy, so the second entry has neither an identifier nor a
    // name.
    front.app.reset();   // a Wayland-native window, or none
    copyText(QStringLiteral("two"));
    EXPECT_FALSE(s.items().first().sourceBundleID.has_value());
    EXPECT_FALSE(s.items().first().sourceName.has_value());
}

TEST_F(ClipCapture, PngFromThePasteboardIsStoredUnchanged)
{
    ClipboardStore& s = makeStore();
    const QByteArray bytes = png(30, 20);
    copy({{kPng, bytes}});
    ASSERT_EQ(s.items().size(), 1);
    const ClipItem& item = s.items().first();
    EXPECT_EQ(item.kind, ClipKind::image);
    EXPECT_EQ(item.imageFile, item.id + QStringLiteral(".png"));
    EXPECT_EQ(item.imageWidth, 30.0);
    EXPECT_EQ(item.imageHeight, 20.0);
    // For a PNG the fingerprint is the hash of the very bytes copied, without a prefix.
    EXPECT_EQ(item.fingerprint, sha256Hex(bytes));
    QFile f(s.imagePath(item));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // Masking with the group and other bits must leave nothing: the file is for its owner alone.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(ClipCapture, OtherImageFormatsAreMadePng)
{
    ClipboardStore& s = makeStore();
    copy({{QStringLiteral("image/bmp"), encoded(5, 7, "BMP")}});
    ASSERT_EQ(s.items().size(), 1);
    QFile f(s.imagePath(s.items().first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // These four bytes open every PNG file. The escape ends after 89 because P is not a hex digit.
    EXPECT_TRUE(f.readAll().startsWith("\x89PNG"));
    EXPECT_EQ(s.items().first().imageWidth, 5.0);
}

TEST_F(ClipCapture, RepeatedPictureKeepsOneFile)
{
    ClipboardStore& s = makeStore();
    const QByteArray bytes = png(8, 8);
    copy({{kPng, bytes}});
    // The text in between makes the second picture copy a real change of order. The picture
    // returns to the front as the same entry, giving two items rather than three, and no second
    // file is written.
    copyText(QStringLiteral("between"));
    copy({{kPng, bytes}});
    EXPECT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().first().kind, ClipKind::image);
    EXPECT_EQ(imageFiles().size(), 1);
    EXPECT_TRUE(s.items().first().imageFile.has_value());
}

TEST_F(ClipCapture, OneImageFileIsAnImageEntry)
{
    ClipboardStore& s = makeStore();
    const QString jpeg = writeFile(QStringLiteral("photo.jpg"), encoded(12, 9, "JPG"));
    // The path is offered as plain text too, and the file list wins over it. The entry keeps the
    // path of the JPEG, while the stored copy is a PNG.
    copy({{kUris, uriList({jpeg})}, {kText, jpeg.toUtf8()}});
    ASSERT_EQ(s.items().size(), 1);
    const ClipItem& item = s.items().first();
    EXPECT_EQ(item.kind, ClipKind::image);
    EXPECT_EQ(item.paths, QStringList{jpeg});
    EXPECT_EQ(item.imageWidth, 12.0);
    QFile f(s.imagePath(item));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\x89PNG"));
}

TEST_F(ClipCapture, TwoImageFilesAreAFileEntry)
{
    ClipboardStore& s = makeStore();
    const QString a = writeFile(QStringLiteral("a.png"), png(2, 2));
    const QString b = writeFile(QStringLiteral("b.png"), png(3, 3));
    copy({{kUris, uriList({a, b})}});
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().kind, ClipKind::file);
    EXPECT_EQ(s.items().first().paths, (QStringList{a, b}));
    // The fingerprint covers "file:" and the paths joined by a line break, so the order of the
    // files counts.
    EXPECT_EQ(s.items().first().fingerprint, sha256Hex(("file:" + a + "\n" + b).toUtf8()));
    EXPECT_TRUE(imageFiles().isEmpty());
}

TEST_F(ClipCapture, RemoteUrisAreNotFiles)
{
    ClipboardStore& s = makeStore();
    // The list holds no local file, so the text beside it decides, and that is a link.
    copy({{kUris, "https://example.org/x\r\n"}, {kText, "https://example.org/x"}});
    ASSERT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().kind, ClipKind::link);
}

// The 25 MiB edge: exactly 25 MiB is an image, one byte more is not.
TEST_F(ClipCapture, ImageSizeLimit)
{
    // A valid PNG padded with a trailing chunk-free tail still decodes its header.
    QByteArray atLimit = png(2, 2);
    // Zero bytes fill the picture up to exactly 26,214,400 bytes. Decoders stop at the PNG's end
    // chunk, so the padding does not spoil it.
    atLimit.append(QByteArray(ClipboardStore::maxImageBytes - atLimit.size(), '\0'));
    ASSERT_EQ(atLimit.size(), ClipboardStore::maxImageBytes);
    ClipboardStore& s = makeStore();
    EXPECT_TRUE(s.saveImage(atLimit, {}, {}).has_value());
    QByteArray over = atLimit + '\0';
    EXPECT_FALSE(s.saveImage(over, {}, {}).has_value());

    // An image file over the limit, with no PNG on the pasteboard, is a file entry.
    const QString big = writeFile(QStringLiteral("big.png"), over);
    copy({{kUris, uriList({big})}});
    ASSERT_FALSE(s.items().isEmpty());
    EXPECT_EQ(s.items().first().kind, ClipKind::file);
}

// A text over 4 MiB is not recorded, with one log line; exactly 4 MiB is. A 50 MB copy
// leaves the history and its file as they were.
TEST_F(ClipCapture, TextSizeLimit)
{
    ClipboardStore& s = makeStore();
    copyText(QStringLiteral("small"));
    ASSERT_EQ(s.items().size(), 1);
    // Counted after the small copy, so the difference is due to the large one alone.
    const int linesBefore = int(diagnostics.lines.size());
    copy({{kText, QByteArray(50 * 1000 * 1000, 'a')}});
    EXPECT_EQ(s.items().size(), 1);
    EXPECT_EQ(s.items().first().text, QStringLiteral("small"));
    ASSERT_EQ(diagnostics.lines.size(), linesBefore + 1);
    EXPECT_TRUE(diagnostics.lines.last().contains(QStringLiteral("50000000 bytes"))) << diagnostics.lines.last().toStdString();

    // One byte over 4,194,304 is refused under the charset-qualified name as well. The copy of
    // exactly that size is then taken; it is ASCII, so its length in characters equals its length
    // in bytes.
    copy({{QStringLiteral("text/plain;charset=utf-8"), QByteArray(ClipboardStore::maxTextBytes + 1, 'b')}});
    EXPECT_EQ(s.items().size(), 1);
    copy({{kText, QByteArray(ClipboardStore::maxTextBytes, 'c')}});
    ASSERT_EQ(s.items().size(), 2);
    EXPECT_EQ(s.items().first().text->size(), ClipboardStore::maxTextBytes);
}

TEST_F(ClipCapture, FormatsAreReadOnlyAsTheRulesNeedThem)
{
    makeStore();
    // Cleared after the store has started, so only reads caused by this copy are looked at.
    pasteboard.reads.clear();
    copy({{kText, "plain words"}, {kPng, png(2, 2)}, {kUris, "https://a.b/\r\n"}});
    // The picture is never fetched when there is text.
    EXPECT_FALSE(pasteboard.reads.contains(kPng));
}

TEST_F(ClipCapture, SearchTextJoinsTheParts)
{
    ClipItem item;
    item.kind = ClipKind::file;
    item.paths = QStringList{QStringLiteral("/tmp/Report.PDF"), QStringLiteral("/x/notes.txt")};
    item.sourceName = QStringLiteral("Files");
    // The search text is lower case and uses file names without their folders, then the source
    // name, then the kind. With no source name that part is left out, and no double space remains.
    EXPECT_EQ(item.searchText(), QStringLiteral("report.pdf notes.txt files file"));
    item.kind = ClipKind::text;
    item.paths.reset();
    item.text = QStringLiteral("Hello");
    item.sourceName.reset();
    EXPECT_EQ(item.searchText(), QStringLiteral("hello text"));
}

} // namespace tindral::test
