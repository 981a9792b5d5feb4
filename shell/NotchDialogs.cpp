/*
 * Places a dialog under the drawn notch panel, ties its window to the panel's and holds the panel
 * open until the dialog ends. Opening one picks a panel, creates the dialog's native window,
 * computes a rectangle with room for the frame, and only then shows the dialog. One shared flag
 * joins the two ways a dialog can end, so each beginSharing gets one endSharing.
 */
#include "NotchDialogs.h"

#include "ShellServices.h"
#include "TindralSkyLightWindow.h"
#include "platform/X11StackingKeeper.h"

#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace tindral {

QRect placeDialogUnderPanel(const QRect& panel, const QSize& dialog, const QRect& available, int gap)
{
    // The floor of 1 keeps the clamp range valid when the available area has no width or height.
    const int width = std::clamp(dialog.width(), 1, std::max(1, available.width()));
    const int height = std::clamp(dialog.height(), 1, std::max(1, available.height()));
    // A panel at left 800, 400 wide, has its centre at 1000, so a dialog 600 wide starts at x 700.
    const int centre = panel.isNull() ? available.left() + available.width() / 2 : panel.left() + panel.width() / 2;
    const int x = std::clamp(centre - width / 2, available.left(), available.left() + available.width() - width);
    const int below = panel.isNull() ? available.top() : panel.top() + panel.height() + gap;
    // With a free area from 0 to 1080, a panel ending at 900 and a gap of 12, a dialog 400 high
    // would start at 912; the clamp lifts it to 680.
    const int y = std::clamp(below, available.top(), available.top() + available.height() - height);
    return QRect(x, y, width, height);
}

namespace {

// The height of a window manager's title bar, allowed for above a dialog not shown yet.
constexpr int kTitleAllowance = 30;

// A null, hidden or foreign window gives null, so callers can pass whatever they have.
TindralSkyLightWindow* asPanel(QWindow* window)
{
    auto* panel = qobject_cast<TindralSkyLightWindow*>(window);
    return panel && panel->isVisible() ? panel : nullptr;
}

} // namespace

QWindow* notchPanelFor(QWindow* preferred)
{
    if (TindralSkyLightWindow* panel = asPanel(preferred))
        return panel;
    const QPoint pointer = QCursor::pos();
    TindralSkyLightWindow* first = nullptr;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        TindralSkyLightWindow* panel = asPanel(window);
        if (!panel)
            continue;
        if (panel->geometry().contains(pointer))
            return panel;
        if (!first)
            first = panel;
    }
    return first;
}

void openAboveNotch(QDialog* dialog, QWindow* notch)
{
    if (!dialog)
        return;
    QWindow* panel = notchPanelFor(notch);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Asking for the id creates the native window now; before that windowHandle() can be null, and
    // the transient parent has to be set before the dialog shows.
    dialog->winId();
    QWindow* handle = dialog->windowHandle();
    if (handle && panel)
        handle->setTransientParent(panel);

    // Under the drawn panel, on its screen.
    QScreen* screen = panel ? panel->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Stays null without a panel, which sends the dialog to the top centre of the screen.
        QRect drawn;
        if (auto* sky = qobject_cast<TindralSkyLightWindow*>(panel); sky && !sky->notchRegion().isEmpty())
            drawn = sky->notchRegion().boundingRect().translated(sky->position());
        else if (panel)
            drawn = QRect(panel->x(), panel->y(), panel->width(), 0);
        const QSize size = dialog->size().expandedTo(dialog->minimumSizeHint());
        // The window manager's frame is not known before the dialog first shows, and the
        // position given is the dialog's own: room is left for a title bar.
        QMargins frame = handle ? handle->frameMargins() : QMargins();
        if (frame.isNull())
            frame = QMargins(0, kTitleAllowance, 0, 0);
        // The frame is added for placing and taken off afterwards, so the framed window fits as a
        // whole. With the title allowance, a 400 high dialog is placed as 430 high; if that lands
        // at y 212, the dialog itself starts at 242.
        const QRect place = placeDialogUnderPanel(drawn, size.grownBy(frame), screen->availableGeometry())
                                .marginsRemoved(frame);
        if (handle)
            handle->setScreen(screen);
        dialog->resize(place.size());
        dialog->move(place.topLeft());
    }

    // The panel stays open while the dialog shows, and the dialog is seen over it.
    ShellServices::shared().beginSharing();
    // Both connections below hold copies of the lambda but share this flag: a dialog that finishes
    // and is later destroyed releases once.
    auto held = std::make_shared<bool>(true);
    QPointer<QWindow> kept(handle);
    auto release = [held, kept] {
        if (!*held)
            return;
        *held = false;
        if (kept)
            X11StackingKeeper::shared().forgetAbove(kept);
        ShellServices::shared().endSharing();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, release);
    // Covers a dialog deleted without ever finishing, which would otherwise leave the panel held
    // open.
    QObject::connect(dialog, &QObject::destroyed, release);
    if (handle)
        X11StackingKeeper::shared().keepAbove(handle);

    dialog->open();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace tindral
