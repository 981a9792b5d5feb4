/*
 * Draws a text into a small image and reads the image back as matrix dots. make() is the cached
 * way in: on a miss it runs render(), then scan(), and stores the result under the row count and
 * text. render() and scan() rely on one pixel being one dot, which is why the drawing avoids
 * smoothing and fixes its resolution. The cache is one static hash without a lock, shared by
 * make(), cacheSize() and clearCache().
 */
#include "DotMatrixBitmap.h"

#include "shell/Fonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

QHash<QString, DotMatrixBitmap>& cache()
{
    static QHash<QString, DotMatrixBitmap> c;
    return c;
}

// The lettering's face, bundled so that the dots are the same on every machine. It is
// registered with the application's fonts (prepareLettering()); a program that registers
// none, such as a test, has it added at the first lettering drawn.
QString letteringFamily()
{
    // Asked again at each call, so a face registered after the fallback was loaded still takes
    // precedence.
    const QString registered = bundledFontFileFamily(DotMatrixBitmap::kLetteringFont);
    if (!registered.isEmpty())
        return registered;
    // Loaded once per process. A failed load gives id -1 and no families, and the name "Geist" is
    // then left to font matching.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(DotMatrixBitmap::kLetteringFont);
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("Geist") : families.first();
    }();
    return family;
}

// A paint device of 72 dots an inch, so that a point is a pixel.
constexpr int dotsPerMeter72 = 2835;

QFont letteringFont(int rows)
{
    QFont font;
    // Emoji come from the colour emoji face, before any outline face that also has them.
    font.setFamilies({letteringFamily(), QStringLiteral("Noto Color Emoji")});
    // At 72 dots an inch this is also the size in pixels: 20 rows give 20.8.
    font.setPointSizeF(rows * 1.04);
    font.setWeight(QFont::ExtraBold);
    // Smoothed edges would give partly transparent pixels, and scan()'s alpha threshold would then
    // decide the letters' shapes.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    font.setKerning(true);
    return font;
}

} // namespace

void DotMatrixBitmap::prepareLettering()
{
    addBundledFontFile(kLetteringFont);
}

QImage DotMatrixBitmap::render(const QString& text, int rows)
{
    // An image of height 0 would be null and could not be painted on.
    rows = std::max(rows, 1);
    const QFont font = letteringFont(rows);
    QImage probe(1, 1, QImage::Format_RGBA8888_Premultiplied);
    // 72 dots an inch is 72 / 0.0254 = 2834.6 dots a metre, rounded to 2835. The probe and the
    // final image must agree, or the measured width would not fit the drawn text.
    probe.setDotsPerMeterX(dotsPerMeter72);
    probe.setDotsPerMeterY(dotsPerMeter72);
    const QFontMetricsF metrics(font, &probe);
    // The two extra columns leave one at each side, as the text starts at x 1: an advance of 40.3
    // gives 41 + 2 = 43. scan() trims the columns that stay dark.
    const int width = int(std::ceil(metrics.horizontalAdvance(text))) + 2;
    QImage image(std::max(width, 1), rows, QImage::Format_RGBA8888_Premultiplied);
    image.setDotsPerMeterX(dotsPerMeter72);
    image.setDotsPerMeterY(dotsPerMeter72);
    // A new QImage's pixels are uninitialised, and leftovers could be read as lit dots.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The baseline two pixels above the bottom edge.
    painter.drawText(QPointF(1, rows - 2), text);
    painter.end();
    return image;
}

DotMatrixBitmap DotMatrixBitmap::scan(const QImage& source)
{
    // The loop below reads four bytes a pixel in the order R, G, B, A, so other formats are
    // converted first.
    const QImage image = source.format() == QImage::Format_RGBA8888_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const int rows = image.height();
    const int width = image.width();
    DotMatrixBitmap out;
    out.rows = rows;
    std::vector<bool> lit(std::size_t(rows) * width, false);
    QHash<int, QColor> tints;
    // Start values that any lit pixel replaces; right still at -1 after the loop means none was
    // lit.
    int left = width, right = -1;
    for (int y = 0; y < rows; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar* px = line + 4 * x;
            const int a = px[3];
            // Skipping faint pixels also keeps the divisions by alpha below away from 0.
            if (a <= 110)
                continue;
            lit[std::size_t(y) * width + x] = true;
            left = std::min(left, x);
            right = std::max(right, x);
            // Undoes the premultiplication: a stored red of 100 at alpha 200 is 0.5. White and
            // grey have equal channels, so they get no tint.
            const double r = px[0] / double(a), g = px[1] / double(a), b = px[2] / double(a);
            const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
            if (hi - lo > 0.18)
                tints.insert(y * width + x, QColor::fromRgbF(float(std::min(r * 1.1, 1.0)), float(std::min(g * 1.1, 1.0)),
                                                             float(std::min(b * 1.1, 1.0)), 1.0f));
        }
    }
    // Leaves columns at 0 and `lit` empty while rows is set. isLit() checks no bounds, so test
    // columns before calling it.
    if (right < 0)
        return out;
    const int columns = right - left + 1;
    out.columns = columns;
    out.lit.assign(std::size_t(rows) * columns, false);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            out.lit[std::size_t(y) * columns + x] = lit[std::size_t(y) * width + left + x];
    // Keys were made with the full width, as the left edge was not yet known. With width 10, left
    // 2 and 5 columns, key 34 is row 3, x 4, and becomes 3 * 5 + 2 = 17.
    for (auto it = tints.cbegin(); it != tints.cend(); ++it) {
        const int y = it.key() / width, x = it.key() % width;
        out.tints.insert(y * columns + (x - left), it.value());
    }
    return out;
}

DotMatrixBitmap DotMatrixBitmap::make(const QString& text, int rows)
{
    const QString key = QString::number(rows) + QLatin1Char('|') + text;
    auto& c = cache();
    auto it = c.constFind(key);
    if (it != c.constEnd())
        return it.value();
    // Checked before the insertion, so the cache holds at most 41 entries. Callers get copies,
    // which outlive the clearing.
    if (c.size() > 40)
        c.clear();
    DotMatrixBitmap bitmap = scan(render(text, rows));
    // Changes nothing for 1 row or more. For less, render() drew one row, and the requested count
    // is put back.
    bitmap.rows = rows;
    return c.insert(key, std::move(bitmap)).value();
}

int DotMatrixBitmap::cacheSize()
{
    return int(cache().size());
}

void DotMatrixBitmap::clearCache()
{
    cache().clear();
}

} // namespace tindral
