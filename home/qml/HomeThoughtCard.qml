import QtQuick
import QtQuick.Controls as Controls
import Tindral.Platform
import Tindral.Shell
import Tindral.Ui
import Tindral.Home

// The day's quotation, and under it the current suggestion, else the wellness reminder,
// else a line about the next event or the time of day.
Column {
    id: card
    spacing: 6

    HomeThoughtModel { id: model }

    HomeSurface {
        width: card.width
        cornerRadius: 12
        padding: 8
        implicitHeight: quote.implicitHeight + 16

        Column {
            id: quote
            width: parent.width
            spacing: 3
            Text {
                text: "THOUGHT OF THE DAY"
                color: "gray"
                font.family: "Geist"
                font.weight: Font.DemiBold
                font.pixelSize: 9
                font.letterSpacing: 0.6
            }
            Text {
                id: quoteText
                width: parent.width
                text: model.quote
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: PanelPalette.primary
                font.family: "Geist"
                font.weight: Font.Medium
                font.pixelSize: 11
                HoverHandler { id: quoteHover }
                Controls.ToolTip.visible: quoteHover.hovered
                Controls.ToolTip.text: "— " + model.attribution
            }
        }
    }

    ReminderBubble {
        width: card.width
        icon: model.icon
        text: model.text

        ReminderActionButton {
            visible: model.actionTitle.length > 0
            title: model.actionTitle
            onClicked: model.action()
        }
        ReminderCloseButton {
            visible: model.hasClose
            done: model.closeIsDone
            onClicked: model.close()
        }
    }
}
