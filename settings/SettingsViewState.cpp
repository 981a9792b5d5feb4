#include "SettingsViewState.h"

#include "SettingsWindowController.h"
#include "shell/ShellServices.h"

#include <QUuid>

namespace tindral {

namespace {
struct Row {
    const char* title;
    const char* symbol;
    const char* tag;
};
const Row kRows[] = {
    {"General", "gear", "General"},
    {"Home", "house", "Home"},
    {"Appearance", "eye", "Appearance"},
    {"Media", "play.laptopcomputer", "Media"},
    {"Calendar", "calendar", "Calendar"},
    {"HUDs", "dial.medium.fill", "HUD"},
    {"Battery", "battery.100.bolt", "Battery"},
    {"Shelf", "books.vertical", "Shelf"},
    {"Shortcuts", "keyboard", "Shortcuts"},
    {"Advanced", "gearshape.2", "Advanced"},
    {"About", "info.circle", "About"},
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
        SettingsWindowController::pendingTab.reset();
    });
    // Several changes in one turn of the loop (a colour dragged across a picker) rebuild once.
    m_accentToken = center.addObserver(QStringLiteral("AccentColorChanged"), this, [this](const Notification&) {
        if (m_accentRebuild)
            return;
        m_accentRebuild = Scheduler::shared().after(0, this, [this] {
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
    m_selectedTab = tab;
    emit selectedTabChanged();
}

QString SettingsViewState::paneForTag(const QString& tag)
{
    // Exact, case-sensitive; "Extensions" and anything unknown show the general pane.
    static const QStringList panes = knownTabs();
    return panes.contains(tag) ? tag : QStringLiteral("General");
}

QString SettingsViewState::titleForPane(const QString& pane)
{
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
                                {QStringLiteral("tag"), QString::fromUtf8(r.tag)}});
    return rows;
}

QStringList SettingsViewState::sidebarTabs()
{
    QStringList tabs;
    for (const Row& r : kRows)
        tabs.append(QString::fromUtf8(r.tag));
    return tabs;
}

QStringList SettingsViewState::knownTabs()
{
    return sidebarTabs() << QStringLiteral("Analytics");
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
