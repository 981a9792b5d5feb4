/*
 * Holds the message being composed, the banner on show and the recent texts, with helpers that
 * cut, trim and label text. The constructor reads the settings into fields, and the setters write
 * back to the same keys. send() builds a live banner from those fields, records its text through
 * remember() and, for a positive duration, schedules stop() on the shared scheduler. m_expiry
 * holds that one pending end; send(), stop() and setLive() cancel it so that it can't take down a
 * later banner.
 */
#include "MessageStore.h"

#include "platform/TypedSettings.h"
#include "tools/messages/MessagesSettings.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

struct EffectName {
    MessageEffect effect;
    const char* raw;
};
// Both conversions and the list of effects read this table, so a new effect needs a row here:
// without one it would be saved as "wave".
constexpr EffectName effectNames[] = {
    {MessageEffect::scroll, "scroll"},   {MessageEffect::wave, "wave"},       {MessageEffect::bounce, "bounce"},
    {MessageEffect::pulse, "pulse"},     {MessageEffect::sparkle, "sparkle"}, {MessageEffect::rainbow, "rainbow"},
};

// The cases match the numbers setSpeed() writes; any other stored number, such as 7, becomes
// normal.
MessageSpeed speedFromStored(qint64 raw)
{
    if (raw == 0)
        return MessageSpeed::slow;
    if (raw == 2)
        return MessageSpeed::fast;
    return MessageSpeed::normal;
}

} // namespace

QString messageEffectRawValue(MessageEffect effect)
{
    for (const EffectName& e : effectNames)
        if (e.effect == effect)
            return QString::fromLatin1(e.raw);
    return QStringLiteral("wave");
}

std::optional<MessageEffect> messageEffectFromRawValue(const QString& raw)
{
    for (const EffectName& e : effectNames)
        if (raw == QLatin1String(e.raw))
            return e.effect;
    return std::nullopt;
}

QList<MessageEffect> allMessageEffects()
{
    QList<MessageEffect> out;
    for (const EffectName& e : effectNames)
        out.append(e.effect);
    return out;
}

int messageCharacterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder returns the end of the next cluster, or -1 after the last, so the positive
    // results are the clusters.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString messageFirstCharacters(const QString& text, int limit)
{
    if (limit <= 0)
        return {};
    // The clusters are sought in the text's start only: a finder works over all it is given,
    // and a pasted or stored text can be megabytes. No real cluster is 64 units long.
    const qsizetype window = std::min<qsizetype>(text.size(), qsizetype(limit) * 64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData(), int(window));
    int count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        // The clusters ran out before the limit: the whole text fits, or the window (3840 units
        // for a limit of 60) cut it and is itself the result.
        if (next < 0)
            return window == text.size() ? text : text.left(window);
        end = next;
        ++count;
    }
    return text.left(end);
}

QString messageTrimmed(const QString& text)
{
    return text.trimmed();
}

QString messageDurationLabel(qint64 seconds)
{
    if (seconds == 0)
        return QStringLiteral("Until stopped");
    if (seconds >= 60)
        return QString::number(seconds / 60) + QStringLiteral(" min");
    return QString::number(seconds) + QStringLiteral(" sec");
}

QString liveStatusLabel(const LiveMessage& live, const QDateTime& now)
{
    if (!live.endsAt)
        return QStringLiteral("Live");
    const double left = now.msecsTo(*live.endsAt) / 1000.0;
    // Rounding up keeps a started second on show: 59.2 s left reads 1:00 and 0.3 s reads 0:01.
    qint64 r = static_cast<qint64>(std::ceil(left));
    if (r < 1)
        r = 0;
    return QStringLiteral("Live · %1:%2").arg(r / 60).arg(r % 60, 2, 10, QLatin1Char('0'));
}

MessageStore::MessageStore(QObject* parent) : QObject(parent)
{
    // A draft holds at most the banner's characters: a longer one in the file (written by
    // hand or by another program) is held cut, so the page never lays out more.
    m_draft = messageFirstCharacters(read(keys::messageDraft), messageCharacterLimit);
    m_effect = messageEffectFromRawValue(read(keys::messageEffect)).value_or(MessageEffect::wave);
    m_speed = speedFromStored(read(keys::messageSpeed));
    m_duration = read(keys::messageDuration);
    m_recents = read(keys::messageRecents);
}

MessageStore::~MessageStore()
{
    // The scheduled callback captures this, so it must not outlive the store.
    m_expiry.cancel();
}

void MessageStore::setDraft(const QString& draft)
{
    const QString cut = messageFirstCharacters(draft, messageCharacterLimit);
    const bool changed = cut != m_draft;
    m_draft = cut;
    // Written even when the held text is unchanged, so an overlong draft still in the settings
    // gives way to the cut one.
    write(keys::messageDraft, m_draft);
    // A cut edit is announced even when it lands on the text held, so a field that showed
    // the longer text takes the cut one back.
    if (changed || cut != draft)
        emit draftChanged();
}

void MessageStore::setEffect(MessageEffect effect)
{
    if (effect == m_effect)
        return;
    m_effect = effect;
    write(keys::messageEffect, messageEffectRawValue(effect));
    emit effectChanged();
}

void MessageStore::setSpeed(MessageSpeed speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    write(keys::messageSpeed, static_cast<qint64>(speed));
    emit speedChanged();
}

void MessageStore::setDuration(qint64 seconds)
{
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    write(keys::messageDuration, seconds);
    emit durationChanged();
}

bool MessageStore::send()
{
    const QString text = messageTrimmed(m_draft);
    if (text.isEmpty())
        return false;
    Scheduler& scheduler = Scheduler::shared();
    // Read once, so that startedAt and endsAt lie exactly the duration apart.
    const QDateTime now = scheduler.wallNow();
    LiveMessage live;
    live.text = text;
    live.effect = m_effect;
    live.speed = m_speed;
    live.startedAt = now;
    // A zero or negative duration leaves endsAt empty and schedules no stop().
    if (m_duration > 0)
        live.endsAt = now.addSecs(m_duration);
    m_live = live;
    emit liveChanged();
    remember(text);
    // An earlier banner's end never ends this one.
    m_expiry.cancel();
    m_expiry = {};
    if (m_duration > 0)
        m_expiry = scheduler.after(double(m_duration), this, [this] { stop(); });
    return true;
}

void MessageStore::stop()
{
    m_expiry.cancel();
    m_expiry = {};
    m_live.reset();
    emit liveChanged();
}

bool MessageStore::isLiveUpToDate() const
{
    if (!m_live)
        return false;
    // The live text was trimmed when sent, so the draft is trimmed here too: "Hi " still matches a
    // live "Hi".
    return m_live->text == messageTrimmed(m_draft) && m_live->effect == m_effect && m_live->speed == m_speed;
}

void MessageStore::remember(const QString& text)
{
    // The list is rebuilt with the newest text first and its earlier copy left out, so sending a
    // remembered text again moves it to the front.
    QStringList next;
    next.append(text);
    for (const QString& r : m_recents)
        if (r != text)
            next.append(r);
    // A loop, because the constructor takes the stored list uncut and it may exceed the limit by
    // more than one.
    while (next.size() > messageRecentsLimit)
        next.removeLast();
    setRecents(next);
}

void MessageStore::forget(const QString& text)
{
    QStringList next = m_recents;
    next.removeAll(text);
    setRecents(next);
}

void MessageStore::setRecents(const QStringList& recents)
{
    const bool changed = recents != m_recents;
    m_recents = recents;
    write(keys::messageRecents, m_recents);
    if (changed)
        emit recentsChanged();
}

void MessageStore::setLive(const std::optional<LiveMessage>& live)
{
    // Equality includes the id, so another banner with the same text counts as a change, while
    // passing the one on show leaves its pending end running.
    if (live == m_live)
        return;
    // No new stop() is scheduled, even when the given banner carries an endsAt.
    m_expiry.cancel();
    m_expiry = {};
    m_live = live;
    emit liveChanged();
}

} // namespace tindral
