#pragma once

#include "SharedInstance.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tindral {

// The error every script failure is reported with: domain "AppleScriptError", code 1.
struct ScriptError {
    static inline const QString domainName = QStringLiteral("AppleScriptError");
    static inline const QString descriptionKey = QStringLiteral("localizedDescription");

    QString domain = domainName;
    int code = 1;
    QVariantMap userInfo;

    QString localizedDescription() const { return userInfo.value(descriptionKey).toString(); }
    static ScriptError withDescription(const QString& description)
    {
        ScriptError e;
        e.userInfo.insert(descriptionKey, description);
        return e;
    }
};

// A script's result, or its error.
struct ScriptOutcome {
    std::optional<QVariant> result;
    std::optional<ScriptError> error;
    bool ok() const { return !error.has_value(); }
};

// Runs automation scripts away from the calling thread. `done` runs exactly once, later,
// on the thread of `context` (never inside execute), and not at all once `context` is gone.
class ScriptRunner : public SharedInstance<ScriptRunner> {
public:
    using Completion = std::function<void(const ScriptOutcome&)>;
    virtual ~ScriptRunner() = default;
    virtual void execute(const QString& source, QObject* context, Completion done) = 0;

    static ScriptRunner* createShared();   // the system's

protected:
    static void deliver(QObject* context, Completion done, ScriptOutcome outcome)
    {
        if (!context || !done)
            return;
        QMetaObject::invokeMethod(
            context, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); },
            Qt::QueuedConnection);
    }
};

// Linux has no system-wide scripting of applications: every script fails with the
// "AppleScriptError" error saying so.
class UnavailableScriptRunner : public ScriptRunner {
public:
    static inline const QString unavailableMessage = QStringLiteral("Scripting is not available on this system");
    void execute(const QString&, QObject* context, Completion done) override
    {
        deliver(context, std::move(done), {std::nullopt, ScriptError::withDescription(unavailableMessage)});
    }
};

} // namespace tindral
