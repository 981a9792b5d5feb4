#pragma once

#include "settings/PaneModel.h"

#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Battery pane: four switches bound to their keys. Each appearance asks the helper
// client once for accessibility trust (the client records the answer and announces a
// change); the pane shows nothing of it.
class BatteryPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit BatteryPaneModel(QObject* parent = nullptr);
    Q_INVOKABLE void appeared();
};

} // namespace tindral
