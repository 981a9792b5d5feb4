/*
 * Loads the image module's function table on the first call and keeps the outcome, a null one
 * included, so later calls do not try again.
 */
#include "ImagingModule.h"

#include "platform/LoadableModule.h"

namespace tindral::imaging {

const Functions* functions()
{
    static const Functions* const table =
        modules::load<Functions>(QStringLiteral("tindral-imaging.so"), kEntryName, kFunctionsVersion,
                                 QStringLiteral("Image module"),
                                 QStringLiteral("HEIF pictures, background removal and Lanczos scaling are unavailable"));
    return table;
}

} // namespace tindral::imaging
