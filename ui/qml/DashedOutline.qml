import QtQuick
import QtQuick.Shapes

// A rounded rectangle's outline, dashed 5 on and 4 off, one point wide, drawn inside.
Shape {
    id: outline

    property real radius: 14
    property color color: "white"
    // Stroked once into a picture of its own, which is what is drawn: the software renderer
    // would otherwise stroke every dash again at each frame that draws over it, and at each
    // picture taken of the page it is on.
    layer.enabled: true

    ShapePath {
        strokeColor: outline.color
        strokeWidth: 1
        fillColor: "transparent"
        strokeStyle: ShapePath.DashLine
        dashPattern: [5, 4]
        startX: outline.radius + 0.5; startY: 0.5
        PathLine { x: outline.width - outline.radius - 0.5; y: 0.5 }
        PathArc { x: outline.width - 0.5; y: outline.radius + 0.5; radiusX: outline.radius; radiusY: outline.radius }
        PathLine { x: outline.width - 0.5; y: outline.height - outline.radius - 0.5 }
        PathArc { x: outline.width - outline.radius - 0.5; y: outline.height - 0.5; radiusX: outline.radius; radiusY: outline.radius }
        PathLine { x: outline.radius + 0.5; y: outline.height - 0.5 }
        PathArc { x: 0.5; y: outline.height - outline.radius - 0.5; radiusX: outline.radius; radiusY: outline.radius }
        PathLine { x: 0.5; y: outline.radius + 0.5 }
        PathArc { x: outline.radius + 0.5; y: 0.5; radiusX: outline.radius; radiusY: outline.radius }
    }
}
