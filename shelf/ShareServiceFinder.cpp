/*
 * Asks the back ends for their targets in parallel and joins the answers into one list. A shared
 * search record outlives the call and holds a slot per back end, a countdown and the delivered
 * flag. Either the last answer or the overall timeout delivers, and whichever comes second finds
 * the flag set.
 */
#include "ShareServiceFinder.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "shelf/ShareBackends.h"

namespace tindral {

void ShareServiceFinder::findApplicableServices(const ShareItems& items, double timeout,
                                                std::function<void(QList<ShareProviderPtr>)> done)
{
    Q_UNUSED(items);   // back ends list what they have; targets test the items when used
    struct Search {
        QList<std::optional<QList<ShareProviderPtr>>> answers;
        int pending = 0;
        bool delivered = false;
        std::function<void(QList<ShareProviderPtr>)> done;
        ScheduledWork timeout;
        QList<ScheduledWork> caps;
    };
    auto search = std::make_shared<Search>();
    search->answers.resize(m_backends.size());
    search->pending = int(m_backends.size());
    search->done = std::move(done);

    auto deliverIfComplete = [search] {
        if (search->delivered || search->pending > 0)
            return;
        search->delivered = true;
        search->timeout.cancel();
        for (ScheduledWork& cap : search->caps)
            cap.cancel();
        QList<ShareProviderPtr> out;
        for (const auto& a : search->answers)
            if (a)
                out += *a;
        auto finish = std::move(search->done);
        finish(out);
    };

    // Partial answers are dropped here: with a timeout below kDiscoveryCap, one silent back end
    // leaves the caller with an empty list.
    search->timeout = Scheduler::shared().after(timeout, [search] {
        if (search->delivered)
            return;
        search->delivered = true;
        for (ScheduledWork& cap : search->caps)
            cap.cancel();
        diag::plain(QStringLiteral("Warning: timed out waiting for sharing services"));
        auto finish = std::move(search->done);
        finish({});
    });

    for (qsizetype i = 0; i < m_backends.size(); ++i) {
        auto answered = std::make_shared<bool>(false);
        auto answer = [search, i, answered, deliverIfComplete](QList<ShareProviderPtr> providers) {
            if (*answered)
                return;
            *answered = true;
            // Slots keep the order: if back end 1 answers before back end 0, pending goes 2, 1, 0
            // and the list still starts with slot 0.
            search->answers[i] = std::move(providers);
            --search->pending;
            deliverIfComplete();
        };
        // Scheduled before discover(), which may answer at once; the delivery then finds this cap
        // in the list and cancels it.
        search->caps << Scheduler::shared().after(kDiscoveryCap, [answer] { answer({}); });
        m_backends[i]->discover(answer);
    }
    // With no back ends nothing would call answer(), so the empty result is delivered here instead
    // of after the timeout.
    if (m_backends.isEmpty())
        deliverIfComplete();
}

} // namespace tindral
