#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace tindral {

// The picture of `icon` at `size` for a display of `dpr` device pixels per point, as
// QIcon::pixmap() draws it; but a theme icon is drawn from its file found anew, so that the
// copy at the file's own size (often 512 pixels wide) goes with the drawing, where Qt keeps it
// with the icon for as long as it keeps the icon (every theme icon asked for, all along). What
// is drawn stays in the pixmap cache for reuse.
QPixmap iconPixmap(const QIcon& icon, const QSize& size, qreal dpr = 1.0);

} // namespace tindral
