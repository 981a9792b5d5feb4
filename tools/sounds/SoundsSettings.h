#pragma once

// Settings of the ambient sounds.

#include "platform/TypedSettings.h"

namespace tindral::keys {

inline const Key<bool> soundsMuted{"soundsMuted", false};
inline const Key<QMap<QString, double>> ambientLevels{"ambientLevels", QMap<QString, double>({})};
inline const Key<double> ambientMaster{"ambientMaster", 0.8};

} // namespace tindral::keys
