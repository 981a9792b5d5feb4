/*
 * Keeps a table of the session's MPRIS players, filled from D-Bus and updated as they report
 * changes. start() listens for names coming and going and lists those already present; each name
 * with the MPRIS prefix gets a table entry and a link object that receives its signals. Full reads
 * and change signals both end in apply(), which merges the values into the entry and announces it.
 * An entry is announced only once its player interface has been read or has reported a change,
 * which `ready` records.
 */
#include "MprisPlayers.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace tindral {

namespace mpris {

// Unwraps values recursively until no D-Bus wrapper is left, so the rest of the code can use plain
// toString(), toMap() and the like. Object paths become strings, maps QVariantMap and arrays
// QVariantList.
QVariant plainValue(const QVariant& value)
{
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return plainValue(value.value<QDBusVariant>().variant());
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        // Has to be const: on a non-const QDBusArgument, beginMapEntry(), endMap() and their kind
        // pick the overloads for writing.
        const QDBusArgument arg = value.value<QDBusArgument>();
        switch (arg.currentType()) {
        case QDBusArgument::MapType: {
            QVariantMap map;
            arg.beginMap();
            while (!arg.atEnd()) {
                QString key;
                QVariant v;
                arg.beginMapEntry();
                arg >> key >> v;
                arg.endMapEntry();
                map.insert(key, plainValue(v));
            }
            arg.endMap();
            return map;
        }
        case QDBusArgument::ArrayType: {
            QVariantList list;
            arg.beginArray();
            while (!arg.atEnd()) {
                QVariant v;
                arg >> v;
                list << plainValue(v);
            }
            arg.endArray();
            return list;
        }
        default:
            return arg.asVariant();
        }
    }
    return value;
}

// After the prefix is cut, "vlc.instance4711" gives "vlc" and "firefox.instance_1_84" gives
// "firefox". A name without the prefix is kept whole apart from such an ending.
QString applicationIdFromBusName(const QString& busName)
{
    QString id = busName.startsWith(servicePrefix) ? busName.mid(servicePrefix.size()) : busName;
    // Players with several instances add ".instance<pid>" (or "_<n>") to their name.
    static const QRegularExpression instance(QStringLiteral("\\.instance[_0-9]+$"));
    id.remove(instance);
    return id;
}

} // namespace mpris

namespace {

// Accepts a single string as a list of one, as some players may send it where a list is due.
// Elements that are not strings are dropped, and any other type gives an empty list.
QStringList textList(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList out;
        for (const QVariant& e : v.toList())
            if (e.typeId() == QMetaType::QString)
                out << e.toString();
        return out;
    }
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return {};
}

} // namespace

QString MprisPlayer::applicationId() const
{
    QString entry = desktopEntry.trimmed();
    if (entry.endsWith(QLatin1String(".desktop")))
        entry.chop(8);
    // "vlc.desktop" has become "vlc" here. An entry that is empty, or holds a path instead of a
    // name, falls through to the bus name.
    if (!entry.isEmpty() && !entry.contains(QLatin1Char('/')))
        return entry;
    return mpris::applicationIdFromBusName(busName);
}

QString MprisPlayer::trackId() const
{
    // Works for an object path as well as a string, because plainValue() has already turned paths
    // into text.
    return metadata.value(QStringLiteral("mpris:trackid")).toString();
}

qint64 MprisPlayer::lengthMicroseconds() const
{
    const QVariant v = metadata.value(QStringLiteral("mpris:length"));
    bool ok = false;
    const double d = v.toDouble(&ok);
    // 0 stands for an unknown length. The upper bound, about 4.6e18, keeps the cast to qint64 in
    // range and leaves callers room to add to the result.
    if (!ok || !std::isfinite(d) || d <= 0 || d > double(std::numeric_limits<qint64>::max() / 2))
        return 0;
    return qint64(d);
}

QString MprisPlayer::title() const { return metadata.value(QStringLiteral("xesam:title")).toString(); }
QStringList MprisPlayer::artists() const { return textList(metadata.value(QStringLiteral("xesam:artist"))); }
QString MprisPlayer::album() const { return metadata.value(QStringLiteral("xesam:album")).toString(); }
QString MprisPlayer::artUrl() const { return metadata.value(QStringLiteral("mpris:artUrl")).toString(); }
QString MprisPlayer::url() const { return metadata.value(QStringLiteral("xesam:url")).toString(); }

// One link per player, because the signals' arguments do not say which player sent them; the link
// supplies its busName. The watcher owns it as parent.
MprisPlayerLink::MprisPlayerLink(MprisWatcher* watcher, const QString& name)
    : QObject(watcher), busName(name), m_watcher(watcher)
{
}

void MprisPlayerLink::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    if (interface != mpris::playerInterface && interface != mpris::rootInterface)
        return;
    m_watcher->apply(busName, interface, changed, false);
    // Invalidated properties arrive as names without values, so the new values have to be asked
    // for.
    if (!invalidated.isEmpty())
        m_watcher->readAll(busName);
}

void MprisPlayerLink::onSeeked(qlonglong position)
{
    emit m_watcher->seeked(busName, position);
}

MprisWatcher::MprisWatcher(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus) {}

MprisWatcher::~MprisWatcher() = default;

void MprisWatcher::start()
{
    // m_started is set only with a connected bus, so a start() that came too early can be
    // repeated; later calls do nothing.
    if (m_started || !m_bus.isConnected())
        return;
    m_started = true;
    // Subscribed before the names are listed: a player appearing in between would otherwise be
    // missed. One reported both ways is added once, as addPlayer() ignores known names.
    m_bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                  QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                  SLOT(onNameOwnerChanged(QString, QString, QString)));
    QDBusMessage list = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* w = new QDBusPendingCallWatcher(m_bus.asyncCall(list), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (reply.isError())
            return;
        for (const QString& name : reply.value())
            if (name.startsWith(mpris::servicePrefix))
                addPlayer(name);
    });
}

void MprisWatcher::onNameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!name.startsWith(mpris::servicePrefix))
        return;
    // An empty old owner means the name appeared, an empty new one that it went. When both are
    // set, another process took the name over, so the entry is dropped and built afresh, keeping
    // nothing of the former player.
    if (!oldOwner.isEmpty())
        removePlayer(name);
    if (!newOwner.isEmpty())
        addPlayer(name);
}

void MprisWatcher::addPlayer(const QString& busName)
{
    if (m_players.contains(busName))
        return;
    MprisPlayer p;
    p.busName = busName;
    // The entry goes in before any reply can come, since apply() ignores names that are not in the
    // table. It stays unannounced until `ready` is set.
    m_players.insert(busName, p);
    auto* link = new MprisPlayerLink(this, busName);
    m_links.insert(busName, link);
    m_bus.connect(busName, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("PropertiesChanged"), link,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    m_bus.connect(busName, mpris::objectPath, mpris::playerInterface, QStringLiteral("Seeked"), link,
                  SLOT(onSeeked(qlonglong)));
    // Read after the signals are connected, so a change made during the read still arrives.
    readAll(busName);
}

void MprisWatcher::removePlayer(const QString& busName)
{
    if (!m_players.remove(busName))
        return;
    if (MprisPlayerLink* link = m_links.take(busName)) {
        // Disconnecting takes the same service, path, interface, name and slot as connecting in
        // addPlayer(); the two must be changed together.
        m_bus.disconnect(busName, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("PropertiesChanged"),
                         link, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        m_bus.disconnect(busName, mpris::objectPath, mpris::playerInterface, QStringLiteral("Seeked"), link,
                         SLOT(onSeeked(qlonglong)));
        link->deleteLater();
    }
    // Sent last, so listeners that read the table no longer find the player. It is also sent for a
    // player that never became ready.
    emit playerRemoved(busName);
}

void MprisWatcher::readAll(const QString& busName)
{
    // Each interface is read by its own call and may fail alone. Without the root interface's
    // answer the player still becomes ready, lacking identity and desktop entry.
    for (const QString& interface : {mpris::rootInterface, mpris::playerInterface}) {
        QDBusMessage msg =
            QDBusMessage::createMethodCall(busName, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("GetAll"));
        msg << interface;
        auto* w = new QDBusPendingCallWatcher(m_bus.asyncCall(msg), this);
        connect(w, &QDBusPendingCallWatcher::finished, this, [this, busName, interface](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QVariantMap> reply = *call;
            // The player may have gone while the call was under way.
            if (reply.isError() || !m_players.contains(busName))
                return;
            apply(busName, interface, reply.value(), true);
        });
    }
}

// Merges a set of properties into a player's entry; those not in `changed` keep their values.
// `initial` marks the result of a full read, as opposed to a change the player reported itself.
void MprisWatcher::apply(const QString& busName, const QString& interface, const QVariantMap& changed, bool initial)
{
    auto it = m_players.find(busName);
    if (it == m_players.end())
        return;
    MprisPlayer& p = *it;
    for (auto c = changed.begin(); c != changed.end(); ++c) {
        const QString& key = c.key();
        const QVariant v = mpris::plainValue(c.value());
        if (interface == mpris::rootInterface) {
            if (key == QLatin1String("Identity"))
                p.identity = v.toString();
            else if (key == QLatin1String("DesktopEntry"))
                p.desktopEntry = v.toString();
            else if (key == QLatin1String("CanRaise"))
                p.canRaise = v.toBool();
            continue;
        }
        if (key == QLatin1String("Metadata"))
            p.metadata = v.toMap();
        else if (key == QLatin1String("PlaybackStatus"))
            p.playbackStatus = v.toString();
        else if (key == QLatin1String("Rate")) {
            // Only infinity and NaN become 1.0; a value that is not a number at all reads as 0.
            const double r = v.toDouble();
            p.rate = std::isfinite(r) ? r : 1.0;
        } else if (key == QLatin1String("Shuffle"))
            p.shuffle = v.toBool();
        else if (key == QLatin1String("LoopStatus"))
            p.loopStatus = v.toString();
        else if (key == QLatin1String("Volume")) {
            const double vol = v.toDouble();
            // 1.5 becomes 1.0 and -0.2 becomes 0.0. NaN is tested first because std::clamp would
            // let it through.
            p.volume = std::isfinite(vol) ? std::clamp(vol, 0.0, 1.0) : 0.0;
        } else if (key == QLatin1String("CanSeek"))
            p.canSeek = v.toBool();
        else if (key == QLatin1String("CanGoNext"))
            p.canGoNext = v.toBool();
        else if (key == QLatin1String("CanGoPrevious"))
            p.canGoPrevious = v.toBool();
        else if (key == QLatin1String("CanPlay"))
            p.canPlay = v.toBool();
        else if (key == QLatin1String("CanPause"))
            p.canPause = v.toBool();
        else if (key == QLatin1String("CanControl"))
            p.canControl = v.toBool();
    }
    if (interface == mpris::playerInterface) {
        // m_seq is shared by all players, so a higher changeSeq means a later change. A full read
        // of a player already ready keeps its number, as reading again is no activity of the
        // player; root interface changes do not count either.
        if (!initial || !p.ready)
            p.changeSeq = ++m_seq;
        p.ready = true;
    }
    // One signal per call, however many properties it brought.
    if (p.ready)
        emit playerChanged(busName);
}

QList<MprisPlayer> MprisWatcher::players() const
{
    return m_players.values();
}

// The pointer leads into m_players: use it at once and do not keep it across the adding or
// removing of players.
const MprisPlayer* MprisWatcher::player(const QString& busName) const
{
    auto it = m_players.constFind(busName);
    return it == m_players.constEnd() ? nullptr : &*it;
}

// Same order as MediaPlayerBus::playerFor(), but over ready players of all applications: playing
// first, then the latest change. With none playing, the one that changed last is still returned;
// empty when none is ready.
QString MprisWatcher::activePlayer() const
{
    const MprisPlayer* best = nullptr;
    for (const MprisPlayer& p : m_players) {
        if (!p.ready)
            continue;
        if (!best || (p.isPlaying() && !best->isPlaying()) ||
            (p.isPlaying() == best->isPlaying() && p.changeSeq > best->changeSeq))
            best = &p;
    }
    return best ? best->busName : QString();
}

// `done` is called without a check, so it must not be empty.
void MprisWatcher::readPosition(const QString& busName, std::function<void(std::optional<qint64>)> done)
{
    QDBusMessage msg =
        QDBusMessage::createMethodCall(busName, mpris::objectPath, mpris::propertiesInterface, QStringLiteral("Get"));
    msg << mpris::playerInterface << QStringLiteral("Position");
    auto* w = new QDBusPendingCallWatcher(m_bus.asyncCall(msg), this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            done(std::nullopt);
            return;
        }
        bool ok = false;
        const double d = reply.value().variant().toDouble(&ok);
        // A player that answers with a negative or non-numeric position counts as being at the
        // start; nullopt is kept for a failed call.
        if (!ok || !std::isfinite(d) || d < 0)
            done(qint64(0));
        else
            done(qint64(d));
    });
}

} // namespace tindral
