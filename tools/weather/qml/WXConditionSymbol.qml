import QtQuick
import Tindral.Shell
import Tindral.Weather

// A condition symbol in its colours: sun and moon warm, rain and snow blue, clouds white.
Symbol {
    property string symbolName
    name: symbolName
    color: WeatherSymbols.tint(symbolName)
}
