#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace tindral {

// How the banner's text moves on the dot matrix.
enum class MessageEffect { scroll, wave, bounce, pulse, sparkle, rainbow };
// How fast it scrolls.
enum class MessageSpeed { slow = 0, normal = 1, fast = 2 };

QString messageEffectRawValue(MessageEffect effect);
// The effect of that raw value; none for any other text.
std::optional<MessageEffect> messageEffectFromRawValue(const QString& raw);
QList<MessageEffect> allMessageEffects();

// The banner on show in the closed notch. Each send makes a new one (a new id), so two sends
// of the same text are two banners.
struct LiveMessage {
    QUuid id = QUuid::createUuid();
    QString text;
    QDateTime startedAt;
    std::optional<QDateTime> endsAt;   // none: until stopped
    MessageEffect effect = MessageEffect::wave;
    MessageSpeed speed = MessageSpeed::normal;
    bool operator==(const LiveMessage&) const = default;
};

// The most characters (grapheme clusters: an emoji with its modifiers counts once) a draft keeps.
inline constexpr int messageCharacterLimit = 60;
// How many sent texts are remembered.
inline constexpr int messageRecentsLimit = 8;

// Number of grapheme clusters of `text`.
int messageCharacterCount(const QString& text);
// The first `limit` grapheme clusters of `text` (the whole text when it is shorter).
QString messageFirstCharacters(const QString& text, int limit);
// `text` without leading and trailing white space and line breaks.
QString messageTrimmed(const QString& text);

// "Until stopped" for 0; whole minutes (" min") from 60 s on; otherwise seconds (" sec").
QString messageDurationLabel(qint64 seconds);
// "Live" for a banner until stopped; else "Live · m:ss" with the seconds left rounded up,
// never below 0.
QString liveStatusLabel(const LiveMessage& live, const QDateTime& now);

// The banner messages: the text being composed and its effect, speed and duration (kept in
// the settings, read once at creation, written on every change), the banner on show (never
// kept: a banner ends with the run) and the recently sent texts.
class MessageStore : public QObject, public SharedInstance<MessageStore> {
    Q_OBJECT
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftChanged)
    Q_PROPERTY(bool hasLive READ hasLive NOTIFY liveChanged)
    Q_PROPERTY(QString liveText READ liveText NOTIFY liveChanged)
public:
    explicit MessageStore(QObject* parent = nullptr);
    ~MessageStore() override;

    QString draft() const { return m_draft; }
    // Cut to the first 60 characters, then stored.
    void setDraft(const QString& draft);
    MessageEffect effect() const { return m_effect; }
    void setEffect(MessageEffect effect);
    MessageSpeed speed() const { return m_speed; }
    void setSpeed(MessageSpeed speed);
    qint64 duration() const { return m_duration; }
    void setDuration(qint64 seconds);
    const QStringList& recents() const { return m_recents; }

    const std::optional<LiveMessage>& live() const { return m_live; }
    bool hasLive() const { return m_live.has_value(); }
    QString liveText() const { return m_live ? m_live->text : QString(); }

    // Shows the trimmed draft as the live banner with the current effect, speed and duration,
    // replacing any banner on show and restarting its end. False, changing nothing, when the
    // trimmed draft is empty.
    bool send();
    // Takes the live banner down (announced even when none was live).
    void stop();
    // Whether the live banner shows exactly what a send would show now (the duration aside).
    bool isLiveUpToDate() const;
    void remember(const QString& text);
    void forget(const QString& text);

    // Puts a banner on show as it stands, without an end of its own (the notch's tests).
    void setLive(const std::optional<LiveMessage>& live);

signals:
    void draftChanged();
    void effectChanged();
    void speedChanged();
    void durationChanged();
    void liveChanged();
    void recentsChanged();

private:
    void setRecents(const QStringList& recents);

    QString m_draft;
    MessageEffect m_effect = MessageEffect::wave;
    MessageSpeed m_speed = MessageSpeed::normal;
    qint64 m_duration = 60;
    std::optional<LiveMessage> m_live;
    QStringList m_recents;
    ScheduledWork m_expiry;
};

} // namespace tindral
