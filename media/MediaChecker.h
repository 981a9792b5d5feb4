#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <variant>

namespace tindral {

enum class MediaCheckerError { missingResources, processExecutionFailed, timeout };
QString describe(MediaCheckerError error);

// Finds out once per launch whether the system now-playing route works here: runs the
// adapter's "test" and reads its exit status (1: it does not). At most `timeLimit`
// seconds; an adapter still running then is terminated.
class MediaChecker : public QObject {
    Q_OBJECT
public:
    using Result = std::variant<bool, MediaCheckerError>;   // bool: the route is deprecated
    static constexpr double timeLimit = 10.0;

    explicit MediaChecker(QString adapterPath = {}, QObject* parent = nullptr);
    // `done` runs once, later, on this object's thread.
    void checkDeprecationStatus(std::function<void(Result)> done);

private:
    QString m_adapterPath;
};

} // namespace tindral
