#pragma once

#include "WeatherClient.h"
#include "WeatherModel.h"

#include "platform/LocationSource.h"
#include "platform/PlaceNamer.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tindral {

// The weather tool's state: which place the weather is for (a pinned city, else this machine's
// position, else an approximate place from the IP address), the last forecast (kept in the
// settings store, so the page shows it at once on the next start), a loading flag and the
// user-facing error. Refreshes itself every 900 s only between start() and stop(), which the
// page calls as it appears and leaves. Main thread only.
class WeatherStore : public QObject, public SharedInstance<WeatherStore> {
    Q_OBJECT
public:
    static constexpr const char* snapshotKey = "weatherSnapshot.v1";
    static constexpr const char* pinnedPlaceKey = "weatherPinnedPlace.v1";
    static constexpr double freshness = 600;
    static constexpr double autoRefreshInterval = 900;
    static constexpr double locationTimeout = 8;
    static constexpr double reusableFixAge = 900;
    static constexpr double searchDebounce = 0.25;

    // The service, location source and place namer default to the application's.
    explicit WeatherStore(WeatherService* service = nullptr, LocationSource* location = nullptr,
                          PlaceNamer* places = nullptr, QObject* parent = nullptr);
    ~WeatherStore() override;

    const std::optional<WeatherSnapshot>& snapshot() const { return m_snapshot; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<WeatherError>& error() const { return m_error; }
    const std::optional<WeatherPlace>& pinnedPlace() const { return m_pinnedPlace; }
    bool isAutoRefreshing() const { return m_autoRefresh.isActive(); }

    void start();
    void stop();   // the page left the screen: no more automatic refreshes
    void refresh(bool force);
    void setPinnedPlace(const std::optional<WeatherPlace>& place);

    // The debounced city search: a new call replaces the pending one; `done` runs once with the
    // results (an empty list when nothing matched, nothing when the search failed), never for a
    // replaced or cancelled search.
    using SearchDone = std::function<void(const std::optional<QVector<WeatherSearchResult>>&)>;
    void search(const QString& text, SearchDone done);
    void cancelSearch();

    // This machine's place: its position, named after the nearest city (else "My Location"),
    // else the IP place; nothing when both fail, with the IP request's failure (`offline` when
    // the network is unreachable, `none` when the service answered without a place).
    using PlaceDone = WeatherService::PlaceDone;
    void resolvePlace(PlaceDone done);
    void currentLocation(std::function<void(std::optional<LocationFix>)> done);

signals:
    void snapshotChanged();
    void loadingChanged();
    void errorChanged();
    void pinnedPlaceChanged();

private:
    void runRefresh(quint64 generation);
    void finish(quint64 generation);
    void setLoading(bool loading);
    void setError(const std::optional<WeatherError>& error);
    void resumeLocationWaiters(const std::optional<LocationFix>& fix);

    WeatherService* m_service;
    std::unique_ptr<WeatherClient> m_ownClient;
    LocationSource* m_location;
    PlaceNamer* m_places;

    std::optional<WeatherSnapshot> m_snapshot;
    bool m_isLoading = false;
    std::optional<WeatherError> m_error;
    std::optional<WeatherPlace> m_pinnedPlace;

    quint64 m_generation = 0;    // of the current refresh; older ones publish nothing
    bool m_refreshRunning = false;
    WeatherRequest m_refreshRequest;
    WeatherRequest m_ipRequest;
    ScheduledWork m_autoRefresh;

    std::vector<std::function<void(std::optional<LocationFix>)>> m_locationWaiters;

    quint64 m_searchGeneration = 0;
    ScheduledWork m_searchDelay;
    WeatherRequest m_searchRequest;
};

} // namespace tindral
