// Qt Positioning's GeoClue 2 source against a GeoClue 2 service of the test's own
// (python3-dbusmock) on a private system bus.
#include "tools/weather/WeatherStore.h"

#include "platform/LocationSource.h"
#include "platform/SettingsStore.h"
#include "support/PrivateServices.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::test;

namespace {

// Starts the mock on `bus`; the first use of the system bus in this process must come after.
class GeoClueService {
public:
    GeoClueService(const QString& address, bool refuse)
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
        m_mock.setProcessEnvironment(env);
        const QString templ = QStringLiteral(TINDRAL_TESTS_DIR "/tools/weather/geoclue2_mock.py");
        m_mock.start(QStringLiteral("/usr/bin/python3"),
                     {"-m", "dbusmock", "--system", "--template", templ, "--parameters",
                      refuse ? "{\"refuse\": true}" : "{}"});
        m_ready = m_mock.waitForStarted(5000) && waitUntil([&] {
                      return run(QStringLiteral("dbus-send"),
                                 {"--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                                  "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                  "string:org.freedesktop.GeoClue2"})
                          .contains(QLatin1String("true"));
                  });
    }
    QString output() { return QString::fromUtf8(m_mock.readAllStandardError() + m_mock.readAllStandardOutput()); }
    ~GeoClueService()
    {
        m_mock.terminate();
        m_mock.waitForFinished(5000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_mock;
    bool m_ready = false;
};

} // namespace

TEST(GeoClueLocation, AFixArrives)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    GeoClueService service(bus.address(), false);
    ASSERT_TRUE(service.ready()) << service.output().toStdString();

    LocationSource& source = LocationSource::shared();
    std::optional<LocationFix> fix;
    bool failed = false;
    QObject::connect(&source, &LocationSource::updated, [&](const LocationFix& f) { fix = f; });
    QObject::connect(&source, &LocationSource::failed, [&] { failed = true; });
    source.requestLocation();
    ASSERT_TRUE(waitUntil([&] { return fix.has_value() || failed; }, 15));
    ASSERT_TRUE(fix);
    EXPECT_NEAR(fix->latitude, 48.85, 1e-9);
    EXPECT_NEAR(fix->longitude, 2.35, 1e-9);
    EXPECT_EQ(source.authorization(), LocationSource::Authorization::allowed);
}

TEST(GeoClueLocation, ARefusalFallsToTheIPPlace)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    GeoClueService service(bus.address(), true);
    ASSERT_TRUE(service.ready());

    // The store over the real source; the IP place comes from a stand-in service.
    class IPOnly : public WeatherService {
    public:
        WeatherRequest fetchForecast(const WeatherPlace&, ForecastDone) override { return {}; }
        WeatherRequest search(const QString&, SearchDone) override { return {}; }
        WeatherRequest placeFromIP(PlaceDone done) override
        {
            ++lookups;
            done(WeatherPlace{QStringLiteral("Munich"), std::nullopt, 48.14, 11.58, true}, Failure::none);
            return {};
        }
        int lookups = 0;
    } service2;
    SettingsStore settings;
    SettingsStore::setShared(&settings);
    WeatherStore store(&service2, &LocationSource::shared());
    std::optional<WeatherPlace> place;
    bool done = false;
    store.resolvePlace([&](std::optional<WeatherPlace> p, WeatherService::Failure) {
        place = p;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }, 15));
    EXPECT_EQ(service2.lookups, 1);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, QStringLiteral("Munich"));
    EXPECT_EQ(LocationSource::shared().authorization(), LocationSource::Authorization::denied);
    SettingsStore::setShared(nullptr);
}
