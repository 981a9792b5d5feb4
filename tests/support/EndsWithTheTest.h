#pragma once

// What a test starts (a window manager, an X server, the app, a bus) ends with the test
// program even when the program does not end its own way: a crash or a sanitizer report
// ends it at once, and a window manager left running would keep the shared test display
// for every test after it. The child is sent SIGTERM when the program's main thread ends
// (tests start their processes from it).

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tindral::test {

inline void endWithTheTest(QProcess& process)
{
    const pid_t test = ::getpid();
    process.setChildProcessModifier([test] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != test)   // the test ended before the child was told
            ::_exit(1);
    });
}

} // namespace tindral::test
