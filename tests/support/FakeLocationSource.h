/*
 * Lets a test play the position source by hand: deliver() and setStatus() store the new value
 * before they emit, so a listener that asks back from the signal already sees it. A request is
 * only counted, and fail() leaves the last fix in place.
 */
#pragma once

#include "platform/LocationSource.h"

namespace tindral {

// A position source the test drives: counts requests, answers when told.
class FakeLocationSource : public LocationSource {
public:
    Authorization authorization() const override { return status; }
    std::optional<LocationFix> lastKnown() const override { return last; }
    void requestLocation() override { ++requests; }

    void deliver(const LocationFix& fix)
    {
        last = fix;
        emit updated(fix);
    }
    void fail() { emit failed(); }
    void setStatus(Authorization a)
    {
        status = a;
        emit authorizationChanged();
    }

    Authorization status = Authorization::allowed;
    std::optional<LocationFix> last;
    int requests = 0;
};

} // namespace tindral
