// Pinning the C library to the system's zone file changes no local time: the zone Qt names
// and the offsets of local times on both sides of summer time are what they were, a TZ the
// user set is kept, and a reload after a zone change keeps the pin.
#include "platform/LocalZoneFile.h"

#include <QDateTime>
#include <QTimeZone>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tindral {
namespace {

struct Seen {
    QByteArray zoneId;
    QList<int> offsets;
};

Seen seen()
{
    Seen out{QTimeZone::systemTimeZoneId(), {}};
    for (const char* text : {"2026-01-15T12:00:00Z", "2026-07-15T12:00:00Z", "2026-03-29T01:30:00Z"})
        out.offsets << QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toLocalTime().offsetFromUtc();
    return out;
}

TEST(LocalZoneFile, PinningChangesNoLocalTimeAndKeepsTheUsersZone)
{
    const QByteArray saved = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");

    qunsetenv("TZ");
    const Seen before = seen();
    localzone::pinToSystemFile();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    const Seen pinned = seen();
    EXPECT_EQ(pinned.zoneId, before.zoneId);
    EXPECT_EQ(pinned.offsets, before.offsets);

    localzone::reloadSystemZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(seen().offsets, before.offsets);

    // A zone the user named stays.
    qputenv("TZ", "Asia/Tokyo");
    localzone::pinToSystemFile();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Asia/Tokyo"));

    if (hadTz)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace tindral
