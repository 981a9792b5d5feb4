#pragma once

#include "SharedInstance.h"

#include <QString>
#include <functional>
#include <optional>

namespace tindral {

// A position's place as people name it: a city, and its region and country.
struct NamedPlace {
    QString name;
    std::optional<QString> detail;   // region and country joined by ", ", without the name; none when empty
    bool operator==(const NamedPlace&) const = default;
};

// Names a position without asking the network. On Linux: the nearest city of libgweather's own
// location database, which is opened on the first question (the library and its database are
// not mapped before), and kept.
class PlaceNamer : public SharedInstance<PlaceNamer> {
public:
    using Done = std::function<void(std::optional<NamedPlace>)>;

    virtual ~PlaceNamer() = default;
    // `done` runs on the main thread, never inside the call: the nearest known city, or nothing
    // when none lies within `maxCityDistanceKm` or the database cannot be read.
    virtual void nameOf(double latitude, double longitude, Done done) = 0;

    static PlaceNamer* createShared();
};

// A city further away than this does not name a position (the middle of an ocean is not
// "near" the closest island town).
inline constexpr double maxCityDistanceKm = 100;

namespace gweatherplaces {
// The lookup itself, synchronous, callable from any thread (calls are serialised).
std::optional<NamedPlace> nearestCity(double latitude, double longitude);
// Why the database cannot be used; empty when it can (opens it on first use).
QString unavailableReason();
} // namespace gweatherplaces

} // namespace tindral
