import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The root view of a notch window: the black notch around the top edge of the display,
// closed or open, with its shadow, its hover, click, swipe and drop handling, and the two
// slots for the closed content and the open panel. State and rules live in
// ContentViewController; this file only lays out and draws.
Item {
    id: root
    property var vm: null
    readonly property alias controller: controller
    // The drop zone, whose coordinates are the notch-wide drop space "duvivDrop" (the shelf
    // page reports its share frame in it).
    readonly property alias dropSpace: dropZone

    // Effects need a GPU scene graph; the software renderer falls back to a rectangular clip.
    readonly property bool effectsAvailable: GraphicsInfo.api !== GraphicsInfo.Software
                                             && GraphicsInfo.api !== GraphicsInfo.Unknown

    ContentViewController {
        id: controller
        vm: root.vm
        window: root.Window.window
    }

    // The closed drop catcher: while the notch is closed (and the shelf is on), a drag
    // anywhere over the window reaches the shelf.
    DropArea {
        id: closedDropCatcher
        anchors.fill: parent
        enabled: controller.dropTarget !== null && controller.dropTarget.catcherActive
        onEntered: (drag) => {
            drag.accepted = controller.dropTarget.carriesDropTypes(drag.formats)
            if (drag.accepted) {
                controller.dropTarget.dragEntered(drag)
                controller.dropTarget.catcherEntered()
            }
        }
        onExited: controller.dropTarget.catcherExited()
        onDropped: (drop) => {
            // What the drag carries is copied now; nothing is read from the drag later.
            if (controller.dropTarget.catcherDroppedEvent(drop))
                drop.accept(Qt.CopyAction)
            else
                drop.accepted = false   // nothing taken: the source hears so
        }
    }

    // The notch column, scaled about its top centre while a swipe runs.
    Item {
        id: column
        width: root.width
        height: Math.max(0, root.height - 8)

        property real gestureScale: controller.gestureScale
        Behavior on gestureScale {
            NumberAnimation { duration: controller.gestureSpringDuration; easing: controller.gestureSpringEasing }
        }
        transform: Scale {
            origin.x: column.width / 2
            origin.y: 0
            xScale: column.gestureScale
            yScale: column.gestureScale
        }

        // The idle face, hung under the closed notch and drawn over its lower edge. Without a
        // compositing manager only the notch itself is drawn (the rest of the window cannot be
        // transparent), so the face shows on composited desktops.
        Loader {
            id: idleFace
            active: controller.quibPeekViewAvailable && controller.showsQuibPeek
            source: controller.quibPeekViewUrl
            width: 154
            height: 104
            anchors.horizontalCenter: parent.horizontalCenter
            y: controller.quibPeekOffset
            enabled: false   // no hit testing
            z: 2
        }

        // The notch body: shape, content, outline glow, top edge line and shadow; hovering,
        // clicking and swiping count anywhere in the notch's rectangle (`notch`). The body
        // itself and the items that take input stay still, the size of the column, and only
        // the drawn parts follow the outline: an item that moves makes the renderer walk all
        // it holds again, and the open panel's page (many items) is held still beside the
        // outline's moving parts (see `pageStage`).
        Item {
            id: container
            z: 1
            width: column.width
            height: column.height
            containmentMask: notch

            // Content size of the closed notch: what the closed content asks for, or the
            // plain closed strip (W − 20 by H) when it asks for nothing.
            readonly property real closedContentWidth: closedContent.implicitWidth > 0
                                                       ? closedContent.implicitWidth : Math.max(0, controller.closedWidth - 20)
            readonly property real closedContentHeight: closedContent.implicitHeight > 0
                                                        ? closedContent.implicitHeight : controller.closedHeight
            readonly property real targetWidth: controller.isOpen
                                                ? controller.openWidth
                                                : closedContentWidth + 2 * controller.horizontalPadding
            readonly property real targetHeight: controller.isOpen
                                                 ? Math.max(0, controller.openHeight - controller.hiddenBottomPadding)
                                                 : closedContentHeight
            // The open panel's width (578, or 568 without corner scaling), kept while it
            // fades out after closing.
            readonly property real openContentWidth: controller.openContentWidth
            // The inner layout's inset from the outline's sides.
            readonly property real innerInset: controller.horizontalPadding + controller.edgePadding
            // The width where the open panel stands still (see settledNotch): the target's, but
            // the open notch's for as long as the panel is on screen, its page leaving after
            // the closing too. Nothing held there then moves when the closing begins (the
            // panel's centre is the same at either width, and a move would have the renderer go
            // over all the page's items again).
            readonly property real settledWidth: openPanel.visible ? controller.panelWidth : targetWidth

            HoverHandler {
                id: hover
                onHoveredChanged: controller.handleHover(hovered)
            }

            // The notch's rectangle, centred at the top: the outline, with the hidden notch's
            // padding under it (placed by outlineSpring as it moves the outline). Holds the
            // outline, its shadow and its mask.
            Item {
                id: notch
                y: 0

                DuvivShadowItem {
                    id: shadow
                    // Around the outline wherever it can be seen; in a window cut to the notch it
                    // is never drawn and does not follow the outline's every step.
                    readonly property bool follows: controller.drawsOutsideNotch
                    x: follows ? shape.x - margin : 0
                    y: follows ? shape.y - margin : 0
                    width: follows ? shape.width + 2 * margin : 0
                    height: follows ? shape.height + 2 * margin : 0
                    blurRadius: controller.shadowRadius
                    color: Qt.rgba(0, 0, 0, 0.7)
                    topCornerRadius: follows ? shape.topCornerRadius : 0
                    bottomCornerRadius: follows ? shape.bottomCornerRadius : 0
                    visible: opacity > 0 && controller.drawsOutsideNotch
                    opacity: controller.shadowVisible ? 1 : 0
                    // Where the shadow is never drawn, its fade would only ask for frames.
                    Behavior on opacity {
                        enabled: controller.drawsOutsideNotch
                        NumberAnimation { duration: controller.animationSpringDuration; easing: controller.animationSpringEasing }
                    }
                }

                DuvivShapeItem {
                    id: shape
                    objectName: "outline"
                    // Where the window is cut to the outline, the trace below draws the body.
                    visible: !controller.outlineCutsContent
                    color: controller.backgroundColor
                    // Its size and radii are the spring's (outlineSpring).
                    readonly property bool resizing: outlineSpring.running
                    onResizingChanged: controller.setOutlineResizing(resizing)
                }
                // The outline's size and radii spring together, on one animation, and what
                // follows the outline hears of each step once.
                DuvivOutlineSpring {
                    id: outlineSpring
                    outline: shape
                    width: container.targetWidth
                    height: container.targetHeight
                    topCornerRadius: controller.topCornerRadius
                    bottomCornerRadius: controller.bottomCornerRadius
                    duration: controller.sizeSpringDuration
                    easing: controller.sizeSpringEasing
                    box: notch
                    boxBottomPadding: controller.hiddenBottomPadding
                }

                // The outline as a mask for the content (drawn only into the mask texture); with
                // no effects it is not used, and does not follow the outline.
                DuvivShapeItem {
                    id: maskShape
                    x: root.effectsAvailable ? shape.x : 0
                    width: root.effectsAvailable ? shape.width : 0
                    height: root.effectsAvailable ? shape.height : 0
                    visible: root.effectsAvailable
                    color: "black"
                    topCornerRadius: root.effectsAvailable ? shape.topCornerRadius : 0
                    bottomCornerRadius: root.effectsAvailable ? shape.bottomCornerRadius : 0
                }
                ShaderEffectSource {
                    id: mask
                    x: maskShape.x
                    width: maskShape.width
                    height: maskShape.height
                    visible: false
                    sourceItem: root.effectsAvailable ? maskShape : null
                    hideSource: true
                }
            }

            // The body where the window is cut to the outline and its colour is the body's:
            // only the edges that move are drawn again, marked from this still item, so a
            // change of size draws and sends only those (the content, held still above it, is
            // drawn again only where they pass).
            // While the page's picture moves (drawn again at every step), the one rectangle
            // around the outline and the header fading in or out is marked instead; once the
            // picture stands still through the outline's last settling, only the edges again.
            DuvivOutlineTrace {
                anchors.fill: parent
                visible: controller.outlineCutsContent
                outline: visible ? shape : null
                whole: openPanel.item !== null && openPanel.item.pageAreaPictureMoving
                wholeWith: whole ? openPanel.item.fadingHeader : null
            }

            // Swipes: down opens, up closes (a nested pair, each with threshold 4).
            PanGestureArea {
                id: openSwipe
                anchors.fill: parent
                containmentMask: notch
                direction: PanGestureArea.Down
                threshold: 4
                active: controller.gesturesEnabled
                onPanned: (distance, phase) => controller.handleOpenSwipe(distance, phase)

                PanGestureArea {
                    id: closeSwipe
                    anchors.fill: parent
                    containmentMask: notch
                    direction: PanGestureArea.Up
                    threshold: 4
                    active: controller.closeGestureEnabled
                    onPanned: (distance, phase) => controller.handleCloseSwipe(distance, phase)

                    // Clicks anywhere on the notch: the left button opens it, the right one
                    // shows the context menu.
                    MouseArea {
                        id: clicks
                        anchors.fill: parent
                        containmentMask: notch
                        acceptedButtons: controller.clickButtons
                        onClicked: (mouse) => {
                            if (mouse.button === Qt.RightButton)
                                controller.showContextMenu(clicks.mapToGlobal(mouse.x, mouse.y))
                            else
                                controller.handleTap()
                        }
                    }

                    // The notch-wide drop target around the inner layout (`zone`); it stays
                    // still, so its space is the column's.
                    DropArea {
                        id: dropZone
                        objectName: "duvivDrop"
                        enabled: controller.dropTarget !== null
                        anchors.fill: parent
                        containmentMask: zone
                        onEntered: (drag) => {
                            drag.accepted = controller.dropTarget.carriesDropTypes(drag.formats)
                            if (drag.accepted) {
                                controller.dropTarget.dragEntered(drag)
                                controller.dropTarget.zoneEntered(Qt.point(drag.x, drag.y))
                            }
                        }
                        onPositionChanged: (drag) => {
                            drag.accepted = controller.dropTarget.zoneMoved(Qt.point(drag.x, drag.y))
                        }
                        onExited: controller.dropTarget.zoneExited()
                        onDropped: (drop) => {
                            // Copied now; nothing is read from the drag later.
                            if (controller.dropTarget.zoneDroppedEvent(drop, Qt.point(drop.x, drop.y)))
                                drop.accept(Qt.CopyAction)
                            else
                                drop.accepted = false   // nothing taken: the source hears so
                        }

                        // The inner layout's rectangle inside the outline, worked out when a drag
                        // asks (nothing follows the outline's every step for it).
                        DuvivOutlineZone {
                            id: zone
                            outline: shape
                            space: dropZone
                            inset: container.innerInset
                            bottomInset: controller.edgePadding
                        }

                        // Everything inside the outline. Where the window is cut to the outline
                        // and nothing in here is shown (the closed content hidden while the panel
                        // is on screen, which then stands still elsewhere, and no glow), it waits
                        // where the settled notch is instead of following the outline's every
                        // step, with all it holds.
                        Item {
                            id: body
                            readonly property bool follows: !controller.outlineCutsContent
                                                            || closedContent.visible || glow.visible
                            x: follows ? notch.x : settledNotch.x
                            width: follows ? shape.width : settledNotch.width
                            height: follows ? shape.height : container.targetHeight
                            // Cut to the outline by the window's shape where it is cut so.
                            clip: !root.effectsAvailable && !controller.outlineCutsContent
                            layer.enabled: root.effectsAvailable
                            layer.effect: ShaderEffect {
                                readonly property var maskSource: mask
                                fragmentShader: "qrc:/qt/qml/Tindral/Duviv/shaders/notchmask.frag.qsb"
                            }

                            // The inner layout, where `zone` is.
                            Item {
                                id: inner
                                x: container.innerInset
                                y: 0
                                width: Math.max(0, body.width - 2 * x)
                                height: Math.max(0, body.height - controller.edgePadding)

                                // The closed notch's content: the top row and the sneak row.
                                ClosedNotchContent {
                                    id: closedContent
                                    vm: root.vm
                                    isHovering: controller.isHovering
                                    gestureProgress: controller.gestureProgress
                                    // The open panel draws the header row.
                                    showsHeaderRow: false
                                    visible: !controller.isOpen && openPanel.presence === 0
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: 0
                                    width: container.closedContentWidth
                                    height: container.closedContentHeight
                                }

                                // The open panel: header row and page. It stays on screen while it
                                // fades its page out after closing. Loaded by address once it is
                                // prepared (a moment after start) or opened, then kept: the closed
                                // notch's first frame neither compiles nor builds it.
                                // Held still where the panel is once the notch has settled,
                                // where the window is cut to the outline (see settledNotch).
                                Loader {
                                    id: openPanel
                                    parent: controller.outlineCutsContent ? settledNotch : inner
                                    active: controller.prepareOpenPanel || controller.isOpen || presence > 0
                                    source: "qrc:/qt/qml/Tindral/Duviv/OpenPanel.qml"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    y: 0
                                    width: container.openContentWidth
                                    // Whether it is on screen (1) or gone (0): it comes at once
                                    // and goes once its page has faded out; nothing reads the
                                    // values between, so none are set at each step.
                                    property real presence: controller.isOpen ? 1 : 0
                                    Behavior on presence {
                                        enabled: openPanel.presence > 0.5
                                        SequentialAnimation {
                                            PauseAnimation { duration: Spring.durationMs(0.35, 1.0) }
                                            PropertyAction {}
                                        }
                                    }
                                    visible: presence > 0
                                    onLoaded: {
                                        item.vm = Qt.binding(() => root.vm)
                                        item.gestureProgress = Qt.binding(() => controller.gestureProgress)
                                        item.prepared = Qt.binding(() => controller.prepareOpenPanel)
                                        item.transitioning = Qt.binding(() => shape.resizing)
                                        item.pageStage = pageStage
                                        item.stillPanel = Qt.binding(() => controller.outlineCutsContent)
                                        item.outlineOpening = Qt.binding(() => controller.outlineOpening)
                                        item.outline = shape
                                    }
                                }
                            }
                        }

                        // Where the open panel is once the notch has settled at its target size
                        // (centred, as in body and inner above; at the open notch's size for as
                        // long as the panel is on screen): the panel's page area stands here,
                        // still while the outline moves. It is seen only once the notch is still,
                        // where the panel then is; while a picture of it in the panel stands in
                        // for it, the stage waits out of the scene (see PageStage), its items
                        // still shown to the picture, and transparent should input bring it back
                        // meanwhile. It is not hidden then: the items of a hidden item are not
                        // laid out, and a page changed while the panel was closed would be
                        // pictured as it was left. Once the panel has faded out, the stage waits
                        // in `stageAside`.
                        Item {
                            id: settledNotch
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 0
                            width: container.settledWidth
                            PageStage {
                                id: pageStage
                                place: settledNotch
                                aside: stageAside
                                shown: openPanel.visible && openPanel.item !== null && openPanel.item.pageAreaOnScreen
                                pictured: openPanel.item !== null && openPanel.item.pageAreaPictured
                                x: (settledNotch.width - width) / 2
                                y: 0
                                width: container.openContentWidth
                            }
                        }
                        // Never shown: what waits here leaves the renderer's tree (a hidden item
                        // left where it was stays in it, and is walked at every frame).
                        Item {
                            id: stageAside
                            visible: false
                        }
                    }

                    // The outline's overlays, over the content; following the body only while
                    // one of them is shown.
                    Item {
                        readonly property bool follows: glow.visible || topEdgeLine.visible
                        x: follows ? body.x : 0
                        width: follows ? body.width : 0
                        height: follows ? body.height : 0

                        // The idle face's glow along the outline.
                        Item {
                            id: glow
                            // Follows the outline only while it is shown.
                            width: visible ? body.width : 0
                            height: visible ? body.height : 0
                            visible: controller.showsQuibPeek
                            enabled: false
                            DuvivShadowItem {
                                anchors.fill: parent
                                anchors.margins: -margin
                                blurRadius: 12
                                strokeWidth: 1.6
                                color: Qt.rgba(0, 0, 1, 0.75)
                                topCornerRadius: glow.visible ? shape.topCornerRadius : 0
                                bottomCornerRadius: glow.visible ? shape.bottomCornerRadius : 0
                            }
                            DuvivShadowItem {
                                anchors.fill: parent
                                anchors.margins: -margin
                                blurRadius: 5
                                strokeWidth: 1.6
                                color: Qt.rgba(0, 1, 1, 0.9)
                                topCornerRadius: glow.visible ? shape.topCornerRadius : 0
                                bottomCornerRadius: glow.visible ? shape.bottomCornerRadius : 0
                            }
                            DuvivShapeItem {
                                id: glowOutline
                                anchors.fill: parent
                                color: "transparent"
                                strokeWidth: 1.6
                                strokeGradient: [Qt.rgba(0, 1, 1, 0.95), Qt.rgba(0, 0, 1, 1), Qt.rgba(0, 1, 1, 0.9)]
                                topCornerRadius: glow.visible ? shape.topCornerRadius : 0
                                bottomCornerRadius: glow.visible ? shape.bottomCornerRadius : 0
                            }
                        }

                        // A line of the body colour along the top edge, between the two top curves.
                        Rectangle {
                            id: topEdgeLine
                            visible: !controller.outlineCutsContent
                            // Not following the outline while hidden.
                            x: visible ? shape.topCornerRadius : 0
                            y: 0
                            width: visible ? Math.max(0, shape.width - 2 * shape.topCornerRadius) : 0
                            height: visible ? Math.min(1, shape.height) : 0
                            color: controller.backgroundColor
                        }
                    }
                }
            }
        }

        // The nearly invisible strip that continues the closed notch down to the lower
        // edge of the menu bar.
        Rectangle {
            id: topOffsetStrip
            z: 1
            visible: controller.closedTopOffset > 0
            anchors.horizontalCenter: parent.horizontalCenter
            // Not following the outline's every step while hidden.
            y: visible ? notch.height : 0
            width: controller.closedActivityWidth
            height: controller.closedTopOffset
            color: Qt.rgba(0, 0, 0, 0.01)
        }
    }

    // The window's input region follows the drawn notch: the controller follows these items.
    Component.onCompleted: controller.followOutline(shape, notch, column, topOffsetStrip, root)
}
