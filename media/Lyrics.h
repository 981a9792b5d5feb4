#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace tindral {

// One timed line of synced (LRC) lyrics.
struct LyricLine {
    double time = 0;   // seconds from the track start
    QString text;
    bool operator==(const LyricLine& o) const { return time == o.time && text == o.text; }
};

namespace lyrics {
// The timed lines of an LRC text, sorted by time (equal times keep their order). The
// fraction of a tag always counts in hundredths: [00:12.5] is 12.05 s.
QList<LyricLine> parseSyncedLyrics(const QString& text);
// Accents folded away and replacement characters removed: "Café" → "Cafe".
QString normalise(const QString& text);
// The search address on `host` ("lrclib.net", or "http://127.0.0.1:port" in tests). Each
// value is encoded as one query component, so "&", "=" and "+" stay part of it.
QUrl searchUrl(const QString& host, const QString& title, const QString& artist);
} // namespace lyrics

// Fetches the lyrics of each new track: the player's own (MPRIS "xesam:asText") first,
// else the lyrics search service over HTTPS. Only the newest fetch may set the fields: a
// slower answer for an earlier track is dropped. Main thread only.
class LyricsFetcher : public QObject {
    Q_OBJECT
public:
    struct Reply {
        bool transportError = false;
        int status = 0;          // 0: not an HTTP answer
        QByteArray body;
    };
    using Transport = std::function<void(const QUrl&, std::function<void(const Reply&)>)>;
    struct Options {
        QString host = QStringLiteral("lrclib.net");
        Transport transport;                                        // default: an HTTPS GET
        std::function<std::optional<QString>(const QString& id)> playerLyrics;   // default: MPRIS metadata
        std::function<bool()> enabled;                              // default: "enableLyrics"
    };

    explicit LyricsFetcher(Options options, QObject* parent = nullptr);
    explicit LyricsFetcher(QObject* parent = nullptr);

    QString currentLyrics() const { return m_currentLyrics; }
    QList<LyricLine> syncedLyrics() const { return m_syncedLyrics; }
    bool isFetchingLyrics() const { return m_isFetching; }

    // Starts the fetch for a new track; returns at once.
    void fetchLyrics(const QString& bundleIdentifier, const QString& title, const QString& artist);

signals:
    void changed();

private:
    void fetchWebLyrics(quint64 generation, const QString& title, const QString& artist);
    void finish(quint64 generation, const QString& current, std::optional<QList<LyricLine>> synced);
    Options m_options;
    QNetworkAccessManager* m_network = nullptr;
    QString m_currentLyrics;
    QList<LyricLine> m_syncedLyrics;
    bool m_isFetching = false;
    quint64 m_generation = 0;
};

} // namespace tindral
