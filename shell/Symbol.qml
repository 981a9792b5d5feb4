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

    // The sharpest display's device pixels per point, from the application's list of screens:
    // each icon's own `Screen` attachment would tie every icon to its display, and a page of
    // many icons (a list of tasks) pays for each one whenever it is made, moved or released.
    readonly property real pixelRatio: {
        let ratio = 1
        const screens = Qt.application.screens
        for (let i = 0; i < screens.length; ++i)
            ratio = Math.max(ratio, screens[i].devicePixelRatio)
        return ratio
    }

    width: size
    height: size
    // Rendered at device pixels, shown at `size` points.
    sourceSize.width: Math.ceil(size * pixelRatio)
    sourceSize.height: Math.ceil(size * pixelRatio)
    fillMode: Image.PreserveAspectFit
    smooth: true
    cache: true
    // The colour travels as hex without '#' ("#aarrggbb" when not opaque).
    source: name.length > 0
            ? "image://symbol/" + encodeURIComponent(name) + "/" + String(symbol.color).substring(1)
            : ""
}
