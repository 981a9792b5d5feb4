#pragma once

#include "shell/ItemProvider.h"

class QObject;

namespace tindral {

// What a Qt Quick drop area's drag event carries, read through its `formats` and
// `getDataAsArrayBuffer(format)` as every drop of the notch reads it (DraggedContent):
// raw data (a picture dragged out of a browser, say) travels this way, which the event's
// `urls` and `text` do not carry.
//
// Another program's drag on X11 that answers nothing through the event is read straight
// from its source, asked for as the window the pointer is over (some sources answer only
// the window the drag is over or was dropped on), with the size checked before the bytes.
DraggedContent readDragEvent(const QObject* event);
// The same without raw data: what a target reads while a drag passes over it.
DraggedContent readDragEventUrlsAndText(const QObject* event);

} // namespace tindral
