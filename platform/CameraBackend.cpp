#include "CameraBackend.h"

#include "platform/Scheduler.h"
#include "platform/UdevMonitor.h"

#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <QVideoSink>
#include <cerrno>
#include <libudev.h>
#include <optional>
#include <unistd.h>

namespace tindral {

QString caseName(CameraAuthorization status)
{
    switch (status) {
    case CameraAuthorization::notDetermined:
        return QStringLiteral("notDetermined");
    case CameraAuthorization::restricted:
        return QStringLiteral("restricted");
    case CameraAuthorization::denied:
        return QStringLiteral("denied");
    case CameraAuthorization::authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("notDetermined");
}

namespace {

std::optional<QCameraDevice> deviceWithId(const QByteArray& id)
{
    for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
        if (device.id() == id)
            return device;
    }
    return std::nullopt;
}

// The high-quality choice for a mirror: the largest picture up to 720 lines (the largest
// of all when the device offers nothing that small), then the highest frame rate.
std::optional<QCameraFormat> highQualityFormat(const QCameraDevice& device)
{
    const QList<QCameraFormat> formats = device.videoFormats();
    if (formats.isEmpty())
        return std::nullopt;
    bool anySmall = false;
    for (const QCameraFormat& f : formats)
        anySmall = anySmall || f.resolution().height() <= 720;
    std::optional<QCameraFormat> best;
    auto score = [](const QCameraFormat& f) {
        return std::pair<qint64, float>(qint64(f.resolution().width()) * f.resolution().height(), f.maxFrameRate());
    };
    for (const QCameraFormat& f : formats) {
        if (anySmall && f.resolution().height() > 720)
            continue;
        if (!best || score(f) > score(*best))
            best = f;
    }
    return best;
}

} // namespace

QtCameraBackend::QtCameraBackend(QObject* parent)
    : CameraBackend(parent),
      m_udev(std::make_unique<UdevMonitor>("udev", QList<QByteArray>{QByteArrayLiteral("video4linux")}))
{
    connect(m_udev.get(), &UdevMonitor::deviceChanged, this, &CameraBackend::devicesChanged);
}

QtCameraBackend::~QtCameraBackend()
{
    dismantleSession();
}

void QtCameraBackend::startMediaStack() const
{
    if (m_devices)
        return;
    m_udev.reset();
    m_devices = std::make_unique<QMediaDevices>();
    connect(m_devices.get(), &QMediaDevices::videoInputsChanged, this, &CameraBackend::devicesChanged);
}

bool QtCameraBackend::udevHasCaptureDevice()
{
    udev* context = udev_new();
    if (!context)
        return false;
    bool found = false;
    if (udev_enumerate* list = udev_enumerate_new(context)) {
        udev_enumerate_add_match_subsystem(list, "video4linux");
        udev_enumerate_scan_devices(list);
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(list)) {
            udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            // ":capture:" (video capture), not the metadata nodes beside a camera; a device
            // udev has not described (no udev daemon) counts, the media stack decides later.
            const char* capabilities = udev_device_get_property_value(device, "ID_V4L_CAPABILITIES");
            found = !capabilities || QByteArray(capabilities).contains(":capture:");
            udev_device_unref(device);
            if (found)
                break;
        }
        udev_enumerate_unref(list);
    }
    udev_unref(context);
    return found;
}

bool QtCameraBackend::hasVideoDevices() const
{
    if (!m_devices)
        return udevHasCaptureDevice();
    return !QMediaDevices::videoInputs().isEmpty();
}

QVideoSink* QtCameraBackend::videoSink() const
{
    if (!m_sink) {
        startMediaStack();
        m_sink = std::make_unique<QVideoSink>();
    }
    return m_sink.get();
}

QList<CameraDeviceInfo> QtCameraBackend::videoDevices() const
{
    startMediaStack();
    QList<CameraDeviceInfo> list;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        list.append(CameraDeviceInfo{device.id(), device.description()});
    return list;
}

CameraAuthorization QtCameraBackend::accessOfDeviceNode(const QByteArray& id)
{
    if (!id.startsWith("/dev/"))
        return CameraAuthorization::notDetermined;
    if (::access(id.constData(), R_OK | W_OK) == 0)
        return CameraAuthorization::authorized;
    return errno == ENOENT ? CameraAuthorization::notDetermined : CameraAuthorization::denied;
}

CameraAuthorization QtCameraBackend::authorizationStatus() const
{
    bool anyDenied = false;
    for (const CameraDeviceInfo& device : videoDevices()) {
        switch (accessOfDeviceNode(device.id)) {
        case CameraAuthorization::authorized:
            return CameraAuthorization::authorized;
        case CameraAuthorization::denied:
        case CameraAuthorization::restricted:
            anyDenied = true;
            break;
        case CameraAuthorization::notDetermined:
            return CameraAuthorization::authorized;   // a device we cannot judge: let it try
        }
    }
    return anyDenied ? CameraAuthorization::denied : CameraAuthorization::authorized;
}

void QtCameraBackend::requestAccess(std::function<void(bool)> answer)
{
    // No prompt to show: the answer is what the device nodes allow.
    QPointer<QtCameraBackend> self(this);
    Scheduler::shared().soon([self, answer = std::move(answer)] {
        if (self && answer)
            answer(self->authorizationStatus() == CameraAuthorization::authorized);
    });
}

bool QtCameraBackend::buildSession(const CameraDeviceInfo& info, QString* error)
{
    dismantleSession();
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        dismantleSession();
        return false;
    };

    startMediaStack();
    const std::optional<QCameraDevice> device = deviceWithId(info.id);
    if (!device)
        return fail(QStringLiteral("The camera is no longer attached"));

    m_camera = std::make_unique<QCamera>(*device);
    if (m_camera->error() != QCamera::NoError)
        return fail(m_camera->errorString());
    if (!m_camera->isAvailable())
        return fail(QStringLiteral("Cannot add video input"));
    if (const auto format = highQualityFormat(*device))
        m_camera->setCameraFormat(*format);

    m_session = std::make_unique<QMediaCaptureSession>();
    m_session->setCamera(m_camera.get());
    m_session->setVideoSink(videoSink());

    connect(m_camera.get(), &QCamera::activeChanged, this, &CameraBackend::runningChanged, Qt::QueuedConnection);
    // Reported on a later turn: the camera's own signal is no place to dismantle it.
    connect(m_camera.get(), &QCamera::errorOccurred, this,
            [this](QCamera::Error e, const QString& text) {
                if (e != QCamera::NoError)
                    emit sessionFailed(text.isEmpty() ? QStringLiteral("The camera stopped working") : text);
            },
            Qt::QueuedConnection);
    return true;
}

bool QtCameraBackend::hasSession() const
{
    return m_session != nullptr;
}

bool QtCameraBackend::isRunning() const
{
    return m_camera && m_camera->isActive();
}

void QtCameraBackend::startRunning()
{
    if (m_camera && !m_camera->isActive())
        m_camera->start();
}

void QtCameraBackend::dismantleSession()
{
    if (m_camera) {
        disconnect(m_camera.get(), nullptr, this, nullptr);
        m_camera->stop();
    }
    if (m_session) {
        m_session->setVideoSink(nullptr);
        m_session->setCamera(nullptr);
    }
    m_session.reset();
    m_camera.reset();
}

} // namespace tindral
