/*
 * Reports success without a lookup for an empty host or an address literal, and asks the resolver
 * about other names.
 */
#include "HostLookup.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QPointer>
#include <QTimer>

namespace tindral {

void whenHostResolves(const QUrl& url, QObject* context, std::function<void(bool)> then)
{
    const QString host = url.host();
    if (host.isEmpty() || !QHostAddress(host).isNull()) {
        // The zero timer keeps the callback from running inside this call.
        QTimer::singleShot(0, context, [then = std::move(then)] { then(true); });
        return;
    }
    QHostInfo::lookupHost(host, context, [then = std::move(then)](const QHostInfo& info) {
        then(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
    });
}

} // namespace tindral
