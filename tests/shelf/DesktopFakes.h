#pragma once

#include "shelf/ApplicationLauncher.h"
#include "shelf/ShelfDesktop.h"

#include <QFileInfo>
#include <QHash>
#include <QMimeData>
#include <QMimeDatabase>
#include <memory>

namespace tindral::test {

// Applications by type, a default per type; launches and default changes recorded.
class FakeApplicationLauncher : public ApplicationLauncher {
public:
    // Looks at the real file system for local files, so a test needs the file to exist: a path
    // that doesn't gives an empty type. Other URLs go by scheme, so an https link gives
    // x-scheme-handler/https.
    QString contentType(const QUrl& url) const override
    {
        if (!url.isLocalFile())
            return QStringLiteral("x-scheme-handler/") + url.scheme();
        const QFileInfo info(url.toLocalFile());
        if (!info.exists())
            return {};
        return info.isDir() ? QStringLiteral("inode/directory") : QMimeDatabase().mimeTypeForFile(info).name();
    }
    // A type the test didn't register gives an empty list.
    QList<LaunchableApp> applicationsFor(const QString& type) const override { return apps.value(type); }
    QList<LaunchableApp> recommendedFor(const QString& type) const override { return apps.value(type); }
    QList<LaunchableApp> allApplications() const override { return all; }
    std::optional<LaunchableApp> defaultFor(const QString& type) const override
    {
        // The check keeps "no default" apart from the empty entry that value() would return.
        if (!defaults.contains(type))
            return std::nullopt;
        return defaults.value(type);
    }
    bool launch(const QString& appId, const QList<QUrl>& urls, QString*) override
    {
        launches.append({appId, urls});
        return true;
    }
    bool openDefault(const QUrl& url, QString*) override
    {
        opened << url;
        return true;
    }
    // Only records the request: defaults stays as it was, so defaultFor() goes on giving the
    // earlier answer.
    bool setDefault(const QString& appId, const QString& type, QString*) override
    {
        defaultChanges.append({appId, type});
        return true;
    }

    QHash<QString, QList<LaunchableApp>> apps;
    QHash<QString, LaunchableApp> defaults;
    QList<LaunchableApp> all;
    QList<QPair<QString, QList<QUrl>>> launches;
    QList<QUrl> opened;
    QList<QPair<QString, QString>> defaultChanges;
};

// The file manager, clipboard and dialogs, recorded; the dialogs answer what the test set.
class FakeShelfDesktop : public ShelfDesktop {
public:
    // Each call adds one entry holding its whole list of URLs.
    void showItems(const QList<QUrl>& urls) override { shown << urls; }
    // Takes ownership of the data and deletes what an earlier call left; the counter shows
    // repeated writes, which the pointer alone can't.
    void setClipboard(QMimeData* data) override { clipboard.reset(data); ++clipboardWrites; }
    void chooseRenameTarget(const QString& path, const QPointer<QWindow>&,
                            std::function<void(std::optional<QString>)> done) override
    {
        renameAsked << path;
        // Runs inside the call, so the caller's callback finishes first. Until a test sets
        // renameAnswer, it receives nullopt.
        done(renameAnswer);
    }
    void chooseApplication(const AppChooserRequest& request,
                           std::function<void(std::optional<QString>, bool)> done) override
    {
        chooserRequests << request;
        done(chooserAnswer, chooserAlways);
    }
    void showWarning(const QString& title, const QString& text, const QPointer<QWindow>&) override
    {
        warnings << title + QStringLiteral(": ") + text;
    }

    QList<QList<QUrl>> shown;
    std::unique_ptr<QMimeData> clipboard;
    int clipboardWrites = 0;
    QStringList renameAsked;
    std::optional<QString> renameAnswer;
    QList<AppChooserRequest> chooserRequests;
    std::optional<QString> chooserAnswer;
    bool chooserAlways = false;
    QStringList warnings;
};

} // namespace tindral::test
