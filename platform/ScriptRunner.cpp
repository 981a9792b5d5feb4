#include "ScriptRunner.h"

namespace tindral {

ScriptRunner* ScriptRunner::createShared()
{
    static UnavailableScriptRunner runner;
    return &runner;
}

} // namespace tindral
