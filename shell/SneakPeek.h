#pragma once

#include "shell/DuvivStates.h"

#include <QString>

namespace tindral {

// The closed notch's short notice under (or inside) the notch: a level change, a track
// change, a wellness nudge or a task notice. `value` is the level 0…1 for the level kinds,
// 0 otherwise; `icon` the symbol drawn with it (empty when none).
struct SneakPeek {
    bool show = false;
    SneakContentType type = SneakContentType::music;
    double value = 0;
    QString icon;
    bool operator==(const SneakPeek&) const = default;
};

// The closed notch widening for a power event or, in the inline style, the playing track.
struct ExpandedItem {
    bool show = false;
    SneakContentType type = SneakContentType::battery;
    double value = 0;
    BrowserType browser = BrowserType::chromium;
    bool operator==(const ExpandedItem&) const = default;
};

// How long an expanding item of a type stays before it collapses.
inline double expandedItemDuration(SneakContentType type)
{
    return type == SneakContentType::download ? 2.0 : 3.0;
}

} // namespace tindral
