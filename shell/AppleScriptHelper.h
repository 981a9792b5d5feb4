#pragma once

#include "platform/ScriptRunner.h"

namespace tindral {

// The one way the application runs automation scripts: off the main thread, the result
// or the "AppleScriptError" error (code 1) handed back on the caller's thread. On Linux
// every script fails with that error (see UnavailableScriptRunner).
class AppleScriptHelper {
public:
    static void execute(const QString& source, QObject* context, ScriptRunner::Completion done)
    {
        ScriptRunner::shared().execute(source, context, std::move(done));
    }
};

} // namespace tindral
