#pragma once

#include "platform/SharedInstance.h"

#include <QObject>

namespace tindral {

// The application's focus-mode flag and the desktop's do-not-disturb switch. While the flag
// is on, music, battery, download and wellness notices are not shown in the notch. The flag
// starts from "homeFocusEnabled"; its writers (the focus sessions) store it themselves.
// `setFocus` switches the desktop through FocusSwitch: the command named in
// "focusShortcutName", else the desktop's own switch. Main thread only.
class FocusModeManager : public QObject, public SharedInstance<FocusModeManager> {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    // Reads "homeFocusEnabled"; while it is on, the desktop's switch takes again what did
    // not outlive the last run (the notification server's inhibition).
    explicit FocusModeManager(QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // Switches the desktop's do-not-disturb on or off; changes neither the flag nor the
    // setting, and reports nothing.
    Q_INVOKABLE void setFocus(bool on);

signals:
    void isEnabledChanged();

private:
    bool m_enabled = false;
};

} // namespace tindral
