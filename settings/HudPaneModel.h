#pragma once

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "settings/PaneModel.h"

#include <QtQml/qqmlregistration.h>

namespace tindral {

// The HUDs pane's rules. Replacing the system indicators needs accessibility trust, known
// only through the helper client: while the pane is shown it asks on appearing and then
// every 3 seconds (never a second call while one is pending; a call unanswered after 2 s
// counts as no trust), and follows "accessibilityAuthorizationChanged" (one without a Bool
// "granted" changes nothing). Hidden, it asks nothing. Without trust the master switch
// cannot be changed and the notice shows. Choosing the inline style turns the glow and the
// gradient off.
class HudPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool accessibilityAuthorized READ accessibilityAuthorized NOTIFY authorizationChanged)
    Q_PROPERTY(bool hudReplacement READ hudReplacement WRITE setHudReplacement NOTIFY changed)
    Q_PROPERTY(bool sectionsEnabled READ sectionsEnabled NOTIFY changed)
    Q_PROPERTY(bool openPercentageEnabled READ openPercentageEnabled NOTIFY changed)
    // The Alt key's action as the picker shows it: its labels and the stored choice's place.
    Q_PROPERTY(QStringList optionKeyChoices READ optionKeyChoices CONSTANT)
    Q_PROPERTY(int optionKeyIndex READ optionKeyIndex WRITE setOptionKeyIndex NOTIFY changed)
public:
    static constexpr double kInterval = 3.0;
    static constexpr double kCallLimit = 2.0;

    explicit HudPaneModel(QObject* parent = nullptr);
    ~HudPaneModel() override;

    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    bool accessibilityAuthorized() const { return m_authorized; }
    bool hudReplacement() const { return boolValue(QStringLiteral("hudReplacement")); }
    // Refused while trust is missing.
    void setHudReplacement(bool on);
    bool sectionsEnabled() const { return hudReplacement(); }
    bool openPercentageEnabled() const;
    // Whether a trust question is waiting for its answer.
    bool isQueryPending() const { return m_pending; }
    bool isMonitoring() const { return m_monitor.isActive(); }

    static QStringList optionKeyChoices();
    int optionKeyIndex() const;
    void setOptionKeyIndex(int index);

    Q_INVOKABLE void requestAccessibility();

signals:
    void shownChanged();
    void authorizationChanged();

protected:
    void keyChanged(const QString& key, const QVariant& value) override;

private:
    void query();
    void setAuthorized(bool authorized);

    bool m_shown = false;
    bool m_authorized = false;
    bool m_pending = false;
    quint64 m_generation = 0;   // answers of an earlier question or showing are dropped
    ScheduledWork m_monitor;
    ScheduledWork m_callLimit;
    ObserverToken m_token;
};

} // namespace tindral
