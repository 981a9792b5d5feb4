// What the settings window says and where it is asked to open: the panes in this desktop's
// words, the switches of facilities this desktop lacks shown disabled with their reason, the
// shortcut footer naming the key in force, and the panes the other features ask for.
#include "TestSupport.h"

#include "home/CalendarHub.h"
#include "platform/KeyboardShortcuts.h"
#include "settings/AdvancedPaneModel.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/SettingsViewState.h"
#include "settings/SettingsWindowController.h"
#include "settings/ShortcutsPaneModel.h"
#include "settings/UpdateController.h"
#include "shell/GlobalShortcutNames.h"
#include "shell/ShellServices.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace tindral;

namespace {

// Gives each test a settings window and a shortcut service of its own, with helpers that read the
// panes through the item tree as a user would see them.
class SettingsWindowWords : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        SettingsWindowController::setEngine(&engine);
        SettingsWindowController::resetForTesting();
        KeyboardShortcuts::setShared(&service);
        // Declared before any window opens, so the shortcuts pane finds the default key
        // combinations when it is built.
        shortcuts::declareGlobalShortcuts(service);
    }
    void TearDown() override
    {
        // The window is removed while the engine and the shortcut service still exist, and only
        // then are the shared pointers to these members cleared.
        SettingsWindowController::resetForTesting();
        SettingsWindowController::setEngine(nullptr);
        KeyboardShortcuts::setShared(nullptr);
        ShellFixture::TearDown();
    }
    // Runs the pending work before returning, so callers see the window after its opening has
    // settled. The result is null when no window was made, which callers check first.
    QQuickWindow* open(SettingsPane pane)
    {
        SettingsWindowController& controller = SettingsWindowController::shared();
        controller.showSettings(pane);
        clock.runPending();
        return controller.window();
    }
    static QQuickItem* paneItem(QQuickWindow* window, const QString& tag)
    {
        // Gives null both when the loader is missing and when its pane has not been built.
        QQuickItem* loader = find(window->contentItem(), QStringLiteral("pane:") + tag);
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    static QQuickItem* find(QQuickItem* in, const QString& name)
    {
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Every text a pane shows or offers: its texts and its pickers' entries.
    static void texts(QQuickItem* in, QStringList& out)
    {
        // Goes through the whole subtree without looking at visibility, so texts that are hidden
        // at the moment are collected too.
        for (QQuickItem* child : in->childItems()) {
            const QVariant text = child->property("text");
            // The textFormat property marks an item that draws text itself. A control that merely
            // has a text property is passed over here, but its children are still visited.
            if (text.typeId() == QMetaType::QString && child->metaObject()->indexOfProperty("textFormat") >= 0)
                out << text.toString();
            const QVariant model = child->property("model");
            // A displayText property marks a picker, whose entries are read from its model because
            // they need not exist as items while it is closed.
            if (child->metaObject()->indexOfProperty("displayText") >= 0 && model.isValid()) {
                for (const QVariant& entry : model.toList())
                    out << entry.toString();
                // A list may convert in both ways and then be added twice. The callers only search
                // the result, so repeats do no harm.
                out << model.toStringList();
            }
            texts(child, out);
        }
    }
    // The row of a label: the switch in it and its note.
    struct Row {
        // Null means that no switch was found, and the callers test this before they use the row.
        QQuickItem* control = nullptr;
        QString note;
    };
    static Row row(QQuickItem* in, const QString& label)
    {
        for (QQuickItem* child : in->childItems()) {
            // The label alone is not enough, since an item without a note property could carry the
            // same one.
            if (child->property("label").toString() == label && child->metaObject()->indexOfProperty("note") >= 0) {
                Row r;
                r.note = child->property("note").toString();
                // The note counts only if its text item is visible and shows the same words.
                // Otherwise it is replaced by a marker, and the comparison with the expected note
                // fails.
                QQuickItem* noteText = find(child, QStringLiteral("rowNote"));
                if (!noteText || !noteText->isVisible() || noteText->property("text").toString() != r.note)
                    r.note = QStringLiteral("(not shown)");
                // Held in a std::function because the lambda has to call itself; it returns the
                // first descendant that has a checked property.
                std::function<QQuickItem*(QQuickItem*)> control = [&](QQuickItem* i) -> QQuickItem* {
                    for (QQuickItem* c : i->childItems()) {
                        if (c->metaObject()->indexOfProperty("checked") >= 0)
                            return c;
                        if (QQuickItem* f = control(c))
                            return f;
                    }
                    return nullptr;
                };
                r.control = control(child);
                return r;
            }
            // A nested result is accepted only when it has a switch, so a matching label without
            // one does not end the search among the remaining children.
            Row r = row(child, label);
            if (r.control)
                return r;
        }
        return {};
    }

    QQmlEngine engine;
    KeyboardShortcuts service;
};

} // namespace

TEST_F(SettingsWindowWords, NoPaneShowsAnotherPlatformsWords)
{
    QQuickWindow* window = open(SettingsPane::general);
    ASSERT_NE(window, nullptr) << diagnostics.lines.join('\n').toStdString();
    auto* view = window->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);
    // "Mac\b" matches "Mac" but not "macro". "Dock" has no such boundary, so "docked" would be
    // reported as well. Case is ignored throughout.
    const QRegularExpression foreign(QStringLiteral("menu ?bar|System Settings|Finder|Keychain|Apple Music|⌘|Mac\\b|Dock"),
                                     QRegularExpression::CaseInsensitiveOption);
    // Collects the finds from all the panes, so a single failure lists each of them with its pane.
    QStringList found;
    for (const QString& tag : SettingsViewState::sidebarTabs()) {
        // Selecting a tab builds its pane at once, which is why the item can be fetched on the
        // next line without waiting.
        view->setSelectedTab(tag);
        QQuickItem* pane = paneItem(window, tag);
        ASSERT_NE(pane, nullptr) << tag.toStdString();
        QStringList shown;
        texts(pane, shown);
        for (const QString& t : shown)
            if (foreign.match(t).hasMatch())
                found << tag + QStringLiteral(": ") + t;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();

    // The stored height modes keep their values; the pickers name this desktop's panel.
    EXPECT_EQ(GeneralSettingsModel::heightModeTitles(false),
              QStringList({"Match panel height", "Match real notch height", "Custom height"}));
    // The stored value keeps its old name, matchMenuBar, while the title shown for it reads "Match
    // panel height". Renaming the value would lose the choice already stored.
    const QString panelHeight = rawValue(WindowHeightMode::matchMenuBar);
    EXPECT_EQ(GeneralSettingsModel::heightModeValue(false, 0), panelHeight);
    // The same stored value is at index 0 when the flag is false and at index 1 when it is true,
    // so an index must be converted with the flag of its own picker.
    EXPECT_EQ(GeneralSettingsModel::heightModeIndex(true, panelHeight), 1);
}

TEST_F(SettingsWindowWords, SwitchesOfFacilitiesThisDesktopLacksAreDisabledAndSaySo)
{
    QQuickWindow* window = open(SettingsPane::general);
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<SettingsViewState*>();
    struct Case {
        const char* pane;
        const char* label;
        QString note;
        const char* key;
    };
    // The expected notes come from the models themselves, so this checks that the pane shows them;
    // their wording is checked only by its beginning.
    const Case cases[] = {
        {"General", "Enable haptic feedback", GeneralSettingsModel::hapticsNote(), "enableHaptics"},
        {"Advanced", "Show notch on lock screen", AdvancedPaneModel::lockScreenNote(), "showOnLockScreen"},
        {"Advanced", "Hide from screen recording", AdvancedPaneModel::screenRecordingNote(), "hideFromScreenRecording"},
    };
    for (const Case& c : cases) {
        view->setSelectedTab(c.pane);
        QQuickItem* pane = paneItem(window, c.pane);
        ASSERT_NE(pane, nullptr);
        const Row r = row(pane, c.label);
        ASSERT_NE(r.control, nullptr) << c.label;
        EXPECT_FALSE(r.control->isEnabled()) << c.label;
        EXPECT_EQ(r.note, c.note) << c.label;
        EXPECT_TRUE(r.note.startsWith("This desktop")) << c.label;
        // The stored key stays as it was and is still what the switch shows.
        store->setObject(c.key, true);
        EXPECT_TRUE(r.control->property("checked").toBool()) << c.label;
    }

    // Without a release feed the automatic-update switches are disabled; the reason is the
    // one "Check for Updates…" has.
    view->setSelectedTab("About");
    QQuickItem* about = paneItem(window, "About");
    ASSERT_NE(about, nullptr);
    UpdateController* updater = SettingsWindowController::effectiveUpdater(nullptr);
    // A precondition: with a working feed the switches would be enabled, and the checks below
    // would mean nothing.
    ASSERT_FALSE(updater->isStarted());
    for (const char* label : {"Automatically check for updates", "Automatically download updates"}) {
        const Row r = row(about, label);
        ASSERT_NE(r.control, nullptr) << label;
        EXPECT_FALSE(r.control->isEnabled()) << label;
    }
    QStringList shown;
    texts(about, shown);
    EXPECT_TRUE(shown.contains(updater->unavailableReason())) << shown.join('|').toStdString();
    EXPECT_FALSE(find(about, "checkForUpdates")->isEnabled());
}

TEST_F(SettingsWindowWords, TheShortcutsFooterNamesTheSearchKeyInForce)
{
    QQuickWindow* window = open(SettingsPane::shortcuts);
    ASSERT_NE(window, nullptr);
    QQuickItem* pane = paneItem(window, "Shortcuts");
    ASSERT_NE(pane, nullptr);
    // Reads the pane anew on each call, so it also sees a text that changed in place. It returns
    // an empty string when no such line exists.
    auto footer = [&] {
        QStringList shown;
        texts(pane, shown);
        for (const QString& t : shown)
            if (t.startsWith("Quick Launcher opens the notch"))
                return t;
        return QString();
    };
    EXPECT_EQ(footer(), "Quick Launcher opens the notch with search focused. Super+K also works while the notch is open.");
    // One source: the search tab's badge and this footer name the same keys.
    EXPECT_TRUE(footer().contains(shortcuts::combinationText(shortcuts::focusDuvivSearch)));
    // The pane stays open and nothing is run in between, so the new keys must reach the footer as
    // soon as they are set.
    service.setCombination(shortcuts::focusDuvivSearch, KeyCombination(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(footer(), "Quick Launcher opens the notch with search focused. Ctrl+Alt+F also works while the notch is open.");
    // This model is made after the change and the pane's before it, so equal texts show that the
    // pane did not keep an old value.
    ShortcutsPaneModel model(service);
    EXPECT_EQ(model.launcherFooter(), footer());
}

TEST_F(SettingsWindowWords, TheCalendarHubsSettingsLinkOpensTheCalendarPane)
{
    // Starts on another pane, so finding Calendar afterwards can only be the work of the link.
    QQuickWindow* window = open(SettingsPane::general);
    ASSERT_NE(window, nullptr);
    auto* view = window->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);
    // The hub is given neither the window nor its view, so the request has to find the open window
    // by itself.
    CalendarHubModel hub;
    hub.openPrivacySettings();
    clock.runPending();
    EXPECT_EQ(view->pane(), "Calendar");
    // The selected tab alone would not prove it; the pane itself also has to be built and visible.
    EXPECT_TRUE(paneItem(window, "Calendar")->isVisible());
}
