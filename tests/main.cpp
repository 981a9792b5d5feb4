#include "platform/LoadableModule.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#if TINDRAL_TEST_LAYER >= 2
#include "shell/FeatureRegistry.h"
#endif

namespace {

// A test that crashes says where: the test, the signal and the crashing thread's stack, its
// frames in this program named by addr2line (the build keeps line tables). The report is
// framed by "*** crash report" lines so that `make test` can repeat it at the end of its output.
void say(const char* text)
{
    ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void hex(char* out, std::uintptr_t value)
{
    char digits[2 * sizeof value + 1];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xf];
        value >>= 4;
    } while (value);
    out[0] = '0';
    out[1] = 'x';
    for (int i = 0; i < n; ++i)
        out[2 + i] = digits[n - 1 - i];
    out[2 + n] = '\0';
}

void onFatalSignal(int sig)
{
    std::signal(sig, SIG_DFL);
    if (::testing::internal::InDeathTestChild())   // a death test's child dies on purpose
        raise(sig);
    // A report that cannot finish (the crash left a lock held) ends the program all the same.
    alarm(20);
    say("\n*** crash report: ");
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        say(test->test_suite_name());
        say(".");
        say(test->name());
    } else {
        say("(outside any test)");
    }
    say(" received ");
    say(strsignal(sig));
    say("\n");
    void* frames[64];
    const int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);

    // This program's own frames, by function and line.
    Dl_info self{};
    static char offsets[64][2 * sizeof(void*) + 3];
    const char* argv[8 + 64] = {"addr2line", "-C", "-f", "-i", "-p", "-e"};
    int argc = 6;
    if (dladdr(reinterpret_cast<void*>(&onFatalSignal), &self) && self.dli_fname) {
        argv[argc++] = self.dli_fname;
        int found = 0;
        for (int i = 0; i < count; ++i) {
            Dl_info where{};
            if (!dladdr(frames[i], &where) || where.dli_fbase != self.dli_fbase)
                continue;
            // A return address points after its call: step back into it.
            const auto at = reinterpret_cast<std::uintptr_t>(frames[i]) - reinterpret_cast<std::uintptr_t>(self.dli_fbase);
            hex(offsets[found], at - 1);
            argv[argc++] = offsets[found++];
        }
        argv[argc] = nullptr;
        if (found > 0) {
            say("*** in this program:\n");
            // vfork: fork would run the allocator's fork handlers, which wait for its locks,
            // and a crash inside the allocator holds them.
            if (const pid_t child = vfork(); child == 0) {
                dup2(STDERR_FILENO, STDOUT_FILENO);
                execv("/usr/bin/addr2line", const_cast<char* const*>(argv));
                _exit(127);
            } else if (child > 0) {
                int status = 0;
                waitpid(child, &status, 0);
            }
        }
    }
    say("*** crash report ends\n");
    raise(sig);
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Loaded now: the first call may allocate, which a crashed program must not.
    void* warm[1];
    backtrace(warm, 1);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, onFatalSignal);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep every file a test writes out of the user's folders.
    QTemporaryDir home;
    for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(var, (home.path() + QLatin1Char('/') + QLatin1String(var)).toUtf8());
    QApplication app(argc, argv);
    // The test programs are not beside the modules: they load the build's.
    tindral::modules::addSearchFolder(QStringLiteral(TINDRAL_BUILD_DIR "/bin"));
#if TINDRAL_TEST_LAYER >= 2
    tindral::registerFeatures();
#endif
    return RUN_ALL_TESTS();
}
