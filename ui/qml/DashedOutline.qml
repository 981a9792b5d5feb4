import QtQuick
import QtQuick.Shapes

// A rounded rectangle's outline, dashed 5 on and 4 off, one point wide, drawn inside.
Shape {
    id: outline

    property real radius: 14
    property color color: "white"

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
