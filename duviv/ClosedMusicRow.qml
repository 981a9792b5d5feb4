import QtQuick
import Tindral.Duviv

// The closed notch's music row, in either form (`inlineForm`, given when it is loaded),
// loaded by address as ClosedGreetingRow is.
MusicLiveActivity {
    property ClosedNotchModel notch: null

    closedWidth: notch.closedWidth
    closedHeight: notch.closedHeight
    gestureProgress: notch.gestureProgress
}
