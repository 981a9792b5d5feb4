// The page frame and its tool strip: the outer area holds still while an inner list has
// the pointer (the list still scrolls), one current dot, the icon under the pointer, and the
// two toggles.
#include "PageSceneFixture.h"
#include "ui/DockTooltip.h"
#include "ui/ProtoDockModel.h"

#include <QAnimationDriver>
#include <QTest>
#include <QWheelEvent>

namespace tindral::test {
namespace {

// Runs Qt's animations on virtual time: each step moves them on by the given milliseconds.
class SteppedAnimations : public QAnimationDriver {
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    qint64 elapsed() const override { return m_ms; }
    void step(qint64 ms)
    {
        m_ms += ms;
        advance();
    }

private:
    qint64 m_ms = 0;
};

class PageShellTest : public PageSceneFixture {
protected:
    // A tall scrolling page (1000 high) in the frame, with an inner list of its own at the top.
    QQuickItem* tallPage()
    {
        QQuickItem* root = build(QStringLiteral(
            "Item { width: 568; height: 400\n"
            "  ProtoShell { id: shell; objectName: \"shell\"; anchors.fill: parent; scrollable: true\n"
            "               naturalHeight: 1000; page: content }\n"
            "  Item { id: content; width: shell.pageWidth; height: shell.pageHeight\n"
            "    ListView { objectName: \"innerList\"; width: 300; height: 120; model: 40; clip: true\n"
            "               boundsBehavior: Flickable.StopAtBounds\n"
            "               delegate: Rectangle { width: 300; height: 20; color: \"gray\" } } } }"));
        window->resize(568, 400);
        show();
        return root;
    }
    // One wheel notch: a flickable under it starts moving (the move itself is animated).
    void wheel(QPointF at, int dy)
    {
        QWheelEvent e(at, window->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        e.setTimestamp(m_wheelTime += 16);
        QCoreApplication::sendEvent(window.get(), &e);
        settle();
    }
    static bool moves(QQuickItem* flickable)
    {
        return flickable->property("moving").toBool() || flickable->property("contentY").toDouble() > 0;
    }
    ulong m_wheelTime = 1000;
    int dots(QQuickItem* root)
    {
        int n = 0;
        for (QQuickItem* item : findAll(root, QStringLiteral("currentDot")))
            n += item->isVisible() ? 1 : 0;
        return n;
    }
};

TEST_F(PageShellTest, OuterAreaHoldsStillWhileAnInnerListScrolls)
{
    QQuickItem* root = tallPage();
    ASSERT_TRUE(root);
    auto* area = root->findChild<QQuickItem*>(QStringLiteral("pageScrollArea"));
    auto* list = root->findChild<QQuickItem*>(QStringLiteral("innerList"));
    ASSERT_TRUE(area && list);
    EXPECT_TRUE(area->property("interactive").toBool());

    coordinator->setHomeInnerScrollActive(true);
    settle();
    EXPECT_FALSE(area->property("interactive").toBool());
    // Below the list: the page does not move.
    wheel(QPointF(400, 300), -120);
    EXPECT_FALSE(moves(area));
    // Over the list: the list scrolls, the page still holds.
    wheel(QPointF(100, 60), -120);
    EXPECT_TRUE(moves(list));
    EXPECT_FALSE(moves(area));

    coordinator->setHomeInnerScrollActive(false);
    settle();
    wheel(QPointF(400, 300), -120);
    EXPECT_TRUE(moves(area));
}

TEST_F(PageShellTest, AShortPageSitsAtTheTopAndTheDockKeepsItsHeight)
{
    QQuickItem* root = build(QStringLiteral(
        "ProtoShell { width: 568; height: 400; scrollable: false; naturalHeight: 100; page: Rectangle { height: 100 } }"));
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(root->property("pageHeight").toDouble(), 400 - 58 - 8);
    EXPECT_DOUBLE_EQ(root->property("pageWidth").toDouble(), 568);
    // The switch to the rail springs: the page gives way over the spring's time, not at once.
    SteppedAnimations animations;
    coordinator->setProtoDockVertical(true);
    settle();
    animations.step(100);
    const double midway = root->property("pageWidth").toDouble();
    EXPECT_LT(midway, 568);
    EXPECT_GT(midway, 568 - 48 - 8);
    for (int i = 0; i < 30; ++i)
        animations.step(100);
    EXPECT_DOUBLE_EQ(root->property("pageWidth").toDouble(), 568 - 48 - 8);
    EXPECT_DOUBLE_EQ(root->property("pageHeight").toDouble(), 400);
}

TEST_F(PageShellTest, ExactlyOneDotAndNoneOnPagesOutsideTheStrip)
{
    QQuickItem* root = build(QStringLiteral("ProtoShell { width: 568; height: 400 }"));
    ASSERT_TRUE(root);
    show();
    for (bool vertical : {false, true}) {
        coordinator->setProtoDockVertical(vertical);
        for (DuvivViews view : DuvivViews::allCases()) {
            coordinator->setCurrentView(view);
            settle();
            const bool offered = DuvivViews::selectableCases().contains(view);
            EXPECT_EQ(dots(root), offered ? 1 : 0) << view.rawValue().toStdString() << (vertical ? " rail" : " dock");
        }
    }
}

TEST_F(PageShellTest, TheIconUnderThePointerGrowsNamesItselfAndOpensItsPage)
{
    QQuickItem* bar = build(QStringLiteral("ProtoDockBar { width: 568; height: 58 }"));
    ASSERT_TRUE(bar);
    show();
    auto* key = bar->property("tooltipKey").value<DockTooltipKey*>();
    ASSERT_TRUE(key);
    ProtoDockModel dock;
    const QList<QQuickItem*> icons = findAll(bar, QStringLiteral("dockIcon"));
    ASSERT_EQ(icons.size(), dock.tools().size());
    const auto hovered = [&] {
        QList<int> out;
        for (int i = 0; i < icons.size(); ++i)
            if (icons[i]->property("hovering").toBool())
                out << i;
        return out;
    };

    // The first, the second near its left edge, one inside near its right edge and the last.
    for (const auto& [index, dx] : {std::pair{0, 14.0}, std::pair{1, 2.0}, std::pair{7, 26.0}, std::pair{14, 14.0}}) {
        QQuickItem* icon = icons[index];
        const QPoint at = icon->mapToScene(QPointF(dx, 14)).toPoint();
        QTest::mouseMove(window.get(), at);
        settle();
        EXPECT_EQ(hovered(), QList<int>{index}) << index;
        EXPECT_TRUE(key->active()) << index;
        EXPECT_EQ(key->title(), dock.title(dock.tools()[index]));
        EXPECT_EQ(key->rect(), icon->mapRectToItem(bar, QRectF(0, 0, 28, 28))) << index;

        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
        EXPECT_EQ(coordinator->currentView().rawValue(), dock.tools()[index]);
        EXPECT_EQ(hovered(), QList<int>{index}) << index;
    }

    // Over the toggles the toggle names itself; off the strip nothing does.
    const QList<QQuickItem*> toggles = findAll(bar, QStringLiteral("appearanceToggle"));
    ASSERT_EQ(toggles.size(), 1);
    QQuickItem* toggle = toggles.first();
    QTest::mouseMove(window.get(), toggle->mapToScene(QPointF(13, 13)).toPoint());
    settle();
    EXPECT_TRUE(hovered().isEmpty());
    EXPECT_EQ(key->title(), dock.appearanceTooltip());
    QTest::mouseMove(window.get(), QPoint(590, 300));
    settle();
    EXPECT_TRUE(hovered().isEmpty());
    EXPECT_FALSE(key->active());
}

TEST_F(PageShellTest, LayoutToggleHoldsThePanelOpenAndAppearanceToggleDoesNot)
{
    ProtoDockModel dock;
    EXPECT_EQ(dock.tools().size(), 15);
    EXPECT_EQ(dock.tools().first(), QStringLiteral("home"));
    EXPECT_FALSE(dock.tools().contains(QStringLiteral("revenue")));
    EXPECT_EQ(dock.layoutTooltip(), QStringLiteral("Vertical rail"));
    EXPECT_EQ(dock.layoutGlyph(), QStringLiteral("arrowsVertical"));
    EXPECT_EQ(dock.appearanceTooltip(), QStringLiteral("Light mode"));
    EXPECT_EQ(dock.appearanceGlyph(), QStringLiteral("moon"));

    const QDateTime before = coordinator->suppressAutoCloseUntil();
    dock.toggleAppearance();
    EXPECT_FALSE(coordinator->protoDarkMode());
    EXPECT_EQ(dock.appearanceTooltip(), QStringLiteral("Dark mode"));
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), before);

    dock.toggleLayout();
    EXPECT_TRUE(coordinator->protoDockVertical());
    EXPECT_EQ(dock.layoutTooltip(), QStringLiteral("Horizontal dock"));
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));
    dock.toggleLayout();
    EXPECT_FALSE(coordinator->protoDockVertical());

    dock.open(QStringLiteral("weather"));
    EXPECT_EQ(coordinator->currentView(), DuvivViews::weather);
}

} // namespace
} // namespace tindral::test
