#include "duviv/DuvivShape.h"
#include "duviv/DuvivFadeCover.h"
#include "duviv/DuvivShadowItem.h"

#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// End points of the line and curve segments, in drawing order (curves are stored as
// cubic elements; their end point is the third element).
std::vector<QPointF> segmentEnds(const QPainterPath& p)
{
    std::vector<QPointF> ends;
    for (int i = 0; i < p.elementCount(); ++i) {
        const auto e = p.elementAt(i);
        if (e.type == QPainterPath::MoveToElement || e.type == QPainterPath::LineToElement)
            ends.emplace_back(e.x, e.y);
        else if (e.type == QPainterPath::CurveToElement)
            ends.emplace_back(p.elementAt(i + 2).x, p.elementAt(i + 2).y);
    }
    return ends;
}

// The largest difference of a colour channel between what `window` shows and `expected`, and
// where; the window is grabbed again over the next frames until it is within `tolerance`.
std::pair<int, QPoint> worstOnceDrawn(QQuickWindow& window, const QImage& expected, int tolerance)
{
    int worst = 0;
    QPoint at;
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (shown.size() != expected.size())
            return {256, QPoint(-1, -1)};
        worst = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                if (d > worst) {
                    worst = d;
                    at = QPoint(x, y);
                }
            }
        if (worst <= tolerance)
            break;
        QTest::qWait(20);
    }
    return {worst, at};
}

} // namespace

TEST(DuvivShape, ClosedNotchOutlineRunsWhereTheRadiiPutIt)
{
    const QPainterPath p = duvivShapePath(QRectF(0, 0, 200, 32), 6, 14);
    const std::vector<QPointF> expected = {
        {0, 0},                  // top-left, on the screen's edge
        {6, 6},   {6, 18},       // left side
        {20, 32}, {180, 32},     // bottom edge
        {194, 18}, {194, 6},     // right side
        {200, 0}, {0, 0},        // top-right and back along the top
    };
    EXPECT_EQ(segmentEnds(p), expected);

    // Control points: the top curves bend outward, the bottom corners round off.
    EXPECT_EQ(QPointF(p.elementAt(1).x, p.elementAt(1).y), QPointF(4, 0));   // 2/3 towards (6, 0)

    // The body lies between the two sides below the top curve.
    EXPECT_TRUE(p.contains(QPointF(100, 16)));
    EXPECT_FALSE(p.contains(QPointF(3, 20)));
    EXPECT_FALSE(p.contains(QPointF(197, 20)));
    EXPECT_FALSE(p.contains(QPointF(7, 31)));   // cut off by the bottom-left corner
}

TEST(DuvivShape, ZeroRadiiGiveTheRectangleAndOffsetRectsAreHonoured)
{
    const QRectF rect(10, 5, 120, 40);
    const QPainterPath p = duvivShapePath(rect, 0, 0);
    QPainterPath r;
    r.addRect(rect);
    EXPECT_TRUE(p.subtracted(r).isEmpty());
    EXPECT_TRUE(r.subtracted(p).isEmpty());
    EXPECT_EQ(p.boundingRect(), rect);

    const QRegion region = duvivShapeRegion(rect, 0, 0);
    EXPECT_EQ(region.boundingRect(), rect.toRect());
}

TEST(DuvivShape, RegionFollowsTheDrawnEdgeRowByRow)
{
    // At every size and radius the notch passes through while it opens (fractional places
    // included), each pixel row of the region runs where the outline, drawn antialiased,
    // covers at least half a pixel, to within a pixel at each end.
    struct Case {
        QRectF rect;
        double top, bottom;
    };
    for (const Case c : {Case{{200, 0, 200, 32}, 6, 14}, Case{{0, 0, 640, 450}, 19, 24},
                         Case{{103.37, 0, 433.26, 217.8}, 12.4, 19.1}, Case{{10.5, 2.25, 90, 40}, 0, 0},
                         Case{{0, 0, 40, 20}, 6, 14}, Case{{0, 0, 300, 20}, 6, 14}}) {
        const QRegion region = duvivShapeRegion(c.rect, c.top, c.bottom);
        QImage drawn(int(std::ceil(c.rect.right())) + 2, int(std::ceil(c.rect.bottom())) + 2,
                     QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(duvivShapePath(c.rect, c.top, c.bottom), Qt::black);
        painter.end();
        EXPECT_TRUE(QRect(QPoint(0, 0), drawn.size()).contains(region.boundingRect()));
        for (int y = 0; y < drawn.height(); ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) >= 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            const QRegion row = region & QRect(0, y, drawn.width(), 1);
            const QString where = QStringLiteral("row %1 of %2x%3").arg(y).arg(c.rect.width()).arg(c.rect.height());
            if (first < 0) {
                // Nothing half covered: at most a sliver of the region.
                EXPECT_LE(row.boundingRect().width(), 2) << where.toStdString();
                continue;
            }
            ASSERT_EQ(row.rectCount(), 1) << where.toStdString();
            EXPECT_LE(std::abs(row.boundingRect().left() - first), 1) << where.toStdString();
            EXPECT_LE(std::abs(row.boundingRect().right() - last), 1) << where.toStdString();
        }
    }
}

TEST(DuvivShape, ItemPaintsTheFilledOutlineAndFollowsItsRadii)
{
    DuvivShapeItem item;
    item.setSize(QSizeF(200, 32));
    int changes = 0;
    QObject::connect(&item, &DuvivShapeItem::topCornerRadiusChanged, [&] { ++changes; });
    item.setTopCornerRadius(19);
    item.setTopCornerRadius(19);
    item.setBottomCornerRadius(24);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(item.outline(), duvivShapePath(QRectF(0, 0, 200, 32), 19, 24));

    item.setTopCornerRadius(6);
    item.setBottomCornerRadius(14);
    item.setColor(Qt::black);
    QImage image(200, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    painter.end();
    EXPECT_EQ(qAlpha(image.pixel(100, 16)), 255);
    EXPECT_EQ(qAlpha(image.pixel(2, 20)), 0);
}

TEST(DuvivShape, ShownOutlineFollowsEachSizeAndRadius)
{
    // The filled notch is shown as rectangles and corner pictures kept between frames: at
    // every size and radius the window must show what painting the outline whole gives,
    // also after the size alone or the radii alone changed.
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(700, 300);
    DuvivShapeItem item(window.contentItem());
    item.setPosition(QPointF(20, 0));
    item.setColor(Qt::black);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    struct Case {
        double width, height, top, bottom;
        bool pieces;
    };
    for (const Case c : {Case{185, 32, 6, 14, true}, Case{640, 250, 6, 14, true}, Case{640, 250, 19, 24, true},
                         Case{300, 120, 19, 24, true}, Case{300, 120, 0, 0, true}, Case{40, 20, 6, 14, false},
                         Case{185, 32, 6, 14, true}}) {
        item.setSize(QSizeF(c.width, c.height));
        item.setTopCornerRadius(c.top);
        item.setBottomCornerRadius(c.bottom);
        EXPECT_EQ(item.drawnInPieces(), c.pieces) << c.width << "x" << c.height;

        QImage expected(window.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.translate(item.position());
            item.paint(&p);
        }
        // The frame is drawn on the next turns of the loop; compare once it has the new size.
        const auto [worst, at] = worstOnceDrawn(window, expected, 24);
        EXPECT_LE(worst, 24) << c.width << "x" << c.height << " radii " << c.top << "/" << c.bottom << " at "
                             << at.x() << "," << at.y();
    }

    // A stroke is drawn whole, as is a translucent fill.
    item.setStrokeWidth(1.6);
    item.setStrokeColor(Qt::cyan);
    EXPECT_FALSE(item.drawnInPieces());
    item.setStrokeWidth(0);
    item.setColor(QColor(0, 0, 0, 128));
    EXPECT_FALSE(item.drawnInPieces());
}

TEST(DuvivShape, CornerPicturesAreSharedToAnEighthOfAPixel)
{
    // Radii on whole eighths draw exactly the item's own corner; radii within the same
    // eighth share one picture; the right corners are the left ones mirrored.
    DuvivShapeItem item;
    item.setTopCornerRadius(6);
    item.setBottomCornerRadius(14.5);
    for (const double dpr : {1.0, 2.0}) {
        for (const bool top : {true, false}) {
            const QImage left = DuvivShapeItem::sharedCornerPicture(top, false, 6, 14.5, dpr, Qt::black);
            EXPECT_EQ(left, item.cornerPicture(top, dpr)) << top << " at " << dpr;
            EXPECT_EQ(DuvivShapeItem::sharedCornerPicture(top, true, 6, 14.5, dpr, Qt::black), left.mirrored(true, false));
            EXPECT_EQ(DuvivShapeItem::sharedCornerPicture(top, false, 6.01, 14.49, dpr, Qt::black), left);
        }
    }
    EXPECT_NE(DuvivShapeItem::sharedCornerPicture(true, false, 6.5, 14.5, 1, Qt::black),
              DuvivShapeItem::sharedCornerPicture(true, false, 6, 14.5, 1, Qt::black));
    EXPECT_NE(DuvivShapeItem::sharedCornerPicture(true, false, 6, 14.5, 1, Qt::white),
              DuvivShapeItem::sharedCornerPicture(true, false, 6, 14.5, 1, Qt::black));
}

TEST(DuvivShape, HiddenOutlinesAreDrawnAsTheyStandWhenShown)
{
    // A glow or shadow that is hidden follows the notch's size without being drawn; shown
    // again, the window shows it at its size and radii of then, as painting it whole gives.
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(700, 300);
    QQuickItem holder(window.contentItem());
    DuvivShadowItem shadow(&holder);
    shadow.setBlurRadius(6);
    shadow.setColor(QColor(0, 0, 0, 178));
    DuvivShapeItem glow(&holder);
    glow.setColor(QColor(0, 0, 255, 128));   // translucent: drawn whole, as a glow is
    auto place = [&](double width, double height, double top, double bottom) {
        shadow.setPosition(QPointF(20, 20));
        shadow.setSize(QSizeF(width + 2 * shadow.margin(), height + 2 * shadow.margin()));
        shadow.setTopCornerRadius(top);
        shadow.setBottomCornerRadius(bottom);
        glow.setPosition(QPointF(20 + shadow.margin(), 20 + shadow.margin()));
        glow.setSize(QSizeF(width, height));
        glow.setTopCornerRadius(top);
        glow.setBottomCornerRadius(bottom);
    };
    place(185, 32, 6, 14);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (const bool hideParent : {true, false}) {
        QQuickItem* hidden = hideParent ? &holder : static_cast<QQuickItem*>(&glow);
        hidden->setVisible(false);
        if (!hideParent)
            shadow.setVisible(false);
        place(185, 32, 6, 14);
        place(400, 120, 12, 18);   // steps of an opening, not drawn
        place(620, 240, 19, 24);
        QTest::qWait(30);
        holder.setVisible(true);
        glow.setVisible(true);
        shadow.setVisible(true);

        QImage expected(window.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::white);
        {
            QPainter p(&expected);
            p.translate(shadow.position());
            shadow.paint(&p);
            p.resetTransform();
            p.translate(glow.position());
            glow.paint(&p);
        }
        const auto [worst, at] = worstOnceDrawn(window, expected, 40);
        // Antialiased edges of the translucent fill over the shadow round a little apart;
        // an outline left at an older size would be off by far more.
        EXPECT_LE(worst, 40) << (hideParent ? "parent hidden" : "items hidden") << " at " << at.x() << "," << at.y();
    }
}

TEST(DuvivShape, ShadowOfAnySizeLooksAsBlurredWhole)
{
    // The shadow of a large outline is drawn from the pieces of a small one: it must look as
    // the outline blurred at its own size, for the notch's shadows and glows, open and closed.
    struct Case {
        double width, height, top, bottom, blur, stroke;
        QColor color;
        int tolerance = 2;   // a fractional size moves the far edges by less than a pixel
    };
    for (const Case c : {Case{658, 218, 19, 24, 6, 0, QColor(0, 0, 0, 178)},
                         Case{640, 190, 6, 14, 12, 1.6, QColor(0, 0, 255, 191)},
                         Case{300, 80, 8.5, 13.25, 5, 1.6, QColor(0, 255, 255, 229)},
                         Case{220, 48, 6, 14, 6, 0, QColor(0, 0, 0, 178)},
                         Case{612.4, 301.7, 17.3, 22.6, 6, 0, QColor(0, 0, 0, 178), 16},
                         // Too low for rows to repeat: on the way open or closed.
                         Case{640, 62, 6, 14, 6, 0, QColor(0, 0, 0, 178)},
                         Case{590, 71.5, 12.25, 18, 12, 1.6, QColor(0, 0, 255, 191), 16}}) {
        DuvivShadowItem item;
        item.setSize(QSizeF(c.width, c.height));
        item.setTopCornerRadius(c.top);
        item.setBottomCornerRadius(c.bottom);
        item.setBlurRadius(c.blur);
        item.setStrokeWidth(c.stroke);
        item.setColor(c.color);
        QImage drawn(int(std::ceil(c.width)), int(std::ceil(c.height)), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            item.paint(&p);
        }
        QImage whole(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::transparent);
        {
            QImage mask = item.renderMask();
            QPainter tint(&mask);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(mask.rect(), c.color.rgb());
            tint.end();
            QPainter p(&whole);
            p.setOpacity(c.color.alphaF());
            p.drawImage(0, 0, mask);
        }
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                worst = std::max(worst, std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(whole.pixel(x, y))));
        EXPECT_LE(worst, c.tolerance) << c.width << "x" << c.height;
        // The shadow just under the outline's lower edge.
        EXPECT_GT(qAlpha(drawn.pixel(int(c.width / 2), int(c.height - item.margin()) + 2)), 0);
    }
}

TEST(DuvivShape, OutlineChangesCoverEveryPixelThatChangesAndLittleMore)
{
    // The parts drawn when the outline moves must hold every pixel it takes or gives up;
    // and a small step (the end of an opening's spring) must not draw the whole body.
    struct Case {
        OutlinePlace before, now;
        double mostOfBody;   // the parts' area at most this share of the larger body (0: any)
    };
    const OutlinePlace closed{QRectF(227, 0, 186, 32), 6, 14};
    const OutlinePlace half{QRectF(120.5, 0, 399.25, 210.75), 12.5, 19.25};
    const OutlinePlace open{QRectF(0, 0, 640, 460), 19, 24};
    const OutlinePlace settling{QRectF(0.4, 0, 639.2, 458.6), 18.9, 23.95};
    for (const Case& c : {Case{closed, half, 0}, Case{half, open, 0}, Case{open, closed, 0}, Case{settling, open, 0.05},
                          Case{open, {QRectF(0, 0, 640, 460), 6, 14}, 0.1},
                          Case{closed, {QRectF(237, 0, 186, 32), 6, 14}, 0}, Case{open, open, 0.05}}) {
        const QRegion before = duvivShapeRegion(c.before.rect, c.before.top, c.before.bottom);
        const QRegion now = duvivShapeRegion(c.now.rect, c.now.top, c.now.bottom);
        QRegion drawn;
        for (const QRectF& part : outlineChanges(c.before, c.now))
            drawn += part.toAlignedRect();
        double area = 0;
        for (const QRect& r : drawn)
            area += double(r.width()) * r.height();
        const QRegion changed = before.xored(now);
        EXPECT_TRUE(changed.subtracted(drawn).isEmpty())
            << c.before.rect.width() << "x" << c.before.rect.height() << " to " << c.now.rect.width() << "x"
            << c.now.rect.height() << ": left out " << changed.subtracted(drawn).boundingRect().x() << ","
            << changed.subtracted(drawn).boundingRect().y();
        const double body = std::max(c.before.rect.width() * c.before.rect.height(),
                                     c.now.rect.width() * c.now.rect.height());
        if (c.mostOfBody > 0)
            EXPECT_LE(area, c.mostOfBody * body) << c.now.rect.width() << "x" << c.now.rect.height();
    }
}

TEST(DuvivShape, OutlineFrameStandsOnTheOutlineWhereverItsParentIs)
{
    // The notch is centred in its column and resized; a frame elsewhere follows it in its own
    // parent's coordinates, and covers that parent once it follows no outline.
    QQuickItem column;
    column.setSize(QSizeF(640, 500));
    QQuickItem notch(&column);
    notch.setX(227);
    DuvivShapeItem shape(&notch);
    shape.setSize(QSizeF(186, 32));
    QQuickItem stage(&column);
    stage.setPosition(QPointF(36, 4));
    stage.setSize(QSizeF(568, 480));
    DuvivOutlineFrame frame(&stage);

    EXPECT_EQ(QRectF(frame.position(), frame.size()), QRectF(0, 0, 568, 480));
    frame.setOutline(&shape);
    EXPECT_EQ(QRectF(frame.position(), frame.size()), QRectF(191, -4, 186, 32));
    shape.setSize(QSizeF(400.5, 210.25));
    notch.setX(119.75);
    EXPECT_EQ(QRectF(frame.position(), frame.size()), QRectF(83.75, -4, 400.5, 210.25));
    frame.setOutline(nullptr);
    stage.setHeight(300);
    EXPECT_EQ(QRectF(frame.position(), frame.size()), QRectF(0, 0, 568, 300));
}

// A drop zone takes the outline's place and size of the moment it is asked about, less its
// insets, in the coordinates of the still item that asks.
TEST(DuvivShape, OutlineZoneIsWhereTheOutlineStandsWhenAsked)
{
    QQuickItem column;
    column.setSize(QSizeF(640, 500));
    QQuickItem notch(&column);
    DuvivShapeItem shape(&notch);
    QQuickItem drops(&column);
    drops.setSize(column.size());
    DuvivOutlineZone zone;
    zone.setOutline(&shape);
    zone.setSpace(&drops);
    zone.setInset(12);
    zone.setBottomInset(4);
    struct Case {
        double x;
        QSizeF size;
        QPointF point;
        bool inside;
    };
    const Case cases[] = {
        {227, {186, 32}, {320, 10}, true},
        {227, {186, 32}, {227 + 12, 0}, true},
        {227, {186, 32}, {227 + 11.5, 10}, false},       // within the side inset
        {227, {186, 32}, {227 + 186 - 12, 10}, false},   // the right edge is outside
        {227, {186, 32}, {320, 28}, false},              // within the bottom inset
        {36, {568, 400}, {60, 300}, true},               // opened: the same point now inside
        {36, {568, 400}, {320, 397}, false},
        {320, {0, 0}, {320, 0}, false},                  // no outline to speak of
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QDebug::toString(c.point).toStdString());
        notch.setX(c.x);
        shape.setSize(c.size);
        EXPECT_EQ(zone.contains(c.point), c.inside);
    }
    notch.setX(36);
    shape.setSize(QSizeF(568, 400));
    EXPECT_EQ(zone.rect(), QRectF(48, 0, 544, 396));
}

// A fade cover is drawn in bands that fill it edge to edge, none higher than asked.
TEST(DuvivShape, FadeCoverBandsFillItInRowsOfAtMostTheBandHeight)
{
    struct Case {
        QSizeF size;
        double band;
        int bands;
    };
    for (const Case& c : {Case{{580, 402}, 80, 6}, Case{{580, 80}, 80, 1}, Case{{10, 81}, 80, 2}, Case{{0, 50}, 80, 0}}) {
        SCOPED_TRACE(c.size.height());
        const QList<QRectF> bands = tindral::DuvivFadeCover::bands(c.size, c.band);
        ASSERT_EQ(bands.size(), c.bands);
        double top = 0;
        for (const QRectF& band : bands) {
            EXPECT_EQ(band.top(), top);
            EXPECT_EQ(band.width(), c.size.width());
            EXPECT_LE(band.height(), c.band);
            top = band.bottom();
        }
        if (!bands.isEmpty())
            EXPECT_EQ(top, c.size.height());
    }
}
