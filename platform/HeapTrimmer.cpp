#include "HeapTrimmer.h"

#include "DateTemplates.h"
#include "FilePageRecord.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <private/qquickwindow_p.h>
#include <private/qsgcontext_p.h>
#include <private/qsgrenderloop_p.h>

namespace tindral {

HeapTrimmer::HeapTrimmer(QObject* parent)
    : QObject(parent), m_trim([] {
          releaseThreadCache();
          malloc_trim(0);
      })
{
}

HeapTrimmer::~HeapTrimmer() = default;

// The allocator keeps a few freed blocks of each small size for this thread to hand out
// again (its thread cache). To the rest of the heap those blocks are still in use, so each
// holds on to the page it lies in through a trim: after a window has gone, hundreds of pages
// all over the heap. Taking them out and giving them back once the cache has been filled
// with as many fresh blocks returns them to the free heap, which the trim can hand back.
void HeapTrimmer::releaseThreadCache()
{
#ifdef __GLIBC__
    constexpr int kSizes = 64;      // cached sizes: 24 bytes and up in steps of 16
    constexpr int kPerSize = 7;     // blocks kept of each
    for (int i = 0; i < kSizes; ++i) {
        const std::size_t size = 24 + 16 * std::size_t(i);
        void* blocks[2 * kPerSize];
        for (void*& block : blocks) {
            block = std::malloc(size);
            asm volatile("" : : "r"(block) : "memory");   // so the compiler keeps each malloc and free
        }
        // The fresh ones go back first and fill the cache; those that were in it go past it.
        for (int k = 2 * kPerSize - 1; k >= 0; --k)
            std::free(blocks[k]);
    }
#endif
}

// A window's scene graph deletes the nodes of items that went, and the textures of pictures
// that went (a picture cache purged), at the start of its next frame. A closed panel draws
// none, and each texture holds its picture's pixels: they go now, where the window is drawn
// by the software renderer on this thread.
void HeapTrimmer::releaseWindowLeftovers()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick)
            continue;
        QQuickWindowPrivate* d = QQuickWindowPrivate::get(quick);
        // Only the software renderer's loop on this thread: a loop with a render thread
        // deletes them there, between its frames.
        if (!d->context || !d->windowManager || d->context->thread() != QThread::currentThread() ||
            qstrcmp(d->windowManager->metaObject()->className(), "QSGSoftwareRenderLoop") != 0)
            continue;
        d->cleanupNodes();
        d->context->endSync();
    }
}

void HeapTrimmer::recordFilePages(bool opening)
{
    // What is in memory at rest, before any panel built anything: what comes in later is
    // let go once they have all closed.
    if (m_filePages)
        return;
    m_recordWork.cancel();
    m_recordWork = {};
    m_filePages = std::make_unique<FilePageRecord>(FilePageRecord::take());
    ++m_filePageRecords;
    m_recordedAsOpened = opening;
}

void HeapTrimmer::panelMayOpen(double seconds)
{
    if (m_filePages || !m_open.empty() || m_recordWork.isActive() || !(seconds > 0))
        return;
    // Halfway through the wait: the pointer's arrival has been drawn, and the opening is
    // still far enough off for the read (a few milliseconds) to end before it.
    m_recordWork = Scheduler::shared().after(seconds / 2, this, [this] { recordFilePages(false); });
}

void HeapTrimmer::panelOpened(const void* panel)
{
    // An opening that nothing announced records them itself, before it builds anything.
    recordFilePages(true);
    if (std::find(m_open.begin(), m_open.end(), panel) == m_open.end())
        m_open.push_back(panel);
    m_work.cancel();
    m_work = {};
}

void HeapTrimmer::panelClosed(const void* panel)
{
    const auto at = std::find(m_open.begin(), m_open.end(), panel);
    if (at == m_open.end())
        return;   // a panel that was not open: nothing was freed by its closing
    m_open.erase(at);
    if (!m_open.empty())
        return;
    m_work.cancel();
    m_work = Scheduler::shared().after(kClosedDelay, this, [this] { trimNow(); });
}

void HeapTrimmer::addReleaser(const QObject* context, std::function<void()> release)
{
    m_releasers.push_back({context, context != nullptr, std::move(release)});
}

void HeapTrimmer::trimNow()
{
    m_work.cancel();
    m_work = {};
    std::erase_if(m_releasers, [](const Releaser& r) { return r.hasContext && !r.context; });
    const std::vector<Releaser> releasers = m_releasers;   // a releaser may add or end others
    for (const Releaser& r : releasers) {
        if (!r.hasContext || r.context)
            r.release();
    }
    // The date formatters the pages made (each holds the locale's names and number formats).
    datetemplates::releaseFormatters();
    releaseWindowLeftovers();
    if (m_trim)
        m_trim();
    m_releasedFilePages = m_filePages && m_open.empty() ? m_filePages->releaseNewPages() : 0;
    ++m_trims;
}

} // namespace tindral
