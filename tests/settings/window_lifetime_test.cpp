// The settings window's life: its panes are built once and kept while it is open, and a
// closed window goes a while later together with the engine that built it, then comes back
// on the pane it had.
#include "TestSupport.h"

#include "hud/HudSettings.h"
#include "platform/HeapTrimmer.h"
#include "settings/HudPaneModel.h"
#include "settings/SettingsViewState.h"
#include "settings/SettingsWindowController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include "support/QtWaits.h"

using namespace tindral;

namespace {

// Replaces the real heap trim with a counter and gives the controller an engine and a trimmer that
// live as long as one test.
class SettingsWindowLifetime : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        SettingsWindowController::setEngine(&engine);
        // The controller is shared by the whole process, so a window left from an earlier test has
        // to go before this one starts.
        SettingsWindowController::resetForTesting();
        HeapTrimmer::setShared(&trimmer);
        // Counts the calls instead of trimming, so the tests can tell exactly when and how often a
        // trim was asked for.
        trimmer.setTrim([this] { ++trims; });
    }
    void TearDown() override
    {
        // The window goes first, while the engine and the trimmer still exist. After that the
        // shared pointers are cleared, because both objects are members that end with the fixture.
        SettingsWindowController::resetForTesting();
        SettingsWindowController::setEngine(nullptr);
        HeapTrimmer::setShared(nullptr);
        ShellFixture::TearDown();
    }
    // The item the pane's loader holds, once it is built.
    static QQuickItem* paneItem(QQuickWindow* window, const QString& pane)
    {
        // Null has two causes here: there is no loader of that name, or the loader has not built
        // its item yet. The tests use the second to see whether a pane exists.
        QQuickItem* loader = findItem(window->contentItem(), QStringLiteral("pane:") + pane);
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    // By the item tree: the panes' loaders are made by a repeater, not as QObject children.
    static QQuickItem* findItem(QQuickItem* in, const QString& name)
    {
        // Searches depth first and returns the first match; a child's own name is compared before
        // its descendants are.
        for (QQuickItem* child : in->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    QQmlEngine engine;
    HeapTrimmer trimmer;
    int trims = 0;
};

} // namespace

TEST_F(SettingsWindowLifetime, APaneIsBuiltOnceAndKeptHiddenWhileTheWindowLives)
{
    // The panes built ahead pass from one to the next without a binding feeding into itself.
    static QStringList loops;
    // The list is static and would keep entries from an earlier run of this test in the same
    // process.
    loops.clear();
    // The handler must be a plain function, so the lambda captures nothing and can reach the list
    // only because it is static.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QLatin1String("Binding loop")))
            loops << text;
    });
    // Puts the old handler back even when an ASSERT below leaves the test early.
    auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

    SettingsWindowController& controller = SettingsWindowController::shared();
    controller.showSettings(SettingsPane::hud);
    QQuickWindow* window = controller.window();
    ASSERT_NE(window, nullptr) << diagnostics.lines.join('\n').toStdString();
    auto* view = window->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);
    // A QPointer turns null when the pane is destroyed, so the later checks can tell a kept pane
    // from one that was rebuilt.
    QPointer<QQuickItem> hud = paneItem(window, QStringLiteral("HUD"));
    ASSERT_NE(hud, nullptr) << "the shown pane is built at once";
    auto* hudRules = hud->findChild<HudPaneModel*>();
    ASSERT_NE(hudRules, nullptr);
    EXPECT_TRUE(hudRules->isShown());

    view->setSelectedTab(QStringLiteral("Battery"));
    QQuickItem* battery = paneItem(window, QStringLiteral("Battery"));
    ASSERT_NE(battery, nullptr) << "a pane asked for is finished at once";
    EXPECT_TRUE(battery->isVisible());
    ASSERT_FALSE(hud.isNull()) << "the pane left is kept";
    EXPECT_FALSE(hud->isVisible());
    EXPECT_FALSE(hudRules->isShown()) << "a kept pane does not count as shown (no trust monitoring)";

    view->setSelectedTab(QStringLiteral("HUD"));
    // Compares the objects themselves; a pane rebuilt with the same content would fail here.
    EXPECT_EQ(paneItem(window, QStringLiteral("HUD")), hud.data()) << "coming back builds nothing";
    EXPECT_TRUE(hudRules->isShown());

    // Once the window has drawn, the panes not yet shown are made in the background.
    QTRY_VERIFY_WITH_TIMEOUT(paneItem(window, QStringLiteral("Advanced")) != nullptr, 20000);
    // Each pane gets its own 20 seconds, and a timeout names the pane that was not built.
    for (const QString& pane : view->sidebarTabs())
        QTRY_VERIFY2_WITH_TIMEOUT(paneItem(window, pane) != nullptr, qPrintable(pane), 20000);
    // Asked only after the sidebar's panes are all there, so the absence is not just a matter of
    // looking too early.
    EXPECT_EQ(paneItem(window, QStringLiteral("Analytics")), nullptr) << "a pane without a row waits to be asked for";
    // Building a pane in the background must not bring it into view.
    EXPECT_FALSE(paneItem(window, QStringLiteral("Advanced"))->isVisible());
    EXPECT_EQ(paneItem(window, QStringLiteral("HUD")), hud.data());
    EXPECT_TRUE(loops.isEmpty()) << loops.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SettingsWindowLifetime, AClosedWindowGoesWithItsEngineAndComesBackOnItsPane)
{
    SettingsWindowController& controller = SettingsWindowController::shared();
    controller.showSettings(SettingsPane::shortcuts);
    // These pointers do not keep their objects alive; they turn null when the window and its
    // engine are deleted, which is what the steps below watch for.
    QPointer<QQuickWindow> window = controller.window();
    QPointer<QQmlEngine> windowEngine = controller.windowEngine();
    ASSERT_NE(window, nullptr) << diagnostics.lines.join('\n').toStdString();
    ASSERT_NE(windowEngine, nullptr);
    EXPECT_NE(windowEngine.data(), &engine) << "the window has an engine of its own";

    controller.close();
    // One step short of the release delay, so the next single step is the one that deletes the
    // window.
    clock.advance(SettingsWindowController::kReleaseDelay - 1);
    EXPECT_FALSE(window.isNull()) << "kept for a quick reopening";
    clock.advance(1);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(trims, 0) << "nothing is trimmed before the engine has gone";
    // The engine goes later than the window, once the event loop has run, so this has to wait
    // where the window's check did not.
    QTRY_VERIFY(windowEngine.isNull());
    // Runs what is due on the fixture's clock; the first trim is counted only after this.
    clock.runPending();
    EXPECT_EQ(trims, 1) << "the freed heap is handed back once";
    // Half a unit before the late trim. The following step of 1 passes the due time by the other
    // half, so exactness at the boundary does not matter.
    clock.advance(SettingsWindowController::kLateTrimDelay - 0.5);
    EXPECT_EQ(trims, 1);
    clock.advance(1);
    EXPECT_EQ(trims, 2) << "and once more when the threads the engine left have ended";

    // Reopened: a new window and engine, on the pane it had.
    controller.showSettings();
    // No pane was passed this time, so the Shortcuts tab found below must come from what was
    // remembered when the first window closed.
    ASSERT_NE(controller.window(), nullptr);
    ASSERT_NE(controller.windowEngine(), nullptr);
    auto* view = controller.window()->findChild<SettingsViewState*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->selectedTab(), QStringLiteral("Shortcuts"));

    // A reopening before the delay keeps the window.
    QPointer<QQuickWindow> second = controller.window();
    controller.close();
    clock.advance(SettingsWindowController::kReleaseDelay / 2);
    controller.showSettings();
    // One and a half delays have passed since the closing, so a release that the reopening had not
    // cancelled would have run by now.
    clock.advance(SettingsWindowController::kReleaseDelay);
    EXPECT_EQ(controller.window(), second.data());
}

TEST_F(SettingsWindowLifetime, AnOpenPanelPostponesTheTrimToItsOwnClosing)
{
    SettingsWindowController& controller = SettingsWindowController::shared();
    controller.showSettings();
    QPointer<QQmlEngine> windowEngine = controller.windowEngine();
    int panel = 0;
    // The address of the local variable serves only to identify the panel; the same address has to
    // be passed when it closes.
    trimmer.panelOpened(&panel);
    controller.close();
    clock.advance(SettingsWindowController::kReleaseDelay);
    QTRY_VERIFY(windowEngine.isNull());
    clock.runPending();
    // The engine is gone and the due work has run, yet the open panel still holds the trim back.
    EXPECT_EQ(trims, 0);
    trimmer.panelClosed(&panel);
    clock.advance(HeapTrimmer::kClosedDelay);
    // Exactly one: the trim that was held back and the one for the panel's closing do not add up
    // to two.
    EXPECT_EQ(trims, 1);
}
