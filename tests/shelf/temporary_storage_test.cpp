/*
 * Checks the temporary files the shelf writes, the archives it makes and what it agrees to delete.
 * A written file gets a folder of its own under the storage root, and an archive is made in a
 * working folder there. Removal takes a path, refuses what is not a file inside the root, and
 * clears the folder behind the file once that is empty. The tests use the real file system and the
 * real zip and unzip programs, and read refusals from the captured diagnostics.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/ShelfItem.h"
#include "shelf/TemporaryFileStorageService.h"

#include <sys/stat.h>

using namespace tindral;
using tindral::test::ShelfFixture;

namespace {

class TemporaryStorageTest : public ShelfFixture {
protected:
    TemporaryFileStorageService storage;
    QString root() const { return TemporaryFileStorageService::root(); }
    // `-Z1` makes unzip print bare entry names, one to a line. They are sorted so that the order
    // inside the archive does not matter.
    QStringList entries(const QString& zip)
    {
        QStringList out = QString::fromUtf8(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip}))
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(TemporaryStorageTest, WrittenFilesAndTheirNames)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(root()).constData(), &st), 0);
    // The mask leaves the permission bits: the owner may do everything, group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    struct Case {
        const char* what;
        TempFileType type;
        // A function of the folder's name, since a file with no usable name of its own is called
        // after its folder.
        std::function<QString(const QString& folder)> expectedName;
    };
    // A name is cut to its last path component and loses control characters: "../../.bashrc"
    // becomes ".bashrc" and "a\nb\x01.txt" becomes "ab.txt". What leaves no name, such as "..",
    // becomes ".dat". A link is named after its host, so its query plays no part, and after the
    // folder if it has no host.
    const Case cases[] = {
        {"data without a name", TempFileType::data("d"), [](const QString&) { return QStringLiteral(".dat"); }},
        {"data named", TempFileType::data("d", QStringLiteral("a b.png")), [](const QString&) { return QStringLiteral("a b.png"); }},
        {"climbing name", TempFileType::data("d", QStringLiteral("../../.bashrc")), [](const QString&) { return QStringLiteral(".bashrc"); }},
        {"dot dot", TempFileType::data("d", QStringLiteral("..")), [](const QString&) { return QStringLiteral(".dat"); }},
        {"control characters", TempFileType::data("d", QStringLiteral("a\nb\x01.txt")), [](const QString&) { return QStringLiteral("ab.txt"); }},
        {"text", TempFileType::text(QStringLiteral("t")), [](const QString& f) { return f + QStringLiteral(".txt"); }},
        {"link", TempFileType::url(QUrl(QStringLiteral("https://example.org/?a=1&b=<2>"))), [](const QString&) { return QStringLiteral("example.org.webloc"); }},
        {"link without host", TempFileType::url(QUrl(QStringLiteral("mailto:me@example.org"))), [](const QString& f) { return f + QStringLiteral(".webloc"); }},
    };
    for (const Case& c : cases) {
        const auto written = storage.createTempFileNow(c.type);
        ASSERT_TRUE(written) << c.what;
        const QFileInfo info(*written);
        // The name of the directory holding the file, which the checks below require to be an
        // upper-case UUID directly under the root.
        const QString folder = QFileInfo(info.absolutePath()).fileName();
        EXPECT_EQ(info.absolutePath(), root() + QLatin1Char('/') + folder) << c.what;
        EXPECT_EQ(folder, folder.toUpper()) << c.what;
        EXPECT_EQ(QUuid::fromString(folder).isNull(), false) << c.what;
        EXPECT_EQ(info.fileName(), c.expectedName(folder)) << c.what;
    }
    // At most 255 bytes.
    EXPECT_EQ(TemporaryFileStorageService::safeFileName(QString(300, QChar(0xE9))).toUtf8().size(), 254);
    // The 254 in the check before this comes from whole characters: é takes two bytes in UTF-8, so
    // 127 of them fit into 255 and a 128th would be cut in half. An empty name falls back as ".."
    // does.
    EXPECT_EQ(TemporaryFileStorageService::safeFileName(QString()), QStringLiteral(".dat"));
}

TEST_F(TemporaryStorageTest, AWebLocationReadsBackWithItsAmpersand)
{
    // `&` and `<` cannot stand bare in XML, so they have to be escaped on writing and turned back
    // on reading.
    const QUrl url(QStringLiteral("https://example.org/search?q=a&b=<c>"));
    const auto written = storage.createTempFileNow(TempFileType::url(url));
    ASSERT_TRUE(written);
    const QByteArray bytes = readFile(*written);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC"));
    // The count of line breaks pins the layout of the whole document, not just its head.
    EXPECT_EQ(bytes.count('\n'), 7);
    EXPECT_EQ(webLocationTitle(bytes), url.toString(QUrl::FullyEncoded));
}

TEST_F(TemporaryStorageTest, ArchivesMadeByTheRealZip)
{
    const QString a = writeFile(QStringLiteral("src/a.txt"), "a");
    writeFile(QStringLiteral("src/folder/inner.txt"), "i");
    // The same file name as `a` in another folder, for the clash further down.
    const QString other = writeFile(QStringLiteral("other/a.txt"), "other a");
    const QString dash = writeFile(QStringLiteral("src/-@"), "dash");

    auto single = storage.createZipArchiveNow({a});
    ASSERT_TRUE(single);
    EXPECT_EQ(QFileInfo(*single).fileName(), QStringLiteral("a.txt.zip"));
    EXPECT_EQ(entries(*single), QStringList{"a.txt"});

    auto folder = storage.createZipArchiveNow({path(QStringLiteral("src/folder"))});
    ASSERT_TRUE(folder);
    EXPECT_EQ(QFileInfo(*folder).fileName(), QStringLiteral("folder.zip"));
    // Entries are named from the folder itself, without the "src/" above it.
    EXPECT_EQ(entries(*folder), (QStringList{"folder/", "folder/inner.txt"}));

    // A name that zip would read as "take names from standard input" finishes at once.
    auto odd = storage.createZipArchiveNow({dash});
    ASSERT_TRUE(odd);
    EXPECT_EQ(entries(*odd), QStringList{"-@"});

    // Several: a name clash gets a fresh prefix, and only the archive is left.
    auto several = storage.createZipArchiveNow({a, other});
    ASSERT_TRUE(several);
    EXPECT_EQ(QFileInfo(*several).fileName(), QStringLiteral("Archive.zip"));
    const QStringList got = entries(*several);
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got.contains(QStringLiteral("a.txt")));
    // The prefix is random and may sort before or after "a.txt", so the renamed entry is whichever
    // of the two is not "a.txt".
    const QString renamed = got.at(got.indexOf(QStringLiteral("a.txt")) == 0 ? 1 : 0);
    EXPECT_TRUE(renamed.endsWith(QStringLiteral("_a.txt")));
    // A UUID without braces is 36 characters long: 32 hex digits and 4 hyphens.
    EXPECT_FALSE(QUuid::fromString(renamed.left(36)).isNull());
    const QString working = QFileInfo(*several).absolutePath();
    EXPECT_TRUE(QFileInfo(working).fileName().startsWith(QStringLiteral("zip_")));
    // Hidden entries are listed too, so a copy left behind under any name would show.
    EXPECT_EQ(QDir(working).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"Archive.zip"});

    // Deleting the archive takes its working folder with it.
    storage.removeTemporaryFile(*several);
    EXPECT_FALSE(QFileInfo::exists(working));
}

TEST_F(TemporaryStorageTest, DeletionStaysInsideTheRoot)
{
    const auto written = storage.createTempFileNow(TempFileType::data("d", QStringLiteral("x.bin")));
    ASSERT_TRUE(written);
    const QString folder = QFileInfo(*written).absolutePath();
    // Its path begins with the root's own text, so a prefix comparison that forgot the separator
    // would take it for something inside.
    const QString sibling = root() + QStringLiteral("-x");
    QDir().mkpath(sibling);
    const QString siblingFile = sibling + QStringLiteral("/f");
    { QFile f(siblingFile); ASSERT_TRUE(f.open(QIODevice::WriteOnly)); }
    const QString outside = writeFile(QStringLiteral("outside.txt"), "keep");
    // The link lies inside the root while its target does not, so judging by the link's own path
    // is not enough.
    const QString symlink = folder + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(outside, symlink));

    struct Case {
        const char* what;
        QString path;
        QString kept;
    };
    // The climbing path goes up out of the file's folder and out of the root, then down into the
    // sibling: it names the sibling's file though its text starts with the root. The root and the
    // file's folder are refused as well, being directories.
    const Case cases[] = {
        {"sibling tmp-x", siblingFile, siblingFile},
        {"climbing out", folder + QStringLiteral("/../../") + QFileInfo(root()).fileName() + QStringLiteral("-x/f"), siblingFile},
        {"the root", root(), root()},
        {"the file's folder", folder, folder},
        {"a symbolic link out", symlink, outside},
    };
    for (const Case& c : cases) {
        diagnostics.lines.clear();
        storage.removeTemporaryFile(c.path);
        EXPECT_TRUE(QFileInfo::exists(c.kept)) << c.what;
        // One line and no more: the refusal is reported and nothing further is tried.
        ASSERT_EQ(diagnostics.lines.size(), 1) << c.what;
        EXPECT_TRUE(diagnostics.lines[0].startsWith(QStringLiteral("Attempted to remove"))) << c.what;
    }
    EXPECT_EQ(readFile(outside), "keep");

    // Inside: the file goes; its folder stays while something is left in it.
    diagnostics.lines.clear();
    // The symbolic link is still in the folder, which is the one item the second message counts.
    storage.removeTemporaryFile(*written);
    EXPECT_FALSE(QFileInfo::exists(*written));
    EXPECT_EQ(diagnostics.lines, (QStringList{"Deleted file: " + *written,
                                              "Folder not deleted — it still contains 1 item(s)."}));
    // Removing a symbolic link leaves its target alone. The sibling folder lies beside the root
    // and was made by hand here, so the test clears it away itself.
    QFile::remove(symlink);
    QDir(sibling).removeRecursively();
}
