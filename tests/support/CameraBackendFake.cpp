/*
 * Stands in for camera hardware by keeping a device list, two session flags and a real video sink.
 * Tests set the public fields first, then the code under test asks for access, builds a session
 * and starts it. Building needs a listed device, and starting needs a built session. Pictures
 * reach the sink through pushFrame whatever state the session is in.
 */
#include "CameraBackendFake.h"

#include "platform/Scheduler.h"

#include <QPointer>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>
#include <cstring>

namespace tindral {

FakeCameraBackend::FakeCameraBackend(QObject* parent)
    : CameraBackend(parent), m_sink(std::make_unique<QVideoSink>())
{
}

FakeCameraBackend::~FakeCameraBackend() = default;

void FakeCameraBackend::requestAccess(std::function<void(bool)> answer)
{
    // The answer comes later from the scheduler, so grantRequest counts as it stands then, and
    // nothing is answered once the fake is gone.
    ++requests;
    QPointer<FakeCameraBackend> self(this);
    Scheduler::shared().soon([self, answer = std::move(answer)] {
        if (self && answer)
            answer(self->grantRequest);
    });
}

bool FakeCameraBackend::buildSession(const CameraDeviceInfo& device, QString* error)
{
    // The old session goes first, so a failed build leaves none behind.
    dismantleSession();
    if (!devices.contains(device)) {
        if (error)
            *error = QStringLiteral("The camera is no longer attached");
        return false;
    }
    if (!buildError.isEmpty()) {
        if (error)
            *error = buildError;
        return false;
    }
    ++builds;
    m_session = true;
    return true;
}

void FakeCameraBackend::startRunning()
{
    if (!m_session || m_running)
        return;
    ++starts;
    m_running = true;
}

void FakeCameraBackend::dismantleSession()
{
    m_running = false;
    m_session = false;
}

void FakeCameraBackend::plug(bool attached, const QString& name)
{
    // The list size numbers the path: the first camera is /dev/video0, the next /dev/video1.
    if (attached)
        devices.append(CameraDeviceInfo{QByteArray("/dev/video") + QByteArray::number(devices.size()), name});
    else
        devices.clear();
    emit devicesChanged();
}

void FakeCameraBackend::pushFrame(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly))
        return;
    // Rows are copied one by one because the frame may pad them: 3 pixels fill 12 bytes, but
    // bytesPerLine can be larger.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    frame.unmap();
    m_sink->setVideoFrame(frame);
}

} // namespace tindral
