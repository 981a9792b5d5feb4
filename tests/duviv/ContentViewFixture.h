/*
 * Test fixture that builds the content view controller and its view model over fixture-owned
 * stores and a keyboard fake that records calls. SetUp installs the stores as the shared instances
 * before it creates the view model and then the controller. TearDown goes the other way: the
 * controller works on a raw pointer to the view model, and the shared pointers are cleared while
 * their targets still exist.
 */
#pragma once

// The shared state services of the notch (from the shell state fixture) plus the stores
// the closed notch's rules read, a keyboard-focus fake, and one view model on the laptop
// panel with its root-view controller.

#include "app/ShellStateFixture.h"

#include "shell/VessaViewModel.h"
#include "duviv/ContentViewController.h"
#include "duviv/KeyWindowFocus.h"
#include "media/MusicManager.h"
#include "tasks/TaskFocusManager.h"
#include "tools/messages/MessageStore.h"
#include "tools/timers/TimersStore.h"

#include <memory>
#include <vector>

namespace tindral::test {

// Records what the controller does to the keyboard.
class FakeKeyWindowFocus : public KeyWindowFocus {
public:
    WId activeWindow() const override { return active; }
    // Only handle 7 counts as own by default; active starts at 0, so the active window is foreign
    // until a test changes one of them.
    bool isOwnWindow(WId w) const override { return w == own; }
    void activateWindow(WId w) override { activated.push_back(w); }
    QWindow* keyNotchPanel() const override { return panelIsKey ? const_cast<QWindow*>(&panel) : nullptr; }
    bool hasKeyboard(QWindow*) const override { return false; }
    bool canTakeKeyboard(WId) const override { return true; }
    void resignFocus(QWindow* w) override { resigned.push_back(w); }
    void releaseKeyboard(QWindow*) override { ++released; }

    WId active = 0;
    WId own = 7;
    bool panelIsKey = false;
    QWindow panel;
    std::vector<WId> activated;
    std::vector<QWindow*> resigned;
    int released = 0;
};

class ContentViewFixture : public ShellStateFixture {
protected:
    void SetUp() override
    {
        ShellStateFixture::SetUp();
        MessageStore::setShared(&messages);
        TaskFocusManager::setShared(&focus);
        timers = std::make_unique<TimersStore>();
        TimersStore::setShared(timers.get());
        KeyWindowFocus::setShared(&keyboard);
        // The music manager is shared across tests, so playback left over from an earlier one
        // would carry in; TearDown sets the same idle state again.
        MusicManager::shared().setPlaying(false);
        MusicManager::shared().setPlayerIdle(true);
        clock.runPending();
        coordinator->setFirstLaunch(false);
        vm = std::make_unique<VessaViewModel>(uuidOf(housingPanel()), nullptr);
        clock.runPending();   // the view model's hide derivation arrives
        controller = std::make_unique<ContentViewController>();
        controller->setVm(vm.get());
    }
    void TearDown() override
    {
        controller.reset();
        vm.reset();
        MusicManager::shared().setPlaying(false);
        MusicManager::shared().setPlayerIdle(true);
        KeyWindowFocus::setShared(nullptr);
        // Cleared before the store is destroyed, so the shared pointer doesn't dangle.
        TimersStore::setShared(nullptr);
        timers.reset();
        TaskFocusManager::setShared(nullptr);
        MessageStore::setShared(nullptr);
        ShellStateFixture::TearDown();
    }

    bool isOpen() const { return vm->isOpen(); }
    // Opens and then runs the queued work, so a test sees the state after that work has been
    // delivered.
    void openNow()
    {
        vm->open();
        clock.runPending();
    }

    MessageStore messages;
    TaskFocusManager focus;
    std::unique_ptr<TimersStore> timers;
    FakeKeyWindowFocus keyboard;
    std::unique_ptr<VessaViewModel> vm;
    std::unique_ptr<ContentViewController> controller;
};

} // namespace tindral::test
