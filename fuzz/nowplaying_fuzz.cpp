// The now-playing adapter's lines (a player's MPRIS metadata as the adapter passes it on), as
// the controller decodes each.

#include "FuzzSupport.h"
#include "media/NowPlayingUpdate.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    NowPlayingUpdate::decode(bytes);
    parseAdapterTimestamp(QString::fromUtf8(bytes));
    return 0;
}
