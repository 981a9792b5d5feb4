#include "Codecs.h"
#include "platform/ImagingModule.h"

// The module's one exported symbol (everything else is built hidden).
extern "C" Q_DECL_EXPORT const tindral::imaging::Functions* tindral_imaging_functions(int version)
{
    using namespace tindral::imaging;
    static const Functions table{
        isHeif, readHeif, canEncodeHeif, encodeHeif, grabCutMask, lanczos, readHeifMetadata, encodeHeifWithMetadata,
        readMetadata, freeMetadata, hasMetadata, dropDescriptiveMetadata, writeMetadata, exifBlock, xmpPacket,
    };
    return version == kFunctionsVersion ? &table : nullptr;
}
