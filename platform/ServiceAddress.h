#pragma once

#include <QString>
#include <QUrl>

namespace tindral {

// The base address of an outside web service from a host preference: a bare host ("api.example.org")
// means HTTPS; a preference may carry its own scheme and port. Plain HTTP is accepted only for this
// machine (localhost, 127.x, ::1), so a changed preference cannot send requests in the clear.
// Returns an invalid URL for anything else.
QUrl serviceBaseUrl(const QString& hostPreference);
// Whether `baseUrl` (with its scheme) is HTTPS, or HTTP to this machine.
bool isSafeServiceBase(const QString& baseUrl);

} // namespace tindral
