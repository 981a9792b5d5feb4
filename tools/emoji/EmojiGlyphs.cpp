/*
 * Turns an emoji into an image address and, on the QML engine's image loader thread, that address
 * back into a picture. sourceOf() strips the selectors and writes the enlarged pixel size and the
 * code points; the provider hands the part after the provider name to render(), which checks it
 * and paints it. lineHeight() measures the same font at the same enlarged size, so layout and
 * picture agree. The provider shares a locked record of its drawing thread with the heap trimmer's
 * callback.
 */
#include "EmojiGlyphs.h"

#include "platform/HeapTrimmer.h"
#include "platform/PaintedImage.h"

#include <private/qfont_p.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QQmlEngine>
#include <QThread>
#include <cmath>

namespace tindral {

namespace {

const QString kProvider = QStringLiteral("emoji");
const QString kFamily = QStringLiteral("Noto Color Emoji");

// The colour font at `pixelSize` pixels.
QFont colourFont(int pixelSize)
{
    QFont font(kFamily);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

EmojiGlyphs::EmojiGlyphs(QQmlEngine* engine)
{
    // The engine owns the provider, and adding a second under the same name would replace the
    // first, so an engine that has one keeps it.
    if (engine && !engine->imageProvider(kProvider))
        engine->addImageProvider(kProvider, new EmojiGlyphProvider);
}

QString EmojiGlyphs::drawn(const QString& text)
{
    if (!text.contains(QChar(0xFE0F)) && !text.contains(QChar(0xFE0E)))
        return text;
    QString out = text;
    out.remove(QChar(0xFE0F));
    out.remove(QChar(0xFE0E));
    return out;
}

QString EmojiGlyphs::sourceOf(const QString& text, int pixelSize)
{
    const QString glyph = drawn(text);
    if (glyph.isEmpty() || pixelSize <= 0)
        return {};
    // The code points in hexadecimal: an emoji such as #️⃣ holds characters an address
    // would read as its own parts.
    QStringList points;
    for (const char32_t point : glyph.toUcs4())
        points.append(QString::number(quint32(point), 16));
    return QStringLiteral("image://emoji/%1/%2").arg(pixelSize * kOversample).arg(points.join(QLatin1Char('-')));
}

qreal EmojiGlyphs::lineHeight(int pixelSize)
{
    static QHash<int, qreal> heights;
    if (pixelSize <= 0)
        return 0;
    auto it = heights.constFind(pixelSize);
    if (it == heights.cend()) {
        // As high as render() draws the picture, in points.
        const QFontMetricsF metrics(colourFont(pixelSize * kOversample));
        // Rounded up before the division, as render() rounds its image height: a line of 44.3
        // pixels becomes 45, so 22.5 points.
        it = heights.insert(pixelSize, std::ceil(metrics.height()) / kOversample);
    }
    return *it;
}

QImage EmojiGlyphs::render(const QString& id)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    if (slash <= 0)
        return {};
    bool ok = false;
    const int pixelSize = id.left(slash).toInt(&ok);
    // The limit applies to the enlarged size, so addresses from sourceOf() draw up to a pixelSize
    // of 256.
    if (!ok || pixelSize <= 0 || pixelSize > 512)
        return {};
    QList<char32_t> points;
    for (const QStringView part : QStringView(id).mid(slash + 1).split(QLatin1Char('-'))) {
        const uint point = part.toUInt(&ok, 16);
        // An empty part fails the conversion too, so "38/" and "38/2764-" both give a null image.
        if (!ok || point == 0 || point > 0x10FFFF)
            return {};
        points.append(char32_t(point));
    }
    if (points.isEmpty() || points.size() > 16)
        return {};
    const QString text = QString::fromUcs4(points.constData(), points.size());
    const QFont font = colourFont(pixelSize);
    const QFontMetricsF metrics(font);
    const QSize size(std::max(1, int(std::ceil(metrics.horizontalAdvance(text)))),
                     std::max(1, int(std::ceil(metrics.height()))));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    paintWithoutKeptEngine(image, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setFont(font);
        painter.drawText(QPointF(0, metrics.ascent()), text);
    });
    return image;
}

EmojiGlyphProvider::EmojiGlyphProvider()
    : QQuickImageProvider(QQuickImageProvider::Image, QQmlImageProviderBase::ForceAsynchronousImageLoading)
{
    HeapTrimmer::shared().addReleaser(this, [drawing = m_drawing] {
        QMutexLocker lock(&drawing->mutex);
        // The lock is held while the call is posted, so the thread's end cannot delete the object
        // in between. Qt's font cache is per thread, hence the clearing has to run over there.
        if (drawing->object)
            QMetaObject::invokeMethod(drawing->object, [] { QFontCache::instance()->clear(); });
    });
}

QImage EmojiGlyphProvider::requestImage(const QString& id, QSize* size, const QSize&)
{
    {
        QMutexLocker lock(&m_drawing->mutex);
        if (!m_drawing->object) {
            auto* object = new QObject;   // on this thread
            m_drawing->object = object;
            // The direct connection runs this on the ending thread itself; the captured shared
            // pointer keeps the mutex alive even if the provider goes first.
            QObject::connect(QThread::currentThread(), &QThread::finished, object,
                             [drawing = m_drawing, object] {
                                 QMutexLocker lock(&drawing->mutex);
                                 drawing->object = nullptr;
                                 delete object;
                             },
                             Qt::DirectConnection);
        }
    }
    QImage image = EmojiGlyphs::render(id);
    if (size)
        *size = image.size();
    return image;
}

} // namespace tindral
