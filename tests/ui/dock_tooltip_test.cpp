// The strip's tooltip: the first non-empty report wins, reports follow their reporters, and
// the bubble sits beside the rail's icon or above the dock's.
#include "CardScene.h"
#include "TestSupport.h"
#include "ui/DockTooltip.h"

#include <QSignalSpy>

namespace tindral::test {
namespace {

using DockTooltipTest = ShellFixture;

TEST_F(DockTooltipTest, FirstNonEmptyReportWins)
{
    using V = DockTooltipKey::Value;
    EXPECT_FALSE(DockTooltipKey::reduce(std::nullopt, std::nullopt));
    EXPECT_EQ(DockTooltipKey::reduce(V{"A", {}}, V{"B", {}})->title, QStringLiteral("A"));
    EXPECT_EQ(DockTooltipKey::reduce(std::nullopt, V{"B", {}})->title, QStringLiteral("B"));

    DockTooltipKey key;
    QObject first, second, third;
    key.join(&first);
    key.join(&second);
    key.join(&third);
    QSignalSpy changed(&key, &DockTooltipKey::valueChanged);

    key.report(&third, QStringLiteral("Notes"), {10, 0, 28, 28});
    EXPECT_EQ(key.title(), QStringLiteral("Notes"));
    key.report(&second, QStringLiteral("Shelf"), {40, 0, 28, 28});
    EXPECT_EQ(key.title(), QStringLiteral("Shelf"));   // earlier in the strip
    key.report(&first, QString(), {0, 0, 28, 28});      // an empty title is no report
    EXPECT_EQ(key.title(), QStringLiteral("Shelf"));
    key.report(&second, QStringLiteral("Shelf"), {40, 0, 28, 28});   // the same again: no signal
    EXPECT_EQ(changed.count(), 2);
    key.clear(&second);
    EXPECT_EQ(key.title(), QStringLiteral("Notes"));
    EXPECT_EQ(key.rect(), QRectF(10, 0, 28, 28));
    key.clear(&third);
    EXPECT_FALSE(key.active());
    EXPECT_EQ(key.title(), QString());
}

TEST_F(DockTooltipTest, AReporterThatGoesTakesItsReportWithIt)
{
    DockTooltipKey key;
    auto reporter = std::make_unique<QObject>();
    key.report(reporter.get(), QStringLiteral("Timers"), {});
    EXPECT_TRUE(key.active());
    reporter.reset();
    EXPECT_FALSE(key.active());
}

TEST_F(DockTooltipTest, BubbleGoesBesideTheRailAndAboveTheDock)
{
    const QRectF icon(100, 200, 28, 28);
    const QSizeF bubble(50, 20);
    // Rail: starts 8 right of the icon, centred on it vertically.
    EXPECT_EQ(DockTooltipKey::tooltipOrigin(icon, bubble, true), QPointF(136, 204));
    // Dock: centred on the icon, its centre 16 above the icon's top.
    EXPECT_EQ(DockTooltipKey::tooltipOrigin(icon, bubble, false), QPointF(89, 174));
}

} // namespace
} // namespace tindral::test
