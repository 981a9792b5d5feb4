#pragma once

#include "platform/SharedInstance.h"

#include <QObject>

namespace tindral {

// The application's Focus switch. While it is on, music, battery, download and wellness
// notices are not shown in the notch. It starts from "homeFocusEnabled"; switching the
// desktop's own do-not-disturb mode joins it later.
class FocusModeManager : public QObject, public SharedInstance<FocusModeManager> {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    explicit FocusModeManager(QObject* parent = nullptr);


    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

signals:
    void isEnabledChanged();

private:
    bool m_enabled = false;
};

} // namespace tindral
