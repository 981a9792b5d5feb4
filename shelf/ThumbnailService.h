#pragma once

#include "platform/SharedInstance.h"
#include "platform/ThumbnailGenerator.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QThread>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace tindral {

// HEIF pictures (by their content, whatever their name) through libheif, which Qt's readers
// do not cover: a matching freedesktop cache entry first, then an embedded thumbnail or the
// picture decoded and scaled. Everything else, and a HEIF file libheif cannot read, goes to
// `inner`.
class HeifThumbnailGenerator : public ThumbnailGenerator {
public:
    explicit HeifThumbnailGenerator(std::shared_ptr<ThumbnailGenerator> inner) : m_inner(std::move(inner)) {}
    QImage generate(const QString& path, QSize pixels) override;

private:
    std::shared_ptr<ThumbnailGenerator> m_inner;
};

// The shelf tiles' pictures. Its state (the finished pictures, kept for the run, and the
// generations under way) lives on one thread of its own; pictures are made on a small pool
// beside it. Requests for one file and size made while its picture is being made share that
// generation; a failed one caches nothing, so the next request tries again. Answers arrive
// on the thread that asked (the main thread).
class ThumbnailService : public QObject, public SharedInstance<ThumbnailService> {
    Q_OBJECT
public:
    using Done = std::function<void(const QImage&)>;

    // `generator` defaults to the desktop's, with HEIF pictures through libheif; `scale` (device pixels per point) to the
    // primary screen's, or 2 without one.
    explicit ThumbnailService(std::shared_ptr<ThumbnailGenerator> generator = {}, std::optional<qreal> scale = {},
                              QObject* parent = nullptr);
    ~ThumbnailService() override;

    // "<path>_<width>x<height>", the numbers with a fractional part ("56.0").
    static QString cacheKey(const QString& path, QSizeF points);

    // The picture of the file at `path`, `points` in size at the screen's scale (so 56 × 56
    // at scale 2 gives 112 × 112 pixels); a null image when none could be made.
    void thumbnail(const QString& path, QSizeF points, Done done);

private:
    class State;
    QThread m_thread;
    QThreadPool m_pool;
    State* m_state = nullptr;
    std::optional<qreal> m_scale;
};

} // namespace tindral
