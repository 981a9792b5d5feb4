#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <optional>

namespace tindral::artwork {

// A cover decoded for the views: at most `maxSide` pixels on its longer side, with its
// average colour. Runs on a worker thread (it touches no shared state).
struct Decoded {
    QImage image;                        // null: the bytes are not a picture we show
    std::optional<QColor> averageColor;
};

constexpr int maxSide = 1024;                            // what is kept of a larger cover
constexpr qint64 maxSourcePixels = 4096LL * 4096LL;      // a larger picture is not decoded

Decoded decode(const QByteArray& bytes);

} // namespace tindral::artwork
