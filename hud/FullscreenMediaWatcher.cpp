/*
 * Works out which displays have a full-screen window and hands the result to the detector.
 * update() runs at construction and again when windows or screens change; it gathers spaces() and
 * reduces them with updateStatus(). The map is built afresh each time, so a display whose
 * full-screen window has gone is simply absent from it.
 */
#include "FullscreenMediaWatcher.h"

#include "platform/ScreenInfo.h"
#include "shell/FullscreenMediaDetector.h"
#include "shell/ScreenUUIDCache.h"
#include "shell/ShellSettings.h"

#include <QScreen>

namespace tindral {

namespace fullscreen {

QMap<QString, bool> updateStatus(const QList<FullscreenSpace>& spaces, HideDuvivOption option,
                                 const std::optional<QString>& nowPlaying)
{
    QMap<QString, bool> status;
    for (const FullscreenSpace& space : spaces) {
        if (!space.displayUUID)
            continue;
        bool counts = true;
        // A space of another application is entered as false, not left out, so it can also replace
        // an earlier true for the same display.
        if (option == HideDuvivOption::nowPlayingOnly && nowPlaying)
            counts = space.applicationIds.contains(*nowPlaying);
        status.insert(*space.displayUUID, counts);
    }
    return status;
}

} // namespace fullscreen

FullscreenMediaWatcher::FullscreenMediaWatcher(FullscreenWindows* source, FullscreenMediaDetector* detector,
                                               QObject* parent)
    : QObject(parent),
      m_source(source ? source : &FullscreenWindows::shared()),
      m_detector(detector ? detector : &FullscreenMediaDetector::shared())
{
    connect(m_source, &FullscreenWindows::changed, this, &FullscreenMediaWatcher::update);
    connect(&ScreenProvider::shared(), &ScreenProvider::screensChanged, this, &FullscreenMediaWatcher::update);
    // nowPlayingApplication still has its default here and returns none, so every space with a
    // display counts in this first run.
    update();
}

QList<FullscreenSpace> FullscreenMediaWatcher::spaces() const
{
    QList<FullscreenSpace> out;
    if (!m_source)
        return out;
    const QList<ScreenDescription> screens = ScreenProvider::shared().screens();
    for (const FullscreenWindow& w : m_source->windows()) {
        FullscreenSpace space;
        space.applicationIds = w.applicationIds;
        // Starting at 0 with a strict comparison leaves a window that touches no screen without a
        // display, and the first screen wins a tie.
        qint64 best = 0;
        for (const ScreenDescription& s : screens) {
            // Screen frames are in points; the window in device pixels.
            const double ratio = s.qscreen ? s.qscreen->devicePixelRatio() : 1.0;
            // At ratio 2, a frame at x 1920 and 1920 wide becomes x 3840 and 3840 wide.
            const QRect frame(qRound(s.frame.x() * ratio), qRound(s.frame.y() * ratio), qRound(s.frame.width() * ratio),
                              qRound(s.frame.height() * ratio));
            const QRect overlap = frame.intersected(w.geometry);
            // Rectangles that do not meet give an empty overlap and so area 0. Widening before the
            // product avoids int overflow.
            const qint64 area = qint64(overlap.width()) * overlap.height();
            if (area > best) {
                best = area;
                space.displayUUID = displayUUID(s);
            }
        }
        out.append(space);
    }
    return out;
}

void FullscreenMediaWatcher::update()
{
    if (!m_detector)
        return;
    m_detector->setFullscreenStatus(
        fullscreen::updateStatus(spaces(), read(keys::hideDuvivOption), nowPlayingApplication()));
}

} // namespace tindral
