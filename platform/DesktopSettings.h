#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// The desktop's own settings, as far as the notch uses them: opening a page of the desktop's
// settings program, and the desktop's switch for event sounds.
namespace desktopsettings {

enum class Page { power, sound, display, keyboard };

// The program and arguments that open `page` of the settings of the desktop named by
// `currentDesktop` (XDG_CURRENT_DESKTOP, colon-separated names, any case): the first entry
// of a fixed table for one of those desktops whose program `exists` says is installed. Empty
// when the desktop is not in the table or none of its programs is installed. Nothing of the
// outside text goes into the command.
QStringList command(Page page, const QString& currentDesktop, bool (*exists)(const QString& program));
// The same for this session (its desktop and the programs on PATH).
QStringList command(Page page);

// Starts this session's command for `page` detached, as an argument list (never through a
// shell). false when the desktop has none or it could not start.
bool open(Page page);

// Whether the desktop wants sounds for user events (the volume keys' feedback sound among
// them), from its own switch: GNOME (and the desktops built on it) `org.gnome.desktop.sound`
// "event-sounds", Cinnamon `org.cinnamon.desktop.sound` "volume-sound-enabled", MATE
// `org.mate.sound` "event-sounds". A desktop without such a switch, or whose schema is not
// installed, answers true. Read at each call.
bool eventSoundsEnabled(const QString& currentDesktop);
bool eventSoundsEnabled();

// A boolean GSettings key; nothing when the schema is not installed or has no such key (the
// schema is looked up first: creating settings for a missing schema would end the program).
std::optional<bool> gsettingsBoolean(const char* schemaId, const char* key);
// The same for a string key.
std::optional<QString> gsettingsString(const char* schemaId, const char* key);

// Whether the desktop asks applications for dark colours: GNOME's `org.gnome.desktop.interface`
// "color-scheme" ("prefer-dark"), else a GTK theme whose name ends in "-dark". Read at each call.
bool prefersDarkColors();

} // namespace desktopsettings

} // namespace tindral
