/*
 * Defines the small enumerations that describe the notch's state, settings and notices, with the
 * conversions between them and text or integers. The enumerations used as settings specialise
 * EnumInfo with a table of values and texts, while the others use plain inline functions.
 * Conversions from outside values return an optional, so an unknown name or number is reported
 * instead of becoming a wrong case.
 */
#pragma once

#include "platform/TypedSettings.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tindral {

// How the closed-notch height is chosen.
enum class WindowHeightMode { matchMenuBar, matchRealDuvivSize, custom };
// With Raw as QString and storage by raw value, these texts are the stored form and not just
// labels. Rewording one would keep a setting saved under the old text from matching.
template<>
struct EnumInfo<WindowHeightMode> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "WindowHeightMode";
    static const std::vector<std::pair<WindowHeightMode, QString>>& cases()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const std::vector<std::pair<WindowHeightMode, QString>> c{
            {WindowHeightMode::matchMenuBar, QStringLiteral("Match menubar height")},
            {WindowHeightMode::matchRealDuvivSize, QStringLiteral("Match real notch height")},
            {WindowHeightMode::custom, QStringLiteral("Custom height")},
        };
        return c;
    }
};

// Shape of the camera mirror.
enum class MirrorShapeEnum { rectangle, circle };
// The stored text is not the enumerator's name: `circle` is "Circular". Enumerators can be renamed
// without touching saved settings, the texts cannot.
template<>
struct EnumInfo<MirrorShapeEnum> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "MirrorShapeEnum";
    static const std::vector<std::pair<MirrorShapeEnum, QString>>& cases()
    {
        static const std::vector<std::pair<MirrorShapeEnum, QString>> c{
            {MirrorShapeEnum::rectangle, QStringLiteral("Rectangular")},
            {MirrorShapeEnum::circle, QStringLiteral("Circular")},
        };
        return c;
    }
};

// Colour of the progress slider.
enum class SliderColorEnum { white, albumArt, accent };
// Same scheme as above: `albumArt` is held as "Match album art".
template<>
struct EnumInfo<SliderColorEnum> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "SliderColorEnum";
    static const std::vector<std::pair<SliderColorEnum, QString>>& cases()
    {
        static const std::vector<std::pair<SliderColorEnum, QString>> c{
            {SliderColorEnum::white, QStringLiteral("White")},
            {SliderColorEnum::albumArt, QStringLiteral("Match album art")},
            {SliderColorEnum::accent, QStringLiteral("Accent color")},
        };
        return c;
    }
};

// Whether a notch window's panel is open.
enum class DuvivState { closed, open };

// Any value other than `open` is named "closed".
inline QString caseName(DuvivState s)
{
    return s == DuvivState::open ? QStringLiteral("open") : QStringLiteral("closed");
}

// Kind of content of a notch window; stored as its integer.
enum class ContentType : int { normal = 0, menu = 1, settings = 2 };

inline std::optional<ContentType> contentTypeFromRaw(qint64 raw)
{
    // Checked as 64 bits before the cast to int, so a large number such as 4294967296 is refused
    // and cannot wrap round to 0. 2 gives `settings`; -1 and 3 give nothing. A new enumerator
    // needs this upper limit raised.
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return ContentType(int(raw));
}

// What a sneak peek or an expanding item of the closed notch shows.
enum class SneakContentType { brightness, volume, backlight, music, mic, battery, download, wellness, task };

// The one table behind both directions, caseName and sneakContentTypeNamed. A kind added to the
// enumeration but not here would have an empty name and could not be found by name.
inline const std::vector<std::pair<SneakContentType, QString>>& sneakContentTypeNames()
{
    static const std::vector<std::pair<SneakContentType, QString>> names{
        {SneakContentType::brightness, QStringLiteral("brightness")},
        {SneakContentType::volume, QStringLiteral("volume")},
        {SneakContentType::backlight, QStringLiteral("backlight")},
        {SneakContentType::music, QStringLiteral("music")},
        {SneakContentType::mic, QStringLiteral("mic")},
        {SneakContentType::battery, QStringLiteral("battery")},
        {SneakContentType::download, QStringLiteral("download")},
        {SneakContentType::wellness, QStringLiteral("wellness")},
        {SneakContentType::task, QStringLiteral("task")},
    };
    return names;
}

inline QString caseName(SneakContentType t)
{
    for (const auto& [c, n] : sneakContentTypeNames())
        if (c == t)
            return n;
    // Reached only for a value that has no row in the table.
    return {};
}

// Exact, case-sensitive match: "volume" is found, "Volume" is not.
inline std::optional<SneakContentType> sneakContentTypeNamed(const QString& name)
{
    for (const auto& [c, n] : sneakContentTypeNames())
        if (n == name)
            return c;
    return std::nullopt;
}

// Levels the notch draws in place of the system indicators; shown only with
// "hudReplacement" on.
inline bool isLevelKind(SneakContentType t)
{
    // `mic` counts as a level here although it is not a brightness or a loudness. No kind is both
    // a level and muted by Focus, and `task` is neither.
    return t == SneakContentType::brightness || t == SneakContentType::volume ||
           t == SneakContentType::backlight || t == SneakContentType::mic;
}

// Notices dropped while the Focus switch is on.
inline bool isMutedByFocus(SneakContentType t)
{
    // Levels are left out, so changing the volume is still shown during Focus, and so is `task`. A
    // new kind is not muted until it is listed here.
    return t == SneakContentType::music || t == SneakContentType::battery ||
           t == SneakContentType::download || t == SneakContentType::wellness;
}

// Which browser family an expanding download item stands for.
enum class BrowserType { chromium, safari };

inline QString caseName(BrowserType b)
{
    // Only `safari` is tested for; anything else is named "chromium".
    return b == BrowserType::safari ? QStringLiteral("safari") : QStringLiteral("chromium");
}

} // namespace tindral
