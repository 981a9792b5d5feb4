#pragma once

// Where the dots of a dot meter lie, how a level lights them, and which level a point on
// the meter sets. Pure functions, shared by the meter's drawing and its pointer handling.

#include <QList>
#include <QPointF>
#include <optional>

namespace tindral {

struct DotMeterGrid {
    int columns = 1;
    int rows = 1;
    int total = 1;
    double cell = 0;   // square cells: the smaller of width / columns and height / rows
    double dot = 0;    // diameter of a full dot: 0.7 of a cell
    double x0 = 0;     // the grid of cells centred in the meter
    double y0 = 0;

    // Dots count along the top row from the left, then along the next row down.
    QPointF centre(int index) const;
};

DotMeterGrid dotMeterGrid(int columns, int rows, double width, double height);

struct DotMeterDot {
    int index = 0;
    QPointF centre;
    double diameter = 0;
    double opacity = 1;
    bool operator==(const DotMeterDot&) const = default;
};

struct DotMeterPicture {
    // Track circles (diameter: the grid's dot) under every dot that is not fully lit.
    QList<QPointF> tracks;
    // Lit dots in order; the last one may be partly lit (smaller and fainter).
    QList<DotMeterDot> lit;
};

// The picture of `fill` (below 0 as 0, above 1 as 1). While `playing` a brightness wave runs
// along the lit dots: `seconds` is the clock in seconds.
DotMeterPicture dotMeterPicture(const DotMeterGrid& grid, double fill, bool playing, double seconds);

// The level a press or drag at (x, y) sets: up to and including the dot under it, the end
// of the previous row left of a row, 0 left of the top row; points beyond the grid count as
// its nearest row or last column. None for a meter without area.
std::optional<double> dotMeterLevelAt(const DotMeterGrid& grid, double x, double y);

} // namespace tindral
