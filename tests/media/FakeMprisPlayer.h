/*
 * Declares a fake MPRIS player and the two D-Bus adaptors that expose it. Property reads and
 * method calls from the bus arrive at the adaptors, which work on the player's public fields; the
 * test sets values there and checks what was called. Requests are served by the event loop of the
 * test process, so a test must keep it running while another program waits for an answer.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace tindral::test {

// A small MPRIS player served by the test process on its own connection to the session
// bus of the test, under "org.mpris.MediaPlayer2.<name>".
class FakeMprisPlayer : public QObject {
    Q_OBJECT
public:
    // On the bus at `busAddress`.
    FakeMprisPlayer(const QString& busAddress, const QString& name, const QString& title, bool playing);
    ~FakeMprisPlayer() override;

    bool registered() const { return m_registered; }
    QString busName() const { return m_busName; }

    // Changes and announces them (PropertiesChanged).
    void setPlaying(bool playing);
    void setTitle(const QString& title);
    void setMetadataValue(const QString& key, const QVariant& value);

    // The adaptor reads this field and the next two at each request. Assigning one directly sends
    // no signal; use a setter when a listener has to hear of the change.
    QString status;
    QVariantMap metadata;
    // In microseconds, so this is three seconds. It does not advance while playing.
    qlonglong position = 3'000'000;
    QStringList calls;            // methods called on the player
    // Every position received, in order; the track id sent along is stored but not checked.
    QList<qlonglong> positionsSet;
    QString trackIdSet;

private:
    friend class FakeMprisRootAdaptor;
    friend class FakeMprisPlayerAdaptor;
    void announce(const QVariantMap& changed);
    QString m_busName;
    // Has to stay declared before m_connection: members are initialised in this order, and the
    // connection is opened under this name.
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_registered = false;
};

class FakeMprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool CanQuit READ canQuit)
public:
    FakeMprisRootAdaptor(FakeMprisPlayer* player, const QString& entry)
        : QDBusAbstractAdaptor(player), m_player(player), m_entry(entry)
    {
    }
    QString identity() const { return QStringLiteral("Fake Player"); }
    // The name the player was made with, for example "fakeone".
    QString desktopEntry() const { return m_entry; }
    bool canRaise() const { return true; }
    bool canQuit() const { return false; }
public slots:
    void Raise() { m_player->calls << QStringLiteral("Raise"); }

private:
    FakeMprisPlayer* m_player;
    QString m_entry;
};

// Serves the player interface from the fields of its FakeMprisPlayer. PlayPause() and Play() are
// only recorded and leave the status alone, so a test that wants the state to follow calls
// setPlaying() itself.
class FakeMprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double Rate READ rate)
    Q_PROPERTY(double Volume READ volume)
    Q_PROPERTY(QString LoopStatus READ loopStatus)
    Q_PROPERTY(bool Shuffle READ shuffle)
    Q_PROPERTY(bool CanSeek READ yes)
    Q_PROPERTY(bool CanGoNext READ yes)
    Q_PROPERTY(bool CanGoPrevious READ yes)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanControl READ yes)
public:
    explicit FakeMprisPlayerAdaptor(FakeMprisPlayer* player) : QDBusAbstractAdaptor(player), m_player(player) {}
    QString playbackStatus() const { return m_player->status; }
    QVariantMap metadata() const { return m_player->metadata; }
    qlonglong position() const { return m_player->position; }
    double rate() const { return 1.0; }
    double volume() const { return 0.5; }
    QString loopStatus() const { return QStringLiteral("None"); }
    bool shuffle() const { return false; }
    // Shared by the Can... properties above, so that a client which checks them first goes on to
    // send its command.
    bool yes() const { return true; }
public slots:
    void PlayPause() { m_player->calls << QStringLiteral("PlayPause"); }
    void Play() { m_player->calls << QStringLiteral("Play"); }
    void Next() { m_player->calls << QStringLiteral("Next"); }
    void Previous() { m_player->calls << QStringLiteral("Previous"); }
    void SetPosition(const QDBusObjectPath& track, qlonglong position)
    {
        m_player->calls << QStringLiteral("SetPosition");
        m_player->trackIdSet = track.path();
        m_player->positionsSet << position;
        // A later read of Position returns the value just set.
        m_player->position = position;
    }

private:
    FakeMprisPlayer* m_player;
};

} // namespace tindral::test
