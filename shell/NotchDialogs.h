#pragma once

#include <QRect>
#include <QSize>

class QDialog;
class QWindow;

namespace tindral {

// Where a dialog of the open panel goes, in global coordinates: centred under the drawn
// panel `panel`, `gap` below it, when it fits there whole inside `available` (the free part
// of the panel's screen); else as high as it must to be seen whole (over the panel, which
// it is stacked above). Never larger than `available`.
QRect placeDialogUnderPanel(const QRect& panel, const QSize& dialog, const QRect& available, int gap = 12);

// The notch panel a dialog belongs to: `preferred` when it is a notch panel, else the one
// under the pointer, else the first one shown; null when no panel shows.
QWindow* notchPanelFor(QWindow* preferred = nullptr);

// Opens a dialog the open panel asked for (a file or folder dialog) where it is seen: on
// the panel's screen, transient for the panel, placed by placeDialogUnderPanel at its
// present size, stacked above the panel (which stays above every other window), and with
// the panel held open (ShellServices' beginSharing) until the dialog finishes or goes.
// Opened with QDialog::open(); `finished` reports the answer as usual.
void openAboveNotch(QDialog* dialog, QWindow* notch = nullptr);

} // namespace tindral
