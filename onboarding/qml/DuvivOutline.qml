import QtQuick
import QtQuick.Shapes
import Tindral.Onboarding

// The notch's outline in its box: flared top corners of `topRadius`, rounded bottom corners
// of `bottomRadius`.
Shape {
    id: outline
    property real topRadius: 10
    property real bottomRadius: 22
    property color fill: "black"
    ShapePath {
        strokeWidth: -1
        fillColor: outline.fill
        PathSvg { path: AnatomyGeometry.duvivPath(outline.width, outline.height, outline.topRadius, outline.bottomRadius) }
    }
}
