#include "platform/DesktopSettings.h"

#include <QFile>
#include <gtest/gtest.h>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

using namespace tindral;
using namespace tindral::desktopsettings;

namespace {

bool everything(const QString&)
{
    return true;
}
bool onlyKcmshell(const QString& p)
{
    return p == QLatin1String("kcmshell5");
}
bool nothing(const QString&)
{
    return false;
}

} // namespace

TEST(DesktopSettings, PagesFromAFixedTable)
{
    struct Row {
        Page page;
        const char* desktop;
        bool (*exists)(const QString&);
        QStringList expected;
    };
    const Row rows[] = {
        {Page::sound, "GNOME", everything, {"gnome-control-center", "sound"}},
        {Page::display, "ubuntu:GNOME", everything, {"gnome-control-center", "display"}},
        {Page::power, "GNOME", everything, {"gnome-control-center", "power"}},
        {Page::sound, "KDE", everything, {"systemsettings", "kcm_pulseaudio"}},
        {Page::display, "KDE", onlyKcmshell, {"kcmshell5", "kcm_kscreen"}},
        {Page::keyboard, "KDE", everything, {"systemsettings", "kcm_keyboard"}},
        {Page::display, "XFCE", everything, {"xfce4-display-settings"}},
        {Page::sound, "X-Cinnamon", everything, {"cinnamon-settings", "sound"}},
        {Page::display, "MATE", everything, {"mate-display-properties"}},
        {Page::sound, "LXQt", everything, {"pavucontrol-qt"}},
        {Page::sound, "GNOME", nothing, {}},
        {Page::sound, "", everything, {}},
        {Page::display, "openbox", everything, {}},
        // Outside text never becomes part of the command.
        {Page::sound, "gnome-control-center;rm -rf ~", everything, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.desktop) + " " + std::to_string(int(r.page)));
        EXPECT_EQ(command(r.page, QString::fromLatin1(r.desktop), r.exists), r.expected);
    }
}

// The desktop's event-sounds switch through GSettings, on the memory back end (set before
// the first use of GSettings in the process; another back end set earlier serves as well).
TEST(DesktopSettings, EventSoundsFollowTheDesktopsSwitch)
{
    if (!QFile::exists(QStringLiteral("/usr/share/glib-2.0/schemas/org.gnome.desktop.sound.gschema.xml")))
        GTEST_SKIP() << "gsettings-desktop-schemas is not installed";
    if (!qEnvironmentVariableIsSet("GSETTINGS_BACKEND"))
        qputenv("GSETTINGS_BACKEND", "memory");
    GSettings* gnome = g_settings_new("org.gnome.desktop.sound");
    const auto set = [&](bool on) {
        ASSERT_TRUE(g_settings_set_boolean(gnome, "event-sounds", on));
        g_settings_sync();
    };

    set(false);
    EXPECT_EQ(gsettingsBoolean("org.gnome.desktop.sound", "event-sounds"), false);
    EXPECT_FALSE(eventSoundsEnabled(QStringLiteral("GNOME")));
    EXPECT_FALSE(eventSoundsEnabled(QStringLiteral("ubuntu:GNOME")));
    EXPECT_FALSE(eventSoundsEnabled(QStringLiteral("Budgie:GNOME")));
    // Desktops whose own switch is elsewhere, or that have none, keep the sound.
    EXPECT_TRUE(eventSoundsEnabled(QStringLiteral("KDE")));
    EXPECT_TRUE(eventSoundsEnabled(QStringLiteral("")));

    set(true);
    EXPECT_TRUE(eventSoundsEnabled(QStringLiteral("GNOME")));
    g_object_unref(gnome);

    // A schema that is not installed, or a key that is not a switch, is no answer (and does
    // not end the program).
    EXPECT_EQ(gsettingsBoolean("org.tindral.not-installed", "event-sounds"), std::nullopt);
    EXPECT_EQ(gsettingsBoolean("org.gnome.desktop.sound", "no-such-key"), std::nullopt);
    EXPECT_EQ(gsettingsBoolean("org.gnome.desktop.sound", "theme-name"), std::nullopt);
    if (!QFile::exists(QStringLiteral("/usr/share/glib-2.0/schemas/org.mate.sound.gschema.xml")))
        EXPECT_TRUE(eventSoundsEnabled(QStringLiteral("MATE")));
}
