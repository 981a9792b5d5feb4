#include "TabSelectionModel.h"

#include "shell/GlobalShortcutNames.h"
#include "shell/VessaViewCoordinator.h"
#include "platform/KeyboardShortcuts.h"

#include <QVariantMap>

namespace tindral {

const QList<TabModel>& tabList()
{
    static const QList<TabModel> list{
        TabModel{QUuid::createUuid(), QStringLiteral("Shelf"), QStringLiteral("tray.fill"), DuvivViews::shelf},
    };
    return list;
}

TabSelectionModel::TabSelectionModel(QObject* parent)
    : QObject(parent), m_coordinator(&VessaViewCoordinator::shared()), m_shortcuts(&KeyboardShortcuts::shared())
{
    connect(m_coordinator, &VessaViewCoordinator::currentViewChanged, this, &TabSelectionModel::selectionChanged);
    connect(m_coordinator, &VessaViewCoordinator::headerSearchOpenChanged, this,
            &TabSelectionModel::searchSelectedChanged);
    connect(m_shortcuts, &KeyboardShortcuts::combinationChanged, this, [this](const QString& name) {
        if (name == shortcuts::focusDuvivSearch)
            emit searchTooltipChanged();
    });
}

QVariantList TabSelectionModel::tabs() const
{
    QVariantList list;
    const int selected = selectedIndex();
    int index = 0;
    for (const TabModel& tab : tabList()) {
        list.append(QVariantMap{
            {QStringLiteral("id"), tab.id.toString(QUuid::WithoutBraces)},
            {QStringLiteral("label"), tab.label},
            {QStringLiteral("icon"), tab.icon},
            {QStringLiteral("view"), tab.view.rawValue()},
            {QStringLiteral("selected"), index == selected},
        });
        ++index;
    }
    return list;
}

int TabSelectionModel::selectedIndex() const
{
    if (!m_coordinator)
        return -1;
    const QList<TabModel>& list = tabList();
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].view == m_coordinator->currentView())
            return i;
    }
    return -1;
}

bool TabSelectionModel::searchSelected() const
{
    return m_coordinator && m_coordinator->headerSearchOpen();
}

QString TabSelectionModel::searchTooltip() const
{
    const QString keys = m_shortcuts ? shortcuts::combinationText(shortcuts::focusDuvivSearch, *m_shortcuts)
                                     : shortcuts::defaultCombination(shortcuts::focusDuvivSearch).text();
    return keys.isEmpty() ? searchLabel() : searchLabel() + QStringLiteral(" (") + keys + QLatin1Char(')');
}

void TabSelectionModel::selectTab(int index)
{
    const QList<TabModel>& list = tabList();
    if (!m_coordinator || index < 0 || index >= list.size())
        return;
    m_coordinator->showView(list[index].view, holdOpenSeconds);
}

void TabSelectionModel::openSearch()
{
    if (m_coordinator)
        m_coordinator->openHeaderSearch();
}

} // namespace tindral
