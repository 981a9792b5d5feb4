#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// The settings window's panes, as every caller asks for one. Each has one tag, the name the
// window's sidebar and pane router know it by ("General", "HUD" …); a caller never spells a
// tag itself.
enum class SettingsPane {
    general,
    home,
    appearance,
    media,
    calendar,
    hud,
    battery,
    shelf,
    shortcuts,
    advanced,
    about,
    analytics,
};

// The pane's tag.
QString settingsPaneTag(SettingsPane pane);
// The pane of a tag (exact, case-sensitive); none for anything else.
std::optional<SettingsPane> settingsPaneForTag(const QString& tag);
// Every pane, in sidebar order (Analytics, which has no sidebar row, last).
const QList<SettingsPane>& allSettingsPanes();

} // namespace tindral
