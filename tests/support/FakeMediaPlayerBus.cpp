/*
 * Plays the bus of media players from lists a test fills. Commands and property writes go into one
 * log in the order made, then share one path for their answer, which comes on a later turn of the
 * event loop or, while answers are held, from answerPending(). Position reads stay outside both
 * the log and the holding.
 */
#include "FakeMediaPlayerBus.h"

namespace tindral {

void FakeMediaPlayerBus::call(const QString& busName, const QString& interface, const QString& method,
                              const QVariantList& arguments, Done done)
{
    calls.append({busName, interface, method, arguments});
    answer(std::move(done));
}

void FakeMediaPlayerBus::setProperty(const QString& busName, const QString& property, const QVariant& value, Done done)
{
    calls.append({busName, mpris::playerInterface, QStringLiteral("Set ") + property, {value}});
    answer(std::move(done));
}

void FakeMediaPlayerBus::readPosition(const QString& busName, std::function<void(std::optional<qint64>)> done)
{
    // Taken now rather than when the answer runs, so a position changed in between does not alter
    // it.
    std::optional<qint64> value;
    if (positions.contains(busName))
        value = positions.value(busName);
    QMetaObject::invokeMethod(this, [done = std::move(done), value] { done(value); }, Qt::QueuedConnection);
}

void FakeMediaPlayerBus::update(const MprisPlayer& player)
{
    bool replaced = false;
    for (MprisPlayer& p : playerList) {
        if (p.busName == player.busName) {
            p = player;
            replaced = true;
        }
    }
    if (!replaced)
        playerList.append(player);
    emit playersChanged();
}

void FakeMediaPlayerBus::answer(Done done)
{
    if (holdAnswers) {
        m_held.append(std::move(done));
        return;
    }
    // Fixed at the time of the command; a held one is instead judged by `accept` as it stands when
    // answerPending() runs.
    const bool ok = accept;
    QMetaObject::invokeMethod(this, [done = std::move(done), ok] {
        if (done)
            done(ok);
    }, Qt::QueuedConnection);
}

bool FakeMediaPlayerBus::answerPending()
{
    if (m_held.isEmpty())
        return false;
    // Taken off the queue before it runs, so a callback that issues another command finds the
    // queue already up to date.
    Done done = m_held.takeFirst();
    if (done)
        done(accept);
    return true;
}

MprisPlayer FakeMediaPlayerBus::player(const QString& applicationId, bool playing)
{
    MprisPlayer p;
    p.busName = mpris::servicePrefix + applicationId;
    p.desktopEntry = applicationId;
    p.playbackStatus = playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
    p.metadata.insert(QStringLiteral("mpris:trackid"), QStringLiteral("/org/tindral/track/1"));
    p.canSeek = p.canGoNext = p.canGoPrevious = p.canPlay = p.canPause = p.canControl = p.canRaise = true;
    p.volume = 0.8;
    p.ready = true;
    return p;
}

} // namespace tindral
