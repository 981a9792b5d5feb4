/*
 * Maps the current desktop to the commands and GSettings keys that belong to it. Opening a page
 * goes from open() through command(), which matches the colon-separated desktop names against a
 * fixed table and takes the first program that exists, to a detached start. The event-sound and
 * dark-colour questions go through the two GSettings readers, which check that schema and key
 * exist with the right type before reading, and give nothing otherwise so that the caller can fall
 * back. No state is kept except the constant tables.
 */
#include "DesktopSettings.h"

#include <QList>
#include <QProcess>
#include <QStandardPaths>

// GIO's headers use the word Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace tindral::desktopsettings {

namespace {

struct Entry {
    // Compared exactly with names that desktopNames() has lowered, so a capital letter here would
    // never match.
    const char* desktop;   // as named in XDG_CURRENT_DESKTOP, lower case
    Page page;
    QStringList command;
};

// In order of preference within a desktop and page.
const QList<Entry>& table()
{
    // Each command needs at least a program name, since command() takes its first element
    // unchecked. Where a desktop has two rows for a page, the second serves only when the first's
    // program is missing.
    static const QList<Entry> t = {
        {"gnome", Page::power, {"gnome-control-center", "power"}},
        {"gnome", Page::sound, {"gnome-control-center", "sound"}},
        {"gnome", Page::display, {"gnome-control-center", "display"}},
        {"gnome", Page::keyboard, {"gnome-control-center", "keyboard"}},
        {"unity", Page::power, {"gnome-control-center", "power"}},
        {"unity", Page::sound, {"gnome-control-center", "sound"}},
        {"unity", Page::display, {"gnome-control-center", "display"}},
        {"unity", Page::keyboard, {"gnome-control-center", "keyboard"}},
        {"budgie", Page::power, {"gnome-control-center", "power"}},
        {"budgie", Page::sound, {"gnome-control-center", "sound"}},
        {"budgie", Page::display, {"gnome-control-center", "display"}},
        {"budgie", Page::keyboard, {"gnome-control-center", "keyboard"}},
        {"kde", Page::power, {"systemsettings", "kcm_powerdevilprofilesconfig"}},
        {"kde", Page::power, {"kcmshell5", "powerdevilprofilesconfig"}},
        {"kde", Page::sound, {"systemsettings", "kcm_pulseaudio"}},
        {"kde", Page::sound, {"kcmshell5", "kcm_pulseaudio"}},
        {"kde", Page::display, {"systemsettings", "kcm_kscreen"}},
        {"kde", Page::display, {"kcmshell5", "kcm_kscreen"}},
        {"kde", Page::keyboard, {"systemsettings", "kcm_keyboard"}},
        {"kde", Page::keyboard, {"kcmshell5", "kcm_keyboard"}},
        {"xfce", Page::power, {"xfce4-power-manager-settings"}},
        {"xfce", Page::sound, {"pavucontrol"}},
        {"xfce", Page::display, {"xfce4-display-settings"}},
        {"xfce", Page::keyboard, {"xfce4-keyboard-settings"}},
        {"mate", Page::power, {"mate-power-preferences"}},
        {"mate", Page::sound, {"mate-volume-control"}},
        {"mate", Page::display, {"mate-display-properties"}},
        {"mate", Page::keyboard, {"mate-keyboard-properties"}},
        {"x-cinnamon", Page::power, {"cinnamon-settings", "power"}},
        {"x-cinnamon", Page::sound, {"cinnamon-settings", "sound"}},
        {"x-cinnamon", Page::display, {"cinnamon-settings", "display"}},
        {"x-cinnamon", Page::keyboard, {"cinnamon-settings", "keyboard"}},
        {"lxqt", Page::power, {"lxqt-config-powermanagement"}},
        {"lxqt", Page::sound, {"pavucontrol-qt"}},
        {"lxqt", Page::sound, {"pavucontrol"}},
        {"lxqt", Page::display, {"lxqt-config-monitor"}},
        {"lxqt", Page::keyboard, {"lxqt-config-input"}},
    };
    return t;
}

bool installed(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QStringList desktopNames(const QString& currentDesktop)
{
    return currentDesktop.toLower().split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

QStringList command(Page page, const QString& currentDesktop, bool (*exists)(const QString&))
{
    // The session's names are the outer loop, so their order outranks the table's. "ubuntu:GNOME"
    // finds no row for "ubuntu" and goes on to "gnome". On "KDE" without systemsettings, the sound
    // page gives "kcmshell5 kcm_pulseaudio".
    for (const QString& name : desktopNames(currentDesktop))
        for (const Entry& e : table())
            if (e.page == page && name == QLatin1String(e.desktop) && exists(e.command.first()))
                return e.command;
    return {};
}

QStringList command(Page page)
{
    return command(page, qEnvironmentVariable("XDG_CURRENT_DESKTOP"), installed);
}

bool open(Page page)
{
    const QStringList c = command(page);
    // The program and its arguments are passed separately, so no shell parses them. With an empty
    // command the test stops before first() is reached.
    return !c.isEmpty() && QProcess::startDetached(c.first(), c.mid(1));
}

std::optional<bool> gsettingsBoolean(const char* schemaId, const char* key)
{
    // The default source is borrowed and not released here, and it is null when no schemas are
    // installed at all.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    // TRUE searches the parent sources as well. The schema returned is a reference that each later
    // path has to release.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return std::nullopt;
    // GLib treats reading an unknown key, or one of another type, as a programming error, so both
    // are ruled out before the settings object is made.
    bool usable = g_settings_schema_has_key(schema, key);
    if (usable) {
        GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
        usable = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE_BOOLEAN);
        g_settings_schema_key_unref(k);
    }
    if (!usable) {
        g_settings_schema_unref(schema);
        return std::nullopt;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    const bool value = g_settings_get_boolean(settings, key);
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return value;
}

std::optional<QString> gsettingsString(const char* schemaId, const char* key)
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return std::nullopt;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return std::nullopt;
    bool usable = g_settings_schema_has_key(schema, key);
    if (usable) {
        GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
        // The type belongs to the key object, so it is compared before the key is released.
        const GVariantType* type = g_settings_schema_key_get_value_type(k);
        // An enumeration reads as its nick, a string.
        usable = g_variant_type_equal(type, G_VARIANT_TYPE_STRING);
        g_settings_schema_key_unref(k);
    }
    if (!usable) {
        g_settings_schema_unref(schema);
        return std::nullopt;
    }
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    // GLib returns a newly allocated string, which is copied into the QString and then freed.
    gchar* raw = g_settings_get_string(settings, key);
    const QString value = QString::fromUtf8(raw);
    g_free(raw);
    g_object_unref(settings);
    g_settings_schema_unref(schema);
    return value;
}

bool prefersDarkColors()
{
    // Any other scheme falls through to the theme name, so "default" together with the theme
    // "Adwaita-dark" still answers true.
    if (const auto scheme = gsettingsString("org.gnome.desktop.interface", "color-scheme"))
        if (*scheme == QLatin1String("prefer-dark"))
            return true;
    if (const auto theme = gsettingsString("org.gnome.desktop.interface", "gtk-theme"))
        return theme->endsWith(QLatin1String("-dark"), Qt::CaseInsensitive);
    return false;
}

bool eventSoundsEnabled(const QString& currentDesktop)
{
    struct Switch {
        const char* desktop;
        const char* schema;
        const char* key;
    };
    static const Switch switches[] = {
        {"gnome", "org.gnome.desktop.sound", "event-sounds"},
        {"unity", "org.gnome.desktop.sound", "event-sounds"},
        {"budgie", "org.gnome.desktop.sound", "event-sounds"},
        {"x-cinnamon", "org.cinnamon.desktop.sound", "volume-sound-enabled"},
        {"mate", "org.mate.sound", "event-sounds"},
    };
    // A switch that cannot be read does not end the search; later desktop names may still supply
    // one. Desktops without a row, such as "kde", reach the final true.
    for (const QString& name : desktopNames(currentDesktop))
        for (const Switch& s : switches)
            if (name == QLatin1String(s.desktop))
                if (const std::optional<bool> on = gsettingsBoolean(s.schema, s.key))
                    return *on;
    return true;
}

bool eventSoundsEnabled()
{
    return eventSoundsEnabled(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
}

} // namespace tindral::desktopsettings
