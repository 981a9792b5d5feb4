// Each home card built in a window, dark and light: tiles with a pin badge and a tooltip,
// the status row with the processor and suggestion chips, the search drop-down for "t", the
// thought card with a reminder bubble, and the wellness peek. With TINDRAL_RENDER_DIR set
// the pictures are written there for a look.
#include "ui/CardScene.h"
#include "HomeEngineFixture.h"
#include "calendar/CalendarManager.h"
#include "ui/DockTooltip.h"
#include "home/HomeCardModels.h"
#include "home/HomeSuggestionEngine.h"
#include "home/QuickAccessStore.h"
#include "platform/KeyboardShortcuts.h"
#include "shelf/ShelfStateViewModel.h"
#include "tools/stats/SystemStatsMonitor.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QTest>

namespace tindral::test {
namespace {

// Loads small QML scenes around the home cards and grabs a picture in each colour scheme, failing
// when a scene does not load or its image is null. SetUp publishes the fixture's own calendar,
// shelf, statistics, shortcuts, suggestions and quick-access store as the shared instances, and
// TearDown withdraws them. A test puts its data into those objects or the wellness engine, then
// passes its QML to renderBoth, whose optional callback can move the pointer or type before the
// grab. No picture is compared with a stored one, so the exact checks are on state.
class CardSceneTest : public HomeEngineFixture {
protected:
    void SetUp() override
    {
        HomeEngineFixture::SetUp();
        // The runner calls work and then done before it returns, so whatever the manager gives it
        // is finished on the calling thread and a test has nothing to wait for.
        calendar = std::make_unique<CalendarManager>(
            nullptr, [](std::function<void()> work, std::function<void()> done) { work(); done(); }, false);
        CalendarManager::setShared(calendar.get());
        ShelfStateViewModel::setShared(&shelf);
        SystemStatsMonitor::setShared(&stats);
        KeyboardShortcuts::setShared(&shortcuts);
        HomeSuggestionEngine::setShared(&suggestions);
        QuickAccessStore::setShared(&quickAccess);
        quickAccess.togglePin(DuvivViews::stats);
        quickAccess.togglePin(DuvivViews::shelf);
        shelf.append({ShelfItem{}, ShelfItem{}});
    }
    void TearDown() override
    {
        // Withdrawn in the reverse order of SetUp. The calendar is destroyed only after its shared
        // pointer is null, so shared() cannot lead to a dead manager, and the base fixture goes
        // last.
        QuickAccessStore::setShared(nullptr);
        HomeSuggestionEngine::setShared(nullptr);
        KeyboardShortcuts::setShared(nullptr);
        SystemStatsMonitor::setShared(nullptr);
        ShelfStateViewModel::setShared(nullptr);
        CalendarManager::setShared(nullptr);
        calendar.reset();
        HomeEngineFixture::TearDown();
    }

    // Renders `qml` in both schemes; `prepare` runs on the root before each picture.
    void renderBoth(const char* name, const QByteArray& qml, QSize size,
                    const std::function<void(CardScene&, QQuickItem*)>& prepare = {})
    {
        for (bool dark : {true, false}) {
            SCOPED_TRACE(dark);
            // The scheme is written before the scene is loaded, and each pass builds a new
            // CardScene, so nothing hovered or typed in the dark pass carries over to the light
            // one.
            store->setObject(QStringLiteral("protoDarkMode"), dark);
            CardScene scene;
            QQuickItem* root = scene.load(qml, size, dark ? Qt::black : Qt::white);
            // A failed ASSERT returns from this function only: the remaining scheme is skipped,
            // while the calling test goes on. Inside prepare it leaves just the callback, and the
            // picture is still taken.
            ASSERT_TRUE(root);
            if (prepare)
                prepare(scene, root);
            const QImage image =
                scene.grab(QString::fromUtf8(name) + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
            EXPECT_FALSE(image.isNull());
        }
    }

    std::unique_ptr<CalendarManager> calendar;
    ShelfStateViewModel shelf;
    SystemStatsMonitor stats;
    KeyboardShortcuts shortcuts;
    HomeSuggestionEngine suggestions;
    QuickAccessStore quickAccess;
};

TEST_F(CardSceneTest, QuickAccessTilesWithPinBadgeAndTooltip)
{
    const QByteArray qml = R"(
import QtQuick
import Tindral.Ui
import Tindral.Home
Rectangle {
    width: 220; height: 140
    color: PanelPalette.panelBackground
    property alias key: tipKey
    DockTooltipKey { id: tipKey; overlay: parent }
    HomeQuickAccessRow { id: row; x: 20; y: 50; tooltipKey: tipKey }
    DockTooltipView { anchors.fill: parent; key: tipKey; rail: true }
}
)";
    renderBoth("quick-access", qml, {220, 140}, [](CardScene& scene, QQuickItem* root) {
        // The pointer rests on the first tile (stats, pinned).
        QTest::mouseMove(scene.window.get(), QPoint(5, 5));
        scene.settle(5);
        // The row starts at (20, 50), so the earlier stop at (5, 5) lies outside it and this move
        // enters the tile from elsewhere. The target works out as (43, 73).
        QTest::mouseMove(scene.window.get(), QPoint(20 + 8 + 15, 50 + 8 + 15));
        scene.settle();
        auto* key = root->property("key").value<DockTooltipKey*>();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->title(), QStringLiteral("Stats — CPU 0%"));
    });
}

TEST_F(CardSceneTest, StatusRowWithProcessorAndSuggestionChips)
{
    suggestions.refresh({}, 4, now());
    // Without a current suggestion the row would still be drawn, just lacking the chip this
    // picture is meant to show.
    ASSERT_TRUE(suggestions.hasCurrent());
    const QByteArray qml = R"(
import QtQuick
import Tindral.Ui
import Tindral.Home
Rectangle {
    width: 360; height: 44
    color: PanelPalette.panelBackground
    HomeStatusRow { x: 10; y: 10; width: 340 }
}
)";
    renderBoth("status-row", qml, {360, 44});
}

TEST_F(CardSceneTest, SearchDropDownForT)
{
    const QByteArray qml = R"(
import QtQuick
import Tindral.Ui
import Tindral.Home
Rectangle {
    width: 320; height: 180
    color: PanelPalette.panelBackground
    property alias field: search
    HomeSearchField { id: search; x: 10; y: 10; width: 300 }
}
)";
    renderBoth("search", qml, {320, 180}, [](CardScene& scene, QQuickItem* root) {
        auto* field = root->property("field").value<QQuickItem*>();
        ASSERT_TRUE(field);
        // findChild searches the whole object tree below the field by C++ type, so the QML needs
        // no name for its model.
        auto* model = field->findChild<HomeSearchModel*>();
        ASSERT_TRUE(model);
        model->setQuery(QStringLiteral("t"));
        // The move has to follow setQuery, because a new query puts the highlight back on row 0.
        // The picture therefore shows row 1 highlighted.
        model->moveHighlightDown();
        scene.settle();
        EXPECT_EQ(model->matchCount(), 15);
    });
}

TEST_F(CardSceneTest, ThoughtCardWithANudgeBubble)
{
    streakOf(62, at(10, 0));
    // The engine is evaluated after the streak is laid down, and the kind is checked before
    // rendering, so the pictures cannot quietly show the card without its reminder.
    engine->evaluate(now());
    ASSERT_EQ(engine->currentKind(), QStringLiteral("stretch"));
    const QByteArray qml = R"(
import QtQuick
import Tindral.Ui
import Tindral.Home
Rectangle {
    width: 320; height: 130
    color: PanelPalette.panelBackground
    HomeThoughtCard { x: 10; y: 10; width: 300 }
}
)";
    renderBoth("thought", qml, {320, 130});
}

TEST_F(CardSceneTest, WellnessPeekAndBubblesForASuggestion)
{
    streakOf(62, at(10, 0));
    engine->evaluate(now());
    suggestions.refresh({meetingIn(240, QStringLiteral("Design <i>review</i>"))}, 0, now());
    const QByteArray qml = R"(
import QtQuick
import Tindral.Ui
import Tindral.Home
Rectangle {
    width: 320; height: 140
    color: PanelPalette.panelBackground
    Column {
        x: 10; y: 10; spacing: 10
        WellnessSneakPeek { icon: "figure.cooldown" }
        WellnessSneakPeek { icon: "" }
        HomeThoughtCard { width: 300 }
    }
}
)";
    renderBoth("peek-and-suggestion", qml, {320, 140});
}

} // namespace
} // namespace tindral::test
