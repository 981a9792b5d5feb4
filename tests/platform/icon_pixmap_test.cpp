// A theme icon drawn for a view keeps no copy of its file's picture once drawn: what stays is
// the picture at the size drawn, in the pixmap cache, which goes with the views.
#include "platform/IconPixmap.h"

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

TEST(IconPixmap, AThemeIconKeepsNoCopyOfItsFileOnceDrawn)
{
    QTemporaryDir themes;
    ASSERT_TRUE(themes.isValid());
    const QString theme = themes.filePath(QStringLiteral("testtheme"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/512x512/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=testtheme\nDirectories=512x512/apps\n\n[512x512/apps]\nSize=512\nType=Fixed\n");
    index.close();
    const QString file = theme + QStringLiteral("/512x512/apps/tindral-test-icon.png");
    writeIcon(file, Qt::red);
    const QStringList savedPaths = QIcon::themeSearchPaths();
    const QString savedTheme = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName(QStringLiteral("testtheme"));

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

    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
}
