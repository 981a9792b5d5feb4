// The coding agent's files: its session log lines, its limits file, its cached usage in its
// settings file, and our statistics cache of it.

#include "FuzzSupport.h"
#include "tools/agentusage/ClaudeLogScanner.h"

using namespace tindral;

TINDRAL_FUZZ_START()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256 * 1024)
        return 0;
    QByteArray bytes = fuzz::bytes(data, size);
    claudelog::readLimitsFile(bytes);
    claudelog::readCachedUsage(bytes);
    claudelog::readStatsCache(bytes);
    // The scanner hands the parser complete lines only.
    const qsizetype end = bytes.lastIndexOf('\n');
    if (end >= 0) {
        claudelog::FileState state;
        claudelog::parseLines(bytes.left(end + 1), state);
    }
    return 0;
}
