#pragma once

#include "platform/ScriptRunner.h"

namespace tindral {

// A scripted runner for tests: `answer` decides each script's outcome; `sources` lists the
// scripts it was given.
class FakeScriptRunner : public ScriptRunner {
public:
    std::function<ScriptOutcome(const QString& source)> answer;
    QStringList sources;

    void execute(const QString& source, QObject* context, Completion done) override
    {
        sources << source;
        ScriptOutcome outcome = answer ? answer(source)
                                       : ScriptOutcome{std::nullopt, ScriptError::withDescription(QStringLiteral("Unknown error"))};
        deliver(context, std::move(done), std::move(outcome));
    }
};

} // namespace tindral
