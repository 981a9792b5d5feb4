#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QCamera;
class QMediaCaptureSession;
class QMediaDevices;
class QVideoSink;

namespace tindral {
class UdevMonitor;
}

namespace tindral {

// Whether this user may use the camera, as far as the application can tell.
enum class CameraAuthorization { notDetermined, restricted, denied, authorized };

// "notDetermined", "restricted", "denied", "authorized".
QString caseName(CameraAuthorization status);

// One attached video input.
struct CameraDeviceInfo {
    QByteArray id;   // stable for the device while it stays attached
    QString name;    // what the user calls it ("Integrated Camera")
    bool operator==(const CameraDeviceInfo&) const = default;
};

// Where the notch's mirror gets its camera from: the attached video inputs, whether this
// user may open them, and one capture session whose frames go to videoSink(). Every call
// is made on the main thread; the back end announces device changes and failures of a
// running session with its signals.
class CameraBackend : public QObject {
    Q_OBJECT
public:
    explicit CameraBackend(QObject* parent = nullptr) : QObject(parent) {}
    ~CameraBackend() override = default;

    // The attached video inputs, in the platform's order.
    virtual QList<CameraDeviceInfo> videoDevices() const = 0;
    // Whether any video input is attached; may be answered without listing them.
    virtual bool hasVideoDevices() const { return !videoDevices().isEmpty(); }
    // Whether videoDevices() is at hand without starting anything (false while a back end
    // has not yet started what lists the devices).
    virtual bool devicesListed() const { return true; }

    // The user's access to the camera as it stands now.
    virtual CameraAuthorization authorizationStatus() const = 0;
    // Asks for access; `answer(granted)` runs on a later turn of the main loop.
    virtual void requestAccess(std::function<void(bool granted)> answer) = 0;

    // Builds a capture session on `device`, its frames going to videoSink(). On failure
    // returns false with `error` describing why and leaves no session behind.
    virtual bool buildSession(const CameraDeviceInfo& device, QString* error) = 0;
    virtual bool hasSession() const = 0;
    virtual bool isRunning() const = 0;
    // Starts a built session (nothing without one).
    virtual void startRunning() = 0;
    // Stops the session when it runs and dismantles it; nothing without one.
    virtual void dismantleSession() = 0;

    // The frames of the running session. One sink for the back end's whole life, so a
    // view holding it never holds a dangling object.
    virtual QVideoSink* videoSink() const = 0;

signals:
    // A video input came or went; videoDevices() already gives the new list.
    void devicesChanged();
    // The session started or stopped running on its own time (cameras start
    // asynchronously on some systems).
    void runningChanged();
    // The running (or starting) session broke: the device vanished, is busy, or could
    // not be opened.
    void sessionFailed(const QString& description);
};

// The Linux back end on Qt Multimedia: QMediaDevices lists the V4L2 inputs and announces
// changes; a QCamera in a QMediaCaptureSession feeds the sink. The media stack (GStreamer
// and its device monitors, over 10 MB) starts on first need: the device list, a session or
// the sink. Until then whether a camera is attached is read from udev's video4linux
// capture devices, and udev's notices of that subsystem stand for the device changes. Linux has no camera
// permission prompt: whoever may open the device node may use the camera, so access is
// read from the device nodes (authorized when at least one can be opened for reading and
// writing, or when there is nothing to judge by; denied when every device refuses this
// user) and a request answers with that reading.
class QtCameraBackend : public CameraBackend {
    Q_OBJECT
public:
    explicit QtCameraBackend(QObject* parent = nullptr);
    ~QtCameraBackend() override;

    QList<CameraDeviceInfo> videoDevices() const override;
    bool hasVideoDevices() const override;
    bool devicesListed() const override { return m_devices != nullptr; }
    CameraAuthorization authorizationStatus() const override;
    void requestAccess(std::function<void(bool granted)> answer) override;
    bool buildSession(const CameraDeviceInfo& device, QString* error) override;
    bool hasSession() const override;
    bool isRunning() const override;
    void startRunning() override;
    void dismantleSession() override;
    QVideoSink* videoSink() const override;

    // Whether udev knows a video4linux device that captures video (none where udev cannot
    // be had).
    static bool udevHasCaptureDevice();

    // The access a user has to a device node path: authorized when it can be opened for
    // reading and writing, denied when it exists but cannot, notDetermined when the id
    // names no device node (nothing to judge by).
    static CameraAuthorization accessOfDeviceNode(const QByteArray& id);

private:
    // Starts the media stack's device list once; its changes then replace udev's notices.
    void startMediaStack() const;

    mutable std::unique_ptr<QMediaDevices> m_devices;
    mutable std::unique_ptr<QVideoSink> m_sink;
    mutable std::unique_ptr<UdevMonitor> m_udev;
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QCamera> m_camera;
};

} // namespace tindral
