/*
 * Works out the dark flag and accent from which the theme's colours follow, signalling only when
 * either differs.
 */
#include "SettingsTheme.h"

#include "platform/DesktopSettings.h"
#include "shell/ShellServices.h"

#include <QGuiApplication>
#include <QPalette>

namespace tindral {

SettingsTheme::SettingsTheme(QObject* parent) : QObject(parent)
{
    refresh();
}

void SettingsTheme::refresh()
{
    // Either sign is enough for dark; a window lightness of 127 counts as dark, 128 as light.
    const bool dark = desktopsettings::prefersDarkColors() ||
                      QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    const QColor accent = ShellServices::shared().accentColor();
    if (dark == m_dark && accent == m_accent)
        return;
    m_dark = dark;
    m_accent = accent;
    emit changed();
}

} // namespace tindral
