/*
 * Paints each kind of streak or flake once into an atlas and afterwards only works out positions.
 * prepare() must run first: it fixes the cell size, anchor, column count and piece count that
 * place() reads. place() turns a time into a source cell and a target rectangle per piece, and
 * blend() uses that list to lay the pieces over a picture. Both halves rely on the same cell order
 * and noise seeds, so these change together.
 */
#include "FallingLayer.h"
#include "WeatherSkyParts.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <array>
#include <cmath>
#include <functional>

namespace tindral::weathersky {

namespace {

constexpr int kShadeBands = 8;   // the leading shade's 14 % in steps of under 2 %
constexpr int kStreakPhases = 4;   // quarter pixels, across and along
constexpr int kFlakePhases = 2;    // half pixels
constexpr int kSnowFlakes = 90;
constexpr double kFlakeMaxRadius = 2.6;

// The leading shade's darkening at `x` points of a picture `W` wide, as the band it falls in.
int shadeBand(double x, double W)
{
    // Clamped because a streak's x can lie left of 0 or past W. With W = 400, x = 130 gives
    // floor(2.6) = 2, while x = 400 gives 8, held to 7.
    return std::clamp(int(std::floor(x / W * kShadeBands)), 0, kShadeBands - 1);
}
// What is left of white under the shade at the middle of `band`.
double shadeLeft(int band)
{
    return 1.0 - 0.14 * (1.0 - (band + 0.5) / kShadeBands);
}

// A position in device pixels split into a whole pixel and a phase of `phases` per pixel.
std::pair<int, int> split(double devicePixels, int phases)
{
    const qint64 q = qint64(std::llround(devicePixels * phases));
    // Division truncates toward zero, so negatives are rounded down by hand to keep the phase
    // within 0 to phases - 1. For -0.3 with 4 phases, q is -1, the whole pixel -1 and the phase 3,
    // that is -0.25.
    const qint64 whole = q >= 0 ? q / phases : -((-q + phases - 1) / phases);
    return {int(whole), int(q - whole * phases)};
}

} // namespace

void FallingLayer::clear()
{
    m_valid = false;
    m_count = 0;
    m_atlas = QImage();
}

bool FallingLayer::prepare(WeatherScene scene, const QSizeF& size, double dpr, double cornerRadius)
{
    if (m_valid && scene == m_scene && size == m_size && dpr == m_dpr && cornerRadius == m_cornerRadius)
        return false;
    clear();
    // Set before the early return below, so a scene without falling pieces is remembered too and
    // an equal call returns false.
    m_valid = true;
    m_scene = scene;
    m_size = size;
    m_dpr = dpr;
    m_cornerRadius = cornerRadius;
    if (!hasFalling(scene) || size.isEmpty())
        return true;

    // Pieces are drawn as the whole picture draws them, but each into its own cell: a
    // streak starts (a flake is centred) at the anchor plus its phase.
    std::vector<std::function<void(QPainter&, QPointF)>> cells;
    if (const StreakKind* k = streakKind(scene)) {
        m_count = k->count;
        const double margin = 0.5 * dpr + 1;   // half the pen and the smoothed edge
        // The full |dx| is kept free to the left for streaks that lean that way, but only the
        // margin above, so dy must not be negative.
        m_anchor = QPoint(int(std::ceil(std::fabs(k->dx) * dpr + margin)), int(std::ceil(margin)));
        m_cell = QSize(m_anchor.x() + 2 + int(std::ceil(std::max(0.0, k->dx) * dpr + margin)),
                       m_anchor.y() + 2 + int(std::ceil(k->dy * dpr + margin)));
        // The nesting order is what place() counts on: cell = band * 16 + py * 4 + px, 128 cells
        // in all.
        for (int band = 0; band < kShadeBands; ++band) {
            for (int py = 0; py < kStreakPhases; ++py) {
                for (int px = 0; px < kStreakPhases; ++px) {
                    const double g = shadeLeft(band);
                    cells.push_back([=](QPainter& p, QPointF at) {
                        at += QPointF(double(px) / kStreakPhases, double(py) / kStreakPhases);
                        QPen pen(rgb(g, g, g, k->opacity), dpr);
                        pen.setCapStyle(Qt::RoundCap);
                        QPainterPath path;
                        path.moveTo(at);
                        path.lineTo(at + QPointF(k->dx * dpr, k->dy * dpr));
                        p.strokePath(path, pen);
                    });
                }
            }
        }
    } else {
        m_count = kSnowFlakes;
        // The radius formula below reaches 0.8 + 1.8 = 2.6 at a noise of 1; if it grows,
        // kFlakeMaxRadius must follow or the clip cuts flakes.
        const int half = int(std::ceil(kFlakeMaxRadius * dpr + 1));
        m_anchor = QPoint(half, half);
        m_cell = QSize(2 * half + 2, 2 * half + 2);
        for (int i = 0; i < kSnowFlakes; ++i) {
            const double r = (0.8 + 1.8 * skyNoise(i, 41)) * dpr;
            // Seed 44 also gives the flake's x in place(). The sway is left out here, so a flake
            // keeps one shade while it swings.
            const double g = shadeLeft(shadeBand(skyNoise(i, 44) * size.width(), size.width()));
            const QColor colour = rgb(g, g, g, 0.5 + 0.4 * skyNoise(i, 46));
            for (int py = 0; py < kFlakePhases; ++py) {
                for (int px = 0; px < kFlakePhases; ++px) {
                    cells.push_back([=](QPainter& p, QPointF at) {
                        p.setPen(Qt::NoPen);
                        p.setBrush(colour);
                        p.drawEllipse(at + QPointF(double(px) / kFlakePhases, double(py) / kFlakePhases), r, r);
                    });
                }
            }
        }
    }
    m_columns = std::min(int(cells.size()), 32);
    const int rows = (int(cells.size()) + m_columns - 1) / m_columns;
    m_atlas = QImage(m_columns * m_cell.width(), rows * m_cell.height(), QImage::Format_ARGB32_Premultiplied);
    m_atlas.fill(Qt::transparent);
    QPainter p(&m_atlas);
    p.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < int(cells.size()); ++c) {
        const QPoint cell((c % m_columns) * m_cell.width(), (c / m_columns) * m_cell.height());
        p.save();
        // Without the clip a smoothed edge could spill into the next cell and appear with another
        // piece.
        p.setClipRect(QRect(cell, m_cell));
        cells[size_t(c)](p, QPointF(cell + m_anchor));
        p.restore();
    }
    return true;
}

void FallingLayer::place(double t, std::vector<Placed>& out) const
{
    out.resize(size_t(m_count));
    if (m_count == 0)
        return;
    const double W = m_size.width();
    const double H = m_size.height();
    const QRect picture(0, 0, int(std::ceil(W * m_dpr)), int(std::ceil(H * m_dpr)));
    const int corner = int(std::ceil(std::min(m_cornerRadius, std::min(W, H) / 2) * m_dpr));
    const std::array<QRect, 4> corners = {
        QRect(0, 0, corner, corner), QRect(picture.width() - corner, 0, corner, corner),
        QRect(0, picture.height() - corner, corner, corner),
        QRect(picture.width() - corner, picture.height() - corner, corner, corner)};
    auto put = [&](int i, double x, double y, int cell, int phases) {
        const auto [ix, fx] = split(x * m_dpr, phases);
        const auto [iy, fy] = split(y * m_dpr, phases);
        const int index = cell + fy * phases + fx;
        Placed& placed = out[size_t(i)];
        placed.source = QRect(QPoint((index % m_columns) * m_cell.width(), (index / m_columns) * m_cell.height()), m_cell);
        placed.target = QRect(QPoint(ix, iy) - m_anchor, m_cell);
        // The whole cell is tested, transparent margin included, and a piece touching a corner
        // square is dropped, not clipped. Its entry stays, with an empty target.
        bool shown = placed.target.intersects(picture);
        for (const QRect& square : corners)
            shown = shown && (corner <= 0 || !placed.target.intersects(square));
        if (!shown)
            placed.target = QRect();
    };
    if (const StreakKind* k = streakKind(m_scene)) {
        const double wrap = H + k->wrapExtra;
        for (int i = 0; i < k->count; ++i) {
            const double u = (0.75 + 0.5 * skyNoise(i, 31)) * k->speed;
            // The position follows from t alone, with nothing kept between frames, so times can be
            // asked for in any order.
            const double y = std::fmod(skyNoise(i, 32) * wrap + u * t, wrap) + k->shift;
            // Each point of fall moves the streak 0.18 to the left, so 200 points down is 36
            // across.
            const double x = skyNoise(i, 33) * (W + 40) - 0.18 * y;
            const int band = shadeBand(x + 0.5 * k->dx, W);
            put(i, x, y, band * kStreakPhases * kStreakPhases, kStreakPhases);
        }
    } else {
        for (int i = 0; i < kSnowFlakes; ++i) {
            const double r = 0.8 + 1.8 * skyNoise(i, 41);
            const double f = 14 + 22 * skyNoise(i, 42);
            // Larger flakes fall faster through 4 * r. y runs from -5 to H + 5, beyond the largest
            // radius of 2.6, so the jump back to the top is out of sight.
            const double y = std::fmod(skyNoise(i, 43) * (H + 10) + (f + 4 * r) * t, H + 10) - 5;
            const double x = skyNoise(i, 44) * W + 8 * std::sin(6.28 * skyNoise(i, 45) + 0.8 * t);
            put(i, x, y, i * kFlakePhases * kFlakePhases, kFlakePhases);
        }
    }
}

void FallingLayer::blend(QImage& target, double t) const
{
    std::vector<Placed> pieces;
    place(t, pieces);
    // Source over, premultiplied, pixel for pixel: the pieces are small and many.
    auto times = [](quint32 x, quint32 a) {
        // Scales four channels by a / 255, two per word. A channel of 200 with a = 128 gives
        // (25600 + 100 + 128) >> 8 = 100.
        quint32 t = (x & 0xff00ff) * a;
        t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        x = ((x >> 8) & 0xff00ff) * a;
        x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        return x | t;
    };
    const QRect bounds = target.rect();
    // The lines found once: a line looked up per row of every piece costs more than the blend.
    uchar* const targetBits = target.bits();
    const qsizetype targetLine = target.bytesPerLine();
    const uchar* const atlasBits = m_atlas.constBits();
    const qsizetype atlasLine = m_atlas.bytesPerLine();
    for (const Placed& piece : pieces) {
        const QRect to = piece.target.intersected(bounds);
        if (to.isEmpty())
            continue;
        const QPoint from = piece.source.topLeft() + (to.topLeft() - piece.target.topLeft());
        for (int y = 0; y < to.height(); ++y) {
            const auto* src = reinterpret_cast<const quint32*>(atlasBits + (from.y() + y) * atlasLine) + from.x();
            auto* dst = reinterpret_cast<quint32*>(targetBits + (to.y() + y) * targetLine) + to.x();
            for (int x = 0; x < to.width(); ++x) {
                const quint32 a = src[x] >> 24;
                if (a == 0)
                    continue;
                // No channel can carry into the next: a premultiplied source is at most a, and the
                // scaled target at most 255 - a.
                dst[x] = a == 255 ? src[x] : src[x] + times(dst[x], 255 - a);
            }
        }
    }
}

} // namespace tindral::weathersky
