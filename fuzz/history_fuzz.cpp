// The screen-time and power history files, decoded as their stores' loads decode them.

#include "FuzzSupport.h"
#include "tools/screentime/ScreenTimeHistory.h"
#include "tools/stats/PowerHistory.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    const QByteArray bytes = fuzz::bytes(data, size);
    if (auto days = screentime::decode(bytes))
        screentime::encode(*days);
    if (auto hours = PowerHistory::decode(bytes))
        PowerHistory::encode(*hours);
    return 0;
}
