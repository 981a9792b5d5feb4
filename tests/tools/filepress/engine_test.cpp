/*
 * Runs the conversion engine on generated pictures and PDFs and reads the results back with
 * outside tools: exiftool, ImageMagick and poppler. Helpers build the inputs from a fixed random
 * seed, so a given size gives the same pixels each time. Some tests call press::convert through a
 * wrapper that empties the output folder first; others go through a FilesStore that runs the
 * engine itself, to check kept originals and conversions running side by side. The later tests
 * compare whole files byte by byte or by hash, so they depend on the input helpers as well as on
 * the engine.
 */
#include "PressFixture.h"

#include "tools/filepress/PressEngine.h"
#include "platform/ImageHeif.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <exiv2/exiv2.hpp>

namespace tindral::test {

namespace {

// Runs a Debian tool and gives its standard output; empty when it is missing or fails.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The limit is 120 s. A timeout, a failed start and a non-zero exit code all end as the same
    // empty string.
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The tools come from three packages, so each is looked up by itself: identify belongs to
// ImageMagick, the pdf ones to poppler-utils.
bool haveTools()
{
    for (const char* tool : {"exiftool", "identify", "pdfinfo", "pdfimages", "pdftoppm"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    return true;
}

// With -j exiftool prints a JSON array holding one object per file, so the first entry is the file
// asked about. Without usable output the result is an empty object.
QJsonObject exif(const QString& path)
{
    const QJsonArray all = QJsonDocument::fromJson(run(QStringLiteral("exiftool"), {QStringLiteral("-j"), path}).toUtf8()).array();
    return all.isEmpty() ? QJsonObject() : all.first().toObject();
}

// A photo-like picture: a gradient with noise, so the encoders have work to do.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // The seed must stay fixed and the numbers must be drawn in the same row-by-row order: the
    // recorded hashes further down rest on these exact pixels.
    QRandomGenerator rng(7);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(40));
            // The red and green sums can pass 255 and wrap: in a picture 300 wide, x = 299 gives
            // 254, and noise of 39 makes 293, stored as 37. Blue stays between 128 and 167.
            line[x] = qRgb((x * 255 / w + n) % 256, (y * 255 / h + n) % 256, (128 + n) % 256);
        }
    }
    return image;
}

// Orientation 6, a camera and a place, as exiv2 writes them.
void tag(const QString& path, bool withOrientation = true)
{
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // The existing metadata is read first, so that writeMetadata puts it back together with the
    // entries added here.
    image->readMetadata();
    Exiv2::ExifData& exif = image->exifData();
    // Exif orientation 6 means the picture is to be turned 90 degrees clockwise for viewing, so a
    // file stored as 3000 x 2000 is seen as 2000 x 3000.
    if (withOrientation)
        exif["Exif.Image.Orientation"] = uint16_t(6);
    exif["Exif.Image.Make"] = "Tindral Test Camera";
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Exif stores degrees, minutes and seconds as three fractions: this is 52 degrees 31 minutes.
    exif["Exif.GPSInfo.GPSLatitude"] = "52/1 31/1 0/1";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = "13/1 24/1 0/1";
    image->writeMetadata();
}

// Letter pages filled red, green and blue in turn, with a noisy band so JPEG pays off.
void letterPdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    // Page size and margins have to be set before the painter starts, as that opens the first
    // page. With no margins the fill reaches the page's edge, where a test later picks its colour.
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < pages; ++i) {
        // The painter has already opened page one, so a new page is asked for only from the second
        // on.
        if (i > 0)
            writer.newPage();
        const QRect r(0, 0, writer.width(), writer.height());
        p.fillRect(r, colours[i % 3]);
        p.drawImage(QRect(r.width() / 4, r.height() / 4, r.width() / 2, r.height() / 8), photo(300, 60));
    }
}

} // namespace

// Fixture whose output folder is shared by the conversions of one test: the paths in a result hold
// only until the next convert call, which empties that folder.
class PressEngine : public PressFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the output folder is made inside its dir. A skip here also
        // keeps the test body from running.
        PressFixture::SetUp();
        if (!haveTools())
            GTEST_SKIP() << "exiftool, ImageMagick or poppler-utils missing";
        out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
    }
    // Starts from an empty folder, so earlier outputs can neither pass for new ones nor occupy a
    // name. An empty type is worked out from the file by QMimeDatabase; a given one is passed on
    // unchanged, which lets a test claim a type the content doesn't have.
    press::ConvertResult convert(const QString& source, PressOptions options, const QString& type = QString())
    {
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        const QString mime = type.isEmpty() ? QMimeDatabase().mimeTypeForFile(source).name() : type;
        return press::convert({source, mime, options, out}, [](double) {});
    }
    QString out;
};

TEST_F(PressEngine, PhotoUprightWithinTheLimitAndMetadataAsAsked)
{
    const QString source = dir.filePath(QStringLiteral("holiday.jpeg"));
    ASSERT_TRUE(photo(3000, 2000).save(source, "jpeg", 92));
    tag(source);

    // The options are, in order, format, quality, size limit and whether to strip metadata.
    press::ConvertResult r = convert(source, {PressFormat::jpeg, 0.8, PressResize::medium, false});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    ASSERT_EQ(r.outputs, QStringList{out + QStringLiteral("/holiday.jpg")});
    // The long side is limited to 2048 after the turn: 2000 x 3000 becomes 2000 * 2048 / 3000 =
    // 1365 by 2048. Quality 0.8 reads back as 80.
    EXPECT_TRUE(r.altered);
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %Q %m"), r.outputs.first()}),
              QStringLiteral("1365 2048 80 JPEG"));
    QJsonObject tags = exif(r.outputs.first());
    // The pixels are already turned. An orientation tag left in the file would make a viewer turn
    // them a second time.
    EXPECT_FALSE(tags.contains(QStringLiteral("Orientation")));
    EXPECT_TRUE(tags.contains(QStringLiteral("GPSLatitude")));
    EXPECT_EQ(tags.value(QStringLiteral("Make")).toString(), QStringLiteral("Tindral Test Camera"));

    r = convert(source, {PressFormat::jpeg, 0.8, PressResize::original, true});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), r.outputs.first()}),
              QStringLiteral("2000 3000"));
    tags = exif(r.outputs.first());
    EXPECT_FALSE(tags.contains(QStringLiteral("GPSLatitude")));
    EXPECT_FALSE(tags.contains(QStringLiteral("Make")));
    EXPECT_FALSE(tags.contains(QStringLiteral("Orientation")));

    // The small limit is 1024 on the long side: 2000 * 1024 / 3000 = 682.67, rounded to 683.
    r = convert(source, {PressFormat::png, 0.8, PressResize::small, false});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %m"), r.outputs.first()}),
              QStringLiteral("683 1024 PNG"));
    EXPECT_TRUE(exif(r.outputs.first()).contains(QStringLiteral("GPSLatitude")));

    // A picture as a one-page PDF: a point per pixel.
    r = convert(source, {PressFormat::pdf, 0.7, PressResize::small, false});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {r.outputs.first()}).contains(QStringLiteral("683 x 1024 pts")));
    // The PDF carries no position even though stripping was not asked for.
    EXPECT_FALSE(exif(r.outputs.first()).contains(QStringLiteral("GPSLatitude")));
}

TEST_F(PressEngine, HeicCarriesSizeAndExif)
{
    if (!heif::canEncode())
        GTEST_SKIP() << "no HEVC encoder here";
    const QString source = dir.filePath(QStringLiteral("small.jpg"));
    ASSERT_TRUE(photo(600, 400).save(source, "jpeg", 90));
    tag(source);
    press::ConvertResult r = convert(source, {PressFormat::heic, 0.6, PressResize::original, false});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    QJsonObject tags = exif(r.outputs.first());
    // The 600 x 400 source was tagged with orientation 6, so width and height come out swapped.
    EXPECT_EQ(tags.value(QStringLiteral("ImageWidth")).toInt(), 400);
    EXPECT_EQ(tags.value(QStringLiteral("ImageHeight")).toInt(), 600);
    EXPECT_EQ(tags.value(QStringLiteral("Make")).toString(), QStringLiteral("Tindral Test Camera"));
    EXPECT_TRUE(tags.contains(QStringLiteral("GPSLatitude")));
    EXPECT_FALSE(tags.contains(QStringLiteral("Orientation")));

    // A HEIC source goes back to JPEG with its Exif.
    const QString heic = r.outputs.first();
    // The HEIC lies in the output folder, which the next convert call empties, so it is copied out
    // before it serves as a source.
    QFile::copy(heic, dir.filePath(QStringLiteral("back.heic")));
    r = convert(dir.filePath(QStringLiteral("back.heic")), {PressFormat::jpeg, 0.8, PressResize::original, false});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(exif(r.outputs.first()).value(QStringLiteral("Make")).toString(), QStringLiteral("Tindral Test Camera"));
}

TEST_F(PressEngine, PdfPagesToImagesAndBackToPdf)
{
    const QString one = dir.filePath(QStringLiteral("memo.pdf"));
    const QString three = dir.filePath(QStringLiteral("report.pdf"));
    letterPdf(one, 1);
    letterPdf(three, 3);

    press::ConvertResult r = convert(one, {PressFormat::png, 0.8, PressResize::original, true});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // A single page keeps the plain name; with several pages, as below, the names are numbered
    // from 1.
    EXPECT_EQ(r.outputs, QStringList{out + QStringLiteral("/memo.png")});
    // A page turned into a picture at original size gets two pixels per point: 612 x 792 points
    // become 1224 x 1584.
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), r.outputs.first()}),
              QStringLiteral("1224 1584"));

    r = convert(three, {PressFormat::jpeg, 0.8, PressResize::original, true});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.outputs, (QStringList{out + "/report-1.jpg", out + "/report-2.jpg", out + "/report-3.jpg"}));

    r = convert(three, {PressFormat::pdf, 0.6, PressResize::small, true});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString info = run(QStringLiteral("pdfinfo"), {r.outputs.first()});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3")))) << info.toStdString();
    // Only the picture inside the page shrinks. The page itself keeps its Letter size in points.
    EXPECT_TRUE(info.contains(QStringLiteral("612 x 792 pts"))) << info.toStdString();
    // The listing starts with two header lines, which mid(2) drops, leaving one line per embedded
    // image.
    const QStringList images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), r.outputs.first()})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 3) << images.join('\n').toStdString();
    for (const QString& line : images) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        // Columns 3 and 4 hold width and height, column 8 the encoding. The long side is limited
        // to 1024, so the width is 612 * 1024 / 792 = 791.27, rounded to 791.
        EXPECT_EQ(f.at(3) + QLatin1Char('x') + f.at(4), QStringLiteral("791x1024")) << line.toStdString();
        EXPECT_EQ(f.at(8), QStringLiteral("jpeg")) << line.toStdString();
    }
    // The second page is still green.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // With -singlefile poppler adds no page number, so the picture is exactly the prefix plus
    // .png. At 10 dpi a Letter page is about 85 x 110 pixels.
    run(QStringLiteral("pdftoppm"), {"-r", "10", "-f", "2", "-l", "2", "-png", "-singlefile", r.outputs.first(), prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // A point in the corner lies outside the noisy band, which starts a quarter of the way in. The
    // colour went through JPEG, so bounds are checked rather than an exact value.
    const QColor c = page.pixelColor(2, 2);
    EXPECT_GT(c.green(), 200);
    EXPECT_LT(c.red(), 60);
}

TEST_F(PressEngine, UnusablePagesAndSizes)
{
    // No page rendered: no empty PDF is written as a success.
    const QString empty = out + QStringLiteral("/empty.pdf");
    // The folder exists since SetUp, so a missing file shows that the export refused, not that the
    // path was unusable.
    EXPECT_EQ(press::exportPdf(empty, {}, 0.8), QStringLiteral("No pages to export"));
    EXPECT_FALSE(QFileInfo::exists(empty));

    // Sizes: non-finite and empty refused; a 14,400-point page kept within the budget.
    EXPECT_FALSE(press::pageBitmapSize({612, 792}, std::nan("")).isValid());
    EXPECT_FALSE(press::pageBitmapSize({0, 792}, 2).isValid());
    EXPECT_FALSE(press::pageBitmapSize({612, 792}, -1).isValid());
    EXPECT_FALSE(press::pageBitmapSize({INFINITY, 792}, 1).isValid());
    // At two pixels per point this page would be 28,800 pixels a side, about 829 million in all.
    // The scale has to come down to fit the budget, yet the width must stay above 11,000 so the
    // page isn't shrunk far more than needed.
    const QSize huge = press::pageBitmapSize({14400, 14400}, press::pageScale({14400, 14400}, PressResize::original, false));
    // Widened before multiplying, since an int product overflows once a square is more than 46,340
    // pixels a side.
    EXPECT_LE(qint64(huge.width()) * huge.height(), press::kPixelBudget);
    EXPECT_GT(huge.width(), 11000);
    EXPECT_EQ(press::pageBitmapSize({612, 792}, press::pageScale({612, 792}, PressResize::small, true)), QSize(791, 1024));

    const QString notPicture = dir.filePath(QStringLiteral("notes.txt"));
    QFile t(notPicture);
    t.open(QIODevice::WriteOnly);
    t.write("hello");
    t.close();
    // First the detected type is refused, then plain text is passed off as a PNG. Both give the
    // same message, unlike the cut-short JPEG further down, which is reported as unreadable.
    EXPECT_EQ(convert(notPicture, {}).error, QStringLiteral("Not an image or PDF"));
    EXPECT_EQ(convert(notPicture, {}, QStringLiteral("image/png")).error, QStringLiteral("Not an image or PDF"));
}

// What a run hands back: the original only when the run changed nothing asked for.
TEST_F(PressEngine, KeptOnlyWhenNothingAskedForChanged)
{
    // The JPEG sources are saved at quality 40 and pressed at 1.0, so encoding them again gives no
    // smaller file and the original can be handed back.
    const QString plain = dir.filePath(QStringLiteral("plain.jpg"));
    ASSERT_TRUE(photo(800, 600).save(plain, "jpeg", 40));
    const QString tagged = dir.filePath(QStringLiteral("tagged.jpg"));
    ASSERT_TRUE(photo(800, 600).save(tagged, "jpeg", 40));
    // No orientation here: turning the picture upright would be a change of its own, and the case
    // is about metadata alone.
    tag(tagged, false);
    const QString big = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(photo(1600, 1200).save(big, "jpeg", 40));
    const QString png = dir.filePath(QStringLiteral("flat.png"));
    QImage flat(400, 300, QImage::Format_RGB32);
    flat.fill(Qt::darkCyan);
    ASSERT_TRUE(flat.save(png, "png"));

    struct Case {
        QString source;
        PressOptions options;
        const char* state;
    };
    // The small limit of 1024 leaves an 800 x 600 picture as it is, so it can be kept, while 1600
    // x 1200 has to shrink and counts as done. The tagged file differs only in the strip option:
    // with it the original may not be handed back, as it still holds the position.
    const Case cases[] = {
        {plain, {PressFormat::jpeg, 1.0, PressResize::original, true}, "kept"},
        {tagged, {PressFormat::jpeg, 1.0, PressResize::original, true}, "done"},   // GPS to strip
        {tagged, {PressFormat::jpeg, 1.0, PressResize::original, false}, "kept"},
        {plain, {PressFormat::jpeg, 1.0, PressResize::small, true}, "kept"},       // never enlarged
        {big, {PressFormat::jpeg, 1.0, PressResize::small, true}, "done"},         // smaller than the source
        {png, {PressFormat::png, 0.8, PressResize::original, true}, "kept"},
        {png, {PressFormat::jpeg, 1.0, PressResize::original, true}, "done"},      // another type
    };
    // Passing false makes the store run real conversions, so these jobs end by themselves and not
    // through finish().
    FilesStore& s = makeStore(false);
    for (const Case& c : cases) {
        // Clears the previous case's job, so that the first job below is the one just added.
        s.clearAll();
        s.setFormat(c.options.format);
        s.setQuality(c.options.quality);
        s.setResize(c.options.resize);
        s.setStripMetadata(c.options.stripMetadata);
        // The settings are applied before the file is added, because adding it starts the
        // conversion.
        s.addFiles({QUrl::fromLocalFile(c.source)});
        // Two things have to move on: the wait runs the event loop for the conversion, and each
        // poll pushes the test clock forward by 0.12 s.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(0.12);
            return !s.isBusy();
        }, 60000));
        const FileJob& job = s.jobs().first();
        EXPECT_EQ(job.state.name(), QString::fromLatin1(c.state)) << c.source.toStdString() << " " << c.options.summary().toStdString();
        ASSERT_EQ(job.outputs.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(job.outputs.first()));
        if (job.state.kind == PressJobState::Kind::kept) {
            // A kept job still has an output file, under the source's own name and with its exact
            // size.
            EXPECT_EQ(QFileInfo(job.outputs.first()).fileName(), job.name);
            EXPECT_EQ(job.outputBytes, job.inputBytes);
            EXPECT_EQ(QFileInfo(job.outputs.first()).size(), job.inputBytes);
        } else {
            EXPECT_TRUE(exif(job.outputs.first()).value(QStringLiteral("GPSLatitude")).isUndefined() ||
                        !c.options.stripMetadata);
        }
    }
}


// What a PDF page holds and what comes out of a file that isn't all there: a transparent
// picture on white, one JPEG at the chosen quality (read back with poppler), a cut-short JPEG
// refused with nothing written.
TEST_F(PressEngine, PdfPagesAreOneJpegOnWhiteAndCutFilesFail)
{
    // A 60 %-opaque red circle on transparent, as a PDF: white around it, the circle pale.
    const QString alpha = dir.filePath(QStringLiteral("alpha.png"));
    // An alpha channel is needed here; the RGB32 format used for the other pictures has none.
    QImage circle(200, 200, QImage::Format_ARGB32);
    circle.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is saved.
        QPainter p(&circle);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // An alpha of 153 out of 255 is 0.6.
        p.setBrush(QColor(255, 0, 0, 153));
        p.drawEllipse(QRectF(20, 20, 160, 160));
    }
    ASSERT_TRUE(circle.save(alpha, "png"));
    press::ConvertResult r = convert(alpha, {PressFormat::pdf, 0.9, PressResize::original, true});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString prefix = dir.filePath(QStringLiteral("alpha-page"));
    // At 72 dpi one point is one pixel, and the PDF has one point per source pixel, so the page
    // reads back as 200 x 200 and positions match the drawing.
    run(QStringLiteral("pdftoppm"), {"-r", "72", "-png", "-singlefile", r.outputs.first(), prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(200, 200));
    // The circle spans 20 to 180 both ways, so these three points lie on what was transparent. The
    // bound is 245 and not 255 to allow for JPEG loss.
    for (const QPoint at : {QPoint(3, 3), QPoint(196, 196), QPoint(100, 3)}) {
        const QColor c = page.pixelColor(at);
        EXPECT_GT(std::min({c.red(), c.green(), c.blue()}), 245) << at.x() << "," << at.y();
    }
    const QColor middle = page.pixelColor(100, 100);   // 0.6 red over white
    EXPECT_GT(middle.red(), 240);
    // Over white, green and blue come to 0.4 * 255 = 102; the 12 either way is room for JPEG loss.
    EXPECT_NEAR(middle.green(), 102, 12);
    EXPECT_NEAR(middle.blue(), 102, 12);

    // q50 at 1K: the page's image is the very JPEG the encoder makes of the picture at q50.
    const QString source = dir.filePath(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo(2400, 1600).save(source, "jpeg", 95));
    r = convert(source, {PressFormat::pdf, 0.5, PressResize::small, true});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QStringList listed = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), r.outputs.first()})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(listed.size(), 1) << listed.join('\n').toStdString();
    EXPECT_EQ(listed.first().simplified().split(QLatin1Char(' ')).at(8), QStringLiteral("jpeg"));
    const QString extracted = dir.filePath(QStringLiteral("extracted"));
    // With -j poppler writes a JPEG stream out as it stands, without encoding it again, so the
    // bytes can be compared with the encoder's own.
    run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), r.outputs.first(), extracted});
    QFile embedded(extracted + QStringLiteral("-000.jpg"));
    ASSERT_TRUE(embedded.open(QIODevice::ReadOnly));
    QByteArray expected;
    {
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(50);
        // Uses the engine's own loader with the same 1024 limit, so that both sides encode the
        // same pixels. Quality 0.5 corresponds to 50 here.
        ASSERT_TRUE(writer.write(press::loadImage(source, 1024).image));
    }
    const QByteArray inside = embedded.readAll();
    // The sizes are compared first because a mismatch there prints two readable numbers; the
    // comparison below only says whether the bytes agree.
    EXPECT_EQ(inside.size(), expected.size());
    EXPECT_TRUE(inside == expected);
    EXPECT_EQ(run(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h %Q"), embedded.fileName()}),
              QStringLiteral("1024 683 50"));

    // The first few kilobytes of a photo: refused, and nothing is written.
    QFile whole(source);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    // Makes sure that the 3000 bytes kept below are only a small part of the photo.
    ASSERT_GT(bytes.size(), 100000);
    for (const PressFormat format : {PressFormat::jpeg, PressFormat::png, PressFormat::pdf}) {
        const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(3000));
        f.close();
        r = convert(cut, {format, 0.8, PressResize::original, true});
        EXPECT_EQ(r.error, QStringLiteral("Couldn't read this image")) << pressFormatLabel(format).toStdString();
        EXPECT_TRUE(r.outputs.isEmpty());
        // Hidden files are listed too, so a leftover temporary file with a dot name would also
        // fail the test.
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}


// The press converting several files at once writes the very bytes the engine writes for
// each file alone; a conversion told to stop writes nothing.
TEST_F(PressEngine, SeveralAtOnceWriteTheBytesOfOneAtATime)
{
    QDir().mkpath(dir.filePath(QStringLiteral("set")));
    QStringList sources;
    for (int i = 0; i < 4; ++i) {
        sources << dir.filePath(QStringLiteral("set/photo-%1.jpg").arg(i));
        // The widths run from 1600 to 2200 in steps of 200, so outputs swapped between jobs would
        // not match.
        ASSERT_TRUE(photo(1600 + 200 * i, 1200).save(sources.last(), "jpeg", 95));
    }
    sources << dir.filePath(QStringLiteral("set/report.pdf"));
    letterPdf(sources.last(), 2);
    QImage clear(300, 200, QImage::Format_ARGB32);
    // A partly transparent picture, so formats without an alpha channel have to flatten it the
    // same way in both runs.
    clear.fill(QColor(0, 120, 200, 100));
    sources << dir.filePath(QStringLiteral("set/clear.png"));
    ASSERT_TRUE(clear.save(sources.last(), "png"));

    QList<PressOptions> runs{{PressFormat::jpeg, 0.8, PressResize::medium, true},
                             {PressFormat::png, 0.8, PressResize::small, true},
                             {PressFormat::pdf, 0.6, PressResize::small, true}};
    if (heif::canEncode())
        runs.append({PressFormat::heic, 0.8, PressResize::small, true});
    for (const PressOptions& options : runs) {
        SCOPED_TRACE(options.summary().toStdString());
        // One at a time, straight through the engine.
        QHash<QString, QByteArray> alone;
        for (int i = 0; i < sources.size(); ++i) {
            const QString folder = dir.filePath(QStringLiteral("alone/%1").arg(i));
            QDir(folder).removeRecursively();
            QDir().mkpath(folder);
            const press::ConvertResult r =
                press::convert({sources[i], QMimeDatabase().mimeTypeForFile(sources[i]).name(), options, folder}, [](double) {});
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            for (const QString& output : r.outputs) {
                QFile f(output);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                // The key is the source's index and the output's name, such as 4/report-1.jpg. The
                // files are added to the store in the same order, so a job's index there finds the
                // same source.
                alone.insert(QString::number(i) + QLatin1Char('/') + QFileInfo(output).fileName(), f.readAll());
            }
        }
        // Together, four at a time.
        FilesStore& s = makeStore(false, 4);
        s.setFormat(options.format);
        s.setQuality(options.quality);
        s.setResize(options.resize);
        s.setStripMetadata(options.stripMetadata);
        QList<QUrl> urls;
        for (const QString& source : sources)
            urls << QUrl::fromLocalFile(source);
        s.addFiles(urls);
        // Six files for four slots: two have to wait, so a slot being taken over by a later job is
        // covered too.
        EXPECT_EQ(s.conversionsInFlight(), 4);
        ASSERT_TRUE(settle([&] { return !s.isBusy(); }));
        int compared = 0;
        for (int i = 0; i < s.jobs().size(); ++i) {
            const FileJob& job = s.jobs().at(i);
            ASSERT_TRUE(job.state.isFinished()) << job.name.toStdString() << " " << job.state.name().toStdString();
            if (job.state.kind == PressJobState::Kind::kept) {
                // Handed back as it was: the engine's output was not smaller alone either.
                const QString key = QString::number(i) + QLatin1Char('/') + QFileInfo(job.outputs.first()).fileName();
                ASSERT_TRUE(alone.contains(key)) << key.toStdString();
                EXPECT_GE(alone.value(key).size(), job.inputBytes);
                ++compared;
                continue;
            }
            for (const QString& output : job.outputs) {
                QFile f(output);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                const QString key = QString::number(i) + QLatin1Char('/') + QFileInfo(output).fileName();
                ASSERT_TRUE(alone.contains(key)) << key.toStdString();
                EXPECT_TRUE(f.readAll() == alone.value(key)) << key.toStdString();
                ++compared;
            }
        }
        // Catches an output that the store left out, which the loop by itself would not notice. As
        // JPEG the set gives seven files: four photos, two pages and one flattened PNG.
        EXPECT_EQ(compared, alone.size());
    }

    // Told to stop before it starts: nothing written.
    const QString folder = dir.filePath(QStringLiteral("stopped"));
    QDir().mkpath(folder);
    // The flag is already set when the conversion begins, so the result doesn't depend on timing.
    auto stop = std::make_shared<std::atomic<bool>>(true);
    const press::ConvertResult r =
        press::convert({sources[0], QStringLiteral("image/jpeg"), {PressFormat::png, 0.8, PressResize::original, true}, folder, stop},
                       [](double) {});
    EXPECT_EQ(r.error, QStringLiteral("Cancelled"));
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// What the press writes for a given picture and options stays the same bytes from release to
// release (with Debian 12's codecs: libjpeg-turbo, zlib, libheif with x265): how many run at
// once, the encoder's threads and when the decode is let go change nothing in the files.
TEST_F(PressEngine, OutputsKeepTheirBytes)
{
    // The source is generated and encoded here as well, so a change to photo(), its seed or the
    // quality of 95 alters each hash below, even with the engine untouched.
    const QString source = dir.filePath(QStringLiteral("fixed.jpg"));
    ASSERT_TRUE(photo(960, 720).save(source, "jpeg", 95));
    struct Case {
        PressOptions options;
        const char* sha256;
    };
    QList<Case> cases{
        {{PressFormat::jpeg, 0.8, PressResize::original, true},
         "0e29337db518a6284e1b748fd7f38e47dc52de2e81eac88274ab0f8c2efc3ef9"},
        {{PressFormat::png, 0.8, PressResize::original, true},
         "88b72eb053c668b03bfed5230f17533370f0894c00c45bed247ad630cba5fb8d"},
    };
    if (heif::canEncode())
        cases.append({{PressFormat::heic, 0.8, PressResize::original, true},
         "51e38aa3f8e28b452d3be0d3b909589b9bb3fba4c7759cec7d55193edeae72fc"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.summary().toStdString());
        const press::ConvertResult r = convert(source, c.options);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(r.outputs.size(), 1);
        QFile f(r.outputs.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The hash covers the whole file, so a difference in metadata or headers fails just as one
        // in the pixels does.
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString(), c.sha256);
    }
}

} // namespace tindral::test
