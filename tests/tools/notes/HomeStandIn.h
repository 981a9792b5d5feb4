/*
 * Writes a small QML module to disk so that a page importing Tindral.Home can load without the
 * real one. The qmldir names the types, and each has a file written beside it. The engine finds
 * them only if the given root is among its import paths.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace tindral::test {

// The page's neighbours from the home module, reduced to what the page asks of them: the
// page's own parts are the real ones.
inline void writeHomeStandIn(const QString& root)
{
    // The folders mirror the module's dotted name, which is how the QML engine looks it up.
    const QString folder = root + QStringLiteral("/Tindral/Home");
    QDir().mkpath(folder);
    const auto put = [&](const QString& name, const QByteArray& text) {
        QFile f(folder + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    put(QStringLiteral("qmldir"), "module Tindral.Home\nsingleton PanelPalette 1.0 PanelPalette.qml\n"
                                  "ProtoHeader 1.0 ProtoHeader.qml\nHomeTileButtonStyle 1.0 HomeTileButtonStyle.qml\n"
                                  "DashedOutline 1.0 DashedOutline.qml\nRoundedHitShape 1.0 RoundedHitShape.qml\n");
    // Accepts every point, so clicks are not limited by the rounded corners.
    put(QStringLiteral("RoundedHitShape.qml"), "import QtQuick\nQtObject { property real width; property real height\n"
                                               " property real radius\n function contains(point) { return true } }\n");
    put(QStringLiteral("PanelPalette.qml"), "pragma Singleton\nimport QtQuick\nQtObject {\n"
                                            " property bool dark: true\n property color primary: \"white\"\n"
                                            " property color tertiaryFill: Qt.rgba(1, 1, 1, 0.12)\n"
                                            " property color panelBackground: \"black\"\n property color windowBackground: \"black\"\n"
                                            " function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }\n}\n");
    // The Loader creates the page's trailing component; without it those controls would not exist
    // to be found or clicked.
    put(QStringLiteral("ProtoHeader.qml"), "import QtQuick\nItem {\n property string view\n property Component trailing\n"
                                           " property bool darkMode\n height: 24\n"
                                           " Loader { anchors.right: parent.right; sourceComponent: trailing }\n}\n");
    put(QStringLiteral("HomeTileButtonStyle.qml"), "import QtQuick.Controls\nAbstractButton {}\n");
    put(QStringLiteral("DashedOutline.qml"), "import QtQuick\nItem { property real radius; property color color }\n");
}

} // namespace tindral::test
