#pragma once

#include "shelf/ShareProvider.h"

#include <QList>
#include <functional>

namespace tindral {

// Collects the share targets of every back end for one search: all are asked at once, each
// capped at kDiscoveryCap seconds (a back end that has not answered by then counts as
// empty). When the whole search has not finished within `timeout` seconds, the answer is
// empty and "Warning: timed out waiting for sharing services" is printed once. Targets come
// back in back-end order. One search per finder. Main thread only.
class ShareServiceFinder {
public:
    explicit ShareServiceFinder(QList<ShareBackendPtr> backends) : m_backends(std::move(backends)) {}

    void findApplicableServices(const ShareItems& items, double timeout,
                                std::function<void(QList<ShareProviderPtr>)> done);

private:
    QList<ShareBackendPtr> m_backends;
};

} // namespace tindral
