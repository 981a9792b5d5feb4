import QtQuick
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
    fillMode: Image.PreserveAspectFit
    smooth: true
    cache: true
    // The colour travels as hex without '#' ("#aarrggbb" when not opaque), then the side in
    // pixels: `size` points at the sharpest display's device pixels per point, one value for
    // every icon (each icon's own `Screen` attachment would tie it to its display, and a page
    // of many icons pays for each one whenever it is made, moved or released). One binding
    // makes the whole address; a size bound apart would cost each icon two more.
    source: name.length > 0
            ? "image://symbol/" + encodeURIComponent(name) + "/" + String(symbol.color).substring(1)
              + "/" + Math.ceil(size * ScreenDensity.pixelRatio)
            : ""
}
