/*
 * Defines the controls that a slot can hold and the table that pairs each with its text, used both
 * to store the arrangement and to name controls in drag payloads.
 */
#pragma once

#include "platform/TypedSettings.h"

namespace tindral {

// A slot of the player's control row.
enum class MusicControlButton { shuffle, previous, playPause, next, repeatMode, volume, favorite, goBackward, goForward, none };
template<>
struct EnumInfo<MusicControlButton> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::JsonRawValue;
    static constexpr const char* name = "MusicControlButton";
    // Built once, on first use. A new control needs a row here: without one,
    // MusicControlSlots::raw gives an empty text and fromRaw cannot find it. Changing a text makes
    // arrangements stored under the old one unreadable.
    static const std::vector<std::pair<MusicControlButton, QString>>& cases()
    {
        static const std::vector<std::pair<MusicControlButton, QString>> c{
            {MusicControlButton::shuffle, QStringLiteral("shuffle")},
            {MusicControlButton::previous, QStringLiteral("previous")},
            {MusicControlButton::playPause, QStringLiteral("playPause")},
            {MusicControlButton::next, QStringLiteral("next")},
            {MusicControlButton::repeatMode, QStringLiteral("repeatMode")},
            {MusicControlButton::volume, QStringLiteral("volume")},
            {MusicControlButton::favorite, QStringLiteral("favorite")},
            {MusicControlButton::goBackward, QStringLiteral("goBackward")},
            {MusicControlButton::goForward, QStringLiteral("goForward")},
            {MusicControlButton::none, QStringLiteral("none")},
        };
        return c;
    }
};

} // namespace tindral
