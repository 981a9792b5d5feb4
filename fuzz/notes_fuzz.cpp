// The notes file, decoded as the notes store's load decodes it.

#include "FuzzSupport.h"
#include "tools/notes/NotesStore.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    NotesStore::decode(fuzz::bytes(data, size));
    return 0;
}
