#pragma once

#include "platform/IdleTime.h"

namespace tindral {

// An idle time the test sets; none stands for a desktop where no source answers.
class FakeIdleTime : public IdleTime {
public:
    std::optional<double> idle = 0.0;
    int queries = 0;
    std::optional<double> secondsSinceLastInput() override
    {
        ++queries;
        return idle;
    }
};

} // namespace tindral
