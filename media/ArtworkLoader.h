#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace tindral::artwork {

// Every cover a player names is read through here, by the back ends in the application and
// by the now-playing adapter alike: a player is outside input, and its cover address may
// name a device, a named pipe, a folder, a huge file or a server that never ends its reply.
//
// - file: a regular file only. The path is looked at first and then opened without blocking
//   (O_NONBLOCK), and the opened descriptor is checked again, so a device, a named pipe or a
//   folder is refused and never read; its size is checked before a byte is read.
// - http and https: the download is given up as soon as the server announces, or sends, more
//   than the limit, whatever its Content-Length says; also after 15 s without data or 30 s in
//   all.
// - any other scheme is refused.
// Files are read on a worker thread; nothing here blocks the caller's thread.

constexpr qint64 maxBytes = 8 * 1024 * 1024;   // 8 MiB, for files and downloads alike

using Done = std::function<void(std::optional<QByteArray>)>;

struct LoadOptions {
    QNetworkAccessManager* network = nullptr;   // for http and https; none: they are refused
    qint64 maxBytes = artwork::maxBytes;
    int stallTimeoutMs = 15'000;
    int totalTimeoutMs = 30'000;
};

// Loads the cover at `url`; `done` runs once on the main thread, where `context` lives,
// never inside the call, and not at all when `context` is gone first. No bytes: refused or
// failed.
void load(const QUrl& url, const LoadOptions& options, QObject* context, Done done);

// The bytes of a regular file of at most `limit` bytes; none for anything else (a device, a
// pipe, a folder, a missing or larger file). Never blocks on the file's kind. `why` gets the
// reason of a refusal.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 limit, QString* why = nullptr);

} // namespace tindral::artwork
