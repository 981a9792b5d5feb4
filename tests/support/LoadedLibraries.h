#pragma once

#include <QFile>
#include <QString>

namespace tindral::test {

// Whether a library whose path contains `part` is mapped into this process now (read from the
// process's memory map): for what must not be loaded until it is needed.
inline bool libraryLoaded(const QString& part)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLatin1(maps.readAll()).contains(part);
}

// The secure transport's plugin, which Qt loads at the first request to an https address.
inline bool secureTransportLoaded()
{
    return libraryLoaded(QStringLiteral("/plugins/tls/"));
}

} // namespace tindral::test
