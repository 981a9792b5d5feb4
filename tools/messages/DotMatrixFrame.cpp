/*
 * Computes the dot grid of a banner and the dots lit in it at time t. DotMatrixLayout::make() fits
 * a grid into a size, and computeFrame() moves a DotMatrixBitmap leftwards through such a grid as
 * an endlessly repeating strip. Nothing is kept between calls: equal arguments give an equal
 * frame. Lit text dots are sorted into main, dim or coloured as indexes of row * columns + column,
 * and sparkle adds twinkles in a separate pass over the whole grid.
 */
#include "DotMatrixFrame.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

// Rounds half away from zero.
int roundAway(double v)
{
    return int(std::round(v));
}

int textRowOffset(int rows)
{
    // A grid 3 rows shorter than the text gives -1, not -2: one text row is cut at the top and two
    // at the bottom.
    return (rows - dotMatrixTextRows) / 2;   // truncated toward zero
}

constexpr std::uint64_t seedFactor = 83492791ULL;

} // namespace

DotMatrixLayout DotMatrixLayout::make(double width, double height, double pitch)
{
    DotMatrixLayout l;
    // Keeps the divisions below from a pitch of 0; a NaN pitch fails the comparison too and
    // becomes 1.
    l.pitch = pitch > 0 ? pitch : 1;
    l.columns = std::max(1, int(std::floor(width / l.pitch)));
    l.rows = std::max(1, int(std::floor(height / l.pitch)));
    // The remainder is split between both sides: width 100 at pitch 7 holds 14 columns and leaves
    // a margin of 1. A width below one pitch still gets a column, and the margin turns negative.
    l.marginX = (width - l.columns * l.pitch) / 2;
    l.marginY = (height - l.rows * l.pitch) / 2;
    l.diameter = 0.74 * l.pitch;
    l.inset = (l.pitch - l.diameter) / 2;
    l.rowOffset = textRowOffset(l.rows);
    return l;
}

double bannerPitch(double height)
{
    // Height 56 gives a pitch of 4; below height 30 the minimum of 2 applies.
    return std::max(2.0, (height - 4) / 13);
}

double dotMatrixColumnsPerSecond(MessageSpeed speed)
{
    switch (speed) {
    case MessageSpeed::slow: return 11;
    case MessageSpeed::normal: return 18;
    case MessageSpeed::fast: return 30;
    }
    return 18;
}

int dotMatrixGap(int columns)
{
    // Dark columns between the text's end and its next copy: 12 for grids up to 38 columns, 20 for
    // 60.
    return columns < 36 ? 12 : columns / 3;
}

std::uint64_t dotMatrixHash(std::uint64_t j, std::uint64_t i, std::uint64_t seed)
{
    // Unsigned arithmetic wraps by definition, so a cell and seed give the same value everywhere.
    // The different factors keep row 1, column 2 apart from row 2, column 1.
    std::uint64_t x = (j * 19349663ULL) ^ (i * 73856093ULL) ^ seed;
    x ^= x >> 13;
    x *= 1540483477ULL;
    x ^= x >> 15;
    return x;
}

DotMatrixFrame computeFrame(const DotMatrixBitmap& bitmap, MessageEffect effect, MessageSpeed speed, int columns,
                            int rows, double t)
{
    return computeFrame(bitmap, effect, speed, columns, rows, t, textRowOffset(rows));
}

DotMatrixFrame computeFrame(const DotMatrixBitmap& bitmap, MessageEffect effect, MessageSpeed speed, int columns,
                            int rows, double t, int rowOffset)
{
    DotMatrixFrame f;
    // The locals are clamped along with the frame's fields, since the dot indexes are computed
    // from them.
    f.columns = columns = std::max(columns, 1);
    f.rows = rows = std::max(rows, 1);
    const int textColumns = bitmap.columns;
    if (textColumns <= 0 || bitmap.rows <= 0)
        return f;
    const int textRows = bitmap.rows;

    // With text present this is at least 1 + 12, so the modulo below never divides by 0.
    const qint64 period = textColumns + dotMatrixGap(columns);
    const double perSecond = dotMatrixColumnsPerSecond(speed);
    // Whole columns travelled: at 18 a second, 2.5 s gives 45.
    const qint64 s = qint64(std::trunc(perSecond * t));
    // The rainbow's colours and the wave's rows move on when the strip does, a whole column
    // at a time: between two steps the frame is the one already drawn, so the banner paints
    // at the scroll's rate and not at every beat.
    const double stepTime = double(s) / perSecond;
    // Swings between 0.35 and 1, following t itself and not the column steps.
    const double pulse = 0.35 + 0.65 * (0.5 + 0.5 * std::sin(4.5 * t));
    // Gives 0, 1 or 2 rows, as the peak of 2.2 rounds to 2.
    const int lift = roundAway(std::abs(std::sin(4 * t)) * 2.2);
    // The seed changes nine times a second, and the sparkle holds still in between. The signed
    // step matters: converting a negative double straight to unsigned is undefined.
    const std::uint64_t s9 = std::uint64_t(std::int64_t(std::trunc(9 * t))) * seedFactor;
    if (effect == MessageEffect::pulse)
        f.mainOpacity = pulse;

    for (int i = 0; i < columns; ++i) {
        // At s 0 the rightmost column falls on the gap's last column, so a text's first column
        // enters there one step later. C++ keeps the dividend's sign in %, hence the correction:
        // 60 columns and 30 of text give period 50, and i 59 gives -1, then 49.
        qint64 q = (i + s - columns) % period;
        if (q < 0)
            q += period;
        if (q >= textColumns)
            continue;
        int shift = 0;
        // Each column has its own phase, and shifts reach 2 rows either way. Rows count downwards,
        // so bounce's negative shift lifts the text.
        if (effect == MessageEffect::wave)
            shift = roundAway(1.5 * std::sin(5 * stepTime - 0.32 * i));
        else if (effect == MessageEffect::bounce)
            shift = -lift;
        double hue = 0;
        if (effect == MessageEffect::rainbow) {
            hue = 0.022 * i - 0.35 * stepTime;
            // Brings the hue into 0 to 1. A tiny negative such as -1e-20 rounds to exactly 1 here,
            // which the next check turns into 0.
            hue -= std::floor(hue);
            if (hue >= 1)
                hue = 0;
        }
        for (int j = 0; j < rows; ++j) {
            const int y = j - rowOffset - shift;
            if (y < 0 || y >= textRows)
                continue;
            const int n = y * textColumns + int(q);
            if (!bitmap.lit[std::size_t(n)])
                continue;
            const int index = j * columns + i;
            double g = 1;
            // Dims about one dot in five, chosen by its place in the grid and not in the text.
            if (effect == MessageEffect::sparkle)
                g = dotMatrixHash(std::uint64_t(j), std::uint64_t(i), s9) % 1000003ULL % 5 == 0 ? 0.35 : 1.0;
            else if (effect == MessageEffect::pulse)
                g = pulse;
            // Tints are looked up first, so emoji keep their colours even in the rainbow; sparkle
            // and pulse reach them through g. Untinted pulse dots go to main, where mainOpacity
            // carries the pulse.
            auto tint = bitmap.tints.constFind(n);
            if (tint != bitmap.tints.constEnd()) {
                f.coloured.push_back({index, tint.value().rgb(), g});
            } else if (effect == MessageEffect::rainbow) {
                f.coloured.push_back({index, QColor::fromHsvF(float(hue), 0.7f, 1.0f).rgb(), 1});
            } else if (effect == MessageEffect::sparkle && g < 1) {
                f.dim.push_back(index);
            } else {
                f.main.push_back(index);
            }
        }
    }

    if (effect == MessageEffect::sparkle) {
        // Reseeded seven times a second, apart from the dimming. About one cell in 61 twinkles,
        // whether or not text lies there.
        const std::uint64_t s7 = std::uint64_t(std::int64_t(std::trunc(7 * t))) * seedFactor;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < columns; ++i)
                if (dotMatrixHash(std::uint64_t(j), std::uint64_t(i), s7) % 1000003ULL % 61 == 0)
                    f.twinkles.push_back(j * columns + i);
    }
    return f;
}

} // namespace tindral
