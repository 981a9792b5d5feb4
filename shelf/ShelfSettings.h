#pragma once

// Settings of the shelf.

#include "platform/TypedSettings.h"

namespace tindral::keys {

// The "AirDrop" provider when the share service offers one, else its first provider, else
// "System Share Menu"; asked at the key's first use.
QString defaultQuickShareProvider();
inline const Key<QString> quickShareProvider = Key<QString>::computed("quickShareProvider", defaultQuickShareProvider);
inline const Key<bool> copyOnDrag{"copyOnDrag", false};
inline const Key<bool> autoRemoveShelfItems{"autoRemoveShelfItems", false};

} // namespace tindral::keys
