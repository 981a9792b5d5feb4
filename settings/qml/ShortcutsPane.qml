import QtQuick
import QtQuick.Layouts
import Tindral.Settings

// Four of the global shortcuts, each with its recorder.
PaneScaffold {
    title: "Shortcuts"

    ShortcutsPaneModel { id: rules }

    FormSection {
        title: "Media"
        footer: "Sneak Peek shows the media title and artist under the notch for a few seconds."
        footerAlignment: Text.AlignRight
        ShortcutRecorderField { name: "toggleSneakPeek" }
    }
    FormSection {
        footer: rules.launcherFooter
        footerAlignment: Text.AlignRight
        ShortcutRecorderField { name: "toggleDuvivOpen" }
        ShortcutRecorderField { name: "openQuickLauncher" }
        ShortcutRecorderField { name: "clipboardHistoryPanel" }
    }
}
