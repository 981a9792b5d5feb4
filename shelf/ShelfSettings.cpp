#include "ShelfSettings.h"

#include "shelf/QuickShareService.h"

namespace tindral::keys {

QString defaultQuickShareProvider()
{
    const auto& providers = QuickShareService::shared().availableProviders();
    for (const QuickShareProvider& p : providers)
        if (p.id == QLatin1String("AirDrop"))
            return p.id;
    if (!providers.isEmpty())
        return providers.first().id;
    return QStringLiteral("System Share Menu");
}

} // namespace tindral::keys
