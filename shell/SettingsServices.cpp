/*
 * Provides the process-wide SettingsServices, created with its default hooks on first use.
 */
#include "SettingsServices.h"

namespace tindral {

SettingsServices& SettingsServices::shared()
{
    static SettingsServices services;
    return services;
}

} // namespace tindral
