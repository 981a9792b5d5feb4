/*
 * Provides the process-wide ShellServices, whose hooks callers can replace through the reference.
 */
#include "ShellServices.h"

namespace tindral {

ShellServices& ShellServices::shared()
{
    static ShellServices services;
    return services;
}

} // namespace tindral
