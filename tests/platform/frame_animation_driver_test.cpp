#include "platform/AnimationBeat.h"
#include "platform/FrameAnimationDriver.h"
#include "support/VirtualScheduler.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <memory>

using namespace tindral;

namespace {

class FrameAnimationDriverTest : public ::testing::Test {
protected:
    FrameAnimationDriverTest() { driver.install(); }
    ~FrameAnimationDriverTest() override { driver.uninstall(); }

    // Lets Qt move started animations into its running lists (queued calls) and runs the
    // scheduler's work that is due, without moving the clock.
    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            clock.runPending();
        }
    }

    // A view's item whose `level` moves to a new value over 400 ms (with `easing`, a clause of
    // its NumberAnimation), or null with the reason reported.
    std::unique_ptr<QObject> levelItem(const QByteArray& easing)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Item { property real level: 0\n"
                          "       Behavior on level { NumberAnimation { duration: 400" + easing + " } } }",
                          QUrl());
        std::unique_ptr<QObject> item(component.create());
        if (!item)
            ADD_FAILURE() << component.errorString().toStdString();
        return item;
    }

    VirtualScheduler::Installed clock;
    FrameAnimationDriver driver;
    QQmlEngine engine;
};

} // namespace

TEST_F(FrameAnimationDriverTest, AStartedAnimationShowsOneFramesProgressAtOnceThenStepsOnTheBeat)
{
    // 0 to 600 in 600 ms: the value is the animation's time in milliseconds.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        QVariantAnimation a;
        a.setStartValue(0.0);
        a.setEndValue(600.0);
        a.setDuration(600);
        a.start();
        settle();
        // No time has gone by, and the frame drawn now already shows a frame's progress.
        EXPECT_TRUE(driver.isRunning());
        EXPECT_NEAR(a.currentValue().toDouble(), 17, 1);
        EXPECT_EQ(AnimationBeat::shared().rate(), FrameAnimationDriver::frameRate);

        clock.advance(1.0 / 60);
        settle();
        EXPECT_NEAR(a.currentValue().toDouble(), 33, 1);
        clock.advance(0.25);
        settle();
        EXPECT_NEAR(a.currentValue().toDouble(), 283, 1);

        // Finished: the driver stops and leaves the beat, so nothing ticks any more.
        clock.advance(0.5);
        settle();
        EXPECT_EQ(a.state(), QAbstractAnimation::Stopped);
        EXPECT_FALSE(driver.isRunning());
        EXPECT_EQ(AnimationBeat::shared().memberCount(), 0);
        EXPECT_EQ(clock.pendingCount(), 0);
    }
}

TEST_F(FrameAnimationDriverTest, AViewsTransitionMovesBeforeAnyTimeGoesBy)
{
    std::unique_ptr<QObject> item = levelItem("; easing.type: Easing.OutCubic");
    ASSERT_TRUE(item);

    item->setProperty("level", 100);
    settle();
    const double first = item->property("level").toDouble();
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 20);
    clock.advance(1.0);
    settle();
    EXPECT_DOUBLE_EQ(item->property("level").toDouble(), 100);
}

// The event that starts a view's transition often asks its window for a frame first (its other
// changes), and Qt moves the transition's animation into its running list only on a later turn
// of the event loop. The frame drawn for the event shows the transition's first step all the
// same, so that no second frame follows at once to show it.
TEST_F(FrameAnimationDriverTest, TheFrameAnEventAskedForShowsTheTransitionItStarted)
{
    std::unique_ptr<QObject> item = levelItem("");
    ASSERT_TRUE(item);
    QQuickWindow window;

    item->setProperty("level", 100);
    // The window's frame begins (its update request) before the queued calls have run.
    QEvent frame(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &frame);
    EXPECT_NEAR(item->property("level").toDouble(), 100 * 17.0 / 400, 0.5);
    EXPECT_TRUE(driver.isRunning());

    // It goes on at the beat from there.
    settle();
    clock.advance(1.0 / 60);
    settle();
    EXPECT_NEAR(item->property("level").toDouble(), 100 * 33.0 / 400, 0.5);
}
