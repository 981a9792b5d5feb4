import QtQuick
import Tindral.Shell
import QtQuick.Shapes
import Tindral.Onboarding

// A dashed blue arrow from `from` to `to`, with an open head, in canvas coordinates.
Item {
    id: arrow
    property point from
    property point to
    readonly property var head: AnatomyGeometry.arrowHead(from, to)
    width: 352
    height: 124
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: OnboardingAppearance.brandBlue
            strokeWidth: 1.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            strokeStyle: ShapePath.DashLine
            dashPattern: [2, 2]
            startX: arrow.from.x
            startY: arrow.from.y
            PathLine { x: arrow.to.x; y: arrow.to.y }
        }
        ShapePath {
            strokeColor: OnboardingAppearance.brandBlue
            strokeWidth: 1.5
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: arrow.head[0].x
            startY: arrow.head[0].y
            PathLine { x: arrow.head[1].x; y: arrow.head[1].y }
            PathLine { x: arrow.head[2].x; y: arrow.head[2].y }
        }
    }
}
