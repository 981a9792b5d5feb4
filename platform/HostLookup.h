#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

namespace tindral {

// Whether an address's host name resolves, asked before a request is made over the network:
// a machine without a resolver or a connection then never starts the request, so the secure
// transport (its library, its certificates) is loaded only for a request that can be sent.
// `then(true)` runs when the name resolves, or at once for an address literal or an address
// without a host (a local file); `then(false)` when it does not. Always on a later turn of the
// event loop and only while `context` lives. The system keeps the answer for the request's
// own lookup.
void whenHostResolves(const QUrl& url, QObject* context, std::function<void(bool resolved)> then);

} // namespace tindral
