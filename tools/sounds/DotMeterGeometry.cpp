/*
 * Places a meter's dots, works out how a level lights them, and turns a point back into a level.
 * The grid from dotMeterGrid feeds both other functions, so drawing and pointer handling share one
 * layout and one dot numbering.
 */
#include "DotMeterGeometry.h"

#include <algorithm>
#include <cmath>

namespace tindral {

QPointF DotMeterGrid::centre(int index) const
{
    const int column = index % columns;
    const int row = index / columns;
    return {x0 + (column + 0.5) * cell, y0 + (row + 0.5) * cell};
}

DotMeterGrid dotMeterGrid(int columns, int rows, double width, double height)
{
    DotMeterGrid g;
    g.columns = std::max(columns, 1);
    g.rows = std::max(rows, 1);
    g.total = g.columns * g.rows;
    // Sixteen columns and one row in 200 by 20 give a cell of 12.5 and y0 of 3.75.
    g.cell = std::max(0.0, std::min(width / g.columns, height / g.rows));
    g.dot = 0.7 * g.cell;
    g.x0 = (width - g.columns * g.cell) / 2;
    g.y0 = (height - g.rows * g.cell) / 2;
    return g;
}

DotMeterPicture dotMeterPicture(const DotMeterGrid& grid, double fill, bool playing, double seconds)
{
    DotMeterPicture picture;
    const double lit = std::isnan(fill) ? 0.0 : grid.total * std::clamp(fill, 0.0, 1.0);
    for (int i = 0; i < grid.total; ++i) {
        // A partly lit dot gets a track too. Tracks must stay the last dots in index order:
        // DotMeter::paint finds the first one from their count alone.
        if (i + 1 > lit)
            picture.tracks.append(grid.centre(i));
    }
    for (int i = 0; i < grid.total; ++i) {
        const double r = lit - i;
        if (r <= 0)
            break;
        const double frac = std::min(r, 1.0);
        const double shimmer = playing ? 0.78 + 0.22 * std::sin(2.4 * seconds - 0.38 * i) : 1.0;
        // With lit at 8.5, dot 8 has 0.725 of the full diameter and, when not playing, opacity
        // 0.5.
        picture.lit.append({i, grid.centre(i), (0.45 + 0.55 * frac) * grid.dot, shimmer * frac});
    }
    return picture;
}

std::optional<double> dotMeterLevelAt(const DotMeterGrid& grid, double x, double y)
{
    if (!(grid.cell > 0) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    const double rowPosition = (y - grid.y0) / grid.cell;
    // Clamped as a double first, since a far-off point could overflow the int.
    const int row = std::clamp(int(std::clamp(std::trunc(rowPosition), -1.0, double(grid.rows))), 0, grid.rows - 1);
    double column = std::floor((x - grid.x0) / grid.cell);
    // Column -1 cancels the + 1 below: row 1 of a 4 by 2 grid gives 4 / 8.
    if (column < 0)
        column = -1;
    column = std::min(column, double(grid.columns - 1));
    return (row * grid.columns + int(column) + 1) / double(grid.total);
}

} // namespace tindral
