// The emoji page's search field: a typed (or pasted) query, searched as the page searches it.

#include "FuzzSupport.h"
#include "tools/emoji/EmojiStore.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16 * 1024)
        return 0;
    EmojiStore::search(QString::fromUtf8(fuzz::bytes(data, size)));
    return 0;
}
