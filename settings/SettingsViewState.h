#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The settings window's root: the sidebar rows, which pane a tag shows, the selected tag
// and the accent colour. It starts on "General", takes the controller's pending tab when
// it appears, follows "SettingsOpenTab", and on "AccentColorChanged" gives the panes a new
// identity (`accentTrigger`) once per turn of the event loop, keeping the selection.
class SettingsViewState : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(QString pane READ pane NOTIFY selectedTabChanged)
    Q_PROPERTY(QString paneTitle READ paneTitle NOTIFY selectedTabChanged)
    Q_PROPERTY(QVariantList sidebarRows READ sidebarRows CONSTANT)
    Q_PROPERTY(QStringList sidebarTabs READ sidebarTabs CONSTANT)
    Q_PROPERTY(QStringList panes READ knownTabs CONSTANT)
    Q_PROPERTY(QString accentTrigger READ accentTrigger NOTIFY accentChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY accentChanged)
    QML_ELEMENT
public:
    explicit SettingsViewState(QObject* parent = nullptr);
    ~SettingsViewState() override;

    QString selectedTab() const { return m_selectedTab; }
    void setSelectedTab(const QString& tab);

    // The pane a tag shows: the table's first exact match, else "General".
    static QString paneForTag(const QString& tag);
    QString pane() const { return paneForTag(m_selectedTab); }
    // The navigation title of the shown pane.
    static QString titleForPane(const QString& pane);
    QString paneTitle() const { return titleForPane(pane()); }
    Q_INVOKABLE QString paneTitleFor(const QString& pane) const { return titleForPane(pane); }

    // The sidebar: {title, symbol, tag} in order.
    static QVariantList sidebarRows();
    static QStringList sidebarTabs();
    // Every tag that shows a pane of its own.
    static QStringList knownTabs();

    QString accentTrigger() const { return m_accentTrigger; }
    QColor accentColor() const;

    // Called when the view appears: takes the pending tab.
    Q_INVOKABLE void appeared();
    // Every pane of the sidebar has been built (a timing mark for the benchmarks and the
    // start-up checks).
    Q_INVOKABLE void panesPrepared() const;

signals:
    void selectedTabChanged();
    void accentChanged();

private:
    QString m_selectedTab = QStringLiteral("General");
    QString m_accentTrigger;
    ObserverToken m_tabToken;
    ObserverToken m_accentToken;
    ScheduledWork m_accentRebuild;
};

} // namespace tindral
