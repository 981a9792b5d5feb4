/*
 * Measures and rescales colours by luminance, and averages an image into one colour.
 * relativeLuminance and withLuminance share luminanceOf, so a colour is measured and rescaled with
 * the same weights. averageColor works apart from them: it sums the channels as integers, turns
 * the sums into 0…1 averages and adjusts dark results in HSV.
 */
#include "ColorLuminance.h"

#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

// The three weights add up to 1, so white has luminance 1.
constexpr double kRed = 0.2126;
constexpr double kGreen = 0.7152;
constexpr double kBlue = 0.0722;

double luminanceOf(double r, double g, double b)
{
    return kRed * r + kGreen * g + kBlue * b;
}

} // namespace

double relativeLuminance(const QColor& color)
{
    const QColor c = color.toRgb();
    return luminanceOf(c.redF(), c.greenF(), c.blueF());
}

QColor withLuminance(const QColor& color, double luminance)
{
    if (!std::isfinite(luminance) || luminance < 0 || luminance > 1 || !color.isValid())
        return color;
    const QColor rgb = color.toRgb();
    const double r = rgb.redF();
    const double g = rgb.greenF();
    const double b = rgb.blueF();
    const double current = luminanceOf(r, g, b);
    if (!(current > 0))
        return color;   // black: the factor would divide by zero
    // For pure red and a target of 0.5 the factor is 0.5 / 0.2126, about 2.35; red is capped at 1
    // and the luminance stays 0.2126.
    const double factor = luminance / current;
    return QColor::fromRgbF(float(std::min(1.0, r * factor)), float(std::min(1.0, g * factor)),
                            float(std::min(1.0, b * factor)), rgb.alphaF());
}

std::optional<QColor> averageColor(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const QImage px = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (px.isNull())
        return std::nullopt;
    const int W = px.width();
    const int H = px.height();
    quint64 red = 0, green = 0, blue = 0;
    for (int y = 0; y < H; ++y) {
        const uchar* line = px.constScanLine(y);
        for (int x = 0; x < W; ++x) {
            // RGBA8888 keeps its bytes in the order R, G, B, A on every platform, hence offsets 0,
            // 1 and 2.
            red += line[4 * x];
            green += line[4 * x + 1];
            blue += line[4 * x + 2];
        }
    }
    // Multiplied as doubles, since the int product could overflow for a huge image.
    const double n = double(W) * double(H);
    const double r = red / n / 255.0;
    const double g = green / n / 255.0;
    const double b = blue / n / 255.0;
    if (r < 0.03 && g < 0.03 && b < 0.03)
        return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    const QColor c = QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
    float h = 0, s = 0, v = 0, a = 0;
    c.getHsvF(&h, &s, &v, &a);
    // Brightness 0.4 with saturation 0.5 becomes brightness 0.5 with saturation 0.5 × 2 × 0.4 =
    // 0.4.
    if (v < 0.5f)
        return QColor::fromHsvF(h, std::clamp(s * 2 * v, 0.0f, 1.0f), 0.5f, a);
    return c;
}

} // namespace tindral
