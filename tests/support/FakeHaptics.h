#pragma once

#include "platform/Haptics.h"

#include <QList>

namespace tindral {

// Haptics that remember the order of the patterns played.
class FakeHaptics : public Haptics {
public:
    void perform(Pattern pattern) override
    {
        played.push_back(pattern);
        Haptics::perform(pattern);
    }
    QList<Pattern> played;

    class Installed;
};

class FakeHaptics::Installed : public FakeHaptics {
public:
    Installed() { Haptics::setShared(this); }
    ~Installed() override { Haptics::setShared(nullptr); }
};

} // namespace tindral
