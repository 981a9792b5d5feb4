#include "X11ErrorTrap.h"

#include "Diagnostics.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <mutex>

namespace tindral::x11 {

namespace {

// The requests of a trap that ended before their answers came: their errors, whenever the
// server's answers are read, are dropped. Forgotten once the server is known to have handled
// them, or when too many are kept (a display whose answers are never read).
struct QuietRequests {
    unsigned long first = 0;
    unsigned long last = 0;
};
constexpr qsizetype kMaxQuiet = 64;

struct Trap {
    unsigned long first = 0;   // the trap's first request
    QList<XErrorEvent> errors;
};

std::recursive_mutex g_mutex;
XErrorHandler g_previous = nullptr;
bool g_installed = false;
QSet<Display*> g_adopted;
QHash<Display*, QList<Trap*>> g_traps;   // innermost trap last
QHash<Display*, QList<QuietRequests>> g_quiet;

void forgetHandled(Display* display)
{
    auto it = g_quiet.find(display);
    if (it == g_quiet.end())
        return;
    const unsigned long handled = LastKnownRequestProcessed(display);
    it->removeIf([handled](const QuietRequests& q) { return q.last < handled; });
    if (it->isEmpty())
        g_quiet.erase(it);
}

int handleError(Display* display, XErrorEvent* event)
{
    {
        std::lock_guard lock(g_mutex);
        // A request of a trap that has ended (even inside one still open): nobody asks.
        if (auto it = g_quiet.find(display); it != g_quiet.end()) {
            for (const QuietRequests& q : std::as_const(*it))
                if (event->serial >= q.first && event->serial <= q.last)
                    return 0;
        }
        // The innermost trap that had begun when the failed request was sent.
        if (auto it = g_traps.find(display); it != g_traps.end()) {
            for (auto t = it->crbegin(); t != it->crend(); ++t) {
                if (event->serial >= (*t)->first) {
                    (*t)->errors.append(*event);
                    return 0;
                }
            }
        }
        forgetHandled(display);
        if (g_adopted.contains(display)) {
            char text[256] = {};
            XGetErrorText(display, event->error_code, text, sizeof text);
            diag::warning(QStringLiteral("X11 request ") + QString::number(event->request_code) +
                          QStringLiteral(" failed: ") + QString::fromLocal8Bit(text));
            return 0;
        }
    }
    return g_previous ? g_previous(display, event) : 0;
}

void install()
{
    if (g_installed)
        return;
    g_installed = true;
    g_previous = XSetErrorHandler(handleError);
}

} // namespace

void adoptDisplay(Display* display)
{
    std::lock_guard lock(g_mutex);
    install();
    g_adopted.insert(display);
}

void releaseDisplay(Display* display)
{
    std::lock_guard lock(g_mutex);
    g_adopted.remove(display);
    if (auto it = g_traps.find(display); it != g_traps.end()) {
        qDeleteAll(*it);
        g_traps.erase(it);
    }
    g_quiet.remove(display);
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display)
{
    std::lock_guard lock(g_mutex);
    install();
    // Errors of requests sent before the trap belong to no one here: they are told apart by
    // their request's number, without waiting for the server.
    g_traps[m_display].append(new Trap{NextRequest(m_display), {}});
}

ErrorTrap::~ErrorTrap()
{
    {
        std::lock_guard lock(g_mutex);
        auto it = g_traps.find(m_display);
        if (it == g_traps.end() || it->isEmpty())
            return;
        std::unique_ptr<Trap> trap(it->takeLast());
        if (it->isEmpty())
            g_traps.erase(it);
        const unsigned long next = NextRequest(m_display);
        if (next > trap->first) {
            // Requests whose answers may still come: their errors are dropped when they do.
            QList<QuietRequests>& quiet = g_quiet[m_display];
            quiet.append({trap->first, next - 1});
            if (quiet.size() > kMaxQuiet)
                quiet.removeFirst();
            forgetHandled(m_display);
        }
    }
    // The trap's requests are sent on; nothing waits for their answers.
    XFlush(m_display);
}

QList<XErrorEvent> ErrorTrap::sync()
{
    XSync(m_display, 0);
    std::lock_guard lock(g_mutex);
    auto it = g_traps.find(m_display);
    if (it == g_traps.end() || it->isEmpty())
        return {};
    return std::exchange(it->last()->errors, {});
}

} // namespace tindral::x11
