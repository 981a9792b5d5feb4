#pragma once

#include "platform/CameraBackend.h"
#include "platform/SharedInstance.h"

#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// The one owner of the camera capture behind the notch's mirror: the camera access, whether
// any camera is attached, and one capture session, built and dismantled in order on the
// session queue and published as `previewLayer` (the sink its frames go to) while it
// exists. Every notch window's view model keeps the shared instance; the mirror view shows
// the published sink.
//
// Published properties change only on a later turn of the main loop. Session work runs on
// the session queue: a serial queue on the main loop, because Qt's camera objects belong
// to the thread that made them and start asynchronously anyway; what matters is that
// set-up, start and stop never overlap and run in the order they were queued.
//
// A start that a later stop (or a later start) has overtaken never builds or starts the
// camera: each request is numbered, and session work queued for a start goes ahead only
// while that start is still the latest request.
class WebcamManager : public QObject, public SharedInstance<WebcamManager> {
    Q_OBJECT
    Q_PROPERTY(QVideoSink* previewLayer READ previewLayer NOTIFY previewLayerChanged)
    Q_PROPERTY(bool isSessionRunning READ isSessionRunning NOTIFY isSessionRunningChanged)
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)
    Q_PROPERTY(int authorizationStatus READ authorizationStatusValue NOTIFY authorizationStatusChanged)
    Q_PROPERTY(QString authorizationStatusName READ authorizationStatusName NOTIFY authorizationStatusChanged)
public:
    // The Linux back end (Qt Multimedia). `checkNow`: look for cameras at once and follow
    // devices coming and going, as the application's instance does; without it the back
    // end is made on first use.
    explicit WebcamManager(bool checkNow = true, QObject* parent = nullptr);
    // Another back end (tests pass a FakeCameraBackend).
    explicit WebcamManager(std::unique_ptr<CameraBackend> backend, bool checkNow = true, QObject* parent = nullptr);
    ~WebcamManager() override;

    // The application's manager: it first looks at the cameras kFirstCheckDelay seconds
    // after it is made.
    static WebcamManager* createShared();
    static constexpr double kFirstCheckDelay = 1.0;

    QVideoSink* previewLayer() const { return m_previewLayer; }
    bool isSessionRunning() const { return m_running; }
    bool cameraAvailable() const { return m_available; }
    CameraAuthorization authorizationStatus() const { return m_authorization; }
    int authorizationStatusValue() const { return int(m_authorization); }
    QString authorizationStatusName() const { return caseName(m_authorization); }

    // Reads the camera access and publishes it; asks for it when undetermined. Access that
    // is (or gets) granted leads to a camera check.
    virtual void checkAndRequestVideoAccess();
    // Publishes whether any camera is attached.
    virtual void checkCameraAvailability();
    // Starts the session, building it first when there is none.
    virtual void startSession();
    // Stops and dismantles the session.
    virtual void stopSession();

    CameraBackend& backend();

signals:
    void previewLayerChanged();
    void isSessionRunningChanged();
    void cameraAvailableChanged();
    void authorizationStatusChanged();

protected:
    void publishRunning(bool running);
    void publishAvailable(bool available);
    void publishAuthorization(CameraAuthorization status);
    void publishPreviewLayer(QVideoSink* layer);

private:
    void attachBackend();
    // Builds the session for the start numbered `request`; `completion(ok)`.
    void setupCaptureSession(quint64 request, std::function<void(bool)> completion);
    void teardownCaptureSession();
    void deviceWasDisconnected();
    void deviceWasConnected();
    void publishSessionRunning();
    void startRunning(quint64 request);
    void devicesChanged();
    void sessionFailed(const QString& description);
    // Whether the start numbered `request` is still what the user last asked for.
    bool isLatestStart(quint64 request) const { return m_latestIsStart && request == m_latestRequest; }

    void onSessionQueue(std::function<void()> work);
    void onMain(std::function<void()> work);

    std::unique_ptr<CameraBackend> m_backend;
    QPointer<QVideoSink> m_previewLayer;
    bool m_running = false;
    bool m_available = false;
    CameraAuthorization m_authorization = CameraAuthorization::notDetermined;
    quint64 m_latestRequest = 0;
    bool m_latestIsStart = false;
    QList<QByteArray> m_knownDevices;
    bool m_devicesKnown = false;   // m_knownDevices was listed
};

// QML's WebcamManager singleton: always the shared instance.
struct WebcamManagerForeign {
    Q_GADGET
    QML_FOREIGN(tindral::WebcamManager)
    QML_NAMED_ELEMENT(WebcamManager)
    QML_SINGLETON
public:
    static WebcamManager* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
