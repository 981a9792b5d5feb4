import QtQuick
import QtQuick.Window
import Tindral.Platform
import Tindral.Shell

// A symbol icon by name, tinted with one colour:
//   Symbol { name: "gear"; color: "white"; size: 14 }
// Names and their icons: shell/SymbolTable.cpp; an unknown name draws the fallback icon.
Image {
    id: symbol

    property string name
    property color color: "white"
    property real size: 14

    width: size
    height: size
    // Rendered at device pixels, shown at `size` points.
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    cache: true
    // The colour travels as hex without '#' ("#aarrggbb" when not opaque).
    source: name.length > 0
            ? "image://symbol/" + encodeURIComponent(name) + "/" + String(symbol.color).substring(1)
            : ""
}
