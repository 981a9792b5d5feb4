// Qt Positioning's GeoClue 2 source against a GeoClue 2 service of the test's own
// (python3-dbusmock) on a private system bus.
#include "tools/weather/WeatherStore.h"

#include "platform/LocationSource.h"
#include "platform/SettingsStore.h"
#include "support/PrivateServices.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <memory>

using namespace tindral;
using namespace tindral::test;

namespace {

// One private system bus for every GeoClue test this program runs, started before the first
// test of all: Qt connects to the system bus on its first use and keeps that connection until
// exit, so the tests' services must all be on the bus that was there first, whichever test
// runs first and whatever ran before it.
class GeoClueSystemBus : public ::testing::Environment {
public:
    void SetUp() override
    {
        const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
        bool wanted = false;
        for (int i = 0; i < tests.total_test_suite_count(); ++i) {
            const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
            wanted |= suite.test_to_run_count() > 0 && std::string_view(suite.name()) == "GeoClueLocation";
        }
        if (!wanted || !DBusMock::installed())
            return;
        s_bus = std::make_unique<PrivateBus>();
        if (s_bus->isRunning())
            qputenv("DBUS_SYSTEM_BUS_ADDRESS", s_bus->address().toUtf8());
    }
    void TearDown() override { s_bus.reset(); }
    static QString address() { return s_bus && s_bus->isRunning() ? s_bus->address() : QString(); }

private:
    static inline std::unique_ptr<PrivateBus> s_bus;
};

[[maybe_unused]] ::testing::Environment* const geoClueSystemBus =
    ::testing::AddGlobalTestEnvironment(new GeoClueSystemBus);

bool geoClueOnBus(const QString& address)
{
    return run(QStringLiteral("dbus-send"),
               {"--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.GeoClue2"})
        .contains(QLatin1String("true"));
}

// The mock on the program's system bus, for one test: gone from the bus when it ends, so the
// next test's mock is the only one answering.
class GeoClueService {
public:
    explicit GeoClueService(bool refuse) : m_address(GeoClueSystemBus::address())
    {
        if (m_address.isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        m_mock.setProcessEnvironment(env);
        const QString templ = QStringLiteral(TINDRAL_TESTS_DIR "/tools/weather/geoclue2_mock.py");
        m_mock.start(QStringLiteral("/usr/bin/python3"),
                     {"-m", "dbusmock", "--system", "--template", templ, "--parameters",
                      refuse ? "{\"refuse\": true}" : "{}"});
        m_ready = m_mock.waitForStarted(5000) && waitUntil([&] { return geoClueOnBus(m_address); });
    }
    QString output() { return QString::fromUtf8(m_mock.readAllStandardError() + m_mock.readAllStandardOutput()); }
    ~GeoClueService()
    {
        if (m_address.isEmpty())
            return;
        m_mock.terminate();
        m_mock.waitForFinished(5000);
        waitUntil([&] { return !geoClueOnBus(m_address); });
    }
    bool ready() const { return m_ready; }

private:
    QString m_address;
    QProcess m_mock;
    bool m_ready = false;
};

} // namespace

// Each test has a source of its own (the app's one source is made the same way), so what one
// test's source learnt and who listens to it end with that test.
TEST(GeoClueLocation, AFixArrives)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    ASSERT_FALSE(GeoClueSystemBus::address().isEmpty());
    GeoClueService service(false);
    ASSERT_TRUE(service.ready()) << service.output().toStdString();

    std::unique_ptr<LocationSource> source(LocationSource::createShared());
    std::optional<LocationFix> fix;
    bool failed = false;
    QObject::connect(source.get(), &LocationSource::updated, [&](const LocationFix& f) { fix = f; });
    QObject::connect(source.get(), &LocationSource::failed, [&] { failed = true; });
    source->requestLocation();
    ASSERT_TRUE(waitUntil([&] { return fix.has_value() || failed; }, 15));
    ASSERT_TRUE(fix);
    EXPECT_NEAR(fix->latitude, 48.85, 1e-9);
    EXPECT_NEAR(fix->longitude, 2.35, 1e-9);
    EXPECT_EQ(source->authorization(), LocationSource::Authorization::allowed);
}

TEST(GeoClueLocation, ARefusalFallsToTheIPPlace)
{
    if (!DBusMock::installed())
        GTEST_SKIP() << "python3-dbusmock is not installed";
    ASSERT_FALSE(GeoClueSystemBus::address().isEmpty());
    GeoClueService service(true);
    ASSERT_TRUE(service.ready()) << service.output().toStdString();
    std::unique_ptr<LocationSource> source(LocationSource::createShared());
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
    WeatherStore store(&service2, source.get());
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
    EXPECT_EQ(source->authorization(), LocationSource::Authorization::denied);
    SettingsStore::setShared(nullptr);
}
