/*
 * Loads Lottie animations from files, Qt resources or http(s) addresses, and keeps one entry per
 * URL with its state, result and waiting callbacks. load() answers from a settled entry, joins one
 * still loading, or starts a new one through readLocal() or fetch(). Reading local data and
 * parsing happen on a worker, which posts the result back to the loader's thread. Every outcome
 * ends in finish(), which settles the entry and tells the waiters; failures are kept too, so a URL
 * that failed is not tried again until clear().
 */
#include "AnimationLoader.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QThread>

#include <atomic>
#include <rlottie.h>

#include "platform/NoCookieJar.h"

namespace tindral {

namespace {

// The address as it may appear in a log line: no user name, password, query or fragment.
QString loggable(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Compares case-sensitively, so the scheme must already be in lower case, as load() passes it.
bool isLocal(const QString& scheme)
{
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

bool isRemote(const QString& scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

// ---- LottieComposition ----

std::unique_ptr<rlottie::Animation> LottieComposition::makePlayer() const
{
    // The parsed model is shared through the library's model cache under a key unique to
    // this load; should the cache have let it go, it is parsed again from the text.
    return rlottie::Animation::loadFromData(m_json, m_cacheKey, m_resourcePath, true);
}

LottieCompositionPtr LottieComposition::parse(const QUrl& url, const QByteArray& json, const QString& resourceDirectory)
{
    if (json.trimmed().isEmpty())
        return nullptr;
    // Atomic because several workers may parse at once.
    static std::atomic<quint64> serial{0};
    auto c = std::make_shared<LottieComposition>();
    c->m_url = url;
    c->m_json.assign(json.constData(), size_t(json.size()));
    // The serial makes the key differ on every parse. Loading the same URL again after clear()
    // gives a new number, so rlottie's cache cannot hand back the model of the earlier content.
    c->m_cacheKey = (url.toString() + QLatin1Char('#') + QString::number(++serial)).toStdString();
    // An empty directory stays empty; adding the slash to it would point at the file system root.
    c->m_resourcePath = resourceDirectory.isEmpty() ? std::string() : (resourceDirectory + QLatin1Char('/')).toStdString();

    // This player is only a trial: it shows that rlottie accepts the text and supplies the
    // measurements, then it is dropped.
    const auto player = c->makePlayer();
    if (!player)
        return nullptr;
    size_t w = 0, h = 0;
    player->size(w, h);
    c->m_frameCount = int(player->totalFrame());
    c->m_frameRate = player->frameRate();
    c->m_size = QSize(int(w), int(h));
    // Written as a negated comparison so that a frame rate that is not a number is refused too.
    if (c->m_frameCount <= 0 || !(c->m_frameRate > 0) || w == 0 || h == 0)
        return nullptr;
    return c;
}

// ---- AnimationLoader ----

AnimationLoader::AnimationLoader(QObject* parent) : QObject(parent) {}

AnimationLoader& AnimationLoader::shared()
{
    static AnimationLoader* loader = [] {
        auto* l = new AnimationLoader();
        // The first call may come from a worker. Moving the loader to the application's thread
        // makes the queued results arrive there, whichever thread created it.
        if (QCoreApplication::instance() && l->thread() != QCoreApplication::instance()->thread())
            l->moveToThread(QCoreApplication::instance()->thread());
        return l;
    }();
    return *loader;
}

QNetworkAccessManager* AnimationLoader::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(new NoCookieJar(m_network));
    }
    return m_network;
}

AnimationLoader::State AnimationLoader::state(const QUrl& url) const
{
    const auto it = m_entries.constFind(url);
    return it == m_entries.constEnd() ? State::unknown : (*it)->state;
}

// Null for an unknown, loading or failed URL alike; state() tells them apart.
LottieCompositionPtr AnimationLoader::cached(const QUrl& url) const
{
    const auto it = m_entries.constFind(url);
    return it == m_entries.constEnd() ? nullptr : (*it)->composition;
}

// Running loads are not stopped. Their callbacks are dropped uncalled, because finish() no longer
// finds their entry.
void AnimationLoader::clear()
{
    m_entries.clear();
}

// For a settled entry the callback runs before load() returns, with null if the load had failed;
// otherwise it runs later from finish().
void AnimationLoader::load(const QUrl& url, const QObject* context, Completion done)
{
    if (auto it = m_entries.constFind(url); it != m_entries.constEnd()) {
        const auto& entry = *it;
        if (entry->state == State::loading)
            entry->waiters.push_back({context, context != nullptr, std::move(done)});
        else if (done)
            done(entry->composition);
        return;
    }

    auto entry = std::make_shared<Entry>();
    entry->waiters.push_back({context, context != nullptr, std::move(done)});
    // The entry must be in the table before any work starts: finish() ignores entries it cannot
    // find there, and for an unsupported address it runs within this call.
    m_entries.insert(url, entry);

    const QString scheme = url.scheme().toLower();
    if (url.isValid() && isLocal(scheme))
        readLocal(url, entry);
    else if (url.isValid() && isRemote(scheme) && !url.host().isEmpty())
        fetch(url, entry);
    else
        finish(url, entry, nullptr, QStringLiteral("unsupported address"));
}

void AnimationLoader::readLocal(const QUrl& url, const std::shared_ptr<Entry>& entry)
{
    const bool resource = url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0;
    // Turns "qrc:/a/b.json" into ":/a/b.json", the form QFile opens.
    const QString path = resource ? QLatin1Char(':') + url.path() : url.toLocalFile();
    QPointer<AnimationLoader> self(this);
    Scheduler::startOnWorker([self, url, entry, path, resource] {
        QString reason;
        LottieCompositionPtr composition;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = file.errorString();
        } else if (file.size() > kMaxBytes) {
            reason = QStringLiteral("the file is too large");
        } else {
            composition = LottieComposition::parse(url, file.readAll(),
                                                   resource ? QString() : QFileInfo(path).absolutePath());
            if (!composition)
                reason = QStringLiteral("not a playable animation");
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, url, entry, composition, reason] {
                if (self)
                    self->finish(url, entry, composition, reason);
            },
            Qt::QueuedConnection);
    });
}

void AnimationLoader::fetch(const QUrl& url, const std::shared_ptr<Entry>& entry)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    QNetworkReply* reply = network()->get(request);

    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // A declared size over the limit stops the download early. The total is -1 when the server
        // gives none, and then the received count decides.
        if (received > kMaxBytes || total > kMaxBytes) {
            *tooLarge = true;
            // abort() makes the reply emit finished(), so the flag has to be set first for the
            // handler below to report the size and not a cancelled request.
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, entry, tooLarge] {
        reply->deleteLater();
        // Zero when no HTTP response arrived, for example when the host was not found; the error
        // check further down handles that.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (*tooLarge)
            return finish(url, entry, nullptr, QStringLiteral("the download is too large"));
        // (The reply's own error text repeats the whole address, query and all.)
        if (status != 0 && (status < 200 || status > 299))
            return finish(url, entry, nullptr, QStringLiteral("status ") + QString::number(status));
        if (reply->error() != QNetworkReply::NoError)
            return finish(url, entry, nullptr, QStringLiteral("network error ") + QString::number(int(reply->error())));
        parseInBackground(url, entry, reply->readAll());
    });
}

void AnimationLoader::parseInBackground(const QUrl& url, const std::shared_ptr<Entry>& entry, QByteArray data)
{
    QPointer<AnimationLoader> self(this);
    Scheduler::startOnWorker([self, url, entry, data = std::move(data)] {
        LottieCompositionPtr composition = LottieComposition::parse(url, data);
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, url, entry, composition] {
                if (self)
                    self->finish(url, entry, composition, QStringLiteral("not a playable animation"));
            },
            Qt::QueuedConnection);
    });
}

// Entries are compared by pointer, so after clear() and a new load of the same URL, the late
// result of the old load cannot settle the new entry.
void AnimationLoader::finish(const QUrl& url, const std::shared_ptr<Entry>& entry, LottieCompositionPtr composition,
                             const QString& reason)
{
    // A load that clear() forgot has nobody left to tell.
    if (m_entries.value(url) != entry)
        return;
    entry->state = composition ? State::loaded : State::failed;
    entry->composition = composition;
    if (!composition)
        diag::warning(QStringLiteral("Animation ") + loggable(url) + QStringLiteral(" could not be loaded: ") + reason);
    // The list is taken out before the calls, so a callback may call load() or clear() without
    // changing what is being walked. The state is already set, so such a load() is answered at
    // once.
    const std::vector<Waiter> waiters = std::exchange(entry->waiters, {});
    for (const Waiter& w : waiters)
        if (w.done && (!w.guarded || w.context))
            w.done(composition);
    emit settled(url);
}

} // namespace tindral
