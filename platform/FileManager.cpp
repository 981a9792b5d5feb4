/*
 * Sends the files' URIs in one asynchronous D-Bus call, and falls back to the first file's folder,
 * at once without a session bus or later on an error reply.
 */
#include "FileManager.h"

#include "Diagnostics.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace tindral::filemanager {

namespace {
void openFolderOf(const QUrl& file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}
} // namespace

void showItems(const QList<QUrl>& files)
{
    if (files.isEmpty())
        return;
    QStringList uris;
    for (const QUrl& u : files)
        uris << QString::fromUtf8(u.toEncoded());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(files.first());
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // No reply within 5000 ms counts as an error too, so the folder then opens.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // Copied because the reply arrives after this function has returned, when the caller's list
    // may be gone.
    const QUrl first = files.first();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [first](QDBusPendingCallWatcher* w) {
        if (w->isError()) {
            diag::warning(QStringLiteral("No file manager shows items (%1); opening the folder").arg(w->error().name()));
            openFolderOf(first);
        }
        w->deleteLater();
    });
}

} // namespace tindral::filemanager
