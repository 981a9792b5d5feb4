/*
 * Translates settings panes to tags and back by scanning one table, kEntries, whose row order is
 * also the order allSettingsPanes() returns. A new pane therefore needs a row here besides its
 * enumerator.
 */
#include "SettingsPane.h"

namespace tindral {

namespace {
struct Entry {
    SettingsPane pane;
    const char* tag;
};
constexpr Entry kEntries[] = {
    {SettingsPane::general, "General"},     {SettingsPane::home, "Home"},
    {SettingsPane::appearance, "Appearance"}, {SettingsPane::media, "Media"},
    {SettingsPane::calendar, "Calendar"},   {SettingsPane::hud, "HUD"},
    {SettingsPane::battery, "Battery"},     {SettingsPane::shelf, "Shelf"},
    {SettingsPane::shortcuts, "Shortcuts"}, {SettingsPane::advanced, "Advanced"},
    {SettingsPane::about, "About"},         {SettingsPane::analytics, "Analytics"},
};
} // namespace

QString settingsPaneTag(SettingsPane pane)
{
    for (const Entry& e : kEntries)
        if (e.pane == pane)
            return QString::fromLatin1(e.tag);
    // Reached only for a value without a row, such as an enumerator added without one.
    return QStringLiteral("General");
}

std::optional<SettingsPane> settingsPaneForTag(const QString& tag)
{
    for (const Entry& e : kEntries)
        if (tag == QLatin1String(e.tag))
            return e.pane;
    return std::nullopt;
}

const QList<SettingsPane>& allSettingsPanes()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<SettingsPane> list = [] {
        QList<SettingsPane> out;
        for (const Entry& e : kEntries)
            out << e.pane;
        return out;
    }();
    return list;
}

} // namespace tindral
