/*
 * Checks which bus events make SessionApplicationEvents emit changed(). The fake service manager,
 * the player and the objects under test use separate connections to one private bus, so signals
 * pass through the daemon as they do between programs. That nothing was told cannot be waited for,
 * so the unit rows send a further event that does tell and compare the total.
 */
#include "FakeMprisPlayer.h"
#include "PrivateSessionBus.h"
#include "TestSupport.h"
#include "support/PrivateServices.h"

#include "platform/ApplicationEvents.h"
#include "platform/MediaPlayerBus.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>

using namespace tindral;

// Players joining and leaving a real bus, and the user's service manager announcing units
// (stood in for by a connection owning its name): only starts and quits are told.
TEST(SessionApplicationEvents, PlayersAndLauncherUnitsComingAndGoing)
{
    test::PrivateSessionBus privateBus;
    if (!privateBus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection manager = privateBus.connection(QStringLiteral("service-manager"));
    // Owned before any unit signal is sent, so that the signals come from the owner of the service
    // manager's name.
    ASSERT_TRUE(manager.registerService(QStringLiteral("org.freedesktop.systemd1")));
    DBusMediaPlayerBus players(privateBus.connection(QStringLiteral("players")));
    // Holds a pointer to `players`, which is declared earlier and so outlives it.
    SessionApplicationEvents events(privateBus.connection(QStringLiteral("events")), &players);
    QSignalSpy changed(&events, &ApplicationEvents::changed);

    auto player = std::make_unique<test::FakeMprisPlayer>(privateBus.address(), QStringLiteral("spotify"),
                                                          QStringLiteral("Song"), true);
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 1; }, 5));
    // Created after the start was seen, so it counts later changes only.
    QSignalSpy playerChanges(&players, &MediaPlayerBus::playersChanged);
    player->setTitle(QStringLiteral("Next"));   // a change of a running player is no start
    ASSERT_TRUE(test::waitUntil([&] { return playerChanges.count() >= 1; }, 5));
    player.reset();
    // One for the start and one for the quit.
    ASSERT_TRUE(test::waitUntil([&] { return changed.count() == 2; }, 5));

    struct Row {
        const char* unit;
        bool tells;
    };
    // The escape \x2d is how systemd writes a dash inside a unit name. The last row shows that the
    // "app-" prefix is not enough: a slice is not told.
    const Row rows[] = {
        {"app-gnome-youtube\\x2dmusic-4242.scope", true},
        {"app-org.kde.elisa@1a2b.service", true},
        {"dbus.socket", false},
        {"app-flatpak-x-1.slice", false},
    };
    for (const Row& r : rows) {
        // The spy's count keeps growing, so each row measures from its own start.
        const int before = changed.count();
        for (const char* signal : {"UnitNew", "UnitRemoved"}) {
            QDBusMessage m = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/systemd1"),
                                                        QStringLiteral("org.freedesktop.systemd1.Manager"),
                                                        QString::fromLatin1(signal));
            m << QString::fromLatin1(r.unit) << QVariant::fromValue(QDBusObjectPath("/org/freedesktop/systemd1/unit/u"));
            manager.send(m);
        }
        // A marker unit that always tells, so that what came before it has been handled.
        QDBusMessage marker = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/systemd1"),
                                                         QStringLiteral("org.freedesktop.systemd1.Manager"),
                                                         QStringLiteral("UnitNew"));
        marker << QStringLiteral("app-marker.scope") << QVariant::fromValue(QDBusObjectPath("/org/freedesktop/systemd1/unit/m"));
        manager.send(marker);
        // A row that tells adds one for UnitNew, one for UnitRemoved and one for the marker, 3 in
        // all; a silent row adds only the marker's. Signals from one connection arrive in the
        // order sent, so the marker is handled last.
        ASSERT_TRUE(test::waitUntil([&] { return changed.count() == before + (r.tells ? 3 : 1); }, 5)) << r.unit;
    }
}
