#pragma once

#include "platform/SharedInstance.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace tindral {

// An installed application as the desktop's application database knows it.
struct LaunchableApp {
    QString id;         // desktop-entry id, "org.gnome.eog.desktop"
    QString name;
    QString iconName;   // a theme name or an absolute path; may be empty
    bool operator==(const LaunchableApp&) const = default;
};

// Opening locations with applications, through GIO: which applications take a file type or
// a link's scheme ("x-scheme-handler/<scheme>"), the default one, launching one with many
// locations in a single request (its Exec field codes become an argument list, never a
// shell line), and changing the default. Main thread only.
class ApplicationLauncher : public SharedInstance<ApplicationLauncher> {
public:
    virtual ~ApplicationLauncher() = default;
    static ApplicationLauncher* createShared();

    // A file's MIME type (by name and content), "inode/directory" for a folder, or
    // "x-scheme-handler/<scheme>" for a link; empty when it cannot be told.
    virtual QString contentType(const QUrl& url) const = 0;
    // Every application that declares the type (recommended first), no duplicates.
    virtual QList<LaunchableApp> applicationsFor(const QString& contentType) const = 0;
    virtual QList<LaunchableApp> recommendedFor(const QString& contentType) const = 0;
    virtual QList<LaunchableApp> allApplications() const = 0;
    virtual std::optional<LaunchableApp> defaultFor(const QString& contentType) const = 0;
    // One launch of `appId` with every location. False with `error` set on failure.
    virtual bool launch(const QString& appId, const QList<QUrl>& urls, QString* error) = 0;
    // Opens the location with its default application.
    virtual bool openDefault(const QUrl& url, QString* error) = 0;
    virtual bool setDefault(const QString& appId, const QString& contentType, QString* error) = 0;
};

class GioApplicationLauncher : public ApplicationLauncher {
public:
    QString contentType(const QUrl& url) const override;
    QList<LaunchableApp> applicationsFor(const QString& contentType) const override;
    QList<LaunchableApp> recommendedFor(const QString& contentType) const override;
    QList<LaunchableApp> allApplications() const override;
    std::optional<LaunchableApp> defaultFor(const QString& contentType) const override;
    bool launch(const QString& appId, const QList<QUrl>& urls, QString* error) override;
    bool openDefault(const QUrl& url, QString* error) override;
    bool setDefault(const QString& appId, const QString& contentType, QString* error) override;
};

} // namespace tindral
