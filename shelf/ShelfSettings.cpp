/*
 * Takes the default share target's id from the share service.
 */
#include "ShelfSettings.h"

#include "shelf/QuickShareService.h"

namespace tindral::keys {

QString defaultQuickShareProvider()
{
    return QuickShareService::defaultProvider().id;
}

} // namespace tindral::keys
