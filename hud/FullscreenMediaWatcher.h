#pragma once

#include "platform/FullscreenWindows.h"
#include "platform/SharedInstance.h"
#include "shell/SettingsEnums.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace tindral {

class FullscreenMediaDetector;

// A full-screen window as the notch sees it: the display it covers and its application.
struct FullscreenSpace {
    std::optional<QString> displayUUID;
    QStringList applicationIds;
};

namespace fullscreen {

// Display UUID → whether its full-screen window hides the closed notch. A space without a
// display is skipped; with "nowPlayingOnly" a space counts only when it shows the playing
// application (every space counts while none is known); "always" and "never" count every
// space (the notch windows themselves leave "never" alone). A later space on the same
// display replaces an earlier one.
QMap<QString, bool> updateStatus(const QList<FullscreenSpace>& spaces, HideDuvivOption option,
                                 const std::optional<QString>& nowPlayingApplication);

} // namespace fullscreen

// Publishes the desktop's full-screen windows, display by display, into the shell's
// full-screen map (FullscreenMediaDetector), every time the windows may have changed. The
// setting "hideDuvivOption" and the playing application are read at that moment.
class FullscreenMediaWatcher : public QObject, public SharedInstance<FullscreenMediaWatcher> {
    Q_OBJECT
public:
    explicit FullscreenMediaWatcher(FullscreenWindows* source = nullptr, FullscreenMediaDetector* detector = nullptr,
                                    QObject* parent = nullptr);

    // The now-playing application's id, when one is known (filled in by the notch, which
    // sees now playing).
    std::function<std::optional<QString>()> nowPlayingApplication = [] { return std::optional<QString>(); };

    // The windows as full-screen spaces: each on the display that holds the larger part of
    // it, named by the display's UUID.
    QList<FullscreenSpace> spaces() const;
    // Reads the windows and publishes.
    void update();

private:
    QPointer<FullscreenWindows> m_source;
    QPointer<FullscreenMediaDetector> m_detector;
};

} // namespace tindral
