#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "hud/HudSettings.h"
#include "shell/ShellServices.h"
#include "hud/MediaKeyInterceptor.h"
#include "hud/XPCHelperClient.h"
#include "hud/BatteryStatusViewModel.h"
#include "hud/FullscreenMediaWatcher.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tindral {

void registerHudFeature(FeatureRegistry&)
{
    // The bus starts the helper beside this program on the first call.
    if (qEnvironmentVariable("TINDRAL_TESTING") != QLatin1String("1")) {
        const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        dataDirs.removeAll(dataHome);
        XPCHelperClient::ensureActivationFile(QCoreApplication::applicationDirPath(), dataHome, dataDirs);
        // The battery and the full-screen windows are followed from the start.
        Scheduler::shared().soon([] {
            BatteryStatusViewModel::shared();
            FullscreenMediaWatcher::shared();
        });
    }
    ShellServices& services = ShellServices::shared();
    services.startMediaKeyInterception = [] { MediaKeyInterceptor::shared().start(false); };
    services.stopMediaKeyInterception = [] { MediaKeyInterceptor::shared().stop(); };
    services.ensureAccessibilityAuthorization = [](bool prompt, std::function<void(bool)> granted) {
        XPCHelperClient::shared().ensureAccessibilityAuthorization(prompt, std::move(granted));
    };
    services.topEnergyConsumers = [](qint64 limit, std::function<void(std::optional<QByteArray>)> reply) {
        XPCHelperClient::shared().topEnergyConsumers(limit, std::move(reply));
    };
    services.isAccessibilityAuthorized = [](std::function<void(bool)> trusted) {
        XPCHelperClient::shared().isAccessibilityAuthorized(std::move(trusted));
    };
}

} // namespace tindral
