/*
 * Checks the trip from a file URL to bookmark data and back, using real files in a temporary
 * directory. When another file has taken the same path, resolving still succeeds but also returns
 * replacement data, which resolves without a further refresh. The captured diagnostics show which
 * outcomes are logged and which are only returned.
 */
#include "TestSupport.h"

#include "shell/SecurityScopedBookmark.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tindral;

namespace {

// ASSERT_TRUE leaves this helper only: a failed open is recorded, but the calling test carries on.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class BookmarksTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::DiagCapture diagnostics;
};

} // namespace

TEST_F(BookmarksTest, ResolvesStaysFreshAndRefreshesWhenTheFileWasReplaced)
{
    // A "%" in the name must come out in the log as it is.
    const QString path = dir.filePath("100%s %n report.txt");
    writeFile(path);
    const BookmarkCreation made = createBookmark(QUrl::fromLocalFile(path));
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(diagnostics.lines, QStringList({"✅ Successfully created bookmark for " + path}));

    ResolvedBookmark r = resolveBookmark(made.data);
    EXPECT_EQ(r.url, QUrl::fromLocalFile(path));
    EXPECT_FALSE(r.replacement.has_value());

    // Replace the file: same path, another inode (keep the old one alive so it is not reused).
    ASSERT_TRUE(QFile::rename(path, dir.filePath("old")));
    writeFile(path, "new");
    r = resolveBookmark(made.data);
    EXPECT_EQ(r.url, QUrl::fromLocalFile(path));
    ASSERT_TRUE(r.replacement.has_value());
    EXPECT_TRUE(diagnostics.contains("⚠️ Bookmark was stale for " + path + ", refreshed"));
    const ResolvedBookmark again = resolveBookmark(*r.replacement);
    EXPECT_EQ(again.url, QUrl::fromLocalFile(path));
    EXPECT_FALSE(again.replacement.has_value());

    EXPECT_TRUE(startAccessingSecurityScopedResource(*r.url));
    stopAccessingSecurityScopedResource(*r.url);
}

TEST_F(BookmarksTest, MissingDamagedAndEmpty)
{
    const QString path = dir.filePath("gone 5%.txt");
    writeFile(path);
    // The data has to be made while the file exists, since creating a bookmark for a missing file
    // fails.
    const QByteArray data = createBookmark(QUrl::fromLocalFile(path)).data;
    ASSERT_TRUE(QFile::remove(path));
    diagnostics.lines.clear();

    ResolvedBookmark r = resolveBookmark(data);
    EXPECT_FALSE(r.url || r.replacement);
    EXPECT_EQ(diagnostics.lines,
              QStringList({"❌ Failed to resolve bookmark: Not a valid file URL or file does not exist at " + path}));

    diagnostics.lines.clear();
    // Empty data gives an empty result in silence, whereas damaged data below logs one line.
    r = resolveBookmark({});
    EXPECT_FALSE(r.url || r.replacement);
    EXPECT_TRUE(diagnostics.lines.isEmpty());

    r = resolveBookmark("not a bookmark");
    EXPECT_FALSE(r.url || r.replacement);
    EXPECT_EQ(diagnostics.lines.size(), 1);
}

TEST_F(BookmarksTest, BadInputIsTheBookmarkError)
{
    // One URL is not a local file and the other names a file that does not exist; both must give
    // the same error.
    const QList<QUrl> bad = {QUrl("https://example.com/some/file.txt"), QUrl::fromLocalFile(dir.filePath("absent"))};
    for (const QUrl& url : bad) {
        const BookmarkCreation made = createBookmark(url);
        ASSERT_TRUE(made.error) << url.toString().toStdString();
        EXPECT_EQ(made.error->domain, "Bookmark");
        EXPECT_EQ(made.error->code, 1);
        // The message holds the path alone, so for the web address it ends in /some/file.txt.
        EXPECT_EQ(made.error->localizedDescription, "Not a valid file URL or file does not exist at " + url.path());
        EXPECT_TRUE(made.data.isEmpty());
    }
    // A failed creation is reported through the returned error and not logged.
    EXPECT_TRUE(diagnostics.lines.isEmpty());
}
