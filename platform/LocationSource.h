#pragma once

#include "SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <optional>

namespace tindral {

struct LocationFix {
    double latitude = 0;
    double longitude = 0;
    QDateTime timestamp;
    bool operator==(const LocationFix&) const = default;
};

// This machine's position. On Linux: the GeoClue 2 service through Qt Positioning, asked as the
// desktop entry "tindral". A position is named by PlaceNamer. There is no permission prompt:
// the service's own agent decides, and a refusal arrives as `denied`.
class LocationSource : public QObject, public SharedInstance<LocationSource> {
    Q_OBJECT
public:
    enum class Authorization { notDetermined, allowed, denied };

    using QObject::QObject;
    virtual Authorization authorization() const = 0;
    // The last fix the source delivered, if any.
    virtual std::optional<LocationFix> lastKnown() const = 0;
    // Asks for one fix; the answer is `updated` or `failed`.
    virtual void requestLocation() = 0;

    static LocationSource* createShared();

signals:
    void updated(const tindral::LocationFix& fix);
    void failed();
    void authorizationChanged();
};

} // namespace tindral
