#pragma once

#include "platform/PlaceNamer.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QPointF>

namespace tindral {

// Names every position with `answer` (nothing: no city near) on the next turn, and records the
// positions asked about.
class FakePlaceNamer : public PlaceNamer {
public:
    void nameOf(double latitude, double longitude, Done done) override
    {
        asked.append(QPointF(latitude, longitude));
        Scheduler::shared().soon([done = std::move(done), answer = answer] { done(answer); });
    }

    std::optional<NamedPlace> answer;
    QList<QPointF> asked;
};

} // namespace tindral
