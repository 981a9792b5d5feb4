/*
 * Removes backgrounds, converts images and binds them into a PDF, leaving each result as a new
 * file in the temporary storage. The methods ending in `Now` do the work on the calling thread:
 * load the picture, change its pixels, encode it in memory, then write the bytes through
 * `writeResult`. Their counterparts without the suffix run the same code through the scheduler and
 * hand the result to a callback. Failures travel as result values: a null image or an empty byte
 * array from a helper becomes an ImageProcessingError in the caller. Optional pieces such as the
 * imaging module and exiftool may be absent, and each step that uses them has its own answer to
 * that.
 */
#include "ImageProcessingService.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "platform/ImageHeif.h"
#include "platform/ImagingModule.h"
#include "shelf/TemporaryFileStorageService.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>


namespace tindral {

QString localizedDescription(ImageProcessingError error)
{
    // There is no default case, so the compiler can warn when a new error has no text. The empty
    // string after the switch serves values outside the enumeration.
    switch (error) {
    case ImageProcessingError::invalidImage:
        return QStringLiteral("The file is not a valid image");
    case ImageProcessingError::backgroundRemovalFailed:
        return QStringLiteral("Failed to remove background from image");
    case ImageProcessingError::conversionFailed:
        return QStringLiteral("Failed to convert image format");
    case ImageProcessingError::pdfCreationFailed:
        return QStringLiteral("Failed to create PDF from images");
    case ImageProcessingError::noImagesProvided:
        return QStringLiteral("No images were provided");
    case ImageProcessingError::saveFailed:
        return QStringLiteral("Failed to save processed file");
    }
    return {};
}

QString ImageConversionOptions::extension(ImageFormat format)
{
    // Without the dot, which `convertImageNow` adds. The JPEG suffix "jpg" differs from the name
    // "jpeg" that the image writer expects.
    switch (format) {
    case ImageFormat::png:
        return QStringLiteral("png");
    case ImageFormat::jpeg:
        return QStringLiteral("jpg");
    case ImageFormat::heic:
        return QStringLiteral("heic");
    case ImageFormat::tiff:
        return QStringLiteral("tiff");
    case ImageFormat::bmp:
        return QStringLiteral("bmp");
    }
    return QStringLiteral("png");
}

namespace {

std::optional<QString> writeResult(const QByteArray& bytes, const QString& name)
{
    return TemporaryFileStorageService().createTempFileNow(TempFileType::data(bytes, name));
}

// The bitmap alone: no text chunks, no colour profile (the pixels turned into sRGB first).
QImage bareBitmap(const QImage& image)
{
    QImage pixels = image;
    // The colours must be converted while the profile is still attached. Once it is gone, the
    // numbers will be read as sRGB, and pixels from a wider space would change their look.
    if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb))
        pixels.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    const QImage::Format format = pixels.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    pixels = pixels.convertToFormat(format);
    // Format conversion carries text and profile along, so the pixels move into a newly made image
    // that has neither.
    QImage bare(pixels.size(), format);
    // Both possible formats use four bytes per pixel, so width * 4 covers a whole line.
    for (int y = 0; y < pixels.height(); ++y)
        memcpy(bare.scanLine(y), pixels.constScanLine(y), size_t(pixels.width()) * 4);
    return bare;
}

// Pictures without an alpha channel in their file format are laid on white.
QImage flattened(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image;
    QImage out(image.size(), QImage::Format_RGB32);
    // The canvas takes the picture's colour space, so the copied colour values keep their meaning.
    out.setColorSpace(image.colorSpace());
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

// Carries the source's metadata (EXIF, GPS, XMP, IPTC) over to the result with exiftool,
// except the orientation (the pixels are already upright). Best effort: a format exiftool
// cannot write (BMP) keeps none.
void copyMetadata(const QString& from, const QString& to)
{
    QProcess p;
    // An empty input, so the tool cannot sit waiting for something to be typed.
    p.setStandardInputFile(QProcess::nullDevice());
    // Both paths are absolute, so neither can be read as an option.
    p.start(QStringLiteral("/usr/bin/exiftool"),
            {QStringLiteral("-q"), QStringLiteral("-q"), QStringLiteral("-overwrite_original"),
             QStringLiteral("-TagsFromFile"), QFileInfo(from).absoluteFilePath(), QStringLiteral("-all:all"),
             QStringLiteral("--Orientation"), QFileInfo(to).absoluteFilePath()});
    // Blocks the calling thread for up to 60 seconds. A missing tool also ends here, because
    // waiting for a process that did not start returns false. The outcome is just logged, so the
    // converted file still counts as a success.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        diag::warning(QStringLiteral("ImageProcessingService: metadata not copied to ") + to);
}

} // namespace

// ---- GrabCut ----------------------------------------------------------------------------

ForegroundMasker::Mask GrabCutForegroundMasker::foregroundMask(const QImage& image)
{
    // A null picture gives an empty mask without an error text, which `removeBackgroundNow`
    // reports as backgroundRemovalFailed.
    if (image.isNull())
        return {};
    const imaging::Functions* module = imaging::functions();
    // This text reaches the user as it stands, because `removeBackgroundNow` passes on a masker's
    // own error.
    if (!module)
        return {{}, QStringLiteral("The image module is not installed")};
    Mask result;
    result.mask = module->grabCutMask(image, &result.error);
    return result;
}

// ---- the service ------------------------------------------------------------------------

ImageProcessingService::ImageProcessingService(std::shared_ptr<ForegroundMasker> masker)
    : m_masker(masker ? std::move(masker) : std::make_shared<GrabCutForegroundMasker>())
{
}

QString ImageProcessingService::stem(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot alone: "photo.final.png" gives "photo.final". A dot in first place does
    // not count, so ".hidden" stays whole instead of becoming empty.
    return dot > 0 ? name.left(dot) : name;
}

QString ImageProcessingService::pdfName(double seconds)
{
    // Writes the fewest digits that still identify the value. Whole seconds then have no fraction
    // and get ".0": 12 gives "images_12.0.pdf", while 12.5 gives "images_12.5.pdf".
    QString number = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    return QStringLiteral("images_") + number + QStringLiteral(".pdf");
}

QImage ImageProcessingService::loadImage(const QString& path)
{
    if (heif::isHeifFile(path))
        return heif::read(path);
    QImageReader reader(path);
    // Applies the orientation stored in the file, so later steps work on upright pixels. That is
    // why `copyMetadata` must leave the orientation out: a viewer would turn the picture a second
    // time.
    reader.setAutoTransform(true);
    return reader.read();
}

bool ImageProcessingService::isImageFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (!type.isValid())
        return false;
    if (type.name().startsWith(QLatin1String("image/")))
        return true;
    // Some types are named outside "image/" yet derive from an image type, so the whole ancestry
    // is searched.
    for (const QString& parent : type.allAncestors())
        if (parent.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

QImage ImageProcessingService::resizeImage(const QImage& image, double maxDimension)
{
    // A limit of zero or below means no limit, and the picture comes back unchanged.
    if (image.isNull() || maxDimension <= 0)
        return image;
    const int longest = std::max(image.width(), image.height());
    if (maxDimension >= longest)
        return image;   // never enlarged
    // One factor serves both sides, which keeps the proportions: 4000 × 3000 with a limit of 1280
    // gives 0.32 and 1280 × 960. The lower bound of 1 matters for thin pictures: 2000 × 1 at 320
    // would otherwise round to a height of 0.
    const float scale = float(maxDimension / longest);
    const QSize target(std::max(1, qRound(image.width() * scale)), std::max(1, qRound(image.height() * scale)));
    const bool alpha = image.hasAlphaChannel();
    // Alpha is resampled premultiplied, so transparent pixels lend no colour to the edges.
    const QImage source = image.convertToFormat(alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888);
    QImage out(target, source.format());
    const imaging::Functions* module = imaging::functions();
    // Without the module Qt's own smooth scaling does the job, so resizing does not depend on it.
    if (!module)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // If the resampling fails, the caller gets the picture at its full size rather than an error.
    if (!module->lanczos(source, &out))
        return image;
    if (alpha) {
        // Lanczos rings: keep every colour channel within its alpha.
        for (int y = 0; y < out.height(); ++y) {
            // Bytes lie in the order R, G, B, A, so px[3] is the alpha. Premultiplied colour may
            // not exceed it: a red of 112 over an alpha of 100 is cut to 100, or it would leave
            // the valid range when the alpha is divided out again.
            uchar* px = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x, px += 4)
                for (int c = 0; c < 3; ++c)
                    px[c] = std::min(px[c], px[3]);
        }
    }
    // `out` was created empty and knows nothing of the source's colour space. Without this line a
    // picture with a profile would be encoded as if it had none.
    out.setColorSpace(image.colorSpace());
    return out.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QByteArray ImageProcessingService::encodeImage(const QImage& image, ImageConversionOptions::ImageFormat format,
                                               double quality)
{
    using F = ImageConversionOptions::ImageFormat;
    if (image.isNull())
        return {};
    // HEIC has its own encoder and returns before the writer is set up. Its case in the switch
    // below is there to cover the enumeration.
    if (format == F::heic)
        return heif::encode(image, quality);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer;
    writer.setDevice(&buffer);
    QImage pixels = image;
    switch (format) {
    case F::png:
        writer.setFormat("png");
        break;
    case F::jpeg:
        writer.setFormat("jpeg");
        // Maps the fraction to the writer's scale of 0 to 100, so 0.85 becomes 85, and values
        // outside 0 to 1 are held at the ends.
        writer.setQuality(qBound(0, qRound(quality * 100), 100));
        pixels = flattened(image);
        break;
    case F::tiff:
        writer.setFormat("tiff");
        writer.setCompression(1);   // LZW
        break;
    case F::bmp:
        writer.setFormat("bmp");
        pixels = flattened(image);
        break;
    case F::heic:
        break;
    }
    // Whatever was already written to the buffer is dropped, so callers can take empty bytes as
    // the one sign of failure.
    if (!writer.write(pixels))
        return {};
    return bytes;
}

ImageProcessingResult ImageProcessingService::removeBackgroundNow(const QString& path) const
{
    const QImage image = loadImage(path);
    if (image.isNull())
        return ImageProcessingResult::failure(ImageProcessingError::invalidImage);
    const ForegroundMasker::Mask found = m_masker->foregroundMask(image);
    // Checked before the mask itself, so that the masker's specific message wins over the general
    // error below.
    if (!found.error.isEmpty())
        return {{}, std::nullopt, found.error};   // the masker's own failure, as it said it
    // The loop below reads the mask at the picture's own coordinates, so a smaller mask would be
    // read past its end.
    if (found.mask.isNull() || found.mask.size() != image.size())
        return ImageProcessingResult::failure(ImageProcessingError::backgroundRemovalFailed);
    // One byte per pixel, which the loop relies on when it indexes the mask line by x.
    const QImage mask = found.mask.convertToFormat(QImage::Format_Grayscale8);
    // Colours are not premultiplied in this format, so the alpha can change while red, green and
    // blue stay as they are.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uchar* m = mask.constScanLine(y);
        // The mask scales the alpha that is already there: 255 under a mask of 128 gives 128, 200
        // gives 200 * 128 / 255 = 100, and 0 stays 0. Parts that were transparent before cannot
        // become visible.
        for (int x = 0; x < out.width(); ++x)
            px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), qAlpha(px[x]) * m[x] / 255);
    }
    // PNG whatever the source format was, because the result needs an alpha channel. The quality
    // argument has no effect on it.
    const QByteArray png = encodeImage(out, ImageConversionOptions::ImageFormat::png, 1);
    if (png.isEmpty())
        return ImageProcessingResult::failure(ImageProcessingError::saveFailed);
    const auto written = writeResult(png, stem(path) + QStringLiteral("_no_bg.png"));
    if (!written)
        return ImageProcessingResult::failure(ImageProcessingError::saveFailed);
    return ImageProcessingResult::success(*written);
}

ImageProcessingResult ImageProcessingService::convertImageNow(const QString& path,
                                                              const ImageConversionOptions& options) const
{
    QImage image = loadImage(path);
    if (image.isNull())
        return ImageProcessingResult::failure(ImageProcessingError::invalidImage);
    // Resizing comes before the stripping, so `bareBitmap` copies the smaller picture and its
    // result goes to the encoder untouched.
    if (options.maxDimension)
        image = resizeImage(image, *options.maxDimension);
    if (options.removeMetadata)
        image = bareBitmap(image);
    const QByteArray bytes = encodeImage(image, options.format, options.compressionQuality);
    if (bytes.isEmpty())
        return ImageProcessingResult::failure(ImageProcessingError::conversionFailed);
    // The suffix follows the target format, not the source: "a.png" converted to JPEG becomes
    // "a_converted.jpg".
    const auto written =
        writeResult(bytes, stem(path) + QStringLiteral("_converted.") + ImageConversionOptions::extension(options.format));
    if (!written)
        return ImageProcessingResult::failure(ImageProcessingError::saveFailed);
    // Must come last, since exiftool edits a finished file on disk. The tags are read from the
    // original, because the encoded pixels do not carry them all. BMP is left out, as the tool
    // cannot write it.
    if (!options.removeMetadata && options.format != ImageConversionOptions::ImageFormat::bmp)
        copyMetadata(path, *written);
    return ImageProcessingResult::success(*written);
}

ImageProcessingResult ImageProcessingService::createPDFNow(const QStringList& paths,
                                                           const std::optional<QString>& fileName) const
{
    if (paths.isEmpty())
        return ImageProcessingResult::failure(ImageProcessingError::noImagesProvided);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Tindral"));
    QPainter painter;
    int pages = 0;
    for (const QString& path : paths) {
        const QImage image = loadImage(path);
        // A picture that does not load costs its page, not the document. If none loads, the page
        // count stays 0 and the whole call fails after the loop.
        if (image.isNull())
            continue;   // skipped without a word
        // One picture per page, the page the picture's size in points (72 per inch unless
        // the file gives its resolution).
        // (Files store whole dots per metre; resolutions are whole dots per inch.)
        const double dpiX = image.dotsPerMeterX() > 0 ? std::max(1, qRound(image.dotsPerMeterX() * 0.0254)) : 72.0;
        // A file saved at 300 dots per inch stores 11811 per metre, and 11811 * 0.0254 = 299.9994
        // rounds back to 300. The lower bound of 1 prevents a division by zero when a tiny
        // resolution rounds to 0.
        const double dpiY = image.dotsPerMeterY() > 0 ? std::max(1, qRound(image.dotsPerMeterY() * 0.0254)) : 72.0;
        // 1500 pixels at 300 dots per inch make a page 360 points wide, which is 5 inches. The
        // axes are handled apart, as their resolutions may differ.
        const QSizeF points(image.width() * 72.0 / dpiX, image.height() * 72.0 / dpiY);
        // An exact match keeps Qt from snapping to a standard paper size that is merely close.
        const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
        const QPageLayout layout(size, QPageLayout::Portrait, QMarginsF());
        // A layout applies to the page started next, so it has to be set before `begin` or
        // `newPage`.
        writer.setPageLayout(layout);
        // Painting begins with the first picture that loads, and `begin` opens page one itself.
        // Calling `newPage` there as well would put an empty page in front.
        if (pages == 0) {
            if (!painter.begin(&writer))
                return ImageProcessingResult::failure(ImageProcessingError::pdfCreationFailed);
        } else if (!writer.newPage()) {
            return ImageProcessingResult::failure(ImageProcessingError::pdfCreationFailed);
        }
        // Width and height are those of the current page in the writer's own units, and the
        // margins are zero, so the picture fills the page.
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())), image);
        ++pages;
    }
    if (pages == 0)
        return ImageProcessingResult::failure(ImageProcessingError::pdfCreationFailed);
    // Ending the painter completes the document in the buffer; before that the bytes are not a
    // whole PDF.
    painter.end();
    if (bytes.isEmpty())
        return ImageProcessingResult::failure(ImageProcessingError::pdfCreationFailed);
    QString name = fileName ? *fileName
                            : pdfName(double(Scheduler::shared().wallNow().toMSecsSinceEpoch()) / 1000.0);
    // The check is case-sensitive: "scan" becomes "scan.pdf", and "scan.pdf" stays as it is.
    if (!name.endsWith(QLatin1String(".pdf")))
        name += QStringLiteral(".pdf");
    const auto written = writeResult(bytes, name);
    if (!written)
        return ImageProcessingResult::failure(ImageProcessingError::saveFailed);
    return ImageProcessingResult::success(*written);
}

namespace {
template<typename Work>
void inBackground(Work work, ImageProcessingService::Done done)
{
    // Both closures own the result, so it outlives this function and the work itself. The second
    // one reads what the first wrote and relies on the scheduler to run them in that order.
    auto result = std::make_shared<ImageProcessingResult>();
    Scheduler::shared().background([result, work = std::move(work)] { *result = work(); },
                                   [result, done = std::move(done)] {
                                       if (done)
                                           done(*result);
                                   });
}
} // namespace

void ImageProcessingService::removeBackground(const QString& path, Done done) const
{
    // The closure holds a copy of the service and of the path, so the caller may drop both before
    // the work is done. The copies share one masker, which may therefore serve several jobs at
    // once.
    inBackground([self = *this, path] { return self.removeBackgroundNow(path); }, std::move(done));
}

void ImageProcessingService::convertImage(const QString& path, const ImageConversionOptions& options, Done done) const
{
    inBackground([self = *this, path, options] { return self.convertImageNow(path, options); }, std::move(done));
}

void ImageProcessingService::createPDF(const QStringList& paths, const std::optional<QString>& fileName,
                                       Done done) const
{
    // The name is taken now, on the scheduler's thread, from its clock.
    const QString name =
        fileName ? *fileName : pdfName(double(Scheduler::shared().wallNow().toMSecsSinceEpoch()) / 1000.0);
    // The name is filled in by now, so `createPDFNow` does not read the clock on the worker; it
    // does so only when called directly without a name.
    inBackground([self = *this, paths, name] { return self.createPDFNow(paths, name); }, std::move(done));
}

} // namespace tindral
