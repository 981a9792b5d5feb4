#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace tindral::x11 {

// One format of the drag being dropped, read from the drag source ("XdndSelection") on a
// connection of its own, so that its size is known before the bytes are:
//  - a source that states the size (the property's length, or the lower bound an
//    incremental transfer announces) above `limit` is refused without reading anything;
//  - an incremental transfer is stopped as soon as it passes `limit`.
// Blocks the calling thread for at most `timeoutMs` between two steps of the transfer.
struct DragDataRead {
    enum class Result { ok, tooLarge, unavailable };
    Result result = Result::unavailable;
    QByteArray bytes;
    qint64 size = -1;   // the size the source stated, or what was read before stopping
};

// None when there is no X server, no drag, or the drag is this application's own (whose
// data Qt hands over itself). `over` is the window the drag is over or was dropped on: the
// request is made from a child of it, as some sources answer only the drop's target (before
// the drop, only the window the drag is over; after it, only the window it was dropped on).
std::optional<DragDataRead> readDragData(const QString& format, qint64 limit, int timeoutMs = 5000,
                                         unsigned long over = 0);

} // namespace tindral::x11
