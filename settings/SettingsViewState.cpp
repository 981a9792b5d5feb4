/*
 * Turns tags into what the settings window shows and holds the selection that its bindings read. A
 * tab can arrive in two ways: left in the controller's static pendingTab and taken in appeared(),
 * or carried by a posted notification while the view exists. Both end in setSelectedTab(), and
 * both clear pendingTab. The sidebar lists are built from one static table, while the accent
 * colour itself is read from ShellServices on demand.
 */
#include "SettingsViewState.h"

#include "SettingsWindowController.h"
#include "platform/BenchTrace.h"
#include "shell/SettingsPane.h"
#include "shell/ShellServices.h"

#include <QUuid>

namespace tindral {

namespace {
struct Row {
    const char* title;
    const char* symbol;
    SettingsPane pane;
};
// Table order is sidebar order, and sidebarRows() and sidebarTabs() both walk it, so their indexes
// match. The title is display text; selection goes by the tag from settingsPaneTag().
const Row kRows[] = {
    {"General", "gear", SettingsPane::general},
    {"Home", "house", SettingsPane::home},
    {"Appearance", "eye", SettingsPane::appearance},
    {"Media", "play.laptopcomputer", SettingsPane::media},
    {"Calendar", "calendar", SettingsPane::calendar},
    {"HUDs", "dial.medium.fill", SettingsPane::hud},
    {"Battery", "battery.100.bolt", SettingsPane::battery},
    {"Shelf", "books.vertical", SettingsPane::shelf},
    {"Shortcuts", "keyboard", SettingsPane::shortcuts},
    {"Advanced", "gearshape.2", SettingsPane::advanced},
    {"About", "info.circle", SettingsPane::about},
};

QString freshTrigger()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
} // namespace

SettingsViewState::SettingsViewState(QObject* parent) : QObject(parent), m_accentTrigger(freshTrigger())
{
    auto& center = NotificationCenter::shared();
    m_tabToken = center.addObserver(kSettingsOpenTab, this, [this](const Notification& n) {
        if (n.objectValue.typeId() == QMetaType::QString)
            setSelectedTab(n.objectValue.toString());
        // Runs even when the payload is not a string. A window that was already visible gets no
        // appeared() call, so without this the request would linger and override the selection at
        // a later opening.
        SettingsWindowController::pendingTab.reset();
    });
    // Several changes in one turn of the loop (a colour dragged across a picker) rebuild once.
    m_accentToken = center.addObserver(QStringLiteral("AccentColorChanged"), this, [this](const Notification&) {
        if (m_accentRebuild)
            return;
        m_accentRebuild = Scheduler::shared().after(0, this, [this] {
            // The new trigger is stored before the signal, because bindings read it again as soon
            // as accentChanged arrives.
            m_accentTrigger = freshTrigger();
            emit accentChanged();
        });
    });
}

SettingsViewState::~SettingsViewState()
{
    m_accentRebuild.cancel();
    NotificationCenter::shared().removeObserver(m_tabToken);
    NotificationCenter::shared().removeObserver(m_accentToken);
}

void SettingsViewState::setSelectedTab(const QString& tab)
{
    if (tab == m_selectedTab)
        return;
    // The pane and its title are worked out from this field on each read, so it must change before
    // the signal that all three properties share.
    m_selectedTab = tab;
    emit selectedTabChanged();
}

QString SettingsViewState::paneForTag(const QString& tag)
{
    // Exact, case-sensitive; "Extensions" and anything unknown show the general pane.
    return settingsPaneTag(settingsPaneForTag(tag).value_or(SettingsPane::general));
}

QString SettingsViewState::titleForPane(const QString& pane)
{
    // The one tag whose title differs: "HUD" is shown as "HUDs", while "Battery" comes back as it
    // is.
    if (pane == QLatin1String("HUD"))
        return QStringLiteral("HUDs");
    return pane;
}

QVariantList SettingsViewState::sidebarRows()
{
    QVariantList rows;
    for (const Row& r : kRows)
        rows.append(QVariantMap{{QStringLiteral("title"), QString::fromUtf8(r.title)},
                                {QStringLiteral("symbol"), QString::fromUtf8(r.symbol)},
                                {QStringLiteral("tag"), settingsPaneTag(r.pane)}});
    return rows;
}

QStringList SettingsViewState::sidebarTabs()
{
    QStringList tabs;
    for (const Row& r : kRows)
        tabs.append(settingsPaneTag(r.pane));
    return tabs;
}

// Lists the panes from allSettingsPanes(), not from the sidebar table, so a pane without a row can
// still appear here.
QStringList SettingsViewState::knownTabs()
{
    QStringList tabs;
    for (SettingsPane pane : allSettingsPanes())
        tabs << settingsPaneTag(pane);
    return tabs;
}

QColor SettingsViewState::accentColor() const
{
    return ShellServices::shared().accentColor();
}

void SettingsViewState::appeared()
{
    if (SettingsWindowController::pendingTab) {
        setSelectedTab(*SettingsWindowController::pendingTab);
        SettingsWindowController::pendingTab.reset();
    }
}

} // namespace tindral

namespace tindral {

void SettingsViewState::panesPrepared() const
{
    trace::mark("settings-panes-prepared");
}

} // namespace tindral
