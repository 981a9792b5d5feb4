/*
 * Turns requests for the camera mirror into steps on a camera back end and publishes the outcome
 * as properties. Public calls and back-end signals both queue their session work through
 * onSessionQueue, and results come back through onMain to the publish methods, which set a
 * property and emit its signal. A start passes through startSession, setupCaptureSession and
 * startRunning, each on its own turn of the loop, and each checks again that the start is still
 * wanted. Stops, failures and lost devices meet in teardownCaptureSession.
 */
#include "WebcamManager.h"

#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"

#include <QJSEngine>
#include <QSet>
#include <utility>

namespace tindral {

WebcamManager::WebcamManager(bool checkNow, QObject* parent) : QObject(parent)
{
    if (checkNow) {
        backend();
        // A virtual call inside a constructor reaches this class's own version, so a subclass's
        // override does not run here.
        checkCameraAvailability();
    }
}

WebcamManager::WebcamManager(std::unique_ptr<CameraBackend> backend, bool checkNow, QObject* parent)
    : QObject(parent), m_backend(std::move(backend))
{
    attachBackend();
    if (checkNow)
        checkCameraAvailability();
}

WebcamManager::~WebcamManager()
{
    if (m_backend) {
        // Disconnected first, so that signals sent while the session is dismantled cannot reach a
        // half-destroyed manager. The code uses m_backend directly because backend() would create
        // one just to tear it down.
        disconnect(m_backend.get(), nullptr, this, nullptr);
        m_backend->dismantleSession();
    }
    m_previewLayer = nullptr;
}

WebcamManager* WebcamManager::createShared()
{
    // Not before the notch's first frame. The first look asks the back end only whether a
    // camera is attached (the Linux one reads udev); the media stack starts with a session.
    auto* m = new WebcamManager(false);
    Scheduler::shared().after(kFirstCheckDelay, m, [m] {
        m->backend();
        m->checkCameraAvailability();
    });
    return m;
}

WebcamManager* WebcamManagerForeign::create(QQmlEngine*, QJSEngine*)
{
    WebcamManager* manager = &WebcamManager::shared();
    // C++ code holds the same instance, so the QML engine must not delete it when the engine goes
    // away.
    QJSEngine::setObjectOwnership(manager, QJSEngine::CppOwnership);
    return manager;
}

CameraBackend& WebcamManager::backend()
{
    if (!m_backend) {
        m_backend = std::make_unique<QtCameraBackend>();
        attachBackend();
    }
    return *m_backend;
}

void WebcamManager::attachBackend()
{
    if (!m_backend)
        return;
    // A back end that must start its media stack to list the devices lists them on their
    // first change instead.
    m_devicesKnown = m_backend->devicesListed();
    // Seeding the ids makes the first change report only real differences: with A attached now and
    // B plugged in later, devicesChanged compares {A} with {A, B} and sees one new camera.
    if (m_devicesKnown)
        for (const CameraDeviceInfo& device : m_backend->videoDevices())
            m_knownDevices.append(device.id);
    connect(m_backend.get(), &CameraBackend::devicesChanged, this, &WebcamManager::devicesChanged);
    connect(m_backend.get(), &CameraBackend::sessionFailed, this, &WebcamManager::sessionFailed);
    connect(m_backend.get(), &CameraBackend::runningChanged, this, [this] { publishSessionRunning(); });
}

void WebcamManager::onSessionQueue(std::function<void()> work)
{
    // Even at zero delay the work waits for a later turn, so work queued from inside queued work
    // goes behind what is already waiting.
    Scheduler::shared().after(0, this, std::move(work));
}

void WebcamManager::onMain(std::function<void()> work)
{
    Scheduler::shared().after(0, this, std::move(work));
}

// ---- access and availability ---------------------------------------------------------

void WebcamManager::checkAndRequestVideoAccess()
{
    const CameraAuthorization status = backend().authorizationStatus();
    // Queued before access is requested, so the undetermined status is published ahead of the
    // user's answer, even if the back end replies at once.
    onMain([this, status] { publishAuthorization(status); });
    switch (status) {
    case CameraAuthorization::notDetermined:
        backend().requestAccess([this, guard = QPointer<WebcamManager>(this)](bool granted) {
            // The answer may come after the manager is gone; the guard is tested before anything
            // touches `this`.
            if (!guard)
                return;
            onMain([this, granted] {
                publishAuthorization(granted ? CameraAuthorization::authorized : CameraAuthorization::denied);
                if (granted)
                    checkCameraAvailability();
            });
        });
        break;
    case CameraAuthorization::restricted:
    case CameraAuthorization::denied:
        diag::plain(QStringLiteral("Camera access denied or restricted"));
        break;
    case CameraAuthorization::authorized:
        checkCameraAvailability();
        break;
    default:
        diag::plain(QStringLiteral("Unknown authorization status"));
        break;
    }
}

void WebcamManager::checkCameraAvailability()
{
    const bool any = backend().hasVideoDevices();
    onMain([this, any] { publishAvailable(any); });
}

// ---- session -------------------------------------------------------------------------

void WebcamManager::startSession()
{
    // Numbered at the call, not on the queue, so that a later call overtakes work already waiting.
    // Start takes 1, then stop takes 2 and clears m_latestIsStart: when the queued start runs,
    // isLatestStart(1) is false and no camera is built.
    const quint64 request = ++m_latestRequest;
    m_latestIsStart = true;
    onSessionQueue([this, request] {
        if (!isLatestStart(request))
            return;
        if (backend().hasSession()) {
            startRunning(request);
            return;
        }
        setupCaptureSession(request, [this, request](bool ok) {
            if (ok)
                startRunning(request);
        });
    });
}

void WebcamManager::stopSession()
{
    ++m_latestRequest;
    m_latestIsStart = false;
    // Unlike a start, a stop carries no number and is always carried out. For a stop followed at
    // once by a start, the teardown runs first, then the start finds no session and builds a new
    // one.
    onSessionQueue([this] {
        onMain([this] { publishRunning(false); });
        teardownCaptureSession();
        diag::plain(QStringLiteral("Capture session stopped and cleaned up"));
    });
}

void WebcamManager::setupCaptureSession(quint64 request, std::function<void(bool)> completion)
{
    onSessionQueue([this, request, completion = std::move(completion)] {
        if (!isLatestStart(request)) {
            // The user stopped (or asked again) since: no camera for this start.
            completion(false);
            return;
        }
        // Also queues the clearing of the old preview ahead of the new sink's publication below,
        // so the new sink is what remains.
        teardownCaptureSession();

        const QList<CameraDeviceInfo> devices = backend().videoDevices();
        if (devices.isEmpty()) {
            diag::plain(QStringLiteral("No video devices available"));
            onMain([this] {
                publishRunning(false);
                publishAvailable(false);
            });
            completion(false);
            return;
        }
        const CameraDeviceInfo device = devices.first();
        diag::plain(QStringLiteral("Using camera: ") + device.name);

        QString error;
        if (!backend().buildSession(device, &error)) {
            diag::plain(QStringLiteral("Failed to setup capture session: ") + error);
            // A camera that is attached but cannot be opened counts as unavailable until a later
            // check or device change publishes otherwise.
            onMain([this] {
                publishRunning(false);
                publishAvailable(false);
                publishPreviewLayer(nullptr);
            });
            completion(false);
            return;
        }
        QVideoSink* sink = backend().videoSink();
        // The completion runs after the sink is published, so the camera is started only once
        // previewLayer is set.
        onMain([this, sink, completion] {
            publishAvailable(true);
            publishPreviewLayer(sink);
            completion(true);
        });
        diag::plain(QStringLiteral("Capture session setup completed successfully"));
    });
}

void WebcamManager::teardownCaptureSession()
{
    if (!backend().hasSession())
        return;
    backend().dismantleSession();
    onMain([this] { publishPreviewLayer(nullptr); });
}

void WebcamManager::startRunning(quint64 request)
{
    onSessionQueue([this, request] {
        if (!isLatestStart(request))
            return;
        // A failure tears the session down without taking a new request number, so the latest
        // start can still find no session here.
        if (!backend().hasSession() || backend().isRunning())
            return;
        backend().startRunning();
        // The back end may start asynchronously and still report not running; its runningChanged
        // signal then publishes again.
        publishSessionRunning();
        diag::plain(QStringLiteral("Capture session started successfully"));
    });
}

void WebcamManager::publishSessionRunning()
{
    const bool running = backend().hasSession() && backend().isRunning();
    onMain([this, running] { publishRunning(running); });
}

// ---- devices and failures ------------------------------------------------------------

void WebcamManager::devicesChanged()
{
    QList<QByteArray> now;
    for (const CameraDeviceInfo& device : backend().videoDevices())
        now.append(device.id);
    const QSet<QByteArray> before(m_knownDevices.cbegin(), m_knownDevices.cend());
    const QSet<QByteArray> after(now.cbegin(), now.cend());
    m_knownDevices = now;
    // True only on the first listing when none was possible at attach time. Both sets can then be
    // empty, hiding a camera that was published as available but has gone, hence the extra test
    // below.
    const bool firstList = !std::exchange(m_devicesKnown, true);
    if (!(before - after).isEmpty() || (firstList && now.isEmpty() && m_available))
        deviceWasDisconnected();
    // Not an else: if A is swapped for B in one change, the loss is handled first and then the
    // arrival.
    if (!(after - before).isEmpty())
        deviceWasConnected();
}

void WebcamManager::deviceWasDisconnected()
{
    diag::plain(QStringLiteral("Camera device was disconnected"));
    onSessionQueue([this] {
        // Counts as a request of its own, so a start still waiting is dropped as well.
        stopSession();
        // Read again rather than assumed gone: another camera may still be attached.
        onMain([this] { publishAvailable(!backend().videoDevices().isEmpty()); });
    });
}

void WebcamManager::deviceWasConnected()
{
    diag::plain(QStringLiteral("Camera device was connected"));
    onSessionQueue([this] { checkCameraAvailability(); });
}

void WebcamManager::sessionFailed(const QString& description)
{
    diag::plain(QStringLiteral("Capture session failed: ") + description);
    // Queued, so the session is not dismantled while the back end is still sending its failure
    // signal.
    onSessionQueue([this] {
        teardownCaptureSession();
        onMain([this] { publishRunning(false); });
    });
}

// ---- publication ---------------------------------------------------------------------

void WebcamManager::publishRunning(bool running)
{
    if (running == m_running)
        return;
    // Stored before the signal, so handlers that read the property see the new value; the other
    // publish methods keep the same order.
    m_running = running;
    emit isSessionRunningChanged();
}

void WebcamManager::publishAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    emit cameraAvailableChanged();
}

void WebcamManager::publishAuthorization(CameraAuthorization status)
{
    if (status == m_authorization)
        return;
    m_authorization = status;
    emit authorizationStatusChanged();
}

void WebcamManager::publishPreviewLayer(QVideoSink* layer)
{
    if (layer == m_previewLayer)
        return;
    m_previewLayer = layer;
    emit previewLayerChanged();
}

} // namespace tindral
