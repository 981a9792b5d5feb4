#pragma once

#include "platform/TypedSettings.h"
#include "settings/LaunchAtLogin.h"
#include "shell/DuvivStates.h"
#include "settings/PaneModel.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class ScreenProvider;

// The General pane's rules: the displays offered for "Preferred display", the height-mode
// resets, hover opening and gestures, the labels of the sliders, launch at login, and the
// notifications the notch windows follow ("showOnAllDisplaysChanged",
// "automaticallySwitchDisplayChanged", "DuvivHeightChanged"), posted on every change while
// the pane is shown and never when it appears.
class GeneralSettingsModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList screens READ screens NOTIFY screensChanged)
    Q_PROPERTY(int preferredScreenIndex READ preferredScreenIndex NOTIFY preferredScreenChanged)
    Q_PROPERTY(bool displayChoiceEnabled READ displayChoiceEnabled NOTIFY changed)
    Q_PROPERTY(bool customDuvivHeightShown READ customDuvivHeightShown NOTIFY changed)
    Q_PROPERTY(bool customNonDuvivHeightShown READ customNonDuvivHeightShown NOTIFY changed)
    Q_PROPERTY(QString duvivHeightLabel READ duvivHeightLabel NOTIFY changed)
    Q_PROPERTY(QString nonDuvivHeightLabel READ nonDuvivHeightLabel NOTIFY changed)
    Q_PROPERTY(bool hoverDelayShown READ hoverDelayShown NOTIFY changed)
    Q_PROPERTY(QString hoverDelayText READ hoverDelayText NOTIFY changed)
    Q_PROPERTY(bool gesturesSwitchEnabled READ gesturesSwitchEnabled NOTIFY changed)
    Q_PROPERTY(bool gestureRowsShown READ gestureRowsShown NOTIFY changed)
    Q_PROPERTY(QString sensitivityText READ sensitivityText NOTIFY changed)
    Q_PROPERTY(bool rememberLastTab READ rememberLastTab WRITE setRememberLastTab NOTIFY rememberLastTabChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QString hapticsNote READ hapticsNote CONSTANT)
public:
    explicit GeneralSettingsModel(QObject* parent = nullptr);
    // Launch at login through a given entry (tests).
    GeneralSettingsModel(LaunchAtLogin* launchAtLogin, QObject* parent = nullptr);

    // The displays offered: {uuid, name} for each display with an identity, in list order.
    QVariantList screens() const { return m_screens; }
    Q_INVOKABLE void refreshScreens();
    int preferredScreenIndex() const;
    Q_INVOKABLE void choosePreferredScreen(int index);

    bool displayChoiceEnabled() const;
    bool customDuvivHeightShown() const;
    bool customNonDuvivHeightShown() const;
    QString duvivHeightLabel() const;
    QString nonDuvivHeightLabel() const;
    bool hoverDelayShown() const;
    QString hoverDelayText() const;
    bool gesturesSwitchEnabled() const;
    bool gestureRowsShown() const;
    QString sensitivityText() const;
    static QString sensitivityLabel(double value);
    // The stored values of the height modes, as the settings keep them.
    static inline const QString kMatchMenuBar = rawValue(WindowHeightMode::matchMenuBar);
    static inline const QString kMatchRealNotch = rawValue(WindowHeightMode::matchRealDuvivSize);
    static inline const QString kCustomHeight = rawValue(WindowHeightMode::custom);
    // The height modes a picker offers, in its order: on displays with a camera housing
    // (`notchDisplays`) the real notch's height first, else the panel's. The titles use this
    // desktop's words; the stored values keep theirs.
    static QStringList heightModeValues(bool notchDisplays);
    Q_INVOKABLE static QStringList heightModeTitles(bool notchDisplays);
    static QString heightModeTitle(const QString& mode);
    Q_INVOKABLE static int heightModeIndex(bool notchDisplays, const QString& mode);
    Q_INVOKABLE static QString heightModeValue(bool notchDisplays, int index);
    // Why "Enable haptic feedback" is disabled here.
    static QString hapticsNote();
    // The height a mode resets its key to.
    static double duvivHeightFor(const QString& mode);
    static double nonDuvivHeightFor(const QString& mode);

    bool rememberLastTab() const;
    void setRememberLastTab(bool on);
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);

    Q_INVOKABLE void quit();

signals:
    void screensChanged();
    void preferredScreenChanged();
    void rememberLastTabChanged();
    void launchAtLoginChanged();

protected:
    void keyChanged(const QString& key, const QVariant& value) override;

private:
    QVariantList m_screens;
    QPointer<ScreenProvider> m_provider;
    LaunchAtLogin* m_launch = nullptr;
    bool m_resettingHeight = false;
};

} // namespace tindral
