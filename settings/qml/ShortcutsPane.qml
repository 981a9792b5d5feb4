import QtQuick
import QtQuick.Layouts
import Tindral.Settings

// Four of the global shortcuts, each with its recorder.
PaneScaffold {
    title: "Shortcuts"

    FormSection {
        title: "Media"
        footer: "Sneak Peek shows the media title and artist under the notch for a few seconds."
        footerAlignment: Text.AlignRight
        ShortcutRecorderField { name: "toggleSneakPeek" }
    }
    FormSection {
        footer: "Quick Launcher opens the notch with search focused. Ctrl+K also works while the notch is open."
        footerAlignment: Text.AlignRight
        ShortcutRecorderField { name: "toggleDuvivOpen" }
        ShortcutRecorderField { name: "openQuickLauncher" }
        ShortcutRecorderField { name: "clipboardHistoryPanel" }
    }
}
