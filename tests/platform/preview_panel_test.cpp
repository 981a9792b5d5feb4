/*
 * Checks how a location is classified for the preview and how the panel's controller reacts to
 * keys. The fixture writes real files into a temporary directory, and PreviewContent::describe
 * turns each URL into a kind plus the details that go with it, such as text, entries or a page
 * count. The second test gives the controller a PDF and a link, then follows its state and signals
 * as keys arrive.
 */
#include "TestSupport.h"

#include "platform/PreviewContent.h"
#include "platform/QuickPreviewPanel.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPdfWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace tindral;

namespace {

// GoogleTest makes a new fixture for each test, so each one starts with an empty directory, which
// is removed along with its files when the test ends.
class PreviewContentTest : public ::testing::Test {
protected:
    // Returns the full path. The file is closed, and its content flushed, when f goes out of
    // scope, so callers can read it straight away.
    QString write(const QString& name, const QByteArray& content)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    QString pdf(const QString& name, int pages)
    {
        const QString path = dir.filePath(name);
        QPdfWriter writer(path);
        // Declared after the writer so that it is destroyed first: painting ends, and the PDF is
        // completed, before the caller gets the path.
        QPainter p(&writer);
        for (int i = 0; i < pages; ++i) {
            // The writer already starts on a first page, so three pages need only two calls.
            if (i > 0)
                writer.newPage();
            p.drawText(100, 100, QStringLiteral("page %1").arg(i + 1));
        }
        return path;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PreviewContentTest, EachLocationIsShownByItsKind)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(image.save(png));
    // Must come before the write into the folder, because opening a QFile doesn't create missing
    // directories.
    QDir().mkpath(dir.filePath(QStringLiteral("folder/b")));
    write(QStringLiteral("folder/a.txt"), "a");
    const QString big = write(QStringLiteral("big.txt"), QByteArray(PreviewContent::kMaxTextBytes + 10, 'x'));

    struct Case {
        QUrl url;
        PreviewContent::Kind kind;
    };
    // A name alone isn't enough for a PDF: fake.pdf can't be read as one and falls to other, while
    // clip.mp4 counts as media despite its content. The blob gives its length because its first
    // byte is NUL, which would otherwise end the string at once.
    const Case cases[] = {
        {QUrl::fromLocalFile(png), PreviewContent::Kind::image},
        {QUrl::fromLocalFile(pdf(QStringLiteral("two.pdf"), 2)), PreviewContent::Kind::pdf},
        {QUrl::fromLocalFile(big), PreviewContent::Kind::text},
        {QUrl::fromLocalFile(write(QStringLiteral("clip.mp4"), "not really")), PreviewContent::Kind::media},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))), PreviewContent::Kind::folder},
        {QUrl(QStringLiteral("https://example.org/a")), PreviewContent::Kind::link},
        {QUrl::fromLocalFile(write(QStringLiteral("blob.bin"), QByteArray("\x00\x01\x02", 3))), PreviewContent::Kind::other},
        {QUrl::fromLocalFile(write(QStringLiteral("fake.pdf"), "not a pdf")), PreviewContent::Kind::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewContent::describe(c.url).kind, c.kind) << c.url.toString().toStdString();

    // The file is 10 bytes over the limit, and each x is one byte and one character, so the cut
    // text has exactly the limit's length.
    EXPECT_EQ(PreviewContent::describe(QUrl::fromLocalFile(big)).text.size(), PreviewContent::kMaxTextBytes);
    EXPECT_EQ(PreviewContent::describe(QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder")))).entries,
              (QStringList{"a.txt", "b"}));
    const PreviewContent two = PreviewContent::describe(QUrl::fromLocalFile(dir.filePath(QStringLiteral("two.pdf"))));
    EXPECT_EQ(two.pageCount, 2);
    EXPECT_EQ(PreviewContent::describe(QUrl(QStringLiteral("https://example.org/a"))).name,
              QStringLiteral("https://example.org/a"));
}

TEST_F(PreviewContentTest, KeysStepPageAndClose)
{
    PreviewPanelController c;
    // Both spies are in place before setLocations, so the count of 0 further down also shows that
    // setting the list at index 0 doesn't emit currentChanged.
    QSignalSpy closes(&c, &PreviewPanelController::closeWanted);
    QSignalSpy steps(&c, &PreviewPanelController::currentChanged);
    const QUrl doc = QUrl::fromLocalFile(pdf(QStringLiteral("three.pdf"), 3));
    const QUrl link(QStringLiteral("https://example.org"));
    c.setLocations({doc, link}, 0);
    EXPECT_EQ(c.kind(), QStringLiteral("pdf"));
    EXPECT_EQ(c.position(), QStringLiteral("1 of 2"));

    // Pages count from 0, so three presses on three pages go 1, 2, 2.
    EXPECT_TRUE(c.handleKey(Qt::Key_PageDown));
    EXPECT_TRUE(c.handleKey(Qt::Key_PageDown));
    EXPECT_TRUE(c.handleKey(Qt::Key_PageDown));
    EXPECT_EQ(c.page(), 2);                         // stops at the last page
    // A key the panel knows is reported as handled even when there is nowhere to go; only an
    // unknown key such as A returns false.
    EXPECT_TRUE(c.handleKey(Qt::Key_Left));         // already first
    EXPECT_EQ(steps.count(), 0);
    EXPECT_TRUE(c.handleKey(Qt::Key_Right));
    EXPECT_EQ(c.index(), 1);
    EXPECT_EQ(c.kind(), QStringLiteral("link"));
    EXPECT_EQ(steps.count(), 1);
    EXPECT_TRUE(c.handleKey(Qt::Key_Down));         // already last
    EXPECT_EQ(steps.count(), 1);
    EXPECT_FALSE(c.handleKey(Qt::Key_A));
    EXPECT_TRUE(c.handleKey(Qt::Key_Space));
    EXPECT_TRUE(c.handleKey(Qt::Key_Escape));
    EXPECT_EQ(closes.count(), 2);
}
