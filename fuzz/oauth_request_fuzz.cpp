// The request head the sign-in's loopback listener takes from a connection (at most
// maxRequestBytes), read for the redirect's query items.

#include "FuzzSupport.h"
#include "tools/analytics/OAuthLoopback.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray head = fuzz::bytes(data, std::min<size_t>(size, OAuthLoopback::maxRequestBytes));
    const OAuthLoopback::Items items = OAuthLoopback::queryItems(head);
    OAuthLoopback::httpResponse("200 OK", OAuthLoopback::responsePage(items.contains(QStringLiteral("code"))));
    return 0;
}
