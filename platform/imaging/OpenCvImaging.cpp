#include "Codecs.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace tindral::imaging {

namespace {
// GrabCut works on a copy at most this long.
constexpr int kMaskWorkingSide = 640;
} // namespace

// Seeded with a rectangle 5 % inside the border (the outside is taken as background), run on
// a copy at most 640 pixels long and the mask feathered when scaled back up.
QImage grabCutMask(const QImage& image, QString* error)
{
    if (image.isNull())
        return {};
    try {
        QImage small = image.convertToFormat(QImage::Format_RGB888);
        if (std::max(small.width(), small.height()) > kMaskWorkingSide)
            small = small.scaled(kMaskWorkingSide, kMaskWorkingSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const int w = small.width(), h = small.height();
        const int insetX = qRound(w * 0.05), insetY = qRound(h * 0.05);
        const cv::Rect seed(insetX, insetY, w - 2 * insetX, h - 2 * insetY);
        if (w < 8 || h < 8 || seed.width <= 0 || seed.height <= 0 || insetX < 1 || insetY < 1)
            return {};
        const cv::Mat pixels(h, w, CV_8UC3, const_cast<uchar*>(small.constBits()), size_t(small.bytesPerLine()));
        cv::Mat labels, background, foreground;
        cv::grabCut(pixels, labels, seed, background, foreground, 5, cv::GC_INIT_WITH_RECT);
        cv::Mat fg = (labels == cv::GC_FGD) | (labels == cv::GC_PR_FGD);   // 255 / 0
        if (cv::countNonZero(fg) == 0)
            return {};

        QImage mask(image.size(), QImage::Format_Grayscale8);
        cv::Mat full(mask.height(), mask.width(), CV_8UC1, mask.bits(), size_t(mask.bytesPerLine()));
        cv::resize(fg, full, full.size(), 0, 0, cv::INTER_LINEAR);
        // Feathered edge, about a working pixel wide.
        const double sigma = std::max(1.0, double(std::max(mask.width(), mask.height())) / kMaskWorkingSide);
        cv::GaussianBlur(full, full, cv::Size(0, 0), sigma);
        return mask;
    } catch (const cv::Exception& e) {
        if (error)
            *error = QString::fromStdString(e.msg);
        return {};
    }
}

bool lanczos(const QImage& source, QImage* out)
{
    const bool alpha = source.format() == QImage::Format_RGBA8888_Premultiplied;
    const int type = alpha ? CV_8UC4 : CV_8UC3;
    try {
        const cv::Mat in(source.height(), source.width(), type, const_cast<uchar*>(source.constBits()),
                         size_t(source.bytesPerLine()));
        cv::Mat result(out->height(), out->width(), type, out->bits(), size_t(out->bytesPerLine()));
        cv::resize(in, result, result.size(), 0, 0, cv::INTER_LANCZOS4);
        return result.data == out->bits();
    } catch (const cv::Exception&) {
        return false;
    }
}

} // namespace tindral::imaging
