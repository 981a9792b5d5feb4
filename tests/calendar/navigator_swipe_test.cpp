/*
 * Feeds synthetic scrolls and drags to a NavigatorSwipe and compares the page signals it emits, +1
 * for the next page and -1 for the previous, with the list each table row expects. Scrolls run on
 * a virtual clock, because quiet time decides where one gesture ends and the next begins. Drags go
 * through start, moves and release, and page on release. Each row builds its own clock, swipe and
 * spy, so no state leaks from one row to the next.
 */
#include "calendar/NavigatorSwipe.h"
#include "support/VirtualScheduler.h"

#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace tindral::test {
namespace {

// One scroll event, after `pause` seconds of quiet.
struct Scroll {
    int dx;
    int dy;
    double pause = 0.016;
};

TEST(NavigatorSwipe, SidewaysScrollPagesOncePerGesture)
{
    struct Row {
        const char* what;
        std::vector<Scroll> events;
        std::vector<int> pages;
    } rows[] = {
        {"a swipe to the left: the next page", {{-40, 0}, {-40, 0}, {-40, 0}, {-60, 0}, {-60, 0}}, {1}},
        {"a swipe to the right: the previous page", {{50, 5}, {50, 5}, {50, 5}}, {-1}},
        {"too short", {{-50, 0}, {-50, 0}}, {}},
        {"mostly vertical motion is the page's", {{-80, 100}, {-80, 100}, {-80, 90}}, {}},
        {"a tilt-wheel notch", {{120, 0}}, {-1}},
        {"two swipes with a pause between", {{-130, 0}, {-130, 0}, {-130, 0, 0.3}}, {1, 1}},
        {"no pause: still the first gesture", {{-130, 0}, {-130, 0, 0.2}, {-130, 0, 0.2}}, {1}},
        {"turning back starts the count afresh", {{-100, 0}, {60, 0}, {60, 0}}, {-1}},
        {"back and forth too short either way", {{-100, 0}, {100, 0}, {-100, 0}}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        VirtualScheduler::Installed clock;
        NavigatorSwipe swipe;
        QSignalSpy pages(&swipe, &NavigatorSwipe::page);
        for (const Scroll& e : r.events) {
            // The pause comes before its event. Two pauses of 0.2 add up to more than the 0.3 that
            // splits gestures, yet still give one page, so quiet is measured from the last event.
            clock.advance(e.pause);
            swipe.scroll(e.dx, e.dy);
        }
        std::vector<int> got;
        for (const QList<QVariant>& args : pages)
            got.push_back(args.at(0).toInt());
        EXPECT_EQ(got, r.pages);
    }
}

TEST(NavigatorSwipe, DragPagesOnReleasePastTheThreshold)
{
    struct Row {
        double travel;
        std::vector<int> pages;
    } rows[] = {
        {-NavigatorSwipe::dragThreshold, {1}},   // dragged to the left: the next page
        {NavigatorSwipe::dragThreshold + 30, {-1}},
        {NavigatorSwipe::dragThreshold - 1, {}},
        {-(NavigatorSwipe::dragThreshold - 1), {}},
        {std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.travel);
        VirtualScheduler::Installed clock;
        NavigatorSwipe swipe;
        QSignalSpy pages(&swipe, &NavigatorSwipe::page);
        swipe.dragStarted();
        swipe.dragMoved(r.travel / 2);
        // Moves carry the total travel, not a step: after travel / 2 and then travel, the offset
        // must be travel / 2, where summed steps would give three quarters of it.
        swipe.dragMoved(r.travel);
        // NaN equals nothing, itself included, so the offset check can't run for that row; the
        // release must still bring the offset to 0.
        if (std::isfinite(r.travel)) {
            EXPECT_DOUBLE_EQ(swipe.offset(), r.travel / 2);   // the content follows at half pace
            EXPECT_TRUE(swipe.dragging());
        }
        swipe.dragEnded(r.travel);
        EXPECT_EQ(swipe.offset(), 0);
        EXPECT_FALSE(swipe.dragging());
        std::vector<int> got;
        for (const QList<QVariant>& args : pages)
            got.push_back(args.at(0).toInt());
        EXPECT_EQ(got, r.pages);
    }

    // A cancelled drag, or a release without a start, pages nothing.
    VirtualScheduler::Installed clock;
    NavigatorSwipe swipe;
    QSignalSpy pages(&swipe, &NavigatorSwipe::page);
    swipe.dragStarted();
    swipe.dragMoved(-200);
    swipe.dragCancelled();
    // The cancel has already closed the drag, so this release also serves as the one without a
    // start.
    swipe.dragEnded(-200);
    EXPECT_EQ(pages.count(), 0);
    EXPECT_EQ(swipe.offset(), 0);
}

} // namespace
} // namespace tindral::test
