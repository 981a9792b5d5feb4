// The unit converter's typed text: the parser and its arithmetic, as the page reads each edit.

#include "FuzzSupport.h"
#include "tools/units/UnitsParser.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    UnitsParser::parse(text);
    UnitsParser::evaluate(text);
    return 0;
}
