// Dither icons: the resolution by size, the dot pattern and its one-time computation under
// concurrent painting, the glyphs' shapes, and the dock's two glyphs drawn.
#include "CardScene.h"
#include "TestSupport.h"
#include "ui/DitherIcon.h"
#include "ui/PanelPalette.h"

#include <QImage>
#include <QPainter>
#include <thread>
#include <vector>

namespace tindral::test {
namespace {

using DitherIconTest = ShellFixture;

bool hasDot(const QPainterPath& pattern, int n, int row, int column)
{
    const double cell = 24.0 / n;
    return pattern.contains(QPointF((column + 0.5) * cell, (row + 0.5) * cell));
}

TEST_F(DitherIconTest, ResolutionIsTwiceTheSizeWithinBounds)
{
    struct Case { double size; int resolution; };
    for (const Case& c : {Case{17, 34}, Case{5, 24}, Case{60, 96}, Case{12.25, 25}, Case{48, 96}, Case{12, 24},
                          Case{-3, 24}, Case{std::nan(""), 24}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(ditherResolution(c.size), c.resolution);
    }
}

TEST_F(DitherIconTest, PatternGrowsDenserTowardsTheBottomRight)
{
    for (int n : {24, 25, 34, 61, 96}) {
        SCOPED_TRACE(n);
        const QPainterPath p = ditherPattern(n);
        EXPECT_TRUE(hasDot(p, n, 0, 0));           // 0.12 against 0.5 / 64
        EXPECT_TRUE(hasDot(p, n, n - 1, n - 1));   // 0.92 against a diagonal value of at most 21
        // Cell (0, 1) has the Bayer value 32: 0.12 + a small tone stays below it.
        EXPECT_FALSE(hasDot(p, n, 0, 1));
        // The top-left 8 × 8 block is sparse (about 12 %), the bottom-right one dense.
        int topLeft = 0, bottomRight = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                topLeft += hasDot(p, n, r, c);
                bottomRight += hasDot(p, n, n - 1 - r, n - 1 - c);
            }
        EXPECT_LE(topLeft, 20);
        EXPECT_GT(bottomRight, 48);
    }
}

TEST_F(DitherIconTest, EightThreadsAskingForOneResolutionComputeItOnce)
{
    const int before = ditherPatternComputations();
    std::vector<std::thread> threads;
    std::vector<int> elements(8);
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([i, &elements] { elements[i] = ditherPattern(77).elementCount(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(ditherPatternComputations(), before + 1);
    for (int e : elements)
        EXPECT_EQ(e, elements.front());
    // Another size of the same resolution reuses it.
    (void)ditherPattern(ditherResolution(38.4));
    EXPECT_EQ(ditherPatternComputations(), before + 1);
}

TEST_F(DitherIconTest, StrokedPartsCoverOnlyTheirOutline)
{
    const auto arrows = ditherParts(DitherGlyph::Glyph::arrowsHorizontal);
    ASSERT_EQ(arrows.size(), 3);
    const QPainterPath head = ditherShape(arrows[1]);   // (7,7) (2,12) (7,17)
    EXPECT_TRUE(head.contains(QPointF(2.5, 12)));
    EXPECT_FALSE(head.contains(QPointF(6, 12)));        // inside the angle, off the line
    // A filled part with a shape inside another of the same part makes a hole.
    DitherPart ring{QPainterPath(), false};
    ring.path.addRect(0, 0, 10, 10);
    ring.path.addRect(3, 3, 4, 4);
    EXPECT_FALSE(ditherShape(ring).contains(QPointF(5, 5)));
    EXPECT_TRUE(ditherShape(ring).contains(QPointF(1, 1)));
    EXPECT_EQ(ditherParts(DitherGlyph::Glyph::sun).size(), 2);
    EXPECT_EQ(ditherParts(DitherGlyph::Glyph::moon).size(), 1);
}

TEST_F(DitherIconTest, DrawsDotsOverAFaintSilhouette)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        DitherIcon::paintGlyph(&painter, DitherGlyph::Glyph::sun, 96, 48, Qt::white);
    }
    // Outside every part: nothing; inside the disc: faint or dotted, both present.
    EXPECT_EQ(qAlpha(image.pixel(1, 40)), 0);
    int faint = 0, dotted = 0;
    for (int y = 36; y < 60; ++y)
        for (int x = 36; x < 60; ++x) {
            const int a = qAlpha(image.pixel(x, y));
            faint += a > 20 && a < 60;
            dotted += a > 200;
        }
    EXPECT_GT(faint, 20);
    EXPECT_GT(dotted, 20);
}

constexpr const char* kDockScene = R"(
import QtQuick
import Tindral.Ui
Rectangle {
    width: 200; height: 56
    color: PanelPalette.panelBackground
    Row {
        anchors.centerIn: parent
        spacing: 10
        Repeater {
            model: [DitherGlyph.Glyph.sun, DitherGlyph.Glyph.moon, DitherGlyph.Glyph.arrowsHorizontal, DitherGlyph.Glyph.arrowsVertical]
            Item { width: 26; height: 26; DitherIcon { anchors.centerIn: parent; width: 17; height: 17; size: 17; glyph: modelData; color: "gray" } }
        }
        DitherIcon { width: 34; height: 34; size: 34; glyph: DitherGlyph.Glyph.moon; color: PanelPalette.primary }
    }
}
)";

TEST_F(DitherIconTest, DockGlyphsDrawInBothSchemes)
{
    for (bool dark : {true, false}) {
        store->setObject(QStringLiteral("protoDarkMode"), dark);
        CardScene scene;
        ASSERT_TRUE(scene.load(kDockScene, {200, 56}, dark ? Qt::black : Qt::white));
        const QImage image = scene.grab(dark ? QStringLiteral("dither-dark") : QStringLiteral("dither-light"));
        ASSERT_FALSE(image.isNull());
    }
}

} // namespace
} // namespace tindral::test
