import QtQuick
import Tindral.Settings

// A pane whose settings come with later work: its title only.
PaneScaffold {}
