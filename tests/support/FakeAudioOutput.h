#pragma once

#include "platform/AudioOutput.h"

#include <cmath>
#include <string>
#include <vector>

namespace tindral::test {

// An output device that records what is done to it; `mute` false: no mute switch.
class FakeAudioOutput : public AudioOutputDevice {
public:
    bool isAvailable() const override { return available; }
    bool hasMute() const override { return mute; }
    bool isMuted() const override { return muted; }
    void setMuted(bool m) override
    {
        muted = m;
        calls.push_back(m ? "mute" : "unmute");
    }
    float volume() const override { return level; }
    void setVolume(float v) override
    {
        level = v;
        calls.push_back("volume " + std::to_string(int(std::lround(v * 100))));
    }
    // Another program changes the device.
    void changeElsewhere(float v) { changeElsewhere(v, muted); }
    void changeElsewhere(float v, bool m)
    {
        level = v;
        muted = m;
        notifyChanged();
    }

    bool available = true;
    bool mute = true;
    bool muted = false;
    float level = 0.5f;
    std::vector<std::string> calls;
};

} // namespace tindral::test
