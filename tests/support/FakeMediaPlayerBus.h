#pragma once

#include "platform/MediaPlayerBus.h"

#include <QHash>
#include <QList>
#include <QVariantList>

namespace tindral {

// Players set by the test; every command is recorded and answered on the next turn.
class FakeMediaPlayerBus : public MediaPlayerBus {
    Q_OBJECT
public:
    struct Call {
        QString busName;
        QString interface;
        QString method;     // a method, or "Set <Property>"
        QVariantList arguments;
    };

    QList<MprisPlayer> playerList;
    QList<Call> calls;
    bool accept = true;
    // Answers wait until answerPending() when true (a slow player).
    bool holdAnswers = false;

    // Positions in microseconds by bus name; a missing one cannot be read.
    QHash<QString, qint64> positions;

    QList<MprisPlayer> players() const override { return playerList; }
    void readPosition(const QString& busName, std::function<void(std::optional<qint64>)> done) override;
    // Replaces the player on `busName` (or adds it) and tells the listeners.
    void update(const MprisPlayer& player);
    void call(const QString& busName, const QString& interface, const QString& method, const QVariantList& arguments,
              Done done = {}) override;
    void setProperty(const QString& busName, const QString& property, const QVariant& value, Done done = {}) override;

    // Answers the oldest held command; false when none is held.
    bool answerPending();
    int heldCount() const { return int(m_held.size()); }

    // A ready player of `applicationId` on "org.mpris.MediaPlayer2.<applicationId>".
    static MprisPlayer player(const QString& applicationId, bool playing = true);

private:
    void answer(Done done);
    QList<Done> m_held;
};

} // namespace tindral
