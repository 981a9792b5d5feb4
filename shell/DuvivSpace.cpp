/*
 * Keeps a set of windows in one top stacking layer and tells a SpaceBackend about each difference.
 * DuvivSpaceManager creates the single shared DuvivSpace on first use; insert and remove both go
 * through setWindows, which works out what left and what joined. On X11 the layer calls do
 * nothing, and the work is done by raising windows and registering them with X11StackingKeeper.
 */
#include "DuvivSpace.h"

#include "platform/X11Panel.h"
#include "platform/X11StackingKeeper.h"

namespace tindral {

void X11SpaceBackend::addWindows(const QList<QWindow*>& windows, const QList<quint64>&)
{
    for (QWindow* w : windows) {
        if (!w)
            continue;
        // winId() would create the native window if there were none, so only an existing one is
        // raised. The keeper is told in both cases.
        if (w->handle())
            x11::raise(w->winId());
        X11StackingKeeper::shared().keep(w);
    }
}

void X11SpaceBackend::removeWindows(const QList<QWindow*>& windows, const QList<quint64>&)
{
    for (QWindow* w : windows)
        X11StackingKeeper::shared().forget(w);
}

DuvivSpace::DuvivSpace(qint64 level, std::shared_ptr<SpaceBackend> backend) : m_backend(std::move(backend))
{
    // The identifier must exist before the level is set, and the level is set before the layer is
    // shown.
    m_identifier = m_backend->createSpace();
    m_backend->setAbsoluteLevel(m_identifier, level);
    m_backend->showSpaces({m_identifier});
}

DuvivSpace::~DuvivSpace()
{
    m_backend->hideSpaces({m_identifier});
    m_backend->destroySpace(m_identifier);
}

void DuvivSpace::setWindows(const QSet<QWindow*>& windows)
{
    // Copied before m_windows is overwritten, as both differences need the old set. Going from
    // windows 1 and 2 to 2 and 3 removes 1 and adds 3; window 2 is not touched.
    const QSet<QWindow*> previous = m_windows;
    m_windows = windows;
    const QSet<QWindow*> removed = previous - windows;
    const QSet<QWindow*> added = windows - previous;
    m_backend->removeWindows(QList<QWindow*>(removed.begin(), removed.end()), {m_identifier});
    m_backend->addWindows(QList<QWindow*>(added.begin(), added.end()), {m_identifier});
}

void DuvivSpace::insert(QWindow* window)
{
    // Inserting a window that is already present makes both differences empty, so it is not raised
    // again.
    QSet<QWindow*> next = m_windows;
    next.insert(window);
    setWindows(next);
}

void DuvivSpace::remove(QWindow* window)
{
    QSet<QWindow*> next = m_windows;
    next.remove(window);
    setWindows(next);
}

namespace {
std::shared_ptr<SpaceBackend> g_testBackend;
std::unique_ptr<DuvivSpaceManager>& instance()
{
    static std::unique_ptr<DuvivSpaceManager> manager;
    return manager;
}
} // namespace

DuvivSpaceManager::DuvivSpaceManager(std::shared_ptr<SpaceBackend> backend)
    : m_space(std::make_unique<DuvivSpace>(kLevel, std::move(backend)))
{
}

DuvivSpaceManager& DuvivSpaceManager::shared()
{
    auto& m = instance();
    if (!m) {
        // The backend is chosen only when the manager is created; later calls return the same
        // manager.
        std::shared_ptr<SpaceBackend> backend =
            g_testBackend ? g_testBackend : std::shared_ptr<SpaceBackend>(std::make_shared<X11SpaceBackend>());
        m.reset(new DuvivSpaceManager(std::move(backend)));
    }
    return *m;
}

void DuvivSpaceManager::setBackendForTesting(std::shared_ptr<SpaceBackend> backend)
{
    g_testBackend = std::move(backend);
    // Destroys the current manager, whose DuvivSpace still hides and destroys its layer through
    // the old backend, kept alive by its shared_ptr. References obtained from shared() are invalid
    // afterwards.
    instance().reset();
}

void DuvivSpaceManager::resetForTesting()
{
    instance().reset();
    g_testBackend.reset();
}

} // namespace tindral
