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
#include <QSaveFile>
#include <QtPdf/QPdfDocumentRenderOptions>

#include <cmath>
#include <cstring>
#include <memory>

namespace tindral::press {

namespace {

const QString kNotImageOrPdf = QStringLiteral("Not an image or PDF");
const QString kCantReadImage = QStringLiteral("Couldn't read this image");

struct PressFailure {
    QString message;
};

// Throws when the store has asked the conversion to stop.
void checkStop(const ConvertRequest& r)
{
    if (r.stop && r.stop->load(std::memory_order_relaxed))
        throw PressFailure{QStringLiteral("Cancelled")};
}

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

// What a format without transparency is given: a transparent picture put on white first. The
// JPG writer and the pages of a PDF both take it from here.
QImage opaque(const QImage& image)
{
    return image.hasAlphaChannel() ? onWhite(image) : image;
}

// The page's picture as one JPEG at `quality`, flattened on white; empty when it can't be
// encoded. This is what a PDF page holds, byte for byte.
QByteArray pageJpeg(const QImage& image, double quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(0, int(std::lround(quality * 100)), 100));
    if (!writer.write(opaque(image)))
        return {};
    return bytes;
}

struct JpegFrame {
    int width = 0, height = 0, components = 0;
};

// Walks a JPEG's markers from the start of image to its end: the frame header's size and
// components, and whether the stream reaches its end-of-image marker. A file cut short never
// does, whatever the decoder makes of the part it got (an Exif thumbnail's own end marker lies
// inside its segment and is skipped with it).
bool walkJpeg(const uchar* d, qint64 n, JpegFrame* frame)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return false;
    qint64 i = 2;
    while (i < n) {
        if (d[i] != 0xFF)
            return false;
        while (i < n && d[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = d[i++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        const int length = (d[i] << 8) | d[i + 1];
        if (length < 2 || i + length > n)
            return false;
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof && frame && length >= 8) {
            frame->height = (d[i + 3] << 8) | d[i + 4];
            frame->width = (d[i + 5] << 8) | d[i + 6];
            frame->components = d[i + 7];
        }
        i += length;
        if (marker == 0xDA) {
            // Entropy-coded data up to the next marker: stuffed zeros and restarts belong to it.
            for (;;) {
                const auto* at = static_cast<const uchar*>(std::memchr(d + i, 0xFF, size_t(n - i)));
                if (!at || at + 1 >= d + n)
                    return false;
                i = at - d;
                const uchar next = d[i + 1];
                if (next == 0xFF)
                    ++i;
                else if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                    i += 2;
                else
                    break;
            }
        }
    }
    return false;
}

bool jpegFileComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (const uchar* mapped = size > 0 ? file.map(0, size) : nullptr)
        return walkJpeg(mapped, size, nullptr);
    const QByteArray bytes = file.readAll();
    return walkJpeg(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), nullptr);
}

QByteArray pdfNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.contains('.') && (text.endsWith('0') || text.endsWith('.')))
        text.chop(1);
    return text;
}

// A page of a written PDF: its picture as JPEG bytes, drawn over the whole page.
struct PdfPage {
    QByteArray jpeg;
    QSizeF points;
};

// Writes the PDF: each page one image stored as the JPEG it is given (DCTDecode, never
// decoded and encoded again), zero margins. The file appears whole or not at all.
void writePdfFile(const QString& path, const QList<PdfPage>& pages)
{
    if (pages.isEmpty())
        throw PressFailure{QStringLiteral("No pages to export")};
    const PressFailure failure{QStringLiteral("Couldn't write PDF")};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure;
    QList<qint64> offsets;   // of objects 1…n
    qint64 written = 0;
    bool ok = true;
    const auto put = [&](const QByteArray& bytes) {
        ok = ok && file.write(bytes) == bytes.size();
        written += bytes.size();
    };
    const auto begin = [&](int object) {
        if (offsets.size() < object)
            offsets.resize(object);
        offsets[object - 1] = written;
        put(QByteArray::number(object) + " 0 obj\n");
    };
    const int count = int(pages.size());
    // 1 catalogue, 2 page tree, 3 info; then per page: page, image, contents.
    const auto pageObject = [](int k) { return 4 + 3 * k; };
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    begin(1);
    put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    begin(2);
    QByteArray kids;
    for (int k = 0; k < count; ++k)
        kids += QByteArray::number(pageObject(k)) + " 0 R ";
    put("<< /Type /Pages /Kids [ " + kids + "] /Count " + QByteArray::number(count) + " >>\nendobj\n");
    begin(3);
    put("<< /Creator (Tindral) /Producer (Tindral) >>\nendobj\n");
    for (int k = 0; k < count; ++k) {
        const PdfPage& page = pages.at(k);
        JpegFrame frame;
        if (!walkJpeg(reinterpret_cast<const uchar*>(page.jpeg.constData()), page.jpeg.size(), &frame) ||
            frame.width <= 0 || frame.height <= 0 || (frame.components != 1 && frame.components != 3))
            throw failure;
        const QByteArray w = pdfNumber(page.points.width());
        const QByteArray h = pdfNumber(page.points.height());
        begin(pageObject(k));
        put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + ' ' + h + "] /Resources << /XObject << /Im0 " +
            QByteArray::number(pageObject(k) + 1) + " 0 R >> >> /Contents " + QByteArray::number(pageObject(k) + 2) +
            " 0 R >>\nendobj\n");
        begin(pageObject(k) + 1);
        put("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(frame.width) + " /Height " +
            QByteArray::number(frame.height) + (frame.components == 1 ? " /ColorSpace /DeviceGray" : " /ColorSpace /DeviceRGB") +
            " /BitsPerComponent 8 /Filter /DCTDecode /Length " + QByteArray::number(page.jpeg.size()) + " >>\nstream\n");
        put(page.jpeg);
        put("\nendstream\nendobj\n");
        const QByteArray contents = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q";
        begin(pageObject(k) + 2);
        put("<< /Length " + QByteArray::number(contents.size()) + " >>\nstream\n" + contents + "\nendstream\nendobj\n");
    }
    const qint64 xref = written;
    QByteArray table = "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    put(table);
    put("trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
        QByteArray::number(xref) + "\n%%EOF\n");
    if (!ok || !file.commit())
        throw failure;
}

PdfPage pdfPage(const QImage& image, QSizeF points, double quality)
{
    PdfPage page{pageJpeg(image, quality), points};
    if (page.jpeg.isEmpty())
        throw PressFailure{QStringLiteral("Couldn't write PDF")};
    return page;
}

// A picture moved in is the encoder's to let go: HEVC's encoder takes several times the
// picture, and the decode is not held beside it.
void writeImage(QImage image, PressFormat format, const Metadata* metadata, const QString& path, double quality)
{
    const QString label = pressFormatLabel(format);
    if (format == PressFormat::heic) {
        if (!heif::canEncode())
            throw PressFailure{label + QStringLiteral(" isn't supported here")};
        const QByteArray bytes = metadata ? heif::encode(std::move(image), quality, metadata->exifBlock(), metadata->xmpPacket())
                                          : heif::encode(std::move(image), quality);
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
    if (!writer.write(format == PressFormat::jpeg ? opaque(image) : image))
        throw PressFailure{QStringLiteral("Couldn't write ") + label};
    writer.device()->close();
    if (metadata && metadata->any())
        metadata->writeInto(path);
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
        // Each page is encoded as it is rendered: only its JPEG is kept, not its bitmap.
        QList<PdfPage> pages;
        for (int i = 0; i < count; ++i) {
            checkStop(r);
            const QSizeF points = document.pagePointSize(i);
            const QImage image = renderPage(document, i, pageScale(points, r.options.resize, true));
            if (image.isNull())
                continue;
            pages.append(pdfPage(image, points, r.options.quality));
            progress(0.05 + 0.8 * (i + 1) / count);
        }
        if (pages.isEmpty())
            throw PressFailure{QStringLiteral("No pages to export")};
        checkStop(r);
        const QString path = out.filePath(base + QStringLiteral(".pdf"));
        writePdfFile(path, pages);
        return {path};
    }
    QStringList urls;
    const QString ext = pressFormatExtension(r.options.format);
    for (int i = 0; i < count; ++i) {
        checkStop(r);
        const QSizeF points = document.pagePointSize(i);
        QImage image = renderPage(document, i, pageScale(points, r.options.resize, false));
        if (image.isNull())
            continue;
        const QString name = count == 1 ? base + QLatin1Char('.') + ext
                                        : base + QLatin1Char('-') + QString::number(i + 1) + QLatin1Char('.') + ext;
        const QString path = out.filePath(name);
        writeImage(std::move(image), r.options.format, nullptr, path, r.options.quality);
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
    checkStop(r);
    const int limit = pressResizeLimit(r.options.resize);
    LoadedImage loaded = loadImage(r.sourcePath, limit);
    if (!loaded.error.isEmpty())
        throw PressFailure{loaded.error};
    checkStop(r);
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
        writePdfFile(path, {pdfPage(loaded.image, QSizeF(loaded.image.size()), r.options.quality)});
    } else if (r.options.stripMetadata) {
        writeImage(std::move(loaded.image), r.options.format, nullptr, path, r.options.quality);
    } else {
        metadata.dropDescriptive();
        writeImage(std::move(loaded.image), r.options.format, &metadata, path, r.options.quality);
    }
    progress(0.95);
    return {path};
}

} // namespace

QString exportPdf(const QString& path, const QList<RenderedPage>& pages, double quality)
{
    try {
        QList<PdfPage> list;
        for (const RenderedPage& p : pages)
            list.append(pdfPage(p.image, p.points, quality));
        writePdfFile(path, list);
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
    // The JPEG decoder fills what a cut-short file lacks with grey and calls it a success:
    // a stream that never reaches its end is refused before it is decoded.
    if (reader.format() == "jpeg" && !jpegFileComplete(path)) {
        result.error = kCantReadImage;
        return result;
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
