/*
 * Hands the pane's four keys to the base class and, on appearing, sends a trust request whose
 * answer needs no handling here.
 */
#include "BatteryPaneModel.h"

#include "hud/XPCHelperClient.h"

namespace tindral {

BatteryPaneModel::BatteryPaneModel(QObject* parent)
    : PaneModel({QStringLiteral("showBatteryIndicator"), QStringLiteral("showPowerStatusNotifications"),
                 QStringLiteral("showBatteryPercentage"), QStringLiteral("showPowerStatusIcons")},
                parent)
{
}

void BatteryPaneModel::appeared()
{
    XPCHelperClient::shared().isAccessibilityAuthorized([](bool) {});
}

} // namespace tindral
