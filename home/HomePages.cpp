#include "home/HomePages.h"

#include "shell/FeatureRegistry.h"

namespace tindral {

void registerHomePages(FeatureRegistry& registry)
{
    // Brings its own scroll view under a fixed header.
    registry.addPage({DuvivViews::revenue, QStringLiteral("Tindral/Home"), QStringLiteral("RevenuePrototypeView"), false,
                      {}});
    // Brings its own scroll view; the editor takes its place.
    registry.addPage({DuvivViews::calendarHub, QStringLiteral("Tindral/Home"), QStringLiteral("CalendarPrototypeView"),
                      false, [] { return QVariantMap{{QStringLiteral("navigatorMode"), QStringLiteral("week")}}; }});
    // The dock opens it: loaded soon after start, built over the frames of its opening.
    registry.loadAhead(DuvivViews::calendarHub);
}

} // namespace tindral
