/*
 * Keeps the result of a single load attempt in a static, so every later call, even after a
 * failure, returns it without loading again.
 */
#include "ExtrasModule.h"

#include "platform/LoadableModule.h"

namespace tindral::extras {

const Functions* functions()
{
    static const Functions* const table =
        modules::load<Functions>(QStringLiteral("tindral-extras.so"), kEntryName, kFunctionsVersion,
                                 QStringLiteral("Extras module"),
                                 QStringLiteral("symbol icons, the location and music player sockets are unavailable"));
    return table;
}

} // namespace tindral::extras
