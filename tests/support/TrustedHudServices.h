#pragma once

#include "shell/ShellServices.h"

#include <optional>

namespace tindral::test {

// While it lives, the shell's trust checks say yes (so "hudReplacement" stays on) and the
// media-key interception does nothing; the hooks as they were come back when it goes.
class TrustedHudServices {
public:
    TrustedHudServices() : m_saved(ShellServices::shared())
    {
        ShellServices& services = ShellServices::shared();
        services.isAccessibilityAuthorized = [](std::function<void(bool)> reply) { reply(true); };
        services.ensureAccessibilityAuthorization = [](bool, std::function<void(bool)> reply) { reply(true); };
        services.startMediaKeyInterception = [] {};
        services.stopMediaKeyInterception = [] {};
    }
    ~TrustedHudServices() { ShellServices::shared() = m_saved; }
    TrustedHudServices(const TrustedHudServices&) = delete;
    TrustedHudServices& operator=(const TrustedHudServices&) = delete;

private:
    ShellServices m_saved;
};

} // namespace tindral::test
