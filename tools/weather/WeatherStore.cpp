/*
 * Keeps one forecast, its error and its loading state for the chosen place, and saves the forecast
 * and the pinned place in the settings. A refresh first settles the place (the pin, else the
 * device's location, else a lookup by IP), then fetches the forecast for it, and a success
 * replaces and stores the snapshot. Answers arrive in later turns, so refreshes and searches each
 * carry a generation number, and an answer whose number is no longer the newest is dropped.
 * Callers waiting for a location share one list, which a fix, a failure, a denial or a time-out
 * empties in one go.
 */
#include "WeatherStore.h"

#include "platform/SettingsStore.h"

#include <QPointer>

namespace tindral {

WeatherStore::WeatherStore(WeatherService* service, LocationSource* location, PlaceNamer* places, QObject* parent)
    : QObject(parent),
      m_service(service),
      m_location(location ? location : &LocationSource::shared()),
      m_places(places ? places : &PlaceNamer::shared())
{
    // The store makes and owns a client only when no service is passed in.
    if (!m_service) {
        m_ownClient = std::make_unique<WeatherClient>();
        m_service = m_ownClient.get();
    }
    connect(m_location, &LocationSource::updated, this, [this](const LocationFix& fix) { resumeLocationWaiters(fix); });
    connect(m_location, &LocationSource::failed, this, [this] { resumeLocationWaiters(std::nullopt); });
    connect(m_location, &LocationSource::authorizationChanged, this, [this] {
        switch (m_location->authorization()) {
        case LocationSource::Authorization::denied:
            resumeLocationWaiters(std::nullopt);
            break;
        case LocationSource::Authorization::allowed:
            // The request made while permission was undecided may have brought nothing, so it is
            // repeated once allowed, but only if someone still waits.
            if (!m_locationWaiters.empty())
                m_location->requestLocation();
            break;
        case LocationSource::Authorization::notDetermined:
            break;
        }
    });

    // What does not decode counts as absent and stays stored until the next save replaces it.
    const SettingsStore& settings = SettingsStore::shared();
    // The stored snapshot gives a forecast before any fetch, and its age lets the first unforced
    // refresh skip the network.
    m_snapshot = weatherjson::decodeSnapshot(settings.object(QLatin1String(snapshotKey)).toByteArray());
    m_pinnedPlace = weatherjson::decodePlace(settings.object(QLatin1String(pinnedPlaceKey)).toByteArray());
}

// The fetch and search callbacks hold a bare `this` and read the generation through it, so their
// requests must end with the store.
WeatherStore::~WeatherStore()
{
    m_refreshRequest.cancel();
    m_ipRequest.cancel();
    m_searchRequest.cancel();
    m_autoRefresh.cancel();
    m_searchDelay.cancel();
}

void WeatherStore::start()
{
    // Unforced, so a stored forecast that is still fresh is kept; the timer's refreshes always
    // fetch.
    refresh(false);
    m_autoRefresh.cancel();
    m_autoRefresh = Scheduler::shared().every(autoRefreshInterval, 0, this, [this] { refresh(true); });
}

// Ends only the repetition: a refresh already under way still finishes and reports.
void WeatherStore::stop()
{
    m_autoRefresh.cancel();
    m_autoRefresh = {};
}

void WeatherStore::refresh(bool force)
{
    if (force) {
        m_refreshRequest.cancel();
    } else {
        if (m_snapshot) {
            const double age = m_snapshot->fetchedAt.msecsTo(Scheduler::shared().wallNow()) / 1000.0;
            // Fresh is not enough: the snapshot must be of the pinned place, or of the current one
            // when nothing is pinned. A young forecast for a former pin is fetched anew.
            const bool forChosenPlace =
                m_pinnedPlace ? *m_pinnedPlace == m_snapshot->place : m_snapshot->place.isCurrent;
            if (age < freshness && forChosenPlace)
                return;
        }
        if (m_refreshRunning)
            return;
    }
    setLoading(true);
    m_refreshRunning = true;
    // Takes the place of every earlier refresh. Two forced ones in the same turn get, say, 5 and
    // 6; when their runs come, 5 finds 6 in m_generation and returns, so a single fetch goes out.
    const quint64 generation = ++m_generation;
    Scheduler::shared().soon([self = QPointer(this), generation] {
        if (self)
            self->runRefresh(generation);
    });
}

void WeatherStore::runRefresh(quint64 generation)
{
    if (generation != m_generation)
        return;
    auto fetch = [this, generation](const std::optional<WeatherPlace>& place, WeatherService::Failure failure) {
        // Finding the place can take seconds, and a newer refresh may have begun meanwhile.
        if (generation != m_generation)
            return;
        if (!place) {
            // Without a network the IP lookup cannot answer: that is being offline, not a
            // place that could not be found.
            setError(failure == WeatherService::Failure::offline ? WeatherError::offline() : WeatherError::noLocation());
            finish(generation);
            return;
        }
        m_refreshRequest = m_service->fetchForecast(
            *place, [this, generation](std::optional<WeatherSnapshot> snapshot, WeatherService::Failure failure) {
                if (generation != m_generation)
                    return;
                if (snapshot) {
                    m_snapshot = std::move(snapshot);
                    setError(std::nullopt);
                    emit snapshotChanged();
                    SettingsStore::shared().setObject(QLatin1String(snapshotKey), weatherjson::encode(*m_snapshot));
                } else {
                    // The last snapshot is left in place, so a failed refresh adds an error
                    // without taking the forecast away.
                    setError(failure == WeatherService::Failure::offline ? WeatherError::offline()
                                                                         : WeatherError::unavailable());
                }
                finish(generation);
            });
    };
    if (m_pinnedPlace)
        fetch(m_pinnedPlace, WeatherService::Failure::none);
    else
        resolvePlace(fetch);
}

void WeatherStore::finish(quint64 generation)
{
    // Checked again because a slot on the signals just emitted may have started a new refresh,
    // whose running flag, request and loading state must not be cleared here.
    if (generation != m_generation)
        return;
    m_refreshRunning = false;
    m_refreshRequest = {};
    setLoading(false);
}

void WeatherStore::setPinnedPlace(const std::optional<WeatherPlace>& place)
{
    SettingsStore& settings = SettingsStore::shared();
    if (place)
        settings.setObject(QLatin1String(pinnedPlaceKey), weatherjson::encode(*place));
    else
        settings.removeObject(QLatin1String(pinnedPlaceKey));
    if (m_pinnedPlace != place) {
        m_pinnedPlace = place;
        emit pinnedPlaceChanged();
    }
    // Runs even when the place is unchanged, and its new generation keeps a late answer for the
    // former place from being stored.
    refresh(true);
}

void WeatherStore::resolvePlace(PlaceDone done)
{
    currentLocation([this, done = std::move(done)](const std::optional<LocationFix>& fix) {
        if (fix) {
            // Named offline after the nearest city; "My Location" when none is near.
            m_places->nameOf(fix->latitude, fix->longitude,
                             [self = QPointer(this), done, fix = *fix](const std::optional<NamedPlace>& named) {
                                 if (!self)
                                     return;
                                 done(WeatherPlace{named ? named->name : QStringLiteral("My Location"),
                                                   named ? named->detail : std::nullopt, fix.latitude, fix.longitude,
                                                   true},
                                      WeatherService::Failure::none);
                             });
            return;
        }
        // The lookup's failure passes straight through `done`, which is how runRefresh tells being
        // offline from finding no place.
        m_ipRequest = m_service->placeFromIP(done);
    });
}

void WeatherStore::currentLocation(std::function<void(std::optional<LocationFix>)> done)
{
    if (m_location->authorization() == LocationSource::Authorization::denied) {
        // Answered in a later turn, as a fix from the device would be, so `done` does not run
        // inside this call.
        Scheduler::shared().soon([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    if (m_location->authorization() == LocationSource::Authorization::allowed) {
        if (const std::optional<LocationFix> last = m_location->lastKnown()) {
            const double age = last->timestamp.msecsTo(Scheduler::shared().wallNow()) / 1000.0;
            if (age < reusableFixAge) {
                Scheduler::shared().soon([done = std::move(done), fix = *last] { done(fix); });
                return;
            }
        }
    }
    // Later callers join the request already out instead of making another.
    const bool first = m_locationWaiters.empty();
    m_locationWaiters.push_back(std::move(done));
    if (first)
        m_location->requestLocation();
    // Every wait ends after 8 s at the latest; a time-out that finds later waiters ends them
    // too, which only sends them to the IP place early.
    Scheduler::shared().after(locationTimeout, this, [this] { resumeLocationWaiters(std::nullopt); });
}

void WeatherStore::resumeLocationWaiters(const std::optional<LocationFix>& fix)
{
    // The list is emptied before the calls, so a waiter that asks for the location again joins a
    // new list and starts a new request, and the loop's own list stays unchanged.
    const auto waiters = std::exchange(m_locationWaiters, {});
    for (const auto& waiter : waiters)
        waiter(fix);
}

void WeatherStore::search(const QString& text, SearchDone done)
{
    // Each new text restarts the delay, so typing quickly sends one request, for the last text. A
    // search that is replaced never calls its `done`.
    cancelSearch();
    const quint64 generation = ++m_searchGeneration;
    m_searchDelay = Scheduler::shared().after(searchDebounce, this, [this, text, generation, done = std::move(done)] {
        if (generation != m_searchGeneration)
            return;
        m_searchRequest = m_service->search(
            text, [this, generation, done](std::optional<QVector<WeatherSearchResult>> results) {
                if (generation != m_searchGeneration)
                    return;
                m_searchRequest = {};
                done(results);
            });
    });
}

void WeatherStore::cancelSearch()
{
    // Raising the number also silences a callback that the two cancels come too late to stop.
    ++m_searchGeneration;
    m_searchDelay.cancel();
    m_searchRequest.cancel();
}

void WeatherStore::setLoading(bool loading)
{
    // A forced refresh during a running one finds the flag already true, so loadingChanged is not
    // emitted again.
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit loadingChanged();
}

void WeatherStore::setError(const std::optional<WeatherError>& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

} // namespace tindral
