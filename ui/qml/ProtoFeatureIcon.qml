import QtQuick
import Tindral.Shell
import Tindral.Ui

// A page's icon as a small application-like tile (DuvivFeatureIcon holds the rules):
//   ProtoFeatureIcon { view: "timers"; size: 28 }
// The tile is `size` square; the drawn tile is 0.8 of it, centred.
Item {
    id: icon

    property string view: "home"
    property real size: 28

    implicitWidth: size
    implicitHeight: size

    DuvivFeatureIcon {
        id: model
        view: icon.view
        size: icon.size
    }

    Image {
        anchors.centerIn: parent
        visible: model.hasAppIcon
        width: model.tileSide
        height: model.tileSide
        sourceSize.width: Math.ceil(width * 2)
        sourceSize.height: Math.ceil(height * 2)
        source: model.hasAppIcon ? model.appIconSource : ""
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    Rectangle {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: model.shadowOffsetY
        visible: !model.hasAppIcon
        width: model.tileSide + 2 * model.shadowRadius
        height: width
        radius: model.cornerRadius + model.shadowRadius
        color: Qt.rgba(0, 0, 0, 0.18)
    }
    Rectangle {
        anchors.centerIn: parent
        visible: !model.hasAppIcon
        width: model.tileSide
        height: model.tileSide
        radius: model.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: model.gradientTop }
            GradientStop { position: 1; color: model.gradientBottom }
        }
        Text {
            anchors.centerIn: parent
            visible: model.glyphIsEmoji
            text: model.glyphText
            textFormat: Text.PlainText
            font.pixelSize: model.glyphPointSize
        }
        Symbol {
            anchors.centerIn: parent
            visible: !model.glyphIsEmoji
            name: model.symbol
            color: "white"
            size: model.glyphPointSize
        }
    }
}
