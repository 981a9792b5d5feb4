// GLib's headers name struct members "signals": read them before Qt's keyword macros.
#pragma push_macro("signals")
#undef signals
#include <libgweather/gweather.h>
#pragma pop_macro("signals")

#include "PlaceNamer.h"

#include "Diagnostics.h"
#include "Scheduler.h"

#include <QMutex>
#include <QStringList>
#include <cmath>
#include <dlfcn.h>
#include <memory>

// libgweather (with libsoup and libxml under it) is opened on the first question, not with the
// program: a machine that never shows the weather for its own position never maps it. Every
// call into it below goes through this table, resolved once.
#define TINDRAL_GWEATHER_SYMBOLS(X) \
    X(gweather_location_get_world) \
    X(gweather_location_find_nearest_city) \
    X(gweather_location_get_name) \
    X(gweather_location_get_level) \
    X(gweather_location_get_parent) \
    X(gweather_location_get_coords) \
    X(gweather_location_get_country_name) \
    X(g_object_unref) \
    X(g_free)

namespace tindral {
namespace {

struct GWeatherLibrary {
#define TINDRAL_GWEATHER_POINTER(name) decltype(&::name) name = nullptr;
    TINDRAL_GWEATHER_SYMBOLS(TINDRAL_GWEATHER_POINTER)
#undef TINDRAL_GWEATHER_POINTER
    GWeatherLocation* world = nullptr;   // the database's root, kept once read
    QString error;                       // empty when the library, its functions and the database were found
};

// Guards the library's first opening and every lookup: libgweather's world is not meant for
// two threads at once.
QMutex& lookupLock()
{
    static QMutex lock;
    return lock;
}

// Opens the library on first use; call with lookupLock() held.
GWeatherLibrary& library()
{
    static GWeatherLibrary l = [] {
        GWeatherLibrary l;
        void* handle = nullptr;
        for (const char* name : {"libgweather-4.so.0", "libgweather-4.so"}) {
            if ((handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)))
                break;
        }
        if (!handle) {
            l.error = QString::fromLocal8Bit(dlerror());
            return l;
        }
#define TINDRAL_GWEATHER_RESOLVE(name)                                               \
    l.name = reinterpret_cast<decltype(l.name)>(dlsym(handle, #name));               \
    if (!l.name && l.error.isEmpty())                                                \
        l.error = QStringLiteral("libgweather-4 has no " #name);
        TINDRAL_GWEATHER_SYMBOLS(TINDRAL_GWEATHER_RESOLVE)
#undef TINDRAL_GWEATHER_RESOLVE
        if (!l.error.isEmpty())
            return l;
        l.world = l.gweather_location_get_world();
        if (!l.world)
            l.error = QStringLiteral("libgweather-4 found no location database");
        return l;
    }();
    return l;
}

double distanceKm(double lat1, double lon1, double lat2, double lon2)
{
    constexpr double radians = M_PI / 180;
    constexpr double earthRadiusKm = 6371;
    const double dLat = (lat2 - lat1) * radians;
    const double dLon = (lon2 - lon1) * radians;
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(lat1 * radians) * std::cos(lat2 * radians) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(a)));
}

class GWeatherPlaceNamer : public PlaceNamer {
public:
    void nameOf(double latitude, double longitude, Done done) override
    {
        auto result = std::make_shared<std::optional<NamedPlace>>();
        Scheduler::shared().background([result, latitude, longitude] { *result = gweatherplaces::nearestCity(latitude, longitude); },
                                       [result, done = std::move(done)] {
                                           if (done)
                                               done(*result);
                                       });
    }
};

} // namespace

namespace gweatherplaces {

QString unavailableReason()
{
    QMutexLocker locked(&lookupLock());
    return library().error;
}

std::optional<NamedPlace> nearestCity(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return std::nullopt;
    QMutexLocker locked(&lookupLock());
    GWeatherLibrary& l = library();
    if (!l.error.isEmpty()) {
        static bool told = false;
        if (!std::exchange(told, true))
            diag::warning(QStringLiteral("Places cannot be named: ") + l.error);
        return std::nullopt;
    }
    GWeatherLocation* city = l.gweather_location_find_nearest_city(l.world, latitude, longitude);
    if (!city)
        return std::nullopt;
    const std::unique_ptr<GWeatherLocation, void (*)(gpointer)> owned(city, l.g_object_unref);

    double cityLatitude = 0, cityLongitude = 0;
    l.gweather_location_get_coords(city, &cityLatitude, &cityLongitude);
    const char* name = l.gweather_location_get_name(city);
    if (!name || !*name || distanceKm(latitude, longitude, cityLatitude, cityLongitude) > maxCityDistanceKm)
        return std::nullopt;

    NamedPlace place{QString::fromUtf8(name), std::nullopt};
    // The region (a first-level division above the city, when the database has one), then the
    // country; each left out when it repeats the name, as with Berlin in Berlin.
    QStringList parts;
    using Owned = std::unique_ptr<GWeatherLocation, void (*)(gpointer)>;
    for (Owned up(l.gweather_location_get_parent(city), l.g_object_unref); up;
         up = Owned(l.gweather_location_get_parent(up.get()), l.g_object_unref)) {
        const GWeatherLocationLevel level = l.gweather_location_get_level(up.get());
        if (level == GWEATHER_LOCATION_ADM1) {
            if (const char* region = l.gweather_location_get_name(up.get()))
                parts << QString::fromUtf8(region);
            break;
        }
        if (level < GWEATHER_LOCATION_ADM1)
            break;
    }
    if (char* country = l.gweather_location_get_country_name(city)) {
        parts << QString::fromUtf8(country);
        l.g_free(country);
    }
    QStringList kept;
    for (const QString& part : parts)
        if (!part.isEmpty() && part != place.name)
            kept << part;
    if (!kept.isEmpty())
        place.detail = kept.join(QStringLiteral(", "));
    return place;
}

} // namespace gweatherplaces

PlaceNamer* PlaceNamer::createShared()
{
    return new GWeatherPlaceNamer;
}

} // namespace tindral
