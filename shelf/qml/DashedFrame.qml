import QtQuick
import QtQuick.Shapes

// A rounded rectangle drawn only as a dashed stroke: 10 points drawn, 10 points gap (the
// dash pattern counts stroke widths), round caps, miter joins.
Shape {
    id: frame

    property real radius: 16
    property real lineWidth: 3
    property color strokeColor: "white"
    property color fillColor: "transparent"

    readonly property real inset: lineWidth / 2
    readonly property real r: Math.max(0, Math.min(radius, (width - lineWidth) / 2, (height - lineWidth) / 2))

    antialiasing: true
    // Stroked once into a picture of its own, which is what is drawn: the software renderer
    // would otherwise stroke every dash again at each frame that draws over it, and at each
    // picture taken of the page it is on.
    layer.enabled: true

    ShapePath {
        strokeWidth: frame.lineWidth
        strokeColor: frame.strokeColor
        fillColor: frame.fillColor
        strokeStyle: ShapePath.DashLine
        dashPattern: [10 / frame.lineWidth, 10 / frame.lineWidth]
        dashOffset: 0
        capStyle: ShapePath.RoundCap
        joinStyle: ShapePath.MiterJoin
        miterLimit: 10

        startX: frame.inset + frame.r
        startY: frame.inset
        PathLine { x: frame.width - frame.inset - frame.r; y: frame.inset }
        PathArc { x: frame.width - frame.inset; y: frame.inset + frame.r; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.width - frame.inset; y: frame.height - frame.inset - frame.r }
        PathArc { x: frame.width - frame.inset - frame.r; y: frame.height - frame.inset; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.inset + frame.r; y: frame.height - frame.inset }
        PathArc { x: frame.inset; y: frame.height - frame.inset - frame.r; radiusX: frame.r; radiusY: frame.r }
        PathLine { x: frame.inset; y: frame.inset + frame.r }
        PathArc { x: frame.inset + frame.r; y: frame.inset; radiusX: frame.r; radiusY: frame.r }
    }
}
