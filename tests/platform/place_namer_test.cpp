// Place names from libgweather's own location database, the real library on this machine.
#include "platform/PlaceNamer.h"

#include "support/VirtualScheduler.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tindral;

namespace {

bool gweatherMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libgweather-4");
}

} // namespace

TEST(PlaceNamer, NamesTheNearestCityOfTheLocationDatabase)
{
    // Making the namer maps nothing: the library is opened by the first question.
    PlaceNamer& namer = PlaceNamer::shared();
    EXPECT_FALSE(gweatherMapped());

    VirtualScheduler::Installed clock;
    std::optional<NamedPlace> berlin;
    bool answered = false;
    namer.nameOf(52.52, 13.405, [&](std::optional<NamedPlace> p) {
        berlin = std::move(p);
        answered = true;
    });
    EXPECT_FALSE(answered);   // never inside the call
    clock.runPending();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(berlin) << gweatherplaces::unavailableReason().toStdString();
    EXPECT_TRUE(gweatherMapped());
    EXPECT_EQ(berlin->name, QStringLiteral("Berlin"));
    EXPECT_EQ(berlin->detail, QStringLiteral("Germany"));   // the state of Berlin repeats the name

    struct Case {
        const char* name;
        double latitude, longitude;
        std::optional<NamedPlace> expected;
    };
    const Case cases[] = {
        {"Paris", 48.8566, 2.3522, NamedPlace{QStringLiteral("Paris"), QStringLiteral("France")}},
        {"a state between the city and its country", 40.7128, -74.006,
         NamedPlace{QStringLiteral("New York"), QStringLiteral("United States")}},
        {"the open Pacific, far from any city", 0, -140, std::nullopt},
        {"no such position", 91, 0, std::nullopt},
        {"not a number", std::nan(""), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gweatherplaces::nearestCity(c.latitude, c.longitude), c.expected);
    }
}
