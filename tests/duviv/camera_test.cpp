/*
 * Tests the camera manager's session life cycle against a fake back end, then the mirror surface
 * and QML view that show its frames. The manager queues its work on the fixture's clock, so a test
 * acts, calls runPending and then checks the published state; log lines for device changes are
 * already there before that turn. The fake counts builds, starts, listings and access requests,
 * which lets a test prove that something did not happen. One test uses the real Qt back end and
 * accepts a machine with or without a camera.
 */
#include "TestSupport.h"

#include "duviv/DuvivSettings.h"
#include "duviv/CameraMirrorSurface.h"
#include "shell/SymbolImageProvider.h"
#include "shell/WebcamManager.h"
#include "support/CameraBackendFake.h"
#include "platform/TypedSettings.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QSignalSpy>
#include <unistd.h>

using namespace tindral;

namespace {

class CameraTest : public test::ShellFixture {
protected:
    // A manager over a fake back end; `attached`: one camera plugged in from the start.
    void make(bool attached = true)
    {
        // The raw pointer is taken before the manager takes ownership, so fake is valid only as
        // long as the manager lives.
        auto backend = std::make_unique<FakeCameraBackend>();
        fake = backend.get();
        if (attached)
            fake->devices.append(CameraDeviceInfo{"/dev/video0", QStringLiteral("Test Camera")});
        manager = std::make_unique<WebcamManager>(std::move(backend));
        clock.runPending();
    }
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    void startRunning()
    {
        manager->startSession();
        clock.runPending();
        ASSERT_TRUE(manager->isSessionRunning());
    }
    // The diagnostic lines that are plain sentences of the camera manager, in order.
    QStringList lines() const { return diagnostics.lines; }

    FakeCameraBackend* fake = nullptr;
    std::unique_ptr<WebcamManager> manager;
};

} // namespace

TEST_F(CameraTest, StartBuildsPublishesAndRunsThenStopDismantles)
{
    make();
    EXPECT_TRUE(manager->cameraAvailable());
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);

    // Attached before the start, so a size of 1 later means that the flag changed once, from false
    // to true, with no flicker in between.
    QSignalSpy running(manager.get(), &WebcamManager::isSessionRunningChanged);
    manager->startSession();
    EXPECT_FALSE(manager->isSessionRunning());   // published on a later turn
    clock.runPending();
    EXPECT_TRUE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), fake->videoSink());
    EXPECT_EQ(fake->builds, 1);
    EXPECT_TRUE(fake->isRunning());
    EXPECT_EQ(running.size(), 1);
    // Compares the whole log, so an additional or reordered line fails the test too.
    EXPECT_EQ(lines(), (QStringList{"Using camera: Test Camera", "Capture session setup completed successfully",
                                    "Capture session started successfully"}));

    manager->stopSession();
    clock.runPending();
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);
    EXPECT_FALSE(fake->hasSession());
    EXPECT_TRUE(manager->cameraAvailable());   // a stop leaves availability alone
    EXPECT_EQ(lines().last(), "Capture session stopped and cleaned up");
}

// A back end whose device list starts a media stack: availability is read without the list,
// and the list is first taken on the first device change, whose outcome is still announced.
TEST_F(CameraTest, DevicesListedOnlyOnTheirFirstChangeWhenListingStartsTheMediaStack)
{
    struct Case {
        bool attachedAtStart;
        bool plugIn;              // the change: a camera plugged in, or every camera removed
        bool availableAfter;
        const char* line;         // the manager's line for the change
    };
    // The third case adds a camera where one is already attached: availability stays true, yet the
    // change is still announced.
    for (const Case& c : {Case{false, true, true, "Camera device was connected"},
                          Case{true, false, false, "Camera device was disconnected"},
                          Case{true, true, true, "Camera device was connected"}}) {
        SCOPED_TRACE(c.line);
        auto backend = std::make_unique<FakeCameraBackend>();
        fake = backend.get();
        // Must be set before the manager is built, because the test covers what the manager does
        // from construction on.
        fake->listed = false;
        if (c.attachedAtStart)
            fake->devices.append(CameraDeviceInfo{"/dev/video0", QStringLiteral("Test Camera")});
        manager = std::make_unique<WebcamManager>(std::move(backend));
        clock.runPending();
        EXPECT_EQ(manager->cameraAvailable(), c.attachedAtStart);
        // Zero listings shows that availability was found without taking the device list.
        EXPECT_EQ(fake->listings, 0);

        fake->plug(c.plugIn, QStringLiteral("Second Camera"));
        clock.runPending();
        EXPECT_EQ(manager->cameraAvailable(), c.availableAfter);
        EXPECT_GE(fake->listings, 1);
        EXPECT_TRUE(lines().contains(QString::fromLatin1(c.line)));
        manager.reset();
        // Two cases expect the same connected line, so without clearing, the third would pass on
        // the line left by the first.
        diagnostics.lines.clear();
    }
}

TEST_F(CameraTest, NoCameraLogsAndStaysIdleWithoutCrashing)
{
    make(false);
    EXPECT_FALSE(manager->cameraAvailable());
    manager->startSession();
    clock.runPending();
    EXPECT_TRUE(diagnostics.contains("No video devices available"));
    EXPECT_FALSE(manager->cameraAvailable());
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);
    // The session was not even attempted: the missing device is noticed before any build.
    EXPECT_EQ(fake->builds, 0);
    manager->stopSession();   // stopping nothing is fine
    clock.runPending();
    EXPECT_FALSE(manager->isSessionRunning());
}

TEST_F(CameraTest, FailedSetUpReturnsToIdleAndMarksNoCamera)
{
    make();
    // Set before the start, whose queued set-up then meets the error. The device stays in the
    // fake's list, so availability turns false because of the failure, not because of an unplug.
    fake->buildError = QStringLiteral("Cannot add video input");
    manager->startSession();
    clock.runPending();
    EXPECT_TRUE(diagnostics.contains("Failed to setup capture session: Cannot add video input"));
    EXPECT_FALSE(manager->cameraAvailable());
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);
    EXPECT_FALSE(fake->hasSession());
}

TEST_F(CameraTest, UnplugWhileRunningStopsAndReplugOnlyRestoresAvailability)
{
    make();
    startRunning();
    fake->plug(false);
    // Checked before runPending: the log line is written during the device signal itself, while
    // the state follows on the next turn.
    EXPECT_TRUE(diagnostics.contains("Camera device was disconnected"));
    clock.runPending();
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);
    EXPECT_FALSE(manager->cameraAvailable());
    EXPECT_FALSE(fake->hasSession());

    fake->plug(true);
    EXPECT_TRUE(diagnostics.contains("Camera device was connected"));
    clock.runPending();
    EXPECT_TRUE(manager->cameraAvailable());
    EXPECT_FALSE(manager->isSessionRunning());   // never restarted by itself
    // Still the one build from startRunning, so the replug did not set up a second session.
    EXPECT_EQ(fake->builds, 1);
}

TEST_F(CameraTest, UnplugOfOneOfTwoCamerasKeepsTheOtherAvailable)
{
    make();
    fake->devices.append(CameraDeviceInfo{"/dev/video1", QStringLiteral("Second Camera")});
    emit fake->devicesChanged();
    startRunning();
    // Edits the list and emits the signal by hand, because a plain unplug on the fake takes every
    // camera away. The running session ends although another camera remains, and only availability
    // survives.
    fake->devices.removeFirst();
    emit fake->devicesChanged();
    clock.runPending();
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_TRUE(manager->cameraAvailable());
}

TEST_F(CameraTest, StopBeforeTheQueuedSetUpLeavesTheCameraOff)
{
    make();
    manager->startSession();
    manager->stopSession();   // arrives before the start's set-up has run
    clock.runPending();
    // The later stop wins before the start's set-up gets to the back end, so nothing is built.
    EXPECT_EQ(fake->builds, 0);
    EXPECT_FALSE(fake->isRunning());
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);

    // Start, stop, start: the camera runs once, for the last start.
    manager->startSession();
    manager->stopSession();
    manager->startSession();
    clock.runPending();
    // The counters run on from the first part, where builds stayed at 0, so 1 means that three
    // calls led to a single build.
    EXPECT_EQ(fake->builds, 1);
    EXPECT_EQ(fake->starts, 1);
    EXPECT_TRUE(manager->isSessionRunning());

    // A stop queued while a start's set-up is already published: still off at the end.
    manager->stopSession();
    manager->startSession();
    manager->stopSession();
    clock.runPending();
    EXPECT_FALSE(fake->isRunning());
    EXPECT_FALSE(manager->isSessionRunning());
}

TEST_F(CameraTest, BrokenSessionIsDismantled)
{
    make();
    startRunning();
    // The session breaks while running, after a successful build, unlike the set-up error above;
    // the back end's session must be gone afterwards as well as the published state.
    fake->fail(QStringLiteral("Device or resource busy"));
    clock.runPending();
    EXPECT_TRUE(diagnostics.contains("Capture session failed: Device or resource busy"));
    EXPECT_FALSE(manager->isSessionRunning());
    EXPECT_EQ(manager->previewLayer(), nullptr);
    EXPECT_FALSE(fake->hasSession());
}

TEST_F(CameraTest, AccessIsReadRequestedWhenUndeterminedAndNeverStartsTheCamera)
{
    make();
    fake->status = CameraAuthorization::notDetermined;
    manager->checkAndRequestVideoAccess();
    clock.runPending();
    EXPECT_EQ(fake->requests, 1);
    EXPECT_EQ(manager->authorizationStatus(), CameraAuthorization::authorized);
    EXPECT_TRUE(manager->cameraAvailable());
    // Being granted access only makes the camera available; a session still needs its own start.
    EXPECT_EQ(fake->builds, 0);

    fake->grantRequest = false;
    manager->checkAndRequestVideoAccess();
    clock.runPending();
    EXPECT_EQ(manager->authorizationStatus(), CameraAuthorization::denied);

    fake->status = CameraAuthorization::denied;
    manager->checkAndRequestVideoAccess();
    clock.runPending();
    EXPECT_TRUE(diagnostics.contains("Camera access denied or restricted"));
    // Two requests after three calls: a status that is already denied is logged without asking
    // again.
    EXPECT_EQ(fake->requests, 2);
    EXPECT_EQ(manager->authorizationStatusName(), "denied");
}

TEST_F(CameraTest, ManagerGoneBeforeItsQueuedWorkRunsIsHarmless)
{
    make();
    manager->startSession();
    // This destroys the fake along with the manager, so nothing is left to inspect; the test
    // passes if running the queue doesn't crash.
    manager.reset();
    clock.runPending();   // the queued set-up finds no manager and does nothing
    SUCCEED();
}

TEST_F(CameraTest, LinuxBackEndWithoutACameraNeverCrashes)
{
    // This machine may or may not have a camera; either way the manager must settle.
    WebcamManager real(std::make_unique<QtCameraBackend>());
    clock.runPending();
    // The expectation comes from the back end's own device list, so the test holds on either kind
    // of machine.
    const bool attached = !real.backend().videoDevices().isEmpty();
    EXPECT_EQ(real.cameraAvailable(), attached);
    if (!attached) {
        real.startSession();
        clock.runPending();
        EXPECT_TRUE(diagnostics.contains("No video devices available"));
        EXPECT_FALSE(real.isSessionRunning());
        EXPECT_EQ(real.backend().authorizationStatus(), CameraAuthorization::authorized);
    }
    // Access is judged from the device node: one that can be opened is authorized, while a missing
    // path or a name that isn't a path leaves the status undetermined.
    EXPECT_EQ(QtCameraBackend::accessOfDeviceNode("/dev/null"), CameraAuthorization::authorized);
    EXPECT_EQ(QtCameraBackend::accessOfDeviceNode("/dev/no-such-video-device"), CameraAuthorization::notDetermined);
    EXPECT_EQ(QtCameraBackend::accessOfDeviceNode("usb-0000:00:14.0-1"), CameraAuthorization::notDetermined);
    // Root can get past the file permissions, and a missing node would count as undetermined
    // rather than denied, so the check runs only for an ordinary user where the node exists.
    if (geteuid() != 0 && ::access("/dev/mem", F_OK) == 0)
        EXPECT_EQ(QtCameraBackend::accessOfDeviceNode("/dev/mem"), CameraAuthorization::denied);
}

// ---- the mirror view ----------------------------------------------------------------------

TEST_F(CameraTest, MirrorShowsTheFramesFlippedAndCutToTheChosenShape)
{
    make();
    startRunning();
    CameraMirrorSurface surface;
    // Filling takes the larger of the two ratios: 100 / 64 = 1.5625 beats 60 / 48 = 1.25, so a
    // frame becomes 48 × 1.5625 = 75 high and starts at (60 - 75) / 2 = -7.5.
    surface.setSize(QSizeF(100, 60));
    surface.setSource(manager->previewLayer());
    EXPECT_FALSE(surface.hasFrame());

    // A picture red on the left half, blue on the right.
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            picture.setPixelColor(x, y, Qt::red);
    fake->pushFrame(picture);
    EXPECT_TRUE(surface.hasFrame());
    const QImage shown = surface.currentPicture();
    ASSERT_FALSE(shown.isNull());
    // In a mirrored picture 64 wide, column 4 comes from source column 59, in the blue half, and
    // column 60 from column 3, in the red half.
    EXPECT_EQ(shown.pixelColor(4, 24).blue(), 255);   // mirrored: blue now on the left
    EXPECT_EQ(shown.pixelColor(60, 24).red(), 255);

    // Aspect fill: 64 × 48 into 100 × 60 is scaled to 100 × 75, centred and cropped.
    EXPECT_EQ(CameraMirrorSurface::fillRect(QSizeF(64, 48), QRectF(0, 0, 100, 60)), QRectF(0, -7.5, 100, 75));

    EXPECT_EQ(surface.shapeName(), "rectangle");
    EXPECT_TRUE(surface.outline().contains(QPointF(5, 30)));
    QSignalSpy shape(&surface, &CameraMirrorSurface::shapeChanged);
    // The surface follows the setting at once, with no clock turn between the write and the
    // checks. The circle's diameter is the shorter side, 60, centred at x = 50, so it spans 20 to
    // 80 and leaves out x = 5.
    write(keys::mirrorShape, MirrorShapeEnum::circle);
    EXPECT_EQ(shape.size(), 1);
    EXPECT_TRUE(surface.circular());
    EXPECT_FALSE(surface.outline().contains(QPointF(5, 30)));   // outside the 60-wide circle
    EXPECT_TRUE(surface.outline().contains(QPointF(50, 30)));

    // The session stops: the published preview goes away and the surface lets go.
    manager->stopSession();
    clock.runPending();
    // The preview is null by now; the test passes it on by hand, as nothing here binds the surface
    // to the manager.
    surface.setSource(manager->previewLayer());
    EXPECT_FALSE(surface.hasFrame());
}

TEST_F(CameraTest, MirrorViewDrawsThePictureInACircle)
{
    make();
    startRunning();
    // Written before the view exists, so the circle must come from the stored setting and not from
    // a change signal.
    write(keys::mirrorShape, MirrorShapeEnum::circle);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine takes ownership of the provider, so it is not deleted here.
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Tindral.Platform\nimport Tindral.Shell\nimport Tindral.Duviv\n"
                      "Rectangle { property var manager; color: '#4a4d57'; width: 160; height: 120\n"
                      "  CameraMirror { manager: parent.manager; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/test/MirrorProbe.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // The manager is passed as an initial property so that the bindings see it from their first
    // evaluation. The caller owns the created object, hence the unique_ptr.
    std::unique_ptr<QObject> root(component.createWithInitialProperties(
        {{QStringLiteral("manager"), QVariant::fromValue(static_cast<QObject*>(manager.get()))}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(160, 120);
    // Sets the visual parent only; root still owns the item. The window is declared later and so
    // is destroyed first.
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();

    // One colour throughout and the same 4:3 shape as the 160 × 120 view, so neither mirroring nor
    // cropping can affect the sampled pixels.
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(QColor(255, 140, 0));
    fake->pushFrame(picture);
    // Rendering needs the real event loop, which running the fixture's clock doesn't replace.
    QTest::qWait(100);
    const QImage shown = window.grabWindow();
    shown.save(QDir::temp().filePath(QStringLiteral("tindral-camera-mirror.png")));
    // The grab is in device pixels: a 320-wide image gives 2, and at(80, 60) then reads pixel
    // (160, 120).
    const double dpr = double(shown.width()) / 160;
    auto at = [&](double x, double y) { return shown.pixelColor(int(x * dpr), int(y * dpr)); };
    EXPECT_EQ(at(80, 60), QColor(255, 140, 0));     // the picture in the middle
    // The circle has its centre at (80, 60) and radius 60. This point is about 86 away, so the
    // rectangle's own colour shows.
    EXPECT_EQ(at(10, 10), QColor("#4a4d57"));       // outside the circle
    // 66 left of the centre, just past the circle's edge at x = 20; a rectangular mirror would
    // cover this point.
    EXPECT_EQ(at(14, 60), QColor("#4a4d57"));       // beside the 120-wide circle
}
