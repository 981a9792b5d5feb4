#pragma once

#include <QImage>

namespace tindral {

// Blurs the alpha channel of a premultiplied image in place with three box passes
// approximating a Gaussian of standard deviation `sigma` (in pixels). The colour channels
// become white at the blurred alpha: tint the result by drawing a colour over it with
// QPainter::CompositionMode_SourceIn.
void blurAlpha(QImage& image, double sigma);

} // namespace tindral
