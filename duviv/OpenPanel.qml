import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Duviv

// The open panel's inner layout: the header row across the top and, under it while the
// panel is open, the page area — the current page framed with the home dock, the header
// search laid over its top edge — filling the height the view model holds. The rules live
// in PageRouter (page table, sizes, fading, search overlay) and PanelHeightFitter (fits
// the panel's height to the page); this file only lays out.
//   OpenPanel { vm: root.vm; width: innerWidth; gestureProgress: root.gestureProgress }
// Its height is the header row, 8, and the page area; the container puts 12 under it.
// `heightFitter.fitting` is true while a fitted height is being applied, with the spring
// in `heightFitter.springResponse` / `springDampingFraction`.
Item {
    id: panel

    property var vm: null
    // Progress of a running swipe on the notch; fades the page area (to 0.7 at most).
    property real gestureProgress: 0
    // Whether the header row is made while the panel is closed (see below).
    property bool prepared: true
    // Whether the notch around the panel is changing size (its opening or closing spring):
    // the page area is then drawn once into a layer and only that picture is moved, scaled
    // and faded, instead of laying out and drawing the page again at every frame.
    property bool transitioning: false

    // Where the page area stands, when not in the panel itself: an item that does not move
    // while the notch changes size, placed where the panel is once the notch is still (the
    // page area is shown directly only then). The page area's many items are then not
    // walked again by the renderer at each frame of the notch's springs, as everything
    // inside a moving or resized clip is.
    property Item pageStage: null

    // Whether the panel is held still while the notch changes size, the window's shape cutting
    // it to `outline` (a DuvivShapeItem): the page area is then pictured only while it comes
    // in or leaves, the picture drawn only inside the outline.
    property bool stillPanel: false
    property Item outline: null
    // Whether the outline is still on the spring the panel's opening began. Where the panel
    // is held still, the picture of the page area that came in stays until the outline is
    // still, upright and uncut (the window's shape cuts it): a still picture costs nothing
    // at the frames of the outline's last settling, where the page area itself would be
    // walked again at each.
    property bool outlineOpening: false
    // The body's colour there, which the page area and its picture lie on.
    readonly property color bodyColor: outline ? outline.color : "black"

    // Whether the page area is on screen: while the panel is open, and while it leaves.
    readonly property bool pageAreaOnScreen: pageArea.onScreen
    // Whether a picture of the page area stands in for it (see pageEntrance).
    readonly property bool pageAreaPictured: pageEntrance.active
    // Whether that picture is moving (scaled, faded and cut by the outline at each frame): it
    // then stands still, upright and uncut, through the opening's last settling.
    readonly property bool pageAreaPictureMoving: pageEntrance.active && pageEntrance.entering

    readonly property alias router: router
    readonly property alias heightFitter: fitter
    readonly property bool isOpen: vm ? vm.isOpen : false

    implicitWidth: 568
    implicitHeight: router.headerHeight + (pageArea.onScreen ? 8 + router.pageAreaHeight : 0)

    PageRouter {
        id: router
        vm: panel.vm
        active: panel.isOpen
        gestureProgress: panel.gestureProgress
        onPageChanged: if (pageArea.shell) pageArea.shell.scrollToTop()
    }

    PanelHeightFitter {
        id: fitter
        vm: panel.vm
        active: router.active
        pageHost: host
    }

    // The header row: made once the panel is shown or `prepared` (a moment after start),
    // then kept; the closed notch's first frame does not wait for it.
    Loader {
        id: header
        z: 2
        width: panel.width
        height: router.headerHeight
        active: panel.prepared || panel.isOpen || panel.visible
        sourceComponent: OpenHeader {
            vm: panel.vm
        }
    }
    // The header while its wings fade in or out (drawn again at every frame then), else null.
    readonly property Item fadingHeader: header.item !== null && header.item.wingsFading ? header : null

    Item {
        id: pageArea
        parent: panel.pageStage ? panel.pageStage : panel

        // Comes in scaled from 0.8 about its top centre and fading in; leaves the same way
        // (drawn so by pageEntrance below).
        property real shown: panel.isOpen ? 1 : 0
        Behavior on shown {
            NumberAnimation {
                duration: Spring.durationMs(0.35, 1.0)
                easing: Spring.easing(0.35, 1.0)
            }
        }
        // Leaving, it is gone within a hundredth of its end: a hundredth of the page's light
        // over the body's colour is not seen, and the last frames of its going then draw no
        // picture.
        readonly property bool onScreen: panel.isOpen || shown > 0.01

        z: 1
        y: router.headerHeight + 8
        width: panel.width
        height: router.pageAreaHeight
        visible: onScreen
        enabled: panel.isOpen
        clip: true
        opacity: router.pageOpacity

        // Where the panel is held still, the page area lies on the body's colour (see
        // `stillPanel`): its picture is then opaque, and the software renderer copies an
        // opaque picture at each frame of the coming and going instead of blending every
        // pixel with what lies under it. On that ground it looks the same.
        Rectangle {
            anchors.fill: parent
            z: -1
            visible: panel.stillPanel
            color: panel.bodyColor
        }

        // The page frame with the tool dock or rail (the home folder's), the page handed to it.
        Loader {
            id: shellLoader
            anchors.fill: parent
            source: router.pageShellSource
            onLoaded: {
                item.scrollable = Qt.binding(() => router.scrollable)
                item.dockVertical = Qt.binding(() => router.dockVertical)
                item.naturalHeight = Qt.binding(() => host.naturalHeight)
                item.page = host
            }
        }
        readonly property Item shell: shellLoader.item

        PageHost {
            id: host
            width: pageArea.shell ? pageArea.shell.pageWidth : pageArea.width
            height: pageArea.shell ? pageArea.shell.pageHeight : pageArea.height
            page: pageArea.onScreen ? router.currentView : ""
            vm: panel.vm
            darkMode: router.darkMode
        }

        // The header search, over every page but home; slides in from the top edge.
        Item {
            id: searchOverlay

            property real shown: router.searchOverlayVisible ? 1 : 0
            Behavior on shown {
                NumberAnimation {
                    duration: Spring.durationMs(0.2, 1.0)
                    easing: Spring.easing(0.2, 1.0)
                }
            }

            z: 5
            width: parent.width
            height: searchLoader.item ? searchLoader.item.implicitHeight + 8 : 0
            y: -height * (1 - shown)
            opacity: shown
            visible: shown > 0

            Rectangle {
                anchors.fill: parent
                color: router.darkMode ? "black" : "white"
            }

            Loader {
                id: searchLoader
                width: parent.width
                active: router.searchOverlayVisible || searchOverlay.shown > 0
                source: router.searchFieldSource
                onLoaded: {
                    const field = item
                    const values = {
                        placement: "homeHero",
                        coordinator: panel.vm ? panel.vm.coordinator : null,
                        query: "",
                        highlighted: 0,
                        rowHeight: 25,
                        maxVisibleRows: 4,
                        darkMode: router.darkMode
                    }
                    for (const name in values) {
                        if (name in field)
                            field[name] = values[name]
                    }
                    if (field.dismissed)
                        field.dismissed.connect(router.dismissSearch)
                    field.forceActiveFocus()
                }
            }
        }
    }

    // The page area while the panel comes and goes (see `transitioning`) or the page area
    // itself comes in or leaves: a picture of it, drawn once and then only scaled and faded,
    // stands in for it. The page area itself stays where it is, unscaled, so neither it nor
    // the page in it is laid out, walked or drawn again at every frame; once all is still,
    // it is shown directly again (sharp, and its own changes cost no picture). The picture
    // the page area came in with is kept, not drawn, while it is shown, and it leaves with
    // that picture unless the page changed meanwhile (the layer hears of every change below
    // the page area and takes it again only then): an unchanged page is not drawn again to
    // leave. None is kept while the panel is closed: one kept then drew a page kept hidden
    // meanwhile as nothing.
    // The picture stands in from the first frame of a coming or going; within a hundredth of
    // its end the coming in is not seen to move, and the page area is shown as it stands, or,
    // where the panel is held still, once the opening's outline is still (see
    // `outlineOpening`): meanwhile the picture stands upright and uncut, its fading cover gone.
    DuvivOutlineFrame {
        id: entranceFrame
        objectName: "pageEntranceFrame"
        z: 1
        outline: panel.stillPanel && pageEntrance.entering ? panel.outline : null
        clip: panel.stillPanel && pageEntrance.entering
        visible: pageEntrance.active

        // Where the page area stands, whatever the frame's place (kept so by the frame).
        holds: pageEntrance
        holdsAt: Qt.point(pageArea.x, pageArea.y)

        Item {
            id: pageEntrance
            readonly property bool entering: !panel.isOpen || pageArea.shown < 0.99
            readonly property bool active: pageArea.onScreen
                                           && ((panel.transitioning && (!panel.stillPanel || panel.outlineOpening))
                                               || entering)
            width: pageArea.width
            height: pageArea.height
            opacity: panel.stillPanel ? 1 : pageArea.shown   // (see fadeCover)
            // About its top centre.
            transformOrigin: Item.Top
            scale: pageEntrance.entering ? 0.8 + 0.2 * pageArea.shown : 1
            Loader {
                anchors.fill: parent
                active: pageArea.onScreen
                sourceComponent: Item {
                    readonly property bool software: GraphicsInfo.api === GraphicsInfo.Software
                    ShaderEffectSource {
                        id: taken
                        // The software renderer would draw this item's own picture again at
                        // every frame, moving or not: there it only takes the picture, upright,
                        // and the DuvivPicture below draws it.
                        width: parent.software ? 0 : parent.width
                        height: parent.software ? 0 : parent.height
                        sourceItem: pageArea
                        textureMirroring: parent.software ? ShaderEffectSource.NoMirroring
                                                          : ShaderEffectSource.MirrorVertically
                        // Filtered where a graphics card draws it; the software renderer samples
                        // the nearest pixel, which costs a third as much at each frame of the
                        // coming and going and is not seen in its motion.
                        smooth: !parent.software
                        // Where the page area stands on a stage, the stage hides it meanwhile
                        // (see PageStage); hiding it here as well would go over all its items
                        // at every coming and going.
                        hideSource: pageEntrance.active && !panel.pageStage
                    }
                    DuvivPicture {
                        anchors.fill: parent
                        visible: parent.software
                        source: parent.software ? taken : null
                        smooth: false
                        // (see fadeCover)
                        coverColor: panel.bodyColor
                        coverOpacity: fadeCover.shown ? fadeCover.opacity : 0
                    }
                }
            }
            // Where the panel is held still, the picture is drawn at full opacity and faded
            // by a cover of the body's colour over it instead: on that ground of one colour the
            // two give the same pixels (a·picture + (1 − a·its alpha)·ground), and the
            // software renderer draws a scaled picture at full opacity with its cover, each
            // pixel worked out once (see DuvivPicture), for less than the scaled picture with
            // an opacity. Where a graphics card draws, the cover is this fill over the picture,
            // with a pixel to spare all round (see DuvivFadeCover).
            DuvivFadeCover {
                id: fadeCover
                readonly property bool shown: panel.stillPanel && pageEntrance.entering
                x: -1
                y: -1
                width: pageEntrance.width + 2
                height: pageEntrance.height + 2
                bandHeight: Math.max(1, Math.floor(80 / Math.max(1, Screen.devicePixelRatio)))
                visible: shown && GraphicsInfo.api !== GraphicsInfo.Software
                opacity: 1 - pageArea.shown
                color: panel.bodyColor
            }
        }
    }
}
