/*
 * Ties symbol names, their bundled SVG files and the images drawn from them together: a listed
 * name has to lead to a valid icon, an unlisted one to the fallback. Image ids have the form
 * name/colour/side, with the last two parts optional, and are checked both through parseId
 * directly and through the pictures the provider returns. The last test loads a QML Symbol, so
 * that the id the component builds is the one the provider has to understand.
 */
#include "shell/SymbolImageProvider.h"
#include "shell/SymbolTable.h"

#include "TestSupport.h"

#include <private/qimage_p.h>

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <memory>

using namespace tindral;

TEST(SymbolTable, EveryNameResolvesToABundledIcon)
{
    const QStringList names = symbols::knownNames();
    EXPECT_GT(names.size(), 150);
    for (const QString& name : names) {
        const QString path = symbols::filePath(name);
        ASSERT_TRUE(QFile::exists(path)) << name.toStdString() << " -> " << path.toStdString();
        EXPECT_TRUE(QSvgRenderer(path).isValid()) << path.toStdString();
    }
    // Spelled out because the loop above sees only names still in the table: a name dropped from
    // it would go unnoticed there.
    for (const char* used : {"gear", "web.camera", "tray.fill", "magnifyingglass", "battery.100",
                             "music.note", "speaker.wave.2.fill", "sun.max.fill", "keyboard"})
        EXPECT_TRUE(symbols::isKnown(QString::fromLatin1(used))) << used;
}

TEST(SymbolTable, UnknownNameDrawsTheFallbackAndSaysSoOnce)
{
    // Has to exist before the first lookup, or the one expected line would not be captured.
    test::DiagCapture diagnostics;
    EXPECT_FALSE(symbols::isKnown("no.such.symbol"));
    EXPECT_EQ(symbols::filePath("no.such.symbol"), symbols::fallbackFilePath());
    EXPECT_EQ(symbols::filePath("no.such.symbol"), symbols::fallbackFilePath());
    EXPECT_TRUE(QFile::exists(symbols::fallbackFilePath()));
    // Two filePath() calls but one line: the repeated lookup stays silent.
    EXPECT_EQ(diagnostics.lines.filter("no.such.symbol").size(), 1);
}

TEST(SymbolImageProvider, RendersTheIconTintedAtTheRequestedSize)
{
    SymbolImageProvider provider;
    QSize size;
    const QImage image = provider.requestImage("gear/ff0000", &size, QSize(28, 28));
    ASSERT_EQ(size, QSize(28, 28));
    ASSERT_EQ(image.size(), QSize(28, 28));
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Soft edge pixels are skipped, as their colour can be off by rounding; only nearly
            // opaque ones must be pure red.
            if (c.alpha() < 200)
                continue;
            ++painted;
            EXPECT_EQ(c.rgb(), QColor(Qt::red).rgb());
        }
    // Without this, a blank image would pass the loop above.
    EXPECT_GT(painted, 40);
    // The tint colours the icon's shape and leaves the background clear.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // The picture is kept (by the views and their caches) without the painter's engine.
    QImage kept = image;
    // data_ptr() is not const, hence the copy, which shares its data with image.
    EXPECT_EQ(kept.data_ptr()->paintEngine, nullptr);

    // Semi-transparent tint, and no colour at all (white); no size asked: the default.
    QString name;
    QColor color;
    SymbolImageProvider::parseId("speaker.wave.2.fill/80ffffff", &name, &color);
    EXPECT_EQ(name, "speaker.wave.2.fill");
    // Eight digits put alpha first: 80 is alpha 128, ffffff the colour.
    EXPECT_EQ(color, QColor::fromRgba(qRgba(255, 255, 255, 0x80)));
    SymbolImageProvider::parseId("gear", &name, &color);
    EXPECT_EQ(color, QColor(Qt::white));
    EXPECT_EQ(provider.requestImage("gear", &size, QSize()).size(),
              QSize(SymbolImageProvider::defaultSide, SymbolImageProvider::defaultSide));
    // A side after the colour: the size when none is asked for.
    int side = -1;
    SymbolImageProvider::parseId("speaker.wave.2.fill/80ffffff/28", &name, &color, &side);
    EXPECT_EQ(name, "speaker.wave.2.fill");
    EXPECT_EQ(color, QColor::fromRgba(qRgba(255, 255, 255, 0x80)));
    EXPECT_EQ(side, 28);
    SymbolImageProvider::parseId("gear/000000", &name, &color, &side);
    EXPECT_EQ(name, "gear");
    EXPECT_EQ(color, QColor(Qt::black));
    // side still held 28 from the previous call, so an id without a side must reset it to 0.
    EXPECT_EQ(side, 0);
    EXPECT_EQ(provider.requestImage("gear/ff0000/20", &size, QSize()).size(), QSize(20, 20));
    // A size asked for by the caller wins over the side in the id: 32, not 20.
    EXPECT_EQ(provider.requestImage("gear/ff0000/20", &size, QSize(32, 32)).size(), QSize(32, 32));
}

TEST(SymbolImageProvider, SymbolComponentLoadsItsTintedIconThroughTheProvider)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));   // where the app's QML module lives
    // The engine takes ownership of the provider.
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                      "Symbol { name: \"tray.fill\"; color: \"#80ff0000\"; size: 14 }",
                      QUrl());
    std::unique_ptr<QObject> symbol(component.create());
    ASSERT_TRUE(symbol) << component.errorString().toStdString();
    // 14 points at the one display's ratio of 1.
    EXPECT_EQ(symbol->property("source").toUrl(), QUrl("image://symbol/tray.fill/80ff0000/14"));
    // No event loop runs after create(), so the picture must already have loaded during creation.
    EXPECT_EQ(symbol->property("status").toInt(), 1);   // Image.Ready
    EXPECT_EQ(symbol->property("width").toDouble(), 14);
    EXPECT_EQ(symbol->property("implicitWidth").toDouble(), 14);   // drawn one pixel per point
}
