/*
 * Drives the view model of a notch panel through opening, closing, sizing, hiding and camera use,
 * and checks it against the shared state it works with: settings, coordinator, shelf, sharing,
 * full-screen detector and shortcuts. open() claims the search shortcut and announces itself;
 * close() re-measures the closed size, clears transient flags, picks the next page and gives the
 * claim back, unless a share session holds the panel. The hide-on-closed value is derived on a
 * later turn, so tests run the clock's pending work between changing an input and reading it.
 * Other values, such as size and top offset, are read straight after the call.
 */
#include "app/ShellStateFixture.h"

#include "shell/ClosedDuvivSize.h"
#include "shell/VessaViewModel.h"
#include "platform/NotificationCenter.h"

#include <QSignalSpy>

using namespace tindral;
using tindral::test::ShellStateFixture;

namespace {

class ViewModelTest : public ShellStateFixture {
protected:
    void SetUp() override
    {
        ShellStateFixture::SetUp();
        // Runs whatever the base setup has queued, so that it cannot land in the middle of a test.
        clock.runPending();
        panel = test::uuidOf(test::housingPanel());
        external = test::uuidOf(test::externalMonitor());
    }
    // The shortcut is shared by all view models: it stays on as long as at least one of them holds
    // a claim.
    bool searchShortcutOn() const { return shortcuts.isEnabled(QStringLiteral("focusDuvivSearch")); }

    QString panel;
    QString external;
};

} // namespace

TEST_F(ViewModelTest, OpenAndCloseKeepTheirInvariants)
{
    VessaViewModel vm(panel);
    const QSizeF closed = closedDuvivSize(panel);
    EXPECT_EQ(vm.duvivSize(), closed);
    EXPECT_EQ(vm.closedDuvivSize(), closed);
    EXPECT_EQ(vm.duvivState(), DuvivState::closed);

    int opened = 0;
    QObject* openedWith = nullptr;
    QObject context;
    NotificationCenter::shared().addObserver("DuvivDidOpen", &context, [&](const Notification& n) {
        ++opened;
        openedWith = n.object;
    });
    // The second call finds the panel open and must not post again, so the count stays at 1.
    vm.open();
    vm.open();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(openedWith, &vm);
    EXPECT_EQ(vm.duvivState(), DuvivState::open);
    // 640 × 460 is the open size of a page for which no fitted height has been stored.
    EXPECT_EQ(vm.duvivSize(), QSizeF(640, 460));
    EXPECT_TRUE(searchShortcutOn());

    // Both flags are raised only to show that close() lowers them.
    vm.setBatteryPopoverActive(true);
    vm.setEdgeAutoOpenActive(true);
    vm.close();
    EXPECT_EQ(vm.duvivState(), DuvivState::closed);
    EXPECT_EQ(vm.duvivSize(), closed);
    EXPECT_EQ(vm.closedDuvivSize(), closed);
    EXPECT_FALSE(vm.isBatteryPopoverActive());
    EXPECT_FALSE(vm.edgeAutoOpenActive());
    EXPECT_FALSE(searchShortcutOn());
}

TEST_F(ViewModelTest, FittedHeightIsKeptPerPage)
{
    VessaViewModel vm(panel);
    vm.setFittedHeight(300);   // closed: neither stored nor resized
    EXPECT_EQ(vm.fittedHeight(DuvivViews::home), std::nullopt);
    EXPECT_EQ(vm.duvivSize(), closedDuvivSize(panel));

    vm.open();
    // The height is stored for the current page and applied at once; the width stays 640.
    vm.setFittedHeight(300);
    EXPECT_EQ(vm.duvivSize(), QSizeF(640, 300));
    vm.close();
    vm.open();
    EXPECT_EQ(vm.duvivSize(), QSizeF(640, 300));

    coordinator->setCurrentView(DuvivViews::timers);
    vm.setFittedHeight(288);
    // With the shelf not preferred and the last tab remembered, close() stays on the timers page.
    // Otherwise it would move to another page, and the reopened panel would not look up the 288
    // stored for timers.
    write(keys::openShelfByDefault, false);
    coordinator->setOpenLastTabByDefault(true);
    vm.close();
    vm.open();
    EXPECT_EQ(vm.duvivSize(), QSizeF(640, 288));
    // Nothing was ever fitted for weather, so reopening there falls back to 460 instead of
    // carrying over the 288 from timers.
    coordinator->setCurrentView(DuvivViews::weather);
    vm.close();
    vm.open();
    EXPECT_EQ(vm.duvivSize(), QSizeF(640, 460));
    vm.close();
}

TEST_F(ViewModelTest, ShareSessionHoldsThePanelOpen)
{
    VessaViewModel vm(panel);
    vm.open();
    coordinator->setCurrentView(DuvivViews::weather);
    // While a session is active close() leaves everything as it was: the panel, its size, the page
    // and the shortcut claim.
    sharing.beginSharing();
    vm.close();
    EXPECT_TRUE(vm.isOpen());
    EXPECT_TRUE(searchShortcutOn());
    EXPECT_EQ(coordinator->currentView(), DuvivViews::weather);
    EXPECT_EQ(vm.duvivSize(), QSizeF(640, 460));

    sharing.endSharing();
    // The same call takes effect once the session has ended.
    vm.close();
    EXPECT_FALSE(vm.isOpen());
    EXPECT_FALSE(searchShortcutOn());
}

TEST_F(ViewModelTest, NextPageOnClose)
{
    // The rule behind the table: the shelf wins if it has items and is preferred, otherwise the
    // last tab is kept if that is enabled, otherwise home. In the last row the shelf is preferred
    // but empty, so the choice falls through to the last tab and weather stays.
    struct Row {
        bool shelfItems, openShelfByDefault, openLastTab;
        DuvivViews expected;
    };
    const Row rows[] = {
        {true, true, true, DuvivViews::shelf},
        {true, true, false, DuvivViews::shelf},
        {true, false, false, DuvivViews::home},
        {true, false, true, DuvivViews::weather},
        {false, true, false, DuvivViews::home},
        {false, true, true, DuvivViews::weather},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.shelfItems << r.openShelfByDefault << r.openLastTab);
        ShelfStateViewModel items;
        if (r.shelfItems)
            items.append({ShelfItem{}});
        // The shared pointer refers to a local of this iteration, so it is put back to the
        // fixture's shelf before that local is destroyed.
        ShelfStateViewModel::setShared(&items);
        write(keys::openShelfByDefault, r.openShelfByDefault);
        coordinator->setOpenLastTabByDefault(r.openLastTab);
        VessaViewModel vm(panel);
        vm.open();
        // Weather is neither home nor shelf, so each of the three outcomes can be told apart.
        coordinator->setCurrentView(DuvivViews::weather);
        vm.close();
        EXPECT_EQ(coordinator->currentView(), r.expected);
        ShelfStateViewModel::setShared(&shelf);
    }
}

TEST_F(ViewModelTest, ClosingHidesThePeekAtOnceKeepingItsContent)
{
    VessaViewModel vm(panel);
    vm.open();
    coordinator->setSneakPeekDuration(3);
    coordinator->setSneakPeek(true, SneakContentType::task, 0.25, QStringLiteral("checkmark"));
    vm.close();
    // Only the show flag changes; type, value and icon stay as they were set.
    EXPECT_EQ(coordinator->sneakPeek(), (SneakPeek{false, SneakContentType::task, 0.25, QStringLiteral("checkmark")}));
    // Five seconds is well past the three the peek was due to last, so a dismissal still pending
    // would have run by now.
    clock.advance(5);   // the dismissal was cancelled: it neither runs nor restores the duration
    EXPECT_EQ(coordinator->sneakPeekDuration(), 3);
}

TEST_F(ViewModelTest, SearchShortcutFollowsTheOwnerSet)
{
    {
        VessaViewModel a(panel), b(external);
        a.open();
        b.open();
        // b still holds its claim, so closing a alone must not switch the shortcut off.
        a.close();
        EXPECT_TRUE(searchShortcutOn());
        b.close();
        EXPECT_FALSE(searchShortcutOn());

        // Closing an already closed panel leaves others' claims alone.
        a.open();
        b.close();
        EXPECT_TRUE(searchShortcutOn());
        a.close();
    }
    // Both view models were closed before the block destroyed them, so destruction must not
    // release a claim twice.
    EXPECT_EQ(duvivShortcutOwnerCount(), 0);

    // A view model destroyed while open gives up its claim.
    auto a = std::make_unique<VessaViewModel>(panel);
    auto b = std::make_unique<VessaViewModel>(external);
    a->open();
    b->open();
    // Destroyed without close(). Only a's claim goes, leaving the count at 1.
    a.reset();
    EXPECT_TRUE(searchShortcutOn());
    EXPECT_EQ(duvivShortcutOwnerCount(), 1);
    b.reset();
    EXPECT_FALSE(searchShortcutOn());
    EXPECT_EQ(duvivShortcutOwnerCount(), 0);
}

TEST_F(ViewModelTest, HideOnClosedCombinesSettingDisplayAndFullScreen)
{
    struct Row {
        HideDuvivOption option;
        QMap<QString, bool> map;
        bool expected;
    };
    const QString p = test::uuidOf(test::housingPanel());
    // Hiding needs both an option other than never and a true entry for this very display. A
    // display missing from the map counts as not full screen, so neither the empty map nor the
    // "OTHER" entry hides anything.
    const Row rows[] = {
        {HideDuvivOption::never, {{p, true}}, false},
        {HideDuvivOption::always, {}, false},
        {HideDuvivOption::always, {{p, true}}, true},
        {HideDuvivOption::nowPlayingOnly, {{p, true}}, true},
        {HideDuvivOption::always, {{p, false}}, false},
        {HideDuvivOption::always, {{QStringLiteral("OTHER"), true}}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(rawValue(r.option).toStdString());
        write(keys::hideDuvivOption, r.option);
        detector.setFullscreenStatus(r.map);
        VessaViewModel vm(panel);
        // The value starts as true and holds until the first derivation arrives, even in rows that
        // end up false.
        EXPECT_TRUE(vm.hideOnClosed());   // delivered on a later turn
        clock.runPending();
        EXPECT_EQ(vm.hideOnClosed(), r.expected);
    }

    // Without a display the derivation never completes.
    VessaViewModel single(std::nullopt);
    clock.runPending();
    EXPECT_TRUE(single.hideOnClosed());

    // It follows later changes.
    write(keys::hideDuvivOption, HideDuvivOption::always);
    VessaViewModel vm(panel);
    // Each change to the map or the option needs its own turn before the value moves.
    detector.setFullscreenStatus({{p, false}});
    clock.runPending();
    EXPECT_FALSE(vm.hideOnClosed());
    detector.setFullscreenStatus({{p, true}});
    clock.runPending();
    EXPECT_TRUE(vm.hideOnClosed());
    // The display is still reported full screen here; the option alone turns hiding off.
    write(keys::hideDuvivOption, HideDuvivOption::never);
    clock.runPending();
    EXPECT_FALSE(vm.hideOnClosed());
}

TEST_F(ViewModelTest, EffectiveClosedHeightAndTopOffset)
{
    // The custom mode makes the closed height on displays without a housing follow the number
    // below.
    write(keys::nonDuvivHeightMode, WindowHeightMode::custom);
    write(keys::nonDuvivHeight, 20.0);
    write(keys::hideDuvivOption, HideDuvivOption::always);
    // "UNPLUGGED" is reported full screen although no attached screen has that id, so its view
    // model hides without a display to measure.
    detector.setFullscreenStatus({{panel, true}, {external, true}, {QStringLiteral("UNPLUGGED"), true}});

    VessaViewModel onPanel(panel), onExternal(external), nowhere(QStringLiteral("UNPLUGGED"));
    clock.runPending();
    ASSERT_TRUE(onPanel.hideOnClosed() && onExternal.hideOnClosed() && nowhere.hideOnClosed());
    // Hidden: full height where a camera housing hides it, nothing elsewhere.
    EXPECT_EQ(onPanel.effectiveClosedDuvivHeight(), onPanel.closedDuvivSize().height());
    EXPECT_EQ(onExternal.effectiveClosedDuvivHeight(), 0);
    EXPECT_EQ(nowhere.effectiveClosedDuvivHeight(), 0);
    EXPECT_EQ(nowhere.closedTopOffset(), 0);
    EXPECT_EQ(onExternal.closedTopOffset(), 0);

    // An empty map means no display is full screen, which brings the normal closed heights back.
    detector.setFullscreenStatus({});
    clock.runPending();
    ASSERT_FALSE(onExternal.hideOnClosed());
    EXPECT_EQ(onExternal.effectiveClosedDuvivHeight(), 20);
    // The external monitor's top panel is 32 high: 12 of it shows below a 20-high notch.
    EXPECT_EQ(onExternal.closedTopOffset(), 12);
    // The height comes from the setting and needs no screen, but the offset depends on a screen's
    // top panel and stays 0 without one.
    EXPECT_EQ(nowhere.effectiveClosedDuvivHeight(), 20);
    EXPECT_EQ(nowhere.closedTopOffset(), 0);

    write(keys::hideTitleBar, false);
    // The title bar setting is read on each call, so no pending work has to run first. Without the
    // hidden title bar there is no offset.
    EXPECT_EQ(onExternal.closedTopOffset(), 0);
    write(keys::hideTitleBar, true);
    // An open panel has no closed offset, whatever the settings say.
    onExternal.open();
    EXPECT_EQ(onExternal.closedTopOffset(), 0);
    onExternal.close();

    // With the notch at 40 and the top panel at 32 the difference would be -8; the offset stops at
    // 0.
    write(keys::nonDuvivHeight, 40.0);
    // The panel is already closed, yet close() still measures again and so picks up the new
    // height.
    onExternal.close();   // re-measures
    EXPECT_EQ(onExternal.closedTopOffset(), 0);   // the menu bar is shorter than the notch
}

TEST_F(ViewModelTest, AnyDropZoneTargetingFollowsItsThreeFlags)
{
    VessaViewModel vm(panel);
    QSignalSpy spy(&vm, &VessaViewModel::anyDropZoneTargetingChanged);
    vm.setDropZoneTargeting(true);
    vm.setGeneralDropTargeting(true);
    EXPECT_TRUE(vm.anyDropZoneTargeting());
    vm.setDropZoneTargeting(false);
    EXPECT_TRUE(vm.anyDropZoneTargeting());
    vm.setGeneralDropTargeting(false);
    EXPECT_FALSE(vm.anyDropZoneTargeting());
    vm.setDragDetectorTargeting(true);
    EXPECT_TRUE(vm.anyDropZoneTargeting());
    vm.setDropEvent(true);
    vm.setGeneralDropOverShare(true);
    // Counts changes of the combined value, not of the flags: on with the first flag, off once
    // both are cleared, on with the drag detector. The second flag changed nothing, and the drop
    // event and over-share flags are not part of the combination.
    EXPECT_EQ(spy.size(), 3);
}

TEST_F(ViewModelTest, CameraButtonRunsThePermissionFlow)
{
    VessaViewModel vm(panel);
    QSignalSpy alert(&vm, &VessaViewModel::cameraAccessAlertRequested);

    vm.toggleCameraPreview();   // not determined: ask, and wait 2 s
    EXPECT_TRUE(vm.isRequestingAuthorization());
    EXPECT_EQ(webcam.requests, 1);
    vm.toggleCameraPreview();   // ignored while asking
    EXPECT_EQ(webcam.requests, 1);
    EXPECT_FALSE(vm.isCameraExpanded());
    // The grant only ends the request. The preview stays off until the button is pressed again.
    clock.advance(2.0);
    EXPECT_FALSE(vm.isRequestingAuthorization());

    vm.toggleCameraPreview();   // authorized and attached: on
    EXPECT_TRUE(vm.isCameraExpanded());
    EXPECT_TRUE(webcam.isSessionRunning());
    // Opening and closing the panel must not end a running preview.
    vm.open();
    vm.close();
    EXPECT_TRUE(vm.isCameraExpanded());
    vm.toggleCameraPreview();   // off
    EXPECT_FALSE(vm.isCameraExpanded());
    EXPECT_FALSE(webcam.isSessionRunning());

    webcam.setAttached(false);
    vm.toggleCameraPreview();   // no camera: nothing
    EXPECT_FALSE(vm.isCameraExpanded());

    webcam.setStatus(CameraAuthorization::denied);
    vm.toggleCameraPreview();
    // The alert is not raised inside the call but on the next turn, so a listener gets it after
    // toggleCameraPreview() has returned.
    EXPECT_EQ(alert.size(), 0);
    clock.runPending();
    EXPECT_EQ(alert.size(), 1);
    EXPECT_EQ(vm.cameraAlertTitle(), QStringLiteral("Camera Access Required"));
    EXPECT_FALSE(vm.isCameraExpanded());
}

TEST_F(ViewModelTest, FinishingTheGreetingLowersTheFlagAndCloses)
{
    VessaViewModel vm(panel);
    vm.open();
    coordinator->setHelloAnimationRunning(true);
    // One call does both jobs: it lowers the coordinator's flag and closes the panel, with no
    // separate close() needed.
    vm.finishHelloAnimation();
    EXPECT_FALSE(coordinator->helloAnimationRunning());
    EXPECT_FALSE(vm.isOpen());
    EXPECT_TRUE(vm.animation().isSpring());
}
