/*
 * Defines the fixed choices of several settings, plus one user-made record that is saved as JSON.
 * Each enum is paired with an EnumInfo specialisation whose cases() table links every enumerator
 * to a text, so generic code can go from value to text and back without knowing the enum. The
 * record carries its own toJson() and fromJson() instead of a table.
 */
#pragma once

#include "platform/TypedSettings.h"

#include <QUrl>
#include <QUuid>

namespace tindral {

// What a media key does while Alt (Option) is held.
enum class OptionKeyAction { openSettings, showHUD, none };
template<>
struct EnumInfo<OptionKeyAction> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "OptionKeyAction";
    static const std::vector<std::pair<OptionKeyAction, QString>>& cases()
    {
        // Built on the first call and kept for the rest of the run, so the returned reference
        // stays valid. The texts are the raw values, not mere labels: rewording one changes the
        // form tagged for storing.
        static const std::vector<std::pair<OptionKeyAction, QString>> c{
            {OptionKeyAction::openSettings, QStringLiteral("Open System Settings")},
            {OptionKeyAction::showHUD, QStringLiteral("Show HUD")},
            {OptionKeyAction::none, QStringLiteral("No Action")},
        };
        return c;
    }
};

// How a track change is shown under the closed notch.
enum class SneakPeekStyle { standard, inlineStyle };
template<>
struct EnumInfo<SneakPeekStyle> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "SneakPeekStyle";
    static const std::vector<std::pair<SneakPeekStyle, QString>>& cases()
    {
        // The texts differ from the enumerator names here: standard pairs with "Default" and
        // inlineStyle with "Inline".
        static const std::vector<std::pair<SneakPeekStyle, QString>> c{
            {SneakPeekStyle::standard, QStringLiteral("Default")},
            {SneakPeekStyle::inlineStyle, QStringLiteral("Inline")},
        };
        return c;
    }
};

// Which media source the player follows.
enum class MediaControllerType { nowPlaying, appleMusic, spotify, youtubeMusic };
template<>
struct EnumInfo<MediaControllerType> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "MediaControllerType";
    static const std::vector<std::pair<MediaControllerType, QString>>& cases()
    {
        // The compiler doesn't check this list against the enum, so a new enumerator needs its own
        // row here.
        static const std::vector<std::pair<MediaControllerType, QString>> c{
            {MediaControllerType::nowPlaying, QStringLiteral("Now Playing")},
            {MediaControllerType::appleMusic, QStringLiteral("Apple Music")},
            {MediaControllerType::spotify, QStringLiteral("Spotify")},
            {MediaControllerType::youtubeMusic, QStringLiteral("YouTube Music")},
        };
        return c;
    }
};

// When a full-screen application hides the closed notch on its display.
enum class HideDuvivOption { always, nowPlayingOnly, never };
template<>
struct EnumInfo<HideDuvivOption> {
    using Raw = QString;
    static constexpr StoredAs stored = StoredAs::RawValue;
    static constexpr const char* name = "HideDuvivOption";
    static const std::vector<std::pair<HideDuvivOption, QString>>& cases()
    {
        // Unlike the tables above, these texts repeat the enumerator names exactly; renaming an
        // enumerator must leave its text alone.
        static const std::vector<std::pair<HideDuvivOption, QString>> c{
            {HideDuvivOption::always, QStringLiteral("always")},
            {HideDuvivOption::nowPlayingOnly, QStringLiteral("nowPlayingOnly")},
            {HideDuvivOption::never, QStringLiteral("never")},
        };
        return c;
    }
};

// A user-added vector animation offered as the music visualizer.
struct CustomVisualizer {
    // Must be set before saving: toJson() writes a null UUID without complaint, but fromJson()
    // refuses it.
    QUuid UUID;
    QString name;
    QUrl url;
    // This default serves values built in code only; a JSON entry without a speed is rejected, not
    // given 1.0.
    double speed = 1.0;

    bool operator==(const CustomVisualizer& o) const
    {
        return UUID == o.UUID && name == o.name && url == o.url && speed == o.speed;
    }
    static constexpr const char* typeName = "CustomVisualizer";
    QJsonValue toJson() const;
    static std::optional<CustomVisualizer> fromJson(const QJsonValue& v);
};
// Declared in the type's own namespace so that Qt's hashed containers find it by
// argument-dependent lookup.
size_t qHash(const CustomVisualizer& v, size_t seed = 0);

// The canonical upper-case text of a UUID.
QString uuidText(const QUuid& uuid);

// Announces that the "mediaController" setting changed (no object).
inline const QString kMediaControllerChanged = QStringLiteral("mediaControllerChanged");

} // namespace tindral
