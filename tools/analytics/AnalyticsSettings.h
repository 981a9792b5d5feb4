/*
 * Declares the typed settings keys that hold the chosen analytics provider and range, the Google
 * client and the site chosen for each provider. An empty optional means that nothing is chosen.
 */
#pragma once

// Settings of the web analytics page.

#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<QString> analyticsProvider{"analyticsProvider", QStringLiteral("datafast")};
inline const Key<QString> analyticsRange{"analyticsRange", QStringLiteral("7D")};
inline const Key<QString> googleClientID{"googleClientID", QString()};
inline const Key<std::optional<QString>> googleAccountEmail{"googleAccountEmail", std::optional<QString>(std::nullopt)};
// The id may carry a "properties/" prefix, which dashboardURL() strips when it builds the link.
inline const Key<std::optional<QString>> ga4Property{"ga4Property", std::optional<QString>(std::nullopt)};
inline const Key<std::optional<QString>> ga4PropertyName{"ga4PropertyName", std::optional<QString>(std::nullopt)};
// Has no companion name key, because siteLabel() derives the label from this value.
inline const Key<std::optional<QString>> gscSite{"gscSite", std::optional<QString>(std::nullopt)};
inline const Key<std::optional<QString>> datafastSiteName{"datafastSiteName", std::optional<QString>(std::nullopt)};

} // namespace tindral::keys
