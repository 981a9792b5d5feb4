/*
 * Turns a file path and a size in points into a picture without blocking the caller. A request
 * hops to the State object on its own thread, which answers from its cache, joins a generation
 * under way or starts one on the pool. The finished image goes back to State, which stores it and
 * answers the waiting requests, and each answer then hops to the service's thread before the
 * callback runs. The cache and the pending table need no lock because only State's thread touches
 * them.
 */
#include "ThumbnailService.h"

#include "platform/Diagnostics.h"
#include "platform/ImageHeif.h"
#include "shell/SecurityScopedBookmark.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QUrl>

namespace tindral {

namespace {
// Tries ever more significant digits until the text reads back as the same double. For 56, one
// digit gives "6e+01", which is 60, so it goes on; two digits give "56", which matches and becomes
// "56.0".
QString number(qreal v)
{
    QString s = QString::number(v, 'g', 17);
    // The shortest form that reads back the same, always with a fractional part.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(v, 'g', precision);
        if (candidate.toDouble() == v) {
            s = candidate;
            break;
        }
    }
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}
} // namespace

QImage HeifThumbnailGenerator::generate(const QString& path, QSize pixels)
{
    if (heif::isHeifFile(path)) {
        QImage image = DesktopThumbnailGenerator::fromCache(path, pixels);
        if (image.isNull())
            image = heif::read(path, pixels);
        if (!image.isNull())
            return image;
    }
    // Reached for other formats and for a HEIF file that gave no image above; without an inner
    // generator the null image counts as a failure.
    return m_inner ? m_inner->generate(path, pixels) : QImage();
}

// Lives on the service's thread: every touch of the cache and the pending table is there.
class ThumbnailService::State : public QObject {
public:
    State(std::shared_ptr<ThumbnailGenerator> generator, QThreadPool* pool)
        : m_generator(std::move(generator)), m_pool(pool)
    {
    }

    // On the state's thread.
    void request(const QString& key, const QString& path, QSize pixels, const std::function<void(const QImage&)>& reply)
    {
        // A hit answers at once on this thread; the reply itself does the hop to the asker's
        // thread.
        if (auto it = m_cache.constFind(key); it != m_cache.constEnd()) {
            reply(*it);
            return;
        }
        auto pending = m_pending.find(key);
        if (pending != m_pending.end()) {
            pending->append(reply);
            return;
        }
        // Entered before the job starts, so a second request for the key finds it and only adds
        // its reply.
        m_pending.insert(key, {reply});
        QPointer<State> self(this);
        // The job holds its own share of the generator, so the pool thread never reads State's
        // members.
        auto generator = m_generator;
        m_pool->start([self, generator, key, path, pixels] {
            const QUrl url = QUrl::fromLocalFile(path);
            const bool granted = startAccessingSecurityScopedResource(url);
            diag::fileAccess(QStringLiteral("ThumbnailService: obtaining security scope for ") + path);
            const QImage image = generator->generate(path, pixels);
            if (image.isNull())
                diag::warning(QStringLiteral("ThumbnailService: thumbnail error for ") + path +
                              QStringLiteral(": no picture could be made"));
            else
                diag::line(QStringLiteral("🔍"), QStringLiteral("ThumbnailService: generated thumbnail for ") + path);
            // Released only when access was granted, so that starts and stops stay in balance.
            if (granted)
                stopAccessingSecurityScopedResource(url);
            // The pool thread may not touch the tables, so the result is queued to State's thread.
            if (self)
                QMetaObject::invokeMethod(self, [self, key, image] {
                    if (self)
                        self->finished(key, image);
                });
        });
    }

private:
    void finished(const QString& key, const QImage& image)
    {
        if (!image.isNull())
            m_cache.insert(key, image);
        // Taking the entry out before answering ends this generation: after a failure, the next
        // request finds neither a picture nor a pending entry and starts afresh.
        const QList<std::function<void(const QImage&)>> waiting = m_pending.take(key);
        for (const auto& reply : waiting)
            reply(image);
    }

    std::shared_ptr<ThumbnailGenerator> m_generator;
    QThreadPool* m_pool;
    QHash<QString, QImage> m_cache;
    // A key is present only while its picture is being made; the list holds the reply that started
    // the job and those that joined it.
    QHash<QString, QList<std::function<void(const QImage&)>>> m_pending;
};

ThumbnailService::ThumbnailService(std::shared_ptr<ThumbnailGenerator> generator, std::optional<qreal> scale,
                                   QObject* parent)
    : QObject(parent), m_scale(scale)
{
    if (!generator)
        generator = std::make_shared<HeifThumbnailGenerator>(std::make_shared<DesktopThumbnailGenerator>());
    m_pool.setMaxThreadCount(2);
    // Created without a parent, because an object with a parent cannot be moved to another thread.
    m_state = new State(std::move(generator), &m_pool);
    m_state->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_state, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("ThumbnailService"));
    m_thread.start();
}

ThumbnailService::~ThumbnailService()
{
    // Running jobs finish first, while State's thread can still take their results; the thread is
    // then joined, since a QThread must not be destroyed while running.
    m_pool.waitForDone();
    m_thread.quit();
    m_thread.wait();
}

QString ThumbnailService::cacheKey(const QString& path, QSizeF points)
{
    return path + QLatin1Char('_') + number(points.width()) + QLatin1Char('x') + number(points.height());
}

void ThumbnailService::thumbnail(const QString& path, QSizeF points, Done done)
{
    qreal scale = 2.0;
    if (m_scale)
        scale = *m_scale;
    else if (QGuiApplication::primaryScreen())
        scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    // Rounded to whole pixels: 25 points at scale 1.5 are 37.5, so 38 pixels.
    const QSize pixels = (points * scale).toSize();
    const QString key = cacheKey(path, points);
    QPointer<ThumbnailService> self(this);
    State* state = m_state;
    // The answer comes back to this object's thread.
    auto reply = [self, done = std::move(done)](const QImage& image) {
        if (!self)
            return;
        // This runs on State's thread. The service is checked again after the hop, as it may be
        // destroyed while the call is queued.
        QMetaObject::invokeMethod(self, [self, done, image] {
            if (self && done)
                done(image);
        });
    };
    QMetaObject::invokeMethod(state, [state, key, path, pixels, reply] { state->request(key, path, pixels, reply); });
}

} // namespace tindral
