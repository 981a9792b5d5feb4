#pragma once

#include "tools/messages/DotMatrixBitmap.h"
#include "tools/messages/MessageStore.h"

#include <QRgb>
#include <cstdint>
#include <vector>

namespace tindral {

// The rows of text the display shows.
inline constexpr int dotMatrixTextRows = 11;

// Where the dots of a display of `width` × `height` at `pitch` sit: a grid of whole dots,
// centred, the text's rows in its middle.
struct DotMatrixLayout {
    int columns = 1;
    int rows = 1;
    double pitch = 1;
    double marginX = 0;
    double marginY = 0;
    double diameter = 0.74;   // 0.74 × pitch
    double inset = 0.13;      // (pitch − diameter) / 2
    int rowOffset = 0;        // the text's first row in the grid; negative when it is cut

    static DotMatrixLayout make(double width, double height, double pitch);
    // Top-left corner of the square the dot of grid column i and row j is inscribed in.
    double dotX(int i) const { return i * pitch + marginX + inset; }
    double dotY(int j) const { return j * pitch + marginY + inset; }
};

// The banner's pitch for a strip `height` high: 13 pitches in all but 4 points, at least 2.
double bannerPitch(double height);

// Columns a second the strip moves.
double dotMatrixColumnsPerSecond(MessageSpeed speed);
// The empty columns after each repeat of the text on a grid `columns` wide.
int dotMatrixGap(int columns);
// The twinkle and sparkle hash of grid row j, column i and a seed (wrapping 64-bit).
std::uint64_t dotMatrixHash(std::uint64_t j, std::uint64_t i, std::uint64_t seed);

// What one frame lights: indices are j × columns + i into the grid.
struct DotMatrixFrame {
    struct Coloured {
        int index = 0;
        QRgb color = 0;       // opaque
        double opacity = 1;
        bool operator==(const Coloured&) const = default;
    };
    int columns = 0;
    int rows = 0;
    std::vector<int> main;             // primary colour at `mainOpacity`
    double mainOpacity = 1;
    std::vector<int> dim;              // primary colour at 0.35 (sparkle)
    std::vector<Coloured> coloured;    // tints and rainbow, column by column, top to bottom
    std::vector<int> twinkles;         // small dots at 0.75 (sparkle)

    bool hasLitDots() const { return !main.empty() || !dim.empty() || !coloured.empty(); }
    bool operator==(const DotMatrixFrame&) const = default;
};

// The frame at `t` seconds after the start, on a grid of `columns` × `rows` whose text rows
// start at `rowOffset` (DotMatrixLayout::rowOffset).
DotMatrixFrame computeFrame(const DotMatrixBitmap& bitmap, MessageEffect effect, MessageSpeed speed, int columns,
                            int rows, double t, int rowOffset);
// The same with the text centred as the layout of `rows` puts it.
DotMatrixFrame computeFrame(const DotMatrixBitmap& bitmap, MessageEffect effect, MessageSpeed speed, int columns,
                            int rows, double t);

} // namespace tindral
