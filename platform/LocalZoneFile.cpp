#include "LocalZoneFile.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tindral::localzone {

namespace {

constexpr const char* kPinned = ":/etc/localtime";
bool pinned = false;

} // namespace

void pinToSystemFile()
{
    if (std::getenv("TZ"))
        return;
    ::setenv("TZ", kPinned, 0);
    ::tzset();
    pinned = true;
}

void reloadSystemZone()
{
    if (!pinned) {
        ::tzset();
        return;
    }
    // The same TZ again is taken as "nothing changed"; without it the file is read again.
    ::unsetenv("TZ");
    ::tzset();
    ::setenv("TZ", kPinned, 1);
    ::tzset();
}

} // namespace tindral::localzone
