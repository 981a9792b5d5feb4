#pragma once

#include "shell/DuvivStates.h"

namespace tindral::hud {

// A level change asks for its peek: the coordinator's peek duration becomes 1.5 s and, with
// "hudReplacement" on, the peek of `type` showing `value` follows on the next turn.
void requestLevelPeek(SneakContentType type, double value);

} // namespace tindral::hud
