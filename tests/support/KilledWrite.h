#pragma once

#include <QString>
#include <functional>

namespace tindral::test {

// Runs `write` in a child process that is killed (SIGKILL) at the rename of any file whose
// name ends with `targetName`: what a kill between an atomic write's link of its finished
// temporary and its rename over the file leaves on disk. Returns whether the child was
// killed there (false when it never reached such a rename).
bool killedBeforeRename(const std::function<void()>& write, const QString& targetName);

} // namespace tindral::test
