/*
 * Drives a WeatherStore against fake services on virtual time and checks what it fetches,
 * publishes and stores. A typical test seeds the settings and the location, builds the store,
 * triggers a refresh, and then lets the clock run the queued work. Forecast requests pile up in
 * the fake service until the test answers or fails them by index, while searches and IP lookups
 * answer themselves through the scheduler. Settings have to be seeded before the store is built,
 * and the clock has to run before requests are counted.
 */
#include "tools/weather/WeatherStore.h"

#include "platform/SettingsStore.h"
#include "support/FakeLocationSource.h"
#include "support/FakePlaceNamer.h"
#include "support/VirtualScheduler.h"

#include <gtest/gtest.h>

using namespace tindral;

namespace {

// A forecast service whose answers the test gives, in order of the requests.
class FakeWeatherService : public WeatherService {
public:
    // Shared between the recorded list and the request's cancel callback, so cancelling still
    // works on a live object after a test has cleared `forecasts`.
    struct Pending {
        WeatherPlace place;
        ForecastDone done;
        bool cancelled = false;
    };

    // Cancelling sets a flag and leaves `done` callable. That lets a test deliver an answer that
    // arrives after its request was superseded.
    WeatherRequest fetchForecast(const WeatherPlace& place, ForecastDone done) override
    {
        forecasts.push_back(std::make_shared<Pending>(Pending{place, std::move(done)}));
        auto p = forecasts.back();
        return WeatherRequest([p] { p->cancelled = true; });
    }
    WeatherRequest search(const QString& text, SearchDone done) override
    {
        searches.append(text);
        // `searchFails` is read when the task runs, not when the search is made. A success echoes
        // the searched text as the place name, so a test can tell which query was answered.
        Scheduler::shared().soon([this, done, text] {
            if (searchFails)
                done(std::nullopt);
            else
                done(QVector<WeatherSearchResult>{{1, {text, std::nullopt, 0, 0, false}}});
        });
        return {};
    }
    WeatherRequest placeFromIP(PlaceDone done) override
    {
        ++ipLookups;
        // The place is handed over only with Failure::none. `ipFailure` none together with an
        // empty `ipPlace` therefore stands for a lookup that worked but found no place.
        Scheduler::shared().soon([this, done] { done(ipFailure == Failure::none ? ipPlace : std::nullopt, ipFailure); });
        return {};
    }

    // Answers request `i` with a forecast for its place fetched "now".
    void answer(size_t i, double temperature = 20)
    {
        WeatherSnapshot s;
        s.place = forecasts.at(i)->place;
        // Stamped with virtual time, so the snapshot has age 0 when delivered and grows older only
        // as the test moves the clock.
        s.fetchedAt = Scheduler::shared().wallNow();
        s.timeZoneID = QStringLiteral("UTC");
        s.current.temperature = temperature;
        forecasts.at(i)->done(s, Failure::none);
    }
    void fail(size_t i, Failure f) { forecasts.at(i)->done(std::nullopt, f); }

    std::vector<std::shared_ptr<Pending>> forecasts;
    QStringList searches;
    int ipLookups = 0;
    Failure ipFailure = Failure::none;   // how the IP lookup fails, if it does
    bool searchFails = false;
    std::optional<WeatherPlace> ipPlace = WeatherPlace{QStringLiteral("Munich"), QStringLiteral("Bavaria, Germany"),
                                                       48.14, 11.58, true};
};

class WeatherStoreTest : public ::testing::Test {
protected:
    // The body runs after the members are constructed, so `settings` is ready to be shared. The
    // destructor body unsets it before `settings` is destroyed.
    WeatherStoreTest() { SettingsStore::setShared(&settings); }
    ~WeatherStoreTest() override { SettingsStore::setShared(nullptr); }

    std::unique_ptr<WeatherStore> makeStore()
    {
        // The store gets raw pointers to the fixture's fakes. Each test keeps its store in a local
        // variable, so it is gone before they are.
        return std::make_unique<WeatherStore>(&service, &location, &places);
    }
    // Writes a snapshot of the given age under the key the store reads. Call it before
    // makeStore(): the store is expected to hold the snapshot before start().
    WeatherSnapshot storedSnapshot(const WeatherPlace& place, double ageSeconds)
    {
        WeatherSnapshot s;
        s.place = place;
        // Age becomes a negative offset in milliseconds: 599 seconds gives wallNow() minus 599000
        // ms.
        s.fetchedAt = clock.wallNow().addMSecs(qint64(-ageSeconds * 1000));
        s.timeZoneID = QStringLiteral("UTC");
        settings.setObject(WeatherStore::snapshotKey, weatherjson::encode(s));
        return s;
    }

    // Declared first, so the virtual clock is built before the other members and destroyed after
    // them.
    VirtualScheduler::Installed clock;
    SettingsStore settings;
    FakeWeatherService service;
    FakeLocationSource location;
    FakePlaceNamer places;
    // Equals what the store resolves from a fix at (1, 2) when the namer has no city to offer, so
    // tests can compare whole places.
    const WeatherPlace here{QStringLiteral("My Location"), std::nullopt, 1, 2, true};
    const WeatherPlace rome{QStringLiteral("Rome"), QStringLiteral("Lazio, Italy"), 41.9, 12.5, false};
};

} // namespace

// A start skips the fetch only if the snapshot is younger than 600 seconds and belongs to the
// wanted place: 599 passes, 600 does not. At 300 seconds the place alone decides, as with a Rome
// snapshot and nothing pinned, which fetches.
TEST_F(WeatherStoreTest, FreshnessDecidesWhetherStartFetches)
{
    struct Case {
        const char* name;
        bool snapshotForHere;   // else for Rome
        double age;
        std::optional<bool> pinRome;
        bool fetches;
    };
    const Case cases[] = {
        {"5 min old, current place, nothing pinned", true, 300, std::nullopt, false},
        {"599 s old", true, 599, std::nullopt, false},
        {"600 s old", true, 600, std::nullopt, true},
        {"pinned equals the snapshot's place", false, 300, true, false},
        {"snapshot of a picked city, nothing pinned", false, 300, std::nullopt, true},
        {"current-place snapshot, a city pinned", true, 300, true, true},
    };
    for (const Case& c : cases) {
        // The cases share one settings store, so a pin left by an earlier case would change the
        // wanted place of the next.
        settings.removeObject(WeatherStore::pinnedPlaceKey);
        if (c.pinRome)
            settings.setObject(WeatherStore::pinnedPlaceKey, weatherjson::encode(rome));
        storedSnapshot(c.snapshotForHere ? here : rome, c.age);
        service.forecasts.clear();
        // A fix taken at the current virtual time lets the place resolve within runPending(),
        // without waiting for a location request.
        location.last = LocationFix{1, 2, clock.wallNow()};
        auto store = makeStore();
        ASSERT_TRUE(store->snapshot()) << c.name;   // shown at once, however old
        store->start();
        clock.runPending();
        EXPECT_EQ(service.forecasts.size(), c.fetches ? 1u : 0u) << c.name;
        store->stop();
    }
}

TEST_F(WeatherStoreTest, PinningAnotherCityRefreshesAtOnceAndUnpinningRemovesTheKey)
{
    storedSnapshot(here, 60);
    location.last = LocationFix{1, 2, clock.wallNow()};
    auto store = makeStore();
    store->start();
    clock.runPending();
    // Nothing fetched at start means that request 0 below can only come from the pinning.
    ASSERT_TRUE(service.forecasts.empty());

    store->setPinnedPlace(rome);
    clock.runPending();
    ASSERT_EQ(service.forecasts.size(), 1u);
    EXPECT_EQ(service.forecasts[0]->place, rome);
    EXPECT_EQ(weatherjson::decodePlace(settings.object(WeatherStore::pinnedPlaceKey).toByteArray()), rome);
    // Leaves a brand-new snapshot for Rome, so the fetch after unpinning must come from the change
    // of place and not from age.
    service.answer(0);

    store->setPinnedPlace(std::nullopt);   // even with a fresh snapshot
    clock.runPending();
    EXPECT_FALSE(settings.hasStored(WeatherStore::pinnedPlaceKey));
    ASSERT_EQ(service.forecasts.size(), 2u);
    EXPECT_EQ(service.forecasts[1]->place, here);
}

// Request 0 is answered with 1 degree and request 1 with 2, so the temperature shows whose answer
// was published. The dropped answer must also leave the loading state alone, since request 1 is
// still open.
TEST_F(WeatherStoreTest, AForcedRefreshSupersedesTheRunningOne)
{
    auto store = makeStore();
    location.last = LocationFix{1, 2, clock.wallNow()};
    store->refresh(true);
    clock.runPending();
    ASSERT_EQ(service.forecasts.size(), 1u);
    EXPECT_TRUE(store->isLoading());

    store->refresh(true);   // e.g. an automatic tick
    clock.runPending();
    ASSERT_EQ(service.forecasts.size(), 2u);
    EXPECT_TRUE(service.forecasts[0]->cancelled);

    service.answer(0, 1);   // the old answer arrives anyway: dropped
    EXPECT_FALSE(store->snapshot());
    EXPECT_TRUE(store->isLoading());
    service.answer(1, 2);
    ASSERT_TRUE(store->snapshot());
    EXPECT_EQ(store->snapshot()->current.temperature, 2);
    EXPECT_FALSE(store->isLoading());
    // A published snapshot is also written to the settings, where the next store would find it.
    EXPECT_EQ(weatherjson::decodeSnapshot(settings.object(WeatherStore::snapshotKey).toByteArray()),
              store->snapshot());

    // An unforced refresh while one runs does nothing.
    store->setPinnedPlace(rome);
    // Pinning starts request 2, the third in the list. The unforced refresh that follows must
    // leave the count at 3.
    clock.runPending();
    store->refresh(false);
    clock.runPending();
    EXPECT_EQ(service.forecasts.size(), 3u);
}

// Rome is pinned, so no location lookup comes into play. Each refresh ends before the next begins,
// which keeps the indexes 0, 1 and 2 in step with the three outcomes; the final success clears the
// error.
TEST_F(WeatherStoreTest, FailuresKeepTheOldSnapshot)
{
    storedSnapshot(rome, 3600);
    settings.setObject(WeatherStore::pinnedPlaceKey, weatherjson::encode(rome));
    auto store = makeStore();
    store->refresh(true);
    clock.runPending();
    service.fail(0, WeatherService::Failure::offline);
    EXPECT_EQ(store->error(), WeatherError::offline());
    EXPECT_EQ(store->error()->text, QStringLiteral("You’re offline"));
    EXPECT_TRUE(store->snapshot());
    EXPECT_FALSE(store->isLoading());

    store->refresh(true);
    clock.runPending();
    service.fail(1, WeatherService::Failure::other);
    EXPECT_EQ(store->error()->text, QStringLiteral("Weather is unavailable right now"));

    store->refresh(true);
    clock.runPending();
    service.answer(2);
    EXPECT_FALSE(store->error());
}

TEST_F(WeatherStoreTest, NoPlaceAtAll)
{
    // No position (location refused) and no IP place: why the IP lookup gave nothing decides
    // what the page says. An unreachable network is being offline, not a missing permission.
    struct Case {
        const char* name;
        WeatherService::Failure ipFailure;
        WeatherError expected;
    };
    const Case cases[] = {
        {"the service answered without coordinates", WeatherService::Failure::none, WeatherError::noLocation()},
        {"the network is unreachable", WeatherService::Failure::offline, WeatherError::offline()},
        {"the lookup failed otherwise", WeatherService::Failure::other, WeatherError::noLocation()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An hour old, so even the unforced refresh goes ahead. It also gives the last check a
        // snapshot that the failure must not remove.
        storedSnapshot(rome, 3600);
        // With permission denied the store turns to the IP lookup within runPending(), without
        // sitting out the location timeout.
        location.status = LocationSource::Authorization::denied;
        service.ipPlace = std::nullopt;
        service.ipFailure = c.ipFailure;
        service.ipLookups = 0;
        service.forecasts.clear();
        auto store = makeStore();
        store->refresh(false);
        clock.runPending();
        EXPECT_EQ(service.ipLookups, 1);
        EXPECT_TRUE(service.forecasts.empty());
        ASSERT_TRUE(store->error());
        EXPECT_EQ(store->error()->kind, c.expected.kind);
        EXPECT_EQ(store->error(), c.expected);
        EXPECT_FALSE(store->isLoading());
        EXPECT_TRUE(store->snapshot());
    }
}

TEST_F(WeatherStoreTest, OneLocationRequestServesEveryWaiter)
{
    auto store = makeStore();
    std::vector<std::optional<LocationFix>> got;
    for (int i = 0; i < 3; ++i)
        store->currentLocation([&](const std::optional<LocationFix>& f) { got.push_back(f); });
    // Three callers join a single request, and one delivery then answers them all without the
    // clock being run in between.
    EXPECT_EQ(location.requests, 1);
    const LocationFix fix{45, 7, clock.wallNow()};
    location.deliver(fix);
    ASSERT_EQ(got.size(), 3u);
    for (const auto& f : got)
        EXPECT_EQ(f, fix);
}

TEST_F(WeatherStoreTest, AFixIsReusedFor15Minutes)
{
    auto store = makeStore();
    for (const auto& [minutes, reused] : {std::pair{14, true}, std::pair{16, false}}) {
        location.requests = 0;
        // The limit lies between the two ages: a fix 840 seconds old is reused, one 960 seconds
        // old causes a new request.
        location.last = LocationFix{45, 7, clock.wallNow().addSecs(-60 * minutes)};
        std::optional<LocationFix> got;
        store->currentLocation([&](const std::optional<LocationFix>& f) { got = f; });
        clock.runPending();
        EXPECT_EQ(location.requests, reused ? 0 : 1) << minutes;
        EXPECT_EQ(got.has_value(), reused) << minutes;
        // Runs out the request opened in the 16-minute case while `got` still exists, because the
        // waiting callback refers to that loop variable.
        clock.advance(WeatherStore::locationTimeout);
    }
}

TEST_F(WeatherStoreTest, NoFixWithin8SecondsFallsToTheIPPlace)
{
    auto store = makeStore();
    store->refresh(true);
    clock.runPending();
    EXPECT_EQ(location.requests, 1);
    clock.advance(7.9);
    EXPECT_EQ(service.ipLookups, 0);
    // Brings the total to 8.1 seconds, just past the timeout. The IP answer and the forecast
    // request that follows it are handled within this same step.
    clock.advance(0.2);
    EXPECT_EQ(service.ipLookups, 1);
    ASSERT_EQ(service.forecasts.size(), 1u);
    EXPECT_EQ(service.forecasts[0]->place.name, QStringLiteral("Munich"));

}

TEST_F(WeatherStoreTest, APositionIsNamedAfterTheNearestCity)
{
    auto store = makeStore();
    // Delivered while nobody is waiting. Both cases and the refresh at the end work from this one
    // fix.
    location.deliver({52.52, 13.405, clock.wallNow()});
    struct Case {
        const char* name;
        std::optional<NamedPlace> named;
        WeatherPlace expected;
    };
    const Case cases[] = {
        {"a city nearby", NamedPlace{QStringLiteral("Berlin"), QStringLiteral("Germany")},
         WeatherPlace{QStringLiteral("Berlin"), QStringLiteral("Germany"), 52.52, 13.405, true}},
        {"no city near: the position alone", std::nullopt,
         WeatherPlace{QStringLiteral("My Location"), std::nullopt, 52.52, 13.405, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        places.answer = c.named;
        std::optional<WeatherPlace> place;
        store->resolvePlace([&](std::optional<WeatherPlace> p, WeatherService::Failure) { place = p; });
        clock.runPending();
        EXPECT_EQ(place, c.expected);   // the coordinates stay the fix's, not the city's
        EXPECT_EQ(places.asked.last(), QPointF(52.52, 13.405));
    }

    // A refresh forecasts for the named place, and the IP service is never asked.
    places.answer = NamedPlace{QStringLiteral("Berlin"), QStringLiteral("Germany")};
    store->refresh(true);
    clock.runPending();
    ASSERT_EQ(service.forecasts.size(), 1u);
    EXPECT_EQ(service.forecasts[0]->place.name, QStringLiteral("Berlin"));
    EXPECT_EQ(service.ipLookups, 0);
}

TEST_F(WeatherStoreTest, AutoRefreshRunsOnlyWhileStarted)
{
    // Age 0 for the pinned city keeps start() from fetching, so the first request comes from the
    // timer at 900 seconds.
    storedSnapshot(rome, 0);
    settings.setObject(WeatherStore::pinnedPlaceKey, weatherjson::encode(rome));
    auto store = makeStore();
    store->start();
    store->start();   // a second appearance: still one timer
    clock.runPending();
    ASSERT_TRUE(service.forecasts.empty());
    clock.advance(900);
    EXPECT_EQ(service.forecasts.size(), 1u);
    service.answer(0);
    clock.advance(900);
    EXPECT_EQ(service.forecasts.size(), 2u);

    store->stop();   // the refresh already running still publishes
    EXPECT_FALSE(store->isAutoRefreshing());
    service.answer(1, 30);
    EXPECT_EQ(store->snapshot()->current.temperature, 30);
    // Long enough for four more ticks of 900 seconds, so an unchanged count shows that the timer
    // has stopped.
    clock.advance(3600);
    EXPECT_EQ(service.forecasts.size(), 2u);
}

TEST_F(WeatherStoreTest, DebouncedSearchAsksOnceForTheLastText)
{
    auto store = makeStore();
    QVector<std::optional<QVector<WeatherSearchResult>>> calls;
    for (const char* text : {"R", "Ro", "Rom"}) {
        store->search(QString::fromLatin1(text), [&](const auto& r) { calls.append(r); });
        // Shorter than the debounce delay, so each new text replaces the waiting one. "Rom" is
        // typed at 0.2 seconds and the clock ends at 0.55, which leaves it 0.35 seconds to go out.
        clock.advance(0.1);
    }
    clock.advance(0.25);
    EXPECT_EQ(service.searches, QStringList{QStringLiteral("Rom")});
    // The callers of "R" and "Ro" hear nothing at all, not even an empty result.
    ASSERT_EQ(calls.size(), 1);
    ASSERT_TRUE(calls[0]);
    // value(0) yields a default result for an empty list, so the comparison fails cleanly instead
    // of reading out of range.
    EXPECT_EQ(calls[0]->value(0).place.name, QStringLiteral("Rom"));

    // A failed search reaches the caller as a failure, not as an empty list.
    service.searchFails = true;
    store->search(QStringLiteral("Berlin"), [&](const auto& r) { calls.append(r); });
    clock.advance(0.3);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_FALSE(calls[1].has_value());
}

TEST_F(WeatherStoreTest, UnreadableStoredValuesCountAsAbsentAndStay)
{
    // Valid JSON whose `place` has the wrong type, while the pinned value below is not JSON at
    // all. Both must read as absent.
    settings.setObject(WeatherStore::snapshotKey, QByteArray("{\"place\": 1}"));
    settings.setObject(WeatherStore::pinnedPlaceKey, QByteArray("garbage"));
    auto store = makeStore();
    EXPECT_FALSE(store->snapshot());
    EXPECT_FALSE(store->pinnedPlace());
    // Reading must not erase or overwrite what it could not decode.
    EXPECT_EQ(settings.object(WeatherStore::pinnedPlaceKey).toByteArray(), QByteArray("garbage"));
}
