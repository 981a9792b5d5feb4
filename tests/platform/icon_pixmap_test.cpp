// A theme icon drawn for a view keeps no copy of its file's picture once drawn: what stays is
// the picture at the size drawn, in the pixmap cache, which goes with the views.
#include "platform/IconPixmap.h"
#include "platform/ThumbnailGenerator.h"

#include <QDir>
#include <QImage>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

void writeIcon(const QString& path, QColor colour)
{
    QImage image(512, 512, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
}

} // namespace

// A theme of fixed 512-pixel icons in a folder of its own, set for the test.
class TestTheme {
public:
    TestTheme()
    {
        const QString theme = m_dir.filePath(QStringLiteral("testtheme"));
        QDir().mkpath(theme + QStringLiteral("/512x512/apps"));
        QFile index(theme + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=testtheme\nDirectories=512x512/apps\n\n[512x512/apps]\nSize=512\nType=Fixed\n");
        index.close();
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setThemeName(QStringLiteral("testtheme"));
    }
    ~TestTheme()
    {
        QIcon::setThemeSearchPaths(m_savedPaths);
        QIcon::setThemeName(m_savedTheme);
    }
    QString file(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("testtheme/512x512/apps/") + name + QStringLiteral(".png"));
    }

private:
    QTemporaryDir m_dir;
    const QStringList m_savedPaths = QIcon::themeSearchPaths();
    const QString m_savedTheme = QIcon::themeName();
};

TEST(IconPixmap, AThemeIconKeepsNoCopyOfItsFileOnceDrawn)
{
    TestTheme theme;
    const QString file = theme.file(QStringLiteral("tindral-test-icon"));
    writeIcon(file, Qt::red);
    const QIcon icon = QIcon::fromTheme(QStringLiteral("tindral-test-icon"));
    ASSERT_FALSE(icon.isNull());
    const QPixmap first = iconPixmap(icon, QSize(32, 32), 2.0);
    EXPECT_EQ(first.size(), QSize(64, 64));
    EXPECT_EQ(first.devicePixelRatio(), 2.0);
    EXPECT_EQ(first.toImage().pixelColor(10, 10), QColor(Qt::red));

    // Once the drawn pictures have gone, the icon is drawn from its file again.
    QPixmapCache::clear();
    writeIcon(file, Qt::blue);
    EXPECT_EQ(iconPixmap(QIcon::fromTheme(QStringLiteral("tindral-test-icon")), QSize(32, 32), 2.0)
                  .toImage()
                  .pixelColor(10, 10),
              QColor(Qt::blue));
}

// The same for a file's type icon in the file views.
TEST(IconPixmap, AFileTypeIconKeepsNoCopyOfItsFileOnceDrawn)
{
    TestTheme theme;
    const QString file = theme.file(QStringLiteral("text-plain"));
    writeIcon(file, Qt::red);
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("plain text\n");
    text.close();
    const QImage first = DesktopThumbnailGenerator::typeIcon(text.fileName(), QSize(48, 48));
    ASSERT_EQ(first.size(), QSize(48, 48));
    EXPECT_EQ(first.pixelColor(10, 10), QColor(Qt::red));
    QPixmapCache::clear();
    writeIcon(file, Qt::blue);
    EXPECT_EQ(DesktopThumbnailGenerator::typeIcon(text.fileName(), QSize(48, 48)).pixelColor(10, 10), QColor(Qt::blue));
}
