#include "PressEngine.h"

#include "platform/ImageHeif.h"
#include "platform/ImagingModule.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QtPdf/QPdfDocumentRenderOptions>

#include <cmath>
#include <memory>

namespace tindral::press {

namespace {

const QString kNotImageOrPdf = QStringLiteral("Not an image or PDF");
const QString kCantReadImage = QStringLiteral("Couldn't read this image");

struct PressFailure {
    QString message;
};

bool conformsTo(const QString& mimeType, const QString& parent)
{
    if (mimeType.isEmpty())
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    return type.isValid() ? type.inherits(parent) : mimeType == parent;
}

bool isImageType(const QString& mimeType)
{
    if (mimeType.startsWith(QLatin1String("image/")))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    for (const QString& parent : type.allAncestors())
        if (parent.startsWith(QLatin1String("image/")))
            return true;
    return false;
}

// The source's metadata as the image module reads it (through exiv2); empty where the
// module is missing.
class Metadata {
public:
    explicit Metadata(const QString& path)
        : m_module(imaging::functions()), m_data(m_module ? m_module->readMetadata(path) : nullptr)
    {
    }
    ~Metadata()
    {
        if (m_data)
            m_module->freeMetadata(m_data);
    }
    Metadata(const Metadata&) = delete;
    Metadata& operator=(const Metadata&) = delete;

    bool any() const { return m_data && m_module->hasMetadata(m_data); }
    // Without what no longer describes the written pixels.
    void dropDescriptive()
    {
        if (m_data)
            m_module->dropDescriptiveMetadata(m_data);
    }
    bool writeInto(const QString& path) const { return m_data && m_module->writeMetadata(path, m_data); }
    QByteArray exifBlock() const { return m_data ? m_module->exifBlock(m_data) : QByteArray(); }
    QByteArray xmpPacket() const { return m_data ? m_module->xmpPacket(m_data) : QByteArray(); }

private:
    const imaging::Functions* m_module;
    imaging::PictureMetadata* m_data;
};

// Lanczos through the image module; Qt's smooth scaling where the module is missing.
// Takes the source over and lets it go as soon as it is converted, so a large decode is not
// held twice while the smaller picture is made.
QImage scaleTo(QImage source, QSize target)
{
    if (source.size() == target)
        return source;
    if (const imaging::Functions* module = imaging::functions()) {
        const bool alpha = source.hasAlphaChannel();
        const QImage::Format format = alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGB888;
        const QColorSpace space = source.colorSpace();
        const QImage in = std::move(source).convertToFormat(format);
        source = QImage();
        QImage out(target, format);
        if (!out.isNull() && module->lanczos(in, &out)) {
            out.setColorSpace(space);
            return out;
        }
        return in.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return source.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QSize limitedSize(QSize size, int limit)
{
    const int longest = std::max(size.width(), size.height());
    if (limit <= 0 || longest <= limit)
        return size;
    const double s = double(limit) / longest;
    return QSize(std::max(1, int(std::lround(size.width() * s))), std::max(1, int(std::lround(size.height() * s))));
}

QImage onWhite(const QImage& page)
{
    QImage out(page.size(), QImage::Format_RGB32);
    if (out.isNull())
        return {};
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, page);
    return out;
}

// The image as JPEG at `quality` and back, so a rebuilt PDF holds the chosen compression.
QImage recompressed(const QImage& image, double quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(0, int(std::lround(quality * 100)), 100));
    if (!writer.write(image))
        return image;
    QImage back;
    if (!back.loadFromData(bytes, "jpeg"))
        return image;
    return back;
}

void writeImage(const QImage& image, PressFormat format, const Metadata* metadata, const QString& path, double quality)
{
    const QString label = pressFormatLabel(format);
    if (format == PressFormat::heic) {
        if (!heif::canEncode())
            throw PressFailure{label + QStringLiteral(" isn't supported here")};
        const QByteArray bytes = metadata ? heif::encode(image, quality, metadata->exifBlock(), metadata->xmpPacket())
                                          : heif::encode(image, quality);
        QFile f(path);
        if (bytes.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            throw PressFailure{QStringLiteral("Couldn't write ") + label};
        return;
    }
    QImageWriter writer(path, format == PressFormat::png ? "png" : "jpeg");
    if (!writer.canWrite())
        throw PressFailure{label + QStringLiteral(" isn't supported here")};
    if (format != PressFormat::png)
        writer.setQuality(qBound(0, int(std::lround(quality * 100)), 100));
    if (!writer.write(format == PressFormat::jpeg && image.hasAlphaChannel() ? onWhite(image) : image))
        throw PressFailure{QStringLiteral("Couldn't write ") + label};
    writer.device()->close();
    if (metadata && metadata->any())
        metadata->writeInto(path);
}

// One PDF of `pages`, each on a page of its size in points, zero margins.
void writePdfPages(const QString& path, const QList<QPair<QImage, QSizeF>>& pages, double quality)
{
    if (pages.isEmpty())
        throw PressFailure{QStringLiteral("No pages to export")};
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Tindral"));
    writer.setResolution(72);
    bool first = true;
    QPainter painter;
    for (const auto& [image, points] : pages) {
        const QPageSize size(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        if (first) {
            if (!painter.begin(&writer))
                throw PressFailure{QStringLiteral("Couldn't write PDF")};
            first = false;
        } else if (!writer.newPage()) {
            throw PressFailure{QStringLiteral("Couldn't write PDF")};
        }
        const QRectF target(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        painter.drawImage(target, recompressed(image, quality));
    }
    if (first || !painter.end())
        throw PressFailure{QStringLiteral("Couldn't write PDF")};
}

QImage renderPage(QPdfDocument& document, int page, double scale)
{
    const QSize pixels = pageBitmapSize(document.pagePointSize(page), scale);
    if (!pixels.isValid())
        return {};
    const QImage rendered = document.render(page, pixels);
    if (rendered.isNull())
        return {};
    return onWhite(rendered);
}

QStringList convertPdf(const ConvertRequest& r, const QString& base, const Progress& progress)
{
    QPdfDocument document;
    if (document.load(r.sourcePath) != QPdfDocument::Error::None || document.pageCount() < 1)
        throw PressFailure{QStringLiteral("Couldn't read this PDF")};
    const int count = document.pageCount();
    const QDir out(r.outputFolder);
    if (r.options.format == PressFormat::pdf) {
        QList<QPair<QImage, QSizeF>> pages;
        for (int i = 0; i < count; ++i) {
            const QSizeF points = document.pagePointSize(i);
            QImage image = renderPage(document, i, pageScale(points, r.options.resize, true));
            if (image.isNull())
                continue;
            pages.append({std::move(image), points});
            progress(0.05 + 0.8 * (i + 1) / count);
        }
        if (pages.isEmpty())
            throw PressFailure{QStringLiteral("No pages to export")};
        const QString path = out.filePath(base + QStringLiteral(".pdf"));
        writePdfPages(path, pages, r.options.quality);
        return {path};
    }
    QStringList urls;
    const QString ext = pressFormatExtension(r.options.format);
    for (int i = 0; i < count; ++i) {
        const QSizeF points = document.pagePointSize(i);
        const QImage image = renderPage(document, i, pageScale(points, r.options.resize, false));
        if (image.isNull())
            continue;
        const QString name = count == 1 ? base + QLatin1Char('.') + ext
                                        : base + QLatin1Char('-') + QString::number(i + 1) + QLatin1Char('.') + ext;
        const QString path = out.filePath(name);
        writeImage(image, r.options.format, nullptr, path, r.options.quality);
        urls << path;
        progress(0.05 + 0.9 * (i + 1) / count);
    }
    if (urls.isEmpty())
        throw PressFailure{QStringLiteral("No pages to export")};
    return urls;
}

QStringList convertImage(const ConvertRequest& r, const QString& base, const Progress& progress, bool* altered)
{
    const bool heifSource = heif::isHeifFile(r.sourcePath);
    if (!heifSource) {
        QImageReader probe(r.sourcePath);
        if (!probe.canRead())
            throw PressFailure{kNotImageOrPdf};
    }
    progress(0.2);
    const int limit = pressResizeLimit(r.options.resize);
    LoadedImage loaded = loadImage(r.sourcePath, limit);
    if (!loaded.error.isEmpty())
        throw PressFailure{loaded.error};
    progress(0.55);

    const int sourceLongest = std::max(loaded.sourceSize.width(), loaded.sourceSize.height());
    const int outLongest = std::max(loaded.image.width(), loaded.image.height());
    *altered = outLongest < sourceLongest;

    const QDir out(r.outputFolder);
    const QString path = out.filePath(base + QLatin1Char('.') + pressFormatExtension(r.options.format));
    Metadata metadata(r.sourcePath);
    if (r.options.stripMetadata && metadata.any())
        *altered = true;
    if (r.options.format == PressFormat::pdf) {
        writePdfPages(path, {{loaded.image, QSizeF(loaded.image.size())}}, r.options.quality);
    } else if (r.options.stripMetadata) {
        writeImage(loaded.image, r.options.format, nullptr, path, r.options.quality);
    } else {
        metadata.dropDescriptive();
        writeImage(loaded.image, r.options.format, &metadata, path, r.options.quality);
    }
    progress(0.95);
    return {path};
}

} // namespace

QString exportPdf(const QString& path, const QList<RenderedPage>& pages, double quality)
{
    QList<QPair<QImage, QSizeF>> list;
    for (const RenderedPage& p : pages)
        list.append({p.image, p.points});
    try {
        writePdfPages(path, list, quality);
    } catch (const PressFailure& failure) {
        return failure.message;
    }
    return {};
}

double pageScale(QSizeF points, PressResize resize, bool toPdf)
{
    const double cap = toPdf ? 3.0 : 4.0;
    const int limit = pressResizeLimit(resize);
    if (limit == 0)
        return toPdf ? 1.5 : 2.0;
    const double longest = std::max(points.width(), points.height());
    if (!(longest > 1))
        return cap;
    return std::min(limit / longest, cap);
}

QSize pageBitmapSize(QSizeF points, double scale)
{
    double w = points.width() * scale;
    double h = points.height() * scale;
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0) || !(scale > 0))
        return {};
    // Scaled down uniformly into the budget.
    const double area = std::max(1.0, std::trunc(w)) * std::max(1.0, std::trunc(h));
    if (area > double(kPixelBudget)) {
        const double s = std::sqrt(double(kPixelBudget) / area);
        w *= s;
        h *= s;
    }
    return QSize(std::max(1, int(w)), std::max(1, int(h)));
}

LoadedImage loadImage(const QString& path, int limit)
{
    LoadedImage result;
    if (heif::isHeifFile(path)) {
        QImage image = heif::read(path);
        if (image.isNull()) {
            result.error = kCantReadImage;
            return result;
        }
        result.sourceSize = image.size();
        if (qint64(image.width()) * image.height() > kPixelBudget) {
            result.error = kCantReadImage;
            return result;
        }
        const QSize target = limitedSize(image.size(), limit);
        result.image = scaleTo(std::move(image), target);
        return result;
    }
    // Decodes above the budget are refused by the reader itself (4 bytes a pixel).
    static const bool budgetSet = [] {
        QImageReader::setAllocationLimit(int(std::max<qint64>(QImageReader::allocationLimit(), kPixelBudget * 4 / (1024 * 1024) + 1)));
        return true;
    }();
    (void)budgetSet;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    result.sourceSize = stored;
    if (stored.isValid() && qint64(stored.width()) * stored.height() > kPixelBudget) {
        result.error = kCantReadImage;
        return result;
    }
    QSize target;
    if (stored.isValid()) {
        target = limitedSize(stored, limit);
        if (target != stored && reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            // The decoder scales by 1/2, 1/4 or 1/8 for nothing; the last step is Lanczos. The
            // size asked is the source divided down (rounded down), so the reader picks exactly
            // that factor rather than a smaller one that it would then scale itself.
            int denom = 1;
            while (denom < 8 && stored.width() / (2 * denom) >= target.width() &&
                   stored.height() / (2 * denom) >= target.height())
                denom *= 2;
            if (denom > 1)
                reader.setScaledSize(QSize(stored.width() / denom, stored.height() / denom));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        result.error = kCantReadImage;
        return result;
    }
    // The reader has applied the orientation; the target turns with it.
    const QImageIOHandler::Transformations turn = reader.transformation();
    if (!stored.isValid()) {
        // Size unknown until decoded: decoded whole, then held to the limit.
        result.sourceSize = image.size();
        if (qint64(image.width()) * image.height() > kPixelBudget) {
            result.error = kCantReadImage;
            return result;
        }
        target = limitedSize(image.size(), limit);
    } else if (turn & QImageIOHandler::TransformationRotate90) {
        target.transpose();
    }
    result.image = scaleTo(std::move(image), target);
    return result;
}

ConvertResult convert(const ConvertRequest& r, const Progress& progress)
{
    ConvertResult result;
    try {
        const QString base = QFileInfo(r.sourcePath).completeBaseName().isEmpty()
                                 ? QFileInfo(r.sourcePath).fileName()
                                 : QFileInfo(r.sourcePath).fileName().section(QLatin1Char('.'), 0, -2);
        if (conformsTo(r.sourceType, QStringLiteral("application/pdf")))
            result.outputs = convertPdf(r, base.isEmpty() ? QFileInfo(r.sourcePath).fileName() : base, progress);
        else if (r.sourceType.isEmpty() || isImageType(r.sourceType))
            result.outputs = convertImage(r, base.isEmpty() ? QFileInfo(r.sourcePath).fileName() : base, progress,
                                          &result.altered);
        else
            throw PressFailure{kNotImageOrPdf};
    } catch (const PressFailure& failure) {
        result.outputs.clear();
        result.error = failure.message;
    } catch (const std::exception&) {
        result.outputs.clear();
        result.error = QStringLiteral("Couldn't convert");
    }
    return result;
}

} // namespace tindral::press
