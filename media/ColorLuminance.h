#pragma once

#include <QColor>
#include <QImage>
#include <optional>

namespace tindral {

// Relative luminance of a colour from its sRGB components: 0.2126 R + 0.7152 G + 0.0722 B
// (components as they are, 0…1, no linearisation).
double relativeLuminance(const QColor& color);

// The colour rescaled so that its relative luminance is `luminance`: every channel is
// multiplied by the same factor and capped at 1, so a saturated colour may stay short of
// the target with its hue kept. Alpha is kept. A luminance outside 0…1 (or not a number),
// an invalid colour and black (which has nothing to scale) give the colour unchanged.
QColor withLuminance(const QColor& color, double luminance);

// The artwork tint: the average of every pixel (premultiplied, so transparent pixels count
// as black). Near-black averages (every channel below 0.03) give mid grey; averages darker
// than brightness 0.5 are lifted to 0.5 with their saturation scaled by 2 × brightness.
// nullopt for an empty image.
std::optional<QColor> averageColor(const QImage& image);

} // namespace tindral
