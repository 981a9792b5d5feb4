#pragma once

#include "platform/CameraBackend.h"

#include <QImage>

namespace tindral {

// Made-up cameras for tests: a device list that tests plug and unplug, an access answer,
// a session that can be made to fail, and frames pushed into the sink on demand.
class FakeCameraBackend : public CameraBackend {
    Q_OBJECT
public:
    explicit FakeCameraBackend(QObject* parent = nullptr);
    ~FakeCameraBackend() override;

    QList<CameraDeviceInfo> videoDevices() const override
    {
        ++listings;
        listed = true;
        return devices;
    }
    bool hasVideoDevices() const override { return !devices.isEmpty(); }
    bool devicesListed() const override { return listed; }
    CameraAuthorization authorizationStatus() const override { return status; }
    void requestAccess(std::function<void(bool granted)> answer) override;
    bool buildSession(const CameraDeviceInfo& device, QString* error) override;
    bool hasSession() const override { return m_session; }
    bool isRunning() const override { return m_running; }
    void startRunning() override;
    void dismantleSession() override;
    QVideoSink* videoSink() const override { return m_sink.get(); }

    // Attaches a camera (or, with plug(false), removes every camera) and announces it.
    void plug(bool attached, const QString& name = QStringLiteral("Test Camera"));
    // A running session breaks.
    void fail(const QString& description) { emit sessionFailed(description); }
    // Sends one picture to the sink, as a running camera does.
    void pushFrame(const QImage& image);

    QList<CameraDeviceInfo> devices;
    CameraAuthorization status = CameraAuthorization::authorized;
    bool grantRequest = true;
    QString buildError;      // non-empty: buildSession fails with it
    int builds = 0;          // sessions built
    int starts = 0;          // startRunning calls that started a session
    int requests = 0;        // access requests
    // false: a back end whose device list must first be started (videoDevices() starts it).
    mutable bool listed = true;
    mutable int listings = 0;   // videoDevices() calls

private:
    std::unique_ptr<QVideoSink> m_sink;
    bool m_session = false;
    bool m_running = false;
};

} // namespace tindral
