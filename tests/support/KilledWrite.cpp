#include "KilledWrite.h"

#include <QByteArray>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Set only in the child a test forks.
char g_target[256] = {};
std::atomic<bool> g_armed{false};

bool endsWith(const char* s, const char* tail)
{
    const size_t n = std::strlen(s), m = std::strlen(tail);
    return n >= m && std::strcmp(s + n - m, tail) == 0;
}
} // namespace

// The toolkit's atomic write ends with rename(2); this program's definition comes first, so a
// child armed here dies where a kill would have caught the write.
extern "C" int rename(const char* from, const char* to)
{
    if (g_armed.load() && to && endsWith(to, g_target))
        ::kill(::getpid(), SIGKILL);
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}

namespace tindral::test {

bool killedBeforeRename(const std::function<void()>& write, const QString& targetName)
{
    const QByteArray name = targetName.toLocal8Bit();
    const pid_t child = ::fork();
    if (child == 0) {
        std::strncpy(g_target, name.constData(), sizeof g_target - 1);
        g_armed = true;
        write();
        ::_exit(0);
    }
    if (child < 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

} // namespace tindral::test
