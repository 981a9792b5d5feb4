/*
 * Gives each test its own set of the shell's shared services. Setting up installs the screens
 * first and the coordinator last, and tearing down takes them out in the reverse order, so a
 * shared pointer does not outlast its object. The helper fake keeps questions open until the test
 * answers, while the interceptor and camera fakes publish their new state at once.
 */
#pragma once

// Fresh shared services for the notch state tests: made-up displays, a coordinator, and
// fakes of the helper client, the key interceptor and the camera.

#include "TestSupport.h"

#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/WebcamManager.h"
#include "home/QuickAccessStore.h"
#include "shell/FullscreenMediaDetector.h"
#include "hud/MediaKeyInterceptor.h"
#include "hud/XPCHelperClient.h"
#include "support/FakeScreenProvider.h"
#include "support/TestDisplays.h"
#include "platform/KeyboardShortcuts.h"
#include "shelf/SharingStateManager.h"
#include "shelf/ShelfStateViewModel.h"
#include "tasks/FocusModeManager.h"
#include "tools/filepress/FilesStore.h"

#include <memory>
#include <vector>

namespace tindral::test {

// Holds every trust question until the test answers it.
class FakeHelperClient : public XPCHelperClient {
public:
    // The flag tells a silent check (false) from a request that was allowed to prompt.
    struct Call {
        bool prompt;
        Reply reply;
    };
    void isAccessibilityAuthorized(Reply reply) override { calls.push_back({false, std::move(reply)}); }
    void ensureAccessibilityAuthorization(bool prompt, Reply reply) override
    {
        calls.push_back({prompt, std::move(reply)});
    }
    // Answers every pending question.
    void answerAll(bool granted)
    {
        // A reply may ask again. With the list moved out first, the new question lands in `calls`
        // and waits for the next answer instead of disturbing this loop.
        auto pending = std::move(calls);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly.
        calls.clear();
        for (auto& c : pending) {
            // Recorded before the reply runs, so code in the reply that reads the recorded state
            // finds the new answer.
            recordAuthorization(granted);
            c.reply(granted);
        }
    }
    std::vector<Call> calls;
};

class FakeInterceptor : public MediaKeyInterceptor {
public:
    // Starting succeeds at once whatever the prompt flag is, and repeated starts are counted too.
    void start(bool promptIfNeeded) override
    {
        ++starts;
        lastPrompt = promptIfNeeded;
        setIntercepting(true);
    }
    void stop() override
    {
        ++stops;
        setIntercepting(false);
    }
    int starts = 0;
    int stops = 0;
    // Begins as true, so a false value shows that a start without a prompt took place.
    bool lastPrompt = true;
};

class FakeWebcam : public WebcamManager {
public:
    FakeWebcam() : WebcamManager(false) {}
    void checkAndRequestVideoAccess() override
    {
        // The request is answered within the call itself, first the authorization and then the
        // availability; a test sets `answer` and `attached` beforehand to choose the outcome.
        ++requests;
        publishAuthorization(answer);
        publishAvailable(attached);
    }
    void checkCameraAvailability() override { publishAvailable(attached); }
    void startSession() override { publishRunning(true); }
    void stopSession() override { publishRunning(false); }
    // Changes the status from outside, without counting as a request.
    void setStatus(CameraAuthorization s) { publishAuthorization(s); }
    void setAttached(bool a)
    {
        attached = a;
        publishAvailable(a);
    }
    CameraAuthorization answer = CameraAuthorization::authorized;
    bool attached = true;
    int requests = 0;
};

// A laptop panel with a camera housing (main display) and an external monitor.
using testdisplays::externalMonitor;
using testdisplays::housingPanel;

inline QString uuidOf(const ScreenDescription& s)
{
    // A display without an identifier gives an empty string.
    return displayUUID(s).value_or(QString());
}

class ShellStateFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        // The base comes first, so the services built below find the test's settings store
        // installed.
        ShellFixture::SetUp();
        screens.setScreens({housingPanel(), externalMonitor()}, 0);
        ScreenProvider::setShared(&screens);
        // Cleared once the made-up displays are in place, so identifiers cached from earlier
        // screens are not used for them.
        ScreenUUIDCache::shared().resetForTesting();
        XPCHelperClient::setShared(&helper);
        MediaKeyInterceptor::setShared(&interceptor);
        focusManager = std::make_unique<FocusModeManager>();
        FocusModeManager::setShared(focusManager.get());
        ShelfStateViewModel::setShared(&shelf);
        SharingStateManager::setShared(&sharing);
        FullscreenMediaDetector::setShared(&detector);
        FilesStore::setShared(&files);
        QuickAccessStore::setShared(&quickAccess);
        WebcamManager::setShared(&webcam);
        KeyboardShortcuts::setShared(&shortcuts);
        // Built last, on the heap, so that its constructor runs with the other shared services
        // already in place; a plain member would be built before any of them.
        coordinator = std::make_unique<VessaViewCoordinator>();
        VessaViewCoordinator::setShared(coordinator.get());
    }
    void TearDown() override
    {
        // The shared pointer is cleared before the object is destroyed, so it does not point to a
        // dead coordinator in between.
        VessaViewCoordinator::setShared(nullptr);
        coordinator.reset();
        KeyboardShortcuts::setShared(nullptr);
        WebcamManager::setShared(nullptr);
        QuickAccessStore::setShared(nullptr);
        FilesStore::setShared(nullptr);
        FullscreenMediaDetector::setShared(nullptr);
        SharingStateManager::setShared(nullptr);
        ShelfStateViewModel::setShared(nullptr);
        FocusModeManager::setShared(nullptr);
        focusManager.reset();
        MediaKeyInterceptor::setShared(nullptr);
        XPCHelperClient::setShared(nullptr);
        ScreenProvider::setShared(nullptr);
        ScreenUUIDCache::shared().resetForTesting();
        // The settings store goes last, after the focus manager and the coordinator that were
        // built over it.
        ShellFixture::TearDown();
    }

    // Puts one text item on the shelf.
    void putOnShelf()
    {
        shelf.append({ShelfItem{}});
    }

    // These plain members live until the fixture itself is destroyed, which is after the teardown
    // has cleared the shared pointers to them.
    FakeScreenProvider screens;
    FakeHelperClient helper;
    FakeInterceptor interceptor;
    std::unique_ptr<FocusModeManager> focusManager;
    ShelfStateViewModel shelf;
    SharingStateManager sharing;
    FullscreenMediaDetector detector;
    FilesStore files;
    QuickAccessStore quickAccess;
    FakeWebcam webcam;
    KeyboardShortcuts shortcuts;
    std::unique_ptr<VessaViewCoordinator> coordinator;
};

} // namespace tindral::test
