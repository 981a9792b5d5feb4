import QtQuick
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The revenue page: a sample dashboard of fixed figures (nothing is fetched or stored) made
// of the page blocks — header, provider pills, three stat tiles and three transactions.
Item {
    id: page

    property var vm: null
    property bool darkMode: true
    property bool isDuvivMeasuring: false

    implicitWidth: 568
    // Its natural height: the header, 8, and the whole body (which scrolls when cut short).
    implicitHeight: headerRow.implicitHeight + 8 + body.implicitHeight + 6

    Column {
        id: column
        x: 4
        width: page.width - 8
        spacing: 8

        ProtoHeader {
            id: headerRow
            width: parent.width
            view: "revenue"
            darkMode: page.darkMode
        }

        Flickable {
            id: scroller
            width: parent.width
            height: Math.max(0, Math.min(body.implicitHeight, page.height - 6 - y))
            contentWidth: width
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            clip: true

            Column {
                id: body
                width: scroller.width
                spacing: 8

                Row {
                    spacing: 6
                    Repeater {
                        model: [["Stripe", true], ["Polar", false], ["Dodo", false], ["Lemon", false]]
                        ProtoPill {
                            required property var modelData
                            text: modelData[0]
                            selected: modelData[1]
                            darkMode: page.darkMode
                        }
                    }
                }
                Row {
                    id: tiles
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: [["Today", "$482", "+12% mock"], ["MRR", "$8.4k", "+3.1% mock"], ["Orders", "36", "mock"]]
                        ProtoStatTile {
                            required property var modelData
                            width: (tiles.width - 2 * tiles.spacing) / 3
                            label: modelData[0]
                            value: modelData[1]
                            sub: modelData[2]
                            darkMode: page.darkMode
                        }
                    }
                }
                ProtoSectionTitle {
                    text: "Transactions — mock"
                }
                Column {
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: [["creditcard", "Pro plan — Maya Lindqvist", "Stripe · 2m ago", "+$49"],
                                ["bolt.fill", "Lifetime — Jonas Ferreira", "Polar · 1h ago", "+$149"],
                                ["cart", "Add-on — Studio", "Dodo · 3h ago", "+$19"]]
                        ProtoMockRow {
                            required property var modelData
                            width: parent.width
                            icon: modelData[0]
                            title: modelData[1]
                            sub: modelData[2]
                            trailing: modelData[3]
                            tint: "#8e8e93"
                            darkMode: page.darkMode
                        }
                    }
                }
            }
        }
    }
}
