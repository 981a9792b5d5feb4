/*
 * Checks the file press's geometry, texts and drawing against fixed numbers, with conversions that
 * each test drives by hand. Conversions of files added to the store turn up in pending; a test
 * reports progress or calls finish by index, then reads the texts made from the store's jobs. The
 * filestext functions take the store or a single job as an argument, while FilesPageModel is
 * handed none and still follows the store from makeStore. Progress may reach a job only after
 * events have run, so tests wait for it before reading.
 */
#include "PressFixture.h"

#include "tools/filepress/FilePressFigure.h"
#include "tools/filepress/FilesPageModel.h"
#include "tools/filepress/FilesPageText.h"
#include "shell/FigureDrawing.h"

#include <QPainter>

namespace tindral::test {

TEST(FigureDrawing, InkProjectionBoundsAndFit)
{
    const PressInk light = PressInk::forScheme(false);
    const PressInk dark = PressInk::forScheme(true);
    EXPECT_EQ(light.panel, QColor(246, 246, 245));
    EXPECT_EQ(light.live, QColor(17, 18, 19));
    EXPECT_EQ(dark.live, QColor(242, 242, 240));
    EXPECT_EQ(dark.caption, QColor(138, 141, 146));
    EXPECT_EQ(dark.glass.alphaF(), 1.0);

    // The projection is isometric: (x, y, z) lands at ((x − y) · cos 30°, (x + y) / 2 − z). So 220
    // along x gives 220 · 0.866 = 190.526 across and 110 down, and height moves a point straight
    // up.
    const QPointF p = isoProject(220, 0, 0);
    EXPECT_NEAR(p.x(), 190.526, 1e-3);
    EXPECT_NEAR(p.y(), 110, 1e-9);
    EXPECT_EQ(isoProject(0, 0, 34), QPointF(0, -34));

    // The left edge is y = 150 projected, −150 · cos 30° = −129.904, and the width is (220 + 150)
    // · cos 30° = 320.429. The lowest point is (220 + 150) / 2 = 185, which is 274 below the top
    // at −89.
    const QRectF b = FilePressFigure::machineBounds();
    EXPECT_NEAR(b.x(), -129.904, 1e-3);
    EXPECT_NEAR(b.y(), -89, 1e-9);
    EXPECT_NEAR(b.width(), 320.429, 1e-3);
    EXPECT_NEAR(b.height(), 274, 1e-9);

    struct Fit {
        QSizeF size;
        double scale, tx, ty;
    };
    // Height limits both sizes: the scale is 0.98 · height / 274, so 300 gives 294 / 274 =
    // 1.072993. The 2% left over is split above and below (dy = 89 · 1.072993 + 3 = 98.496), and
    // the drawing is centred across the width.
    for (const Fit& f : {Fit{{400, 300}, 1.072993, 167.477, 98.496}, Fit{{600, 240}, 0.858394, 273.981, 78.797}}) {
        const QTransform t = fitTransform(f.size, b);
        EXPECT_NEAR(t.m11(), f.scale, 1e-6);
        EXPECT_NEAR(t.m22(), f.scale, 1e-6);
        EXPECT_NEAR(t.dx(), f.tx, 1e-3);
        EXPECT_NEAR(t.dy(), f.ty, 1e-3);
    }
    // A side face maps its corners onto the model points they stand for.
    const QTransform side = faceTransform(IsoFace::side, {220, 150, 34});
    // On the side face, the first coordinate runs towards smaller y and the second runs down.
    // Going 150 across and 34 down from (220, 150, 34) therefore ends at (220, 0, 0).
    const QPointF far = side.map(QPointF(150, 34));
    EXPECT_NEAR(far.x(), isoProject(220, 0, 0).x(), 1e-9);
    EXPECT_NEAR(far.y(), isoProject(220, 0, 0).y(), 1e-9);
    EXPECT_EQ(side.map(QPointF(0, 0)), isoProject(220, 150, 34));
}

// Adds nothing to the fixture; it gives these tests their own suite name.
class PressViews : public PressFixture {};

TEST_F(PressViews, KeysAreFoundAtTheirCentresAndNeverOnAZeroCanvas)
{
    const QSizeF size(240, 244);
    const QTransform fit = fitTransform(size, FilePressFigure::machineBounds());
    const PressFormat formats[] = {PressFormat::jpeg, PressFormat::png, PressFormat::heic, PressFormat::pdf};
    for (int i = 0; i < 4; ++i) {
        // The key centres sit 48 model units apart, at x = 40, 88, 136 and 184. Going through the
        // same fit as the drawing keeps the hit test tied to what is painted.
        const QPointF centre = fit.map(isoProject(40 + 48 * i, 121, 43));
        EXPECT_EQ(FilePressFigure::keyAt(centre, size), formats[i]) << i;
        EXPECT_FALSE(FilePressFigure::keyAt(centre, QSizeF()));
    }
    // This point is inside the machine but on no key, so a hit on the body must not pick a format.
    EXPECT_FALSE(FilePressFigure::keyAt(fit.map(isoProject(110, 40, 92)), size));
    EXPECT_EQ(FilePressFigure::keyForCharacter(QLatin1Char('3')), PressFormat::heic);
    // A key answers to its position counted from one or to its own letter; the capital P below
    // matches nothing.
    EXPECT_EQ(FilePressFigure::keyForCharacter(QLatin1Char('d')), PressFormat::pdf);
    EXPECT_FALSE(FilePressFigure::keyForCharacter(QLatin1Char('P')));
}

TEST_F(PressViews, DisplayFollowsTheQueue)
{
    FilesStore& s = makeStore();
    // Joins both display lines so one comparison covers them; targeted stands for files being
    // dragged over the press.
    auto shown = [&](bool targeted = false) {
        const filestext::DisplayText d = filestext::displayText(s, targeted);
        return d.primary + QStringLiteral(" | ") + d.secondary;
    };
    EXPECT_EQ(shown(), QString::fromUtf8("READY | → jpg"));
    EXPECT_EQ(shown(true), QStringLiteral("FEED ME | release to add"));
    EXPECT_EQ(filestext::accessibilityStatus(s, std::nullopt), QString::fromUtf8("jpg · q80 · idle"));
    s.setFormat(PressFormat::png);
    s.addFiles(urls({QStringLiteral("scan")}));
    pending.at(0).progress(0.02);
    // The wait is for 0.04 although 0.02 was reported: very small progress is shown as 4%, so a
    // job that has begun never reads as nothing.
    QTest::qWaitFor([&] { return s.jobs().at(0).progress == 0.04; }, 100);
    EXPECT_EQ(shown(), QString::fromUtf8("FILE → PNG | 4%"));
    finish(0, 2000);
    EXPECT_EQ(shown(), QStringLiteral("DONE | 1 file"));
    // Indexes count conversions over the whole test, so this file is number 1. It saves 1,300,000
    // − 100,000 bytes, shown in decimal units as 1.2 MB.
    s.addFiles(urls({QStringLiteral("big.jpg")}, 1300000));
    finish(1, 100000);
    EXPECT_EQ(shown(), QString::fromUtf8("−1.2 MB | 2 done"));
    // Both results were made as PNG, so choosing another format offers to convert the two again
    // while the saving stays on display.
    s.setFormat(PressFormat::jpeg);
    EXPECT_EQ(shown(), QString::fromUtf8("−1.2 MB | apply to 2?"));
}

TEST_F(PressViews, AccessibleValueDuringABatch)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    finish(0);
    // Second of five at 0.25 each for the rest: (1 + 0.25 + 0 ·3) / 5 ≠ 40%; set it plainly.
    pending.at(1).progress(1.0);
    QTest::qWaitFor([&] { return s.jobs().at(1).progress == 1.0; }, 5000);
    // A format other than the chosen one is announced as a question and replaces the format and
    // quality. The chosen format reads as usual. The 40% is (1 + 1 + 0 + 0 + 0) / 5.
    EXPECT_EQ(filestext::accessibilityStatus(s, PressFormat::png), QString::fromUtf8("png? · 2/5 · 40%"));
    EXPECT_EQ(filestext::accessibilityStatus(s, PressFormat::jpeg), QString::fromUtf8("jpg · q80 · 2/5 · 40%"));
}

TEST_F(PressViews, PillMenuAndBar)
{
    FilesStore& s = makeStore();
    FilesPageModel page;
    EXPECT_EQ(page.statusText(), QStringLiteral("Images & PDFs"));
    EXPECT_EQ(page.statusTone(), QStringLiteral("idle"));
    EXPECT_FALSE(page.canClearAll());
    EXPECT_FALSE(page.canClearFinished());
    EXPECT_FALSE(page.canShowResults());
    s.addFiles(urls({"a.jpg", "b.jpg"}));
    pending.at(0).progress(0.55);
    QTest::qWaitFor([&] { return s.jobs().at(0).progress == 0.55; }, 5000);
    // The mean of 0.55 and 0 is 27.5%, cut down to 27 and not rounded up.
    EXPECT_EQ(page.statusText(), QStringLiteral("Converting 27%"));
    EXPECT_EQ(page.statusTone(), QStringLiteral("busy"));
    EXPECT_TRUE(page.canClearAll());
    EXPECT_FALSE(page.canClearFinished());
    EXPECT_FALSE(page.canShowResults());
    finish(0, 2000);
    finish(1, 2000);
    // These two outputs give no saving worth stating, so the pill falls back to counting files.
    EXPECT_EQ(page.statusText(), QStringLiteral("2 files"));
    EXPECT_FALSE(page.showsApply());
    s.setFormat(PressFormat::heic);
    EXPECT_TRUE(page.showsApply());
    EXPECT_EQ(page.applyText(), QStringLiteral("Apply to 2"));
    s.addFiles(urls({QStringLiteral("big.jpg")}, 1600000));
    EXPECT_FALSE(page.showsApply()) << "Add while a job is busy";
    // 1,600,000 − 100,000 bytes leaves 1.5 MB, and a saving takes the place of the file count.
    finish(2, 100000);
    EXPECT_EQ(page.statusText(), QStringLiteral("Saved 1.5 MB"));
    EXPECT_EQ(page.statusTone(), QStringLiteral("saved"));
    EXPECT_EQ(page.destinationText(), QStringLiteral("Choose a folder to save to"));
    EXPECT_EQ(page.emptyTitle(), QStringLiteral("Drop images or PDFs"));
    page.setGeneralDropTargeting(true);
    EXPECT_EQ(page.emptyTitle(), QStringLiteral("Drop to convert"));
}

TEST_F(PressViews, SliderSettingsAndRowTexts)
{
    struct Slide {
        double x, width, quality;
    };
    // Quality is x / width in steps of 0.05, held between 0.1 and 1. So 101 / 200 = 0.505 becomes
    // 0.5, and 155 / 200 = 0.775 becomes 0.8. A zero width counts as 1, which avoids a division by
    // zero: 0.83 becomes 0.85.
    for (const Slide& c : {Slide{0, 200, 0.1}, Slide{20, 200, 0.1}, Slide{200, 200, 1.0}, Slide{260, 200, 1.0},
                           Slide{101, 200, 0.5}, Slide{0.83, 0, 0.85}, Slide{155, 200, 0.8}})
        EXPECT_DOUBLE_EQ(filestext::sliderQuality(c.x, c.width), c.quality) << c.x;
    EXPECT_EQ(filestext::qualityText(PressFormat::png, 0.8), QStringLiteral("Lossless"));
    EXPECT_EQ(filestext::qualityText(PressFormat::jpeg, 0.83), QStringLiteral("83%"));
    EXPECT_EQ(filestext::resizeTooltip(PressResize::original), QStringLiteral("Keep the original dimensions"));
    EXPECT_EQ(filestext::resizeTooltip(PressResize::medium), QStringLiteral("Longest edge 2048 px"));

    FilesStore& s = makeStore();
    FilesPageModel page;
    s.setFormat(PressFormat::png);
    // PNG is lossless, so a drag must leave the stored quality as it was for the formats that use
    // it.
    page.dragQuality(50, 100);
    EXPECT_EQ(s.quality(), 0.8) << "no quality for PNG";
    s.setFormat(PressFormat::jpeg);
    page.dragQuality(50, 100);
    // Read from the settings and not from the store, which proves that the drag was saved.
    EXPECT_EQ(read(keys::filesQuality), 0.5);
    EXPECT_EQ(page.metadataTooltip(), QStringLiteral("Location, camera and other metadata are removed"));
    page.toggleMetadata();
    EXPECT_EQ(page.metadataTooltip(), QStringLiteral("Metadata is kept"));

    FileJob job;
    job.name = QStringLiteral("report.pdf");
    job.inputBytes = 2400000;
    EXPECT_EQ(filestext::rowProgressText(job), QStringLiteral("Waiting"));
    job.state.kind = PressJobState::Kind::working;
    // Percentages are cut down, so a job still working at 99.6% does not claim to be complete.
    job.progress = 0.996;
    EXPECT_EQ(filestext::rowProgressText(job), QStringLiteral("99%"));
    job.state.kind = PressJobState::Kind::done;
    job.outputBytes = 600000;
    job.options = PressOptions{PressFormat::jpeg, 0.8, PressResize::original, true};
    // Three outputs from one input are what the row counts as pages.
    job.outputs = {"a", "b", "c"};
    EXPECT_EQ(filestext::rowStatusText(job), QString::fromUtf8("2.4 MB → 600 KB JPG · 3 pages"));
    EXPECT_EQ(filestext::savingText(job), QString::fromUtf8("−75%"));
    // Any real saving keeps its minus sign even when it rounds to zero; only equal sizes, tried
    // next, give an empty text.
    job.outputBytes = 2392800; // 0.3 % saved
    EXPECT_EQ(filestext::savingText(job), QString::fromUtf8("−0%"));
    job.outputBytes = 2400000;
    EXPECT_EQ(filestext::savingText(job), QString());
    job.state.kind = PressJobState::Kind::kept;
    EXPECT_EQ(filestext::rowStatusText(job), QString::fromUtf8("2.4 MB · already as small as it gets, kept original"));
    job.state = PressJobState::failed(QStringLiteral("Couldn't read this PDF"));
    EXPECT_EQ(filestext::rowStatusText(job), QStringLiteral("Couldn't read this PDF"));

    EXPECT_EQ(filestext::badgeLabel(QStringLiteral("file")), QStringLiteral("FILE"));
    // Labels are upper-cased and cut to four characters so that they fit the badge.
    EXPECT_EQ(filestext::badgeLabel(QStringLiteral("jpeg2000")), QStringLiteral("JPEG"));
    EXPECT_EQ(filestext::badgeColor(QStringLiteral("JPEG")), filestext::badgeColor(QStringLiteral("jpg")));
    EXPECT_NE(filestext::badgeColor(QStringLiteral("pdf")), filestext::badgeColor(QStringLiteral("file")));
    const QRectF badge(0, 0, 24, 30);
    // The fold is 0.32 of the width: 24 · 0.32 = 7.68.
    EXPECT_DOUBLE_EQ(filestext::foldSize(badge), 7.68);
    const QPainterPath fold = filestext::foldedPage(badge);
    // The fold line runs from (16.32, 0) to (24, 7.68), so (22, 2) lies in the corner beyond it.
    EXPECT_FALSE(fold.contains(QPointF(24 - 2, 2))) << "the flap stays unfilled";
    EXPECT_TRUE(fold.contains(QPointF(12, 15)));
}

// The press drawn on an image, for a look: idle, then converting.
TEST_F(PressViews, DrawsOnAnyPaintDevice)
{
    FilesStore& s = makeStore();
    s.addFiles(urls({"a.jpg", "b.jpg"}));
    finish(0);
    QImage image(480, 488, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this a stray one could match the colour
    // sought below.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    FilePressFigure::Look look;
    look.hoveredKey = PressFormat::png;
    FilePressFigure::drawMachine(&painter, image.size(), 0.3, s, look);
    // The painter has to let go of the image before it is saved or read.
    painter.end();
    if (const QByteArray out = qgetenv("TINDRAL_FIGURE_SHOT"); !out.isEmpty())
        image.save(QString::fromLocal8Bit(out));
    // Something was drawn in the live colour (the chosen key, the lamp).
    const QColor live = PressInk::forScheme(true).live;
    // Every second pixel in each direction is enough to find a filled area. The match is exact, so
    // blended edge pixels do not count.
    bool found = false;
    for (int y = 0; y < image.height() && !found; y += 2)
        for (int x = 0; x < image.width() && !found; x += 2)
            found = image.pixelColor(x, y) == live;
    EXPECT_TRUE(found);
}

} // namespace tindral::test
