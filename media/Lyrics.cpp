/*
 * Finds the lyrics of a track and parses timed lines out of LRC text. fetchLyrics takes a new
 * generation number, clears the current text and asks the playerLyrics hook; without text from
 * there, fetchWebLyrics sends a search through the transport hook. Once a fetch is under way its
 * result goes through finish, which compares the generation before it touches the fields. The
 * constructor fills in the hooks the caller left out.
 */
#include "Lyrics.h"

#include "media/MediaSettings.h"
#include "platform/MediaPlayerBus.h"
#include "platform/NoCookieJar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace tindral {

namespace lyrics {

// Takes the first tag of a row and the text after it; rows without a tag or without text are
// dropped. "[01:02.50] Hello" gives 1 × 60 + 2 + 50 / 100 = 62.5 s and "Hello".
QList<LyricLine> parseSyncedLyrics(const QString& text)
{
    static const QRegularExpression tag(QStringLiteral(R"(\[(\d{1,2}):(\d{2})(?:\.(\d{1,2}))?\])"));
    QList<LyricLine> lines;
    if (!tag.isValid())
        return lines;
    const auto rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& row : rows) {
        const auto m = tag.match(row);
        if (!m.hasMatch())
            continue;
        auto number = [&](int group) {
            bool ok = false;
            const double v = m.captured(group).toDouble(&ok);
            return ok ? v : 0.0;
        };
        const double time = number(1) * 60 + number(2) + (m.hasCaptured(3) ? number(3) : 0.0) / 100.0;
        QString rest = row.mid(m.capturedEnd(0));
        qsizetype a = 0, b = rest.size();
        while (a < b && (rest[a] == QLatin1Char(' ') || rest[a] == QLatin1Char('\t')))
            ++a;
        while (b > a && (rest[b - 1] == QLatin1Char(' ') || rest[b - 1] == QLatin1Char('\t')))
            --b;
        rest = rest.mid(a, b - a);
        if (rest.isEmpty())
            continue;
        lines.append({time, rest});
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const LyricLine& x, const LyricLine& y) { return x.time < y.time; });
    return lines;
}

// Compatibility decomposition splits é into e and a combining accent, and the accent is skipped.
// The final composition joins what the first step took apart and the loop kept, such as Hangul
// syllables.
QString normalise(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c == QChar(0xFFFD))
            continue;
        out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

QUrl searchUrl(const QString& host, const QString& title, const QString& artist)
{
    // The host may carry its own scheme (tests on loopback); otherwise HTTPS.
    QString base = host;
    if (!base.contains(QLatin1String("://")))
        base = QStringLiteral("https://") + base;
    QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    url.setPath(QStringLiteral("/api/search"));
    // Percent-encoding leaves pure ASCII, so fromLatin1 below loses nothing: "Café & Co" goes out
    // as Cafe%20%26%20Co.
    const QByteArray query = "track_name=" + QUrl::toPercentEncoding(normalise(title)) +
                             "&artist_name=" + QUrl::toPercentEncoding(normalise(artist));
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

} // namespace lyrics

namespace {

// A missing, null or non-string value reads as an empty string, which the caller treats as no
// lyrics.
QString trimmed(const QJsonValue& v)
{
    return v.isString() ? v.toString().trimmed() : QString();
}

} // namespace

LyricsFetcher::LyricsFetcher(QObject* parent) : LyricsFetcher(Options{}, parent) {}

// A default replaces only an empty hook, so the fetch methods can call all three without checking
// them.
LyricsFetcher::LyricsFetcher(Options options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    if (!m_options.transport) {
        m_network = new QNetworkAccessManager(this);
        m_network->setCookieJar(new NoCookieJar(m_network));
        QPointer<QNetworkAccessManager> network = m_network;
        // The manager is held weakly, because a copy of this function could outlive the fetcher
        // that owns the manager; in that case no answer is delivered.
        m_options.transport = [network](const QUrl& url, std::function<void(const Reply&)> done) {
            if (!network)
                return;
            QNetworkRequest request(url);
            request.setTransferTimeout(30000);
            QNetworkReply* reply = network->get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
                reply->deleteLater();
                Reply r;
                const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                // A 404 sets reply->error() as well, but it carries a status. Only a failure
                // without any HTTP status counts as a transport error; fetchWebLyrics treats the
                // two differently.
                r.transportError = !status.isValid() && reply->error() != QNetworkReply::NoError;
                r.status = status.isValid() ? status.toInt() : 0;
                r.body = reply->readAll();
                done(r);
            });
        };
    }
    if (!m_options.playerLyrics) {
        m_options.playerLyrics = [](const QString& id) -> std::optional<QString> {
            const auto player = MediaPlayerBus::shared().playerFor(id);
            if (!player)
                return std::nullopt;
            const QVariant text = player->metadata.value(QStringLiteral("xesam:asText"));
            if (!text.isValid())
                return std::nullopt;
            return text.toString();
        };
    }
    if (!m_options.enabled)
        m_options.enabled = [] { return read(keys::enableLyrics); };
}

// The generation is raised even when lyrics are off or the title is empty, so that an answer still
// on its way for the previous track is dropped. The local copy stays with this fetch: should a
// slot of changed() start another one, this result no longer matches.
void LyricsFetcher::fetchLyrics(const QString& bundleIdentifier, const QString& title, const QString& artist)
{
    const quint64 generation = ++m_generation;
    if (!m_options.enabled() || title.isEmpty()) {
        // syncedLyrics keeps its value until the next fetch.
        m_isFetching = false;
        m_currentLyrics.clear();
        emit changed();
        return;
    }
    m_isFetching = true;
    m_currentLyrics.clear();
    emit changed();
    const auto own = bundleIdentifier.isEmpty() ? std::nullopt : m_options.playerLyrics(bundleIdentifier);
    if (own && !own->trimmed().isEmpty()) {
        // The player's text is not searched for time tags; the empty list clears the timed lines
        // of the previous track.
        finish(generation, own->trimmed(), QList<LyricLine>{});
        return;
    }
    fetchWebLyrics(generation, title, artist);
}

// Failures treat the old timed lines in two ways. nullopt leaves them in place: no valid address,
// or a status other than 200. An empty list clears them: a transport error, or a body that is not
// a non-empty array of objects.
void LyricsFetcher::fetchWebLyrics(quint64 generation, const QString& title, const QString& artist)
{
    const QUrl url = lyrics::searchUrl(m_options.host, title, artist);
    if (!url.isValid()) {
        finish(generation, QString(), std::nullopt);
        return;
    }
    // The answer may come after the fetcher is destroyed, so the callback holds it weakly.
    QPointer<LyricsFetcher> self = this;
    m_options.transport(url, [self, generation](const Reply& r) {
        if (!self)
            return;
        if (r.transportError) {
            self->finish(generation, QString(), QList<LyricLine>{});
            return;
        }
        if (r.status != 200) {
            self->finish(generation, QString(), std::nullopt);
            return;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        const QJsonArray results = doc.array();
        bool objects = doc.isArray() && !results.isEmpty();
        // One element that is not an object rejects the whole answer. Past the check below,
        // results.first() exists and is an object.
        for (const auto& v : results)
            objects = objects && v.isObject();
        if (error.error != QJsonParseError::NoError || !objects) {
            self->finish(generation, QString(), QList<LyricLine>{});
            return;
        }
        const QJsonObject first = results.first().toObject();
        const QString plain = trimmed(first.value(QStringLiteral("plainLyrics")));
        const QString synced = trimmed(first.value(QStringLiteral("syncedLyrics")));
        // Without plain lyrics the synced text stands in as it is, time tags included.
        self->finish(generation, plain.isEmpty() ? synced : plain,
                     synced.isEmpty() ? QList<LyricLine>{} : lyrics::parseSyncedLyrics(synced));
    });
}

void LyricsFetcher::finish(quint64 generation, const QString& current, std::optional<QList<LyricLine>> synced)
{
    // An answer for an earlier track arrives too late to matter.
    if (generation != m_generation)
        return;
    m_currentLyrics = current;
    m_isFetching = false;
    if (synced)
        m_syncedLyrics = *synced;
    emit changed();
}

} // namespace tindral
