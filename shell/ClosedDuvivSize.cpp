#include "ClosedDuvivSize.h"

#include "shell/ScreenUUIDCache.h"
#include "shell/DuvivStates.h"
#include "shell/ShellSettings.h"
#include "platform/ScreenInfo.h"

namespace tindral {

namespace {

constexpr double kStandardClosedWidth = 185;

// The top strip the desktop keeps for its panels, our counterpart of a menu bar. A desktop
// without a top panel reserves nothing; then the height chosen for displays without a
// camera housing stands in at its default (32), so the notch does not shrink to nothing.
double menuStripHeight(const ScreenDescription& screen, double)
{
    const double strip = screen.visibleFrame.top() - screen.frame.top();
    return strip > 0 ? strip : keyDefault(keys::nonDuvivHeight);
}

} // namespace

QSizeF closedDuvivSize(const std::optional<QString>& screenUUID)
{
    const double nonDuvivHeight = read(keys::nonDuvivHeight);

    const std::optional<ScreenDescription> screen =
        screenUUID ? screenWithUUID(*screenUUID) : ScreenProvider::shared().mainScreen();
    if (!screen)
        return QSizeF(kStandardClosedWidth, nonDuvivHeight);

    double width = kStandardClosedWidth;
    if (screen->auxiliaryTopLeftArea && screen->auxiliaryTopRightArea)
        width = screen->frame.width() - screen->auxiliaryTopLeftArea->width() -
                screen->auxiliaryTopRightArea->width() + 4;

    double height = nonDuvivHeight;
    if (screen->safeAreaTopInset > 0) {
        switch (read(keys::duvivHeightMode)) {
        case WindowHeightMode::matchRealDuvivSize:
            height = screen->safeAreaTopInset;
            break;
        case WindowHeightMode::custom:
            height = read(keys::duvivHeight);
            break;
        case WindowHeightMode::matchMenuBar:
            height = menuStripHeight(*screen, nonDuvivHeight);
            break;
        }
    } else {
        switch (read(keys::nonDuvivHeightMode)) {
        case WindowHeightMode::matchMenuBar:
            height = menuStripHeight(*screen, nonDuvivHeight);
            break;
        case WindowHeightMode::matchRealDuvivSize:
        case WindowHeightMode::custom:
            height = nonDuvivHeight;
            break;
        }
    }
    return QSizeF(width, height);
}

} // namespace tindral
