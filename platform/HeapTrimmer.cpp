#include "HeapTrimmer.h"

#include <QPointer>
#include <algorithm>
#include <malloc.h>

namespace tindral {

HeapTrimmer::HeapTrimmer(QObject* parent) : QObject(parent), m_trim([] { malloc_trim(0); }) {}

void HeapTrimmer::panelOpened(const void* panel)
{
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
    if (m_trim)
        m_trim();
    ++m_trims;
}

} // namespace tindral
