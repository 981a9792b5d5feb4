/*
 * Runs the image service on real files: recognising pictures, resizing, converting, building PDFs
 * and removing backgrounds. Tests draw small pictures whose sizes and colours are known, then read
 * the result back with Qt, exiftool or pdfinfo instead of relying on the service's own report. The
 * functions ending in Now return their result directly; the last test covers the variants that
 * answer through a callback, which need clock.runPending(). A masker with a fixed answer separates
 * the handling of masks from finding the foreground.
 */
#include "shelf/ShelfFixture.h"

#include "platform/ImageHeif.h"
#include "shelf/ImageProcessingService.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QImageReader>
#include <QPainter>

using namespace tindral;
using tindral::test::ShelfFixture;
using Format = ImageConversionOptions::ImageFormat;

namespace {

// Holds a service with its default masker; tests that need a certain mask build a service of their
// own.
class ImageProcessingTest : public ShelfFixture {
protected:
    ImageProcessingService service;

    // A picture with something in it, `format` by Qt's writers.
    QString writeImage(const QString& name, QSize size, const char* format = "png")
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        // At this resolution a pixel measures one point, so a PDF page has the same numbers as its
        // picture: 200 × 100 pixels give 200 x 100 pts.
        image.setDotsPerMeterX(2835);   // 72 per inch
        image.setDotsPerMeterY(2835);
        QPainter p(&image);
        // Only the upper left quarter is dark, so a turned or mirrored picture could be told from
        // the original.
        p.fillRect(QRect(QPoint(0, 0), size / 2), Qt::darkBlue);
        p.end();
        const QString p2 = path(name);
        EXPECT_TRUE(image.save(p2, format)) << name.toStdString();
        return p2;
    }
    // The options ask for the bare value, as a number where the tag has one. A tag that is absent
    // therefore gives an empty string, which the metadata test relies on.
    static QString exif(const QString& file, const QString& tag)
    {
        return QString::fromUtf8(run(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-n"),
                                                                   QLatin1Char('-') + tag, file}))
            .trimmed();
    }
    // GPS position and an orientation that turns the picture by 90°.
    static void tag(const QString& file)
    {
        // The # after Orientation passes the raw number 6 instead of a description. The file is
        // changed in place, without a backup copy beside it.
        run(QStringLiteral("exiftool"),
            {QStringLiteral("-q"), QStringLiteral("-overwrite_original"), QStringLiteral("-GPSLatitude=48.85"),
             QStringLiteral("-GPSLatitudeRef=N"), QStringLiteral("-GPSLongitude=2.35"),
             QStringLiteral("-GPSLongitudeRef=E"), QStringLiteral("-Orientation#=6"), file});
    }
};

// A pale, lightly textured background with a dark red disc in the middle.
QImage discPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Gives a shift from −8 to 8 that repeats across the picture. At (1, 1) it is 20 % 17
            // − 8 = −5, so the pixel is (220, 225, 215). The largest value reached is 238, so no
            // channel overflows.
            const int n = ((x * 7 + y * 13) % 17) - 8;
            image.setPixel(x, y, qRgb(225 + n, 230 + n, 220 + n));
        }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 20, 30));
    // A third of the shorter side: 300 × 240 gives a radius of 80 around (150, 120).
    const int r = std::min(size.width(), size.height()) / 3;
    p.drawEllipse(QPoint(size.width() / 2, size.height() / 2), r, r);
    return image;
}

// Ignores the picture and returns the mask it was given, so a test can bring about each outcome of
// the masking step.
class FixedMasker : public ForegroundMasker {
public:
    explicit FixedMasker(Mask m) : m_mask(std::move(m)) {}
    Mask foregroundMask(const QImage&) override { return m_mask; }

private:
    Mask m_mask;
};

} // namespace

TEST(ImageProcessingNames, StemsExtensionsPdfNamesAndErrorTexts)
{
    // Only the last suffix is cut off, and a dot at the start of a name does not begin a suffix.
    const std::pair<const char*, const char*> stems[] = {
        {"/a/photo.jpeg", "photo"}, {"/a/archive.tar.gz", "archive.tar"}, {"/a/noext", "noext"},
        {"/a/.hidden", ".hidden"},  {"/a/photo.heic", "photo"},
    };
    for (const auto& [in, out] : stems)
        EXPECT_EQ(ImageProcessingService::stem(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    EXPECT_EQ(ImageConversionOptions::extension(Format::png), "png");
    EXPECT_EQ(ImageConversionOptions::extension(Format::jpeg), "jpg");
    EXPECT_EQ(ImageConversionOptions::extension(Format::heic), "heic");
    EXPECT_EQ(ImageConversionOptions::extension(Format::tiff), "tiff");
    EXPECT_EQ(ImageConversionOptions::extension(Format::bmp), "bmp");

    // The seconds keep the decimals they have and at least one, so a whole second ends in ".0".
    EXPECT_EQ(ImageProcessingService::pdfName(1734260123.456789), "images_1734260123.456789.pdf");
    EXPECT_EQ(ImageProcessingService::pdfName(1734260123.5), "images_1734260123.5.pdf");
    EXPECT_EQ(ImageProcessingService::pdfName(1734260123.0), "images_1734260123.0.pdf");

    EXPECT_EQ(localizedDescription(ImageProcessingError::invalidImage), "The file is not a valid image");
    EXPECT_EQ(localizedDescription(ImageProcessingError::backgroundRemovalFailed),
              "Failed to remove background from image");
    EXPECT_EQ(localizedDescription(ImageProcessingError::conversionFailed), "Failed to convert image format");
    EXPECT_EQ(localizedDescription(ImageProcessingError::pdfCreationFailed), "Failed to create PDF from images");
    EXPECT_EQ(localizedDescription(ImageProcessingError::noImagesProvided), "No images were provided");
    EXPECT_EQ(localizedDescription(ImageProcessingError::saveFailed), "Failed to save processed file");
}

TEST(ImageProcessingResize, NeverEnlargesAndScalesByTheLongestSide)
{
    struct Case {
        QSize in;
        double maxDimension;
        QSize out;
    };
    // The factor is the limit divided by the longest side: 1280 / 4000 = 0.32, and 3000 × 0.32 =
    // 960. A limit of zero or less, or one the picture already meets, leaves the size alone.
    const Case cases[] = {
        {{4000, 3000}, 1280, {1280, 960}}, {{3000, 4000}, 1280, {960, 1280}}, {{4000, 3000}, 4000, {4000, 3000}},
        {{1000, 800}, 1280, {1000, 800}},  {{400, 300}, 0, {400, 300}},       {{400, 300}, -5, {400, 300}},
        {{400, 300}, 320, {320, 240}},
    };
    for (const Case& c : cases) {
        QImage image(c.in, QImage::Format_RGB32);
        image.fill(Qt::gray);
        EXPECT_EQ(ImageProcessingService::resizeImage(image, c.maxDimension).size(), c.out)
            << c.in.width() << "x" << c.in.height() << " at " << c.maxDimension;
    }
    // Transparent pixels lend no colour to a resampled edge.
    QImage alpha(200, 100, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the image is free again before
    // it is resized.
    QPainter(&alpha).fillRect(0, 0, 100, 100, Qt::red);
    // 200 pixels shrink to 50, a factor of 0.25, which moves the edge of the red half from x 100
    // to 25. The pixels checked, at 45 and 10, lie well to either side of it.
    const QImage small = ImageProcessingService::resizeImage(alpha, 50);
    EXPECT_EQ(small.size(), QSize(50, 25));
    EXPECT_EQ(qAlpha(small.pixel(45, 12)), 0);
    EXPECT_EQ(small.pixelColor(10, 12), QColor(Qt::red));
}

TEST_F(ImageProcessingTest, PicturesAreToldByTheirContent)
{
    const QString png = writeImage(QStringLiteral("a.png"), {8, 8});
    // PNG data under a suffix that says nothing, so only the content can give it away.
    const QString disguised = writeImage(QStringLiteral("b.data"), {8, 8});
    const QString text = writeFile(QStringLiteral("notes.txt"), "hello");
    // A directory named like a picture has to be refused as well.
    QDir().mkpath(path(QStringLiteral("folder.png")));
    EXPECT_TRUE(ImageProcessingService::isImageFile(png));
    EXPECT_TRUE(ImageProcessingService::isImageFile(disguised));
    EXPECT_FALSE(ImageProcessingService::isImageFile(text));
    EXPECT_FALSE(ImageProcessingService::isImageFile(path(QStringLiteral("folder.png"))));
    EXPECT_FALSE(ImageProcessingService::isImageFile(path(QStringLiteral("missing.png"))));
}

TEST_F(ImageProcessingTest, ATextFileIsNoValidImage)
{
    const QString text = writeFile(QStringLiteral("notes.txt"), "hello");
    const ImageProcessingResult removed = service.removeBackgroundNow(text);
    // Default options, so the failure can only come from the input.
    const ImageProcessingResult converted = service.convertImageNow(text, {});
    for (const auto& r : {removed, converted}) {
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, ImageProcessingError::invalidImage);
        EXPECT_EQ(r.errorDescription, "The file is not a valid image");
    }
}

TEST_F(ImageProcessingTest, ConversionNamesSizesAndFormats)
{
    const QString jpeg = writeImage(QStringLiteral("photo.jpeg"), {400, 300}, "jpeg");
    struct Case {
        Format format;
        const char* name;
        QByteArray readerFormat;
    };
    // HEIC is left to a test of its own, which can be skipped where no encoder exists.
    const Case cases[] = {
        {Format::png, "photo_converted.png", "png"},
        {Format::jpeg, "photo_converted.jpg", "jpeg"},
        {Format::tiff, "photo_converted.tiff", "tiff"},
        {Format::bmp, "photo_converted.bmp", "bmp"},
    };
    for (const Case& c : cases) {
        ImageConversionOptions options;
        options.format = c.format;
        // The longest side goes from 400 to 320, a factor of 0.8, so 300 becomes 240.
        options.maxDimension = 320;
        const ImageProcessingResult r = service.convertImageNow(jpeg, options);
        ASSERT_TRUE(r.ok()) << c.name << ": " << r.errorDescription.toStdString();
        EXPECT_EQ(QFileInfo(r.path).fileName(), QString::fromUtf8(c.name));
        EXPECT_TRUE(r.path.startsWith(TemporaryFileStorageService::root() + QLatin1Char('/')));
        QImageReader reader(r.path);
        EXPECT_EQ(reader.format(), c.readerFormat) << c.name;
        EXPECT_EQ(reader.size(), QSize(320, 240)) << c.name;
    }
    EXPECT_EQ(readFile(jpeg).size(), QFileInfo(jpeg).size());   // the input is untouched
    EXPECT_TRUE(QImageReader(jpeg).size() == QSize(400, 300));

    // TIFF is always LZW, whatever the quality says.
    ImageConversionOptions tiff;
    tiff.format = Format::tiff;
    tiff.compressionQuality = 0.1;
    const ImageProcessingResult t = service.convertImageNow(jpeg, tiff);
    ASSERT_TRUE(t.ok());
    // 5 is the number for LZW in TIFF's Compression tag; exif() asks for numbers, not names.
    EXPECT_EQ(exif(t.path, QStringLiteral("Compression")), "5");
}

TEST_F(ImageProcessingTest, HeicInAndOut)
{
    if (!heif::canEncode())
        GTEST_SKIP() << "this libheif has no HEVC encoder";
    ImageConversionOptions toHeic;
    toHeic.format = Format::heic;
    toHeic.compressionQuality = 0.6;
    const ImageProcessingResult heic = service.convertImageNow(writeImage(QStringLiteral("photo.png"), {64, 48}), toHeic);
    ASSERT_TRUE(heic.ok()) << heic.errorDescription.toStdString();
    EXPECT_EQ(QFileInfo(heic.path).fileName(), "photo_converted.heic");
    EXPECT_TRUE(heif::isHeifFile(heic.path));

    // A HEIC picture read back through libheif, converted to JPEG.
    const QString input = path(QStringLiteral("photo.heic"));
    // Copied under a plain name because the output is named after its input; the stem would
    // otherwise be "photo_converted" already.
    ASSERT_TRUE(QFile::copy(heic.path, input));
    EXPECT_TRUE(ImageProcessingService::isImageFile(input));
    ImageConversionOptions toJpeg;
    toJpeg.format = Format::jpeg;
    const ImageProcessingResult jpeg = service.convertImageNow(input, toJpeg);
    ASSERT_TRUE(jpeg.ok()) << jpeg.errorDescription.toStdString();
    EXPECT_EQ(QFileInfo(jpeg.path).fileName(), "photo_converted.jpg");
    const QImage back(jpeg.path);
    EXPECT_EQ(back.size(), QSize(64, 48));
    // Pixel (5, 5) lies in the dark quarter, which is 32 × 24 here. Two lossy encodings shift
    // colours a little, so any blue from 116 to 162 passes.
    EXPECT_LT(std::abs(qBlue(back.pixel(5, 5)) - 139), 24);   // dark blue corner survived
    // The size passed is a box to fit into, not the result: 64 × 48 keeps its shape and becomes 16
    // × 12.
    EXPECT_EQ(heif::read(input, QSize(16, 16)).size(), QSize(16, 12));
}

TEST_F(ImageProcessingTest, MetadataIsKeptOnlyWhenAsked)
{
    const QString jpeg = writeImage(QStringLiteral("trip.jpg"), {40, 20}, "jpeg");
    tag(jpeg);
    // Makes sure the tag was written; otherwise finding none after the conversion would prove
    // nothing.
    ASSERT_FALSE(exif(jpeg, QStringLiteral("GPSLatitude")).isEmpty());
    // The orientation is applied to the pixels.
    EXPECT_EQ(ImageProcessingService::loadImage(jpeg).size(), QSize(20, 40));

    for (const Format format : {Format::jpeg, Format::png, Format::tiff}) {
        ImageConversionOptions options;
        options.format = format;
        options.removeMetadata = false;
        const ImageProcessingResult kept = service.convertImageNow(jpeg, options);
        ASSERT_TRUE(kept.ok());
        const QString what = ImageConversionOptions::extension(format);
        EXPECT_TRUE(exif(kept.path, QStringLiteral("GPSLatitude")).startsWith(QStringLiteral("48.85")))
            << what.toStdString();
        // Upright pixels, so no turn is written again.
        EXPECT_EQ(QImageReader(kept.path).size(), QSize(20, 40)) << what.toStdString();
        // The pixels are already upright. A 6 left in the file would make a viewer turn the
        // picture a second time.
        const QString orientation = exif(kept.path, QStringLiteral("Orientation"));
        EXPECT_TRUE(orientation.isEmpty() || orientation == "1") << what.toStdString();

        // Only this flag differs from the conversion before, so a missing position is due to it.
        options.removeMetadata = true;
        const ImageProcessingResult bare = service.convertImageNow(jpeg, options);
        ASSERT_TRUE(bare.ok());
        EXPECT_EQ(exif(bare.path, QStringLiteral("GPSLatitude")), "") << what.toStdString();
        // exiftool puts this value together from latitude and longitude, so it would also show a
        // position left elsewhere in the file.
        EXPECT_EQ(exif(bare.path, QStringLiteral("GPSPosition")), "") << what.toStdString();
    }
}

TEST_F(ImageProcessingTest, APdfHasOnePagePerPicture)
{
    const QString first = writeImage(QStringLiteral("one.png"), {200, 100});
    const QString text = writeFile(QStringLiteral("two.txt"), "not a picture");
    const QString third = writeImage(QStringLiteral("three.jpg"), {100, 300}, "jpeg");

    // The name comes from the wall clock in seconds, so 1734260123456 ms becomes 1734260123.456.
    clock.setWallNow(QDateTime::fromMSecsSinceEpoch(qint64(1734260123456), Qt::UTC));
    // The text file in the middle is passed over without failing the whole PDF, so the third input
    // lands on page 2.
    const ImageProcessingResult pdf = service.createPDFNow({first, text, third});
    ASSERT_TRUE(pdf.ok()) << pdf.errorDescription.toStdString();
    EXPECT_EQ(QFileInfo(pdf.path).fileName(), "images_1734260123.456.pdf");
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                            QStringLiteral("-l"), QStringLiteral("2"),
                                                                            pdf.path}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // In input order, each page the picture's size at its resolution (72 per inch here).
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +200 x 100 pts")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +2 size: +100 x 300 pts")))) << info.toStdString();

    // A given name replaces the one made from the time, and the suffix is added to it.
    const ImageProcessingResult named = service.createPDFNow({first}, QStringLiteral("album"));
    ASSERT_TRUE(named.ok());
    EXPECT_EQ(QFileInfo(named.path).fileName(), "album.pdf");

    // An empty list and a list without a single readable picture are different errors.
    const ImageProcessingResult none = service.createPDFNow({});
    EXPECT_EQ(none.error, ImageProcessingError::noImagesProvided);
    EXPECT_EQ(none.errorDescription, "No images were provided");
    EXPECT_EQ(service.createPDFNow({text}).error, ImageProcessingError::pdfCreationFailed);
}

TEST_F(ImageProcessingTest, GrabCutFreesADiscFromItsBackground)
{
    const QString input = path(QStringLiteral("disc.jpg"));
    ASSERT_TRUE(discPicture({300, 240}).save(input, "jpeg", 95));
    const ImageProcessingResult r = service.removeBackgroundNow(input);
    ASSERT_TRUE(r.ok()) << r.errorDescription.toStdString();
    EXPECT_EQ(QFileInfo(r.path).fileName(), "disc_no_bg.png");
    const QImage out(r.path);
    // The loops below take their bounds from this image, and the fixed points need the full size,
    // so a wrong size stops the test first.
    ASSERT_EQ(out.size(), QSize(300, 240));
    EXPECT_TRUE(out.hasAlphaChannel());
    // Nothing of the border stays; the disc does.
    for (int x = 0; x < out.width(); ++x) {
        EXPECT_EQ(qAlpha(out.pixel(x, 0)), 0) << x;
        EXPECT_EQ(qAlpha(out.pixel(x, out.height() - 1)), 0) << x;
    }
    for (int y = 0; y < out.height(); ++y) {
        EXPECT_EQ(qAlpha(out.pixel(0, y)), 0) << y;
        EXPECT_EQ(qAlpha(out.pixel(out.width() - 1, y)), 0) << y;
    }
    EXPECT_EQ(qAlpha(out.pixel(150, 120)), 255);
    // The radius is 80, so a point 60 to the right of the centre is still inside the disc and has
    // to be fully opaque.
    EXPECT_EQ(qAlpha(out.pixel(150 + 60, 120)), 255);
    // The disc starts at x 70, which leaves this point 50 pixels outside it. A trace of alpha
    // below 8 is tolerated here, unlike on the border.
    EXPECT_LT(qAlpha(out.pixel(20, 120)), 8);   // background between the disc and the border
}

TEST_F(ImageProcessingTest, TheMaskersAnswersReachTheCaller)
{
    const QString input = writeImage(QStringLiteral("photo.jpg"), {40, 30}, "jpeg");
    // Neither a mask nor a message means that no foreground was found, which the service reports
    // with its own error.
    ImageProcessingService nothingFound(std::make_shared<FixedMasker>(ForegroundMasker::Mask{}));
    const ImageProcessingResult none = nothingFound.removeBackgroundNow(input);
    EXPECT_EQ(none.error, ImageProcessingError::backgroundRemovalFailed);
    EXPECT_EQ(none.errorDescription, "Failed to remove background from image");

    ImageProcessingService failing(
        std::make_shared<FixedMasker>(ForegroundMasker::Mask{{}, QStringLiteral("The model could not run")}));
    const ImageProcessingResult failed = failing.removeBackgroundNow(input);
    EXPECT_FALSE(failed.ok());
    // A message from the masker is passed on as it is and no error code is set. Callers therefore
    // have to ask ok(), since an empty error does not mean success.
    EXPECT_EQ(failed.error, std::nullopt);
    EXPECT_EQ(failed.errorDescription, "The model could not run");

    // Always PNG, half transparent where the mask says so.
    QImage half(40, 30, QImage::Format_Grayscale8);
    // The grey value becomes the alpha value unchanged, so 128 in the mask gives 128 in the
    // result.
    half.fill(128);
    ImageProcessingService halfMask(std::make_shared<FixedMasker>(ForegroundMasker::Mask{half, {}}));
    const ImageProcessingResult r = halfMask.removeBackgroundNow(input);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(QFileInfo(r.path).fileName(), "photo_no_bg.png");
    EXPECT_EQ(QImageReader(r.path).format(), "png");
    EXPECT_EQ(qAlpha(QImage(r.path).pixel(30, 20)), 128);
}

TEST_F(ImageProcessingTest, TheWorkRunsInTheBackgroundAndAnswersOnTheMainThread)
{
    const QString input = writeImage(QStringLiteral("photo.png"), {40, 30});
    std::optional<ImageProcessingResult> answer;
    // The callback writes to a local variable by reference, so it has to run before the test
    // returns; runPending() below sees to that.
    service.convertImage(input, {}, [&](const ImageProcessingResult& r) { answer = r; });
    EXPECT_FALSE(answer);   // the answer is queued for the main loop
    clock.runPending();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->ok());

    // Cleared so that the checks on the PDF cannot pass with the answer left from the conversion.
    answer.reset();
    clock.setWallNow(QDateTime::fromMSecsSinceEpoch(qint64(1734260123000), Qt::UTC));
    // Without a name the file is called after the time, as with createPDFNow(); the clock stands
    // on a whole second, hence the ".0".
    service.createPDF({input}, std::nullopt, [&](const ImageProcessingResult& r) { answer = r; });
    clock.runPending();
    ASSERT_TRUE(answer && answer->ok());
    EXPECT_EQ(QFileInfo(answer->path).fileName(), "images_1734260123.0.pdf");
}
