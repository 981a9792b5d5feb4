#pragma once

#include <QString>

namespace tindral {

// Picks how Qt Quick draws. On a machine without a graphics device (OpenGL would only be
// emulated, as by llvmpipe) the notch is drawn by Qt Quick's software renderer, which
// needs far less memory and processor time for what the notch draws. An explicit
// QT_QUICK_BACKEND wins. Call before any window exists. Returns the choice.
QString chooseSceneGraphBackend();

// Whether the views will be drawn by the software renderer (what chooseSceneGraphBackend()
// picks, or QT_QUICK_BACKEND asks for). Needs no application object.
bool softwareRendererWanted();

// Whether the kernel offers a graphics device for direct rendering.
bool hasGraphicsDevice();

} // namespace tindral
