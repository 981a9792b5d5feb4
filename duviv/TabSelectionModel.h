#pragma once

#include "shell/DuvivViews.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class KeyboardShortcuts;
class VessaViewCoordinator;

// One entry of the header's tab strip.
struct TabModel {
    QUuid id;
    QString label;
    QString icon;     // symbol name
    DuvivViews view;
};

// The strip's tabs: made once per process and never changed. Only the shelf has a tab; the
// other pages are reached from the home page, the search and the shortcuts.
const QList<TabModel>& tabList();

// The rules of the header's tab strip: the search button and one button per tab, marking
// the tab whose page the panel shows. The strip keeps no selection of its own; it reflects
// the shared coordinator's `currentView` and `headerSearchOpen` and asks the coordinator
// to switch pages or open the search.
//   TabSelectionModel { id: tabs }   // tabs.tabs[i].selected, tabs.selectTab(i), …
class TabSelectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ id, label, icon, view, selected }] in strip order.
    Q_PROPERTY(QVariantList tabs READ tabs NOTIFY selectionChanged)
    // The tab whose page is shown; -1 when the page has no tab.
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectionChanged)
    Q_PROPERTY(bool searchSelected READ searchSelected NOTIFY searchSelectedChanged)
    Q_PROPERTY(QString searchLabel READ searchLabel CONSTANT)
    Q_PROPERTY(QString searchIcon READ searchIcon CONSTANT)
    Q_PROPERTY(QString searchTooltip READ searchTooltip NOTIFY searchTooltipChanged)
public:
    // Follows the shared coordinator and the shared shortcut service.
    explicit TabSelectionModel(QObject* parent = nullptr);

    QVariantList tabs() const;
    int selectedIndex() const;
    bool searchSelected() const;
    static QString searchLabel() { return QStringLiteral("Search"); }
    static QString searchIcon() { return QStringLiteral("magnifyingglass"); }
    // "Search (Super+K)": the in-panel search shortcut's combination in force, with the
    // Linux key names; "Search" while the shortcut has no combination.
    QString searchTooltip() const;

    // Shows the tab's page and keeps the panel open at least 2.5 s; pressing the selected
    // tab again does the same (it renews the hold). Indexes outside the list do nothing.
    Q_INVOKABLE void selectTab(int index);
    // Opens the header search.
    Q_INVOKABLE void openSearch();

    static constexpr double holdOpenSeconds = 2.5;

signals:
    void selectionChanged();
    void searchSelectedChanged();
    void searchTooltipChanged();

private:
    QPointer<VessaViewCoordinator> m_coordinator;
    QPointer<KeyboardShortcuts> m_shortcuts;
};

} // namespace tindral
