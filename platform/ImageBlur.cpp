/*
 * Copies the image's alpha into a plane of integers, blurs it there by repeated row and column
 * averages, and writes it back as premultiplied white. Two planes take turns as source and target,
 * so no pass reads what it has just written.
 */
#include "ImageBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tindral {

namespace {

// One box blur of radius r along rows (horizontal) or columns, on one byte per pixel.
void boxBlur(std::vector<int>& src, std::vector<int>& dst, int w, int h, int r, bool horizontal)
{
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    const int window = 2 * r + 1;
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> int& { return horizontal ? src[line * w + i] : src[i * w + line]; };
        auto out = [&](int i) -> int& { return horizontal ? dst[line * w + i] : dst[i * w + line]; };
        // A running sum makes the cost per pixel independent of r. Pixels beyond the edge count as
        // 0 while the divisor stays the full window, so alpha fades towards the borders: with r =
        // 1, a row of just 255, 255 gives 510 / 3 = 170 for both.
        long sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < n) ? at(i) : 0;
        for (int i = 0; i < n; ++i) {
            out(i) = int(sum / window);
            const int leaving = i - r;
            const int entering = i + r + 1;
            if (leaving >= 0)
                sum -= at(leaving);
            if (entering < n)
                sum += at(entering);
        }
    }
}

} // namespace

void blurAlpha(QImage& image, double sigma)
{
    // Written as a negation so that a NaN sigma is turned away too.
    if (image.isNull() || !(sigma > 0))
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    // Three box passes whose combined variance matches the Gaussian's.
    const int r = std::max(1, int(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0)));
    std::vector<int> a(size_t(w) * h), b(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = qAlpha(line[x]);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(a, b, w, h, r, true);
        // Writes back into `a`, so each round starts from that plane and the last one leaves the
        // result there.
        boxBlur(b, a, w, h, r, false);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = std::clamp(a[size_t(y) * w + x], 0, 255);
            line[x] = qRgba(alpha, alpha, alpha, alpha);
        }
    }
}

} // namespace tindral
