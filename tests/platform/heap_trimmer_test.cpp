#include "platform/HeapTrimmer.h"

#include "platform/DateTemplates.h"

#include "support/VirtualScheduler.h"

#include <QObject>
#include <gtest/gtest.h>
#include <memory>

using namespace tindral;

TEST(HeapTrimmer, TrimsOnceAllPanelsHaveStayedClosedAWhile)
{
    VirtualScheduler::Installed clock;
    HeapTrimmer trimmer;
    QStringList ran;
    trimmer.setTrim([&] { ran << "trim"; });
    auto engine = std::make_unique<QObject>();
    trimmer.addReleaser(engine.get(), [&] { ran << "collect"; });
    int a = 0, b = 0;

    trimmer.panelClosed(&a);   // never opened: nothing was freed
    clock.advance(60);
    EXPECT_TRUE(ran.isEmpty());

    trimmer.panelOpened(&a);
    trimmer.panelOpened(&b);
    trimmer.panelClosed(&a);
    clock.advance(60);   // another panel is still open
    EXPECT_TRUE(ran.isEmpty());

    trimmer.panelClosed(&b);
    clock.advance(HeapTrimmer::kClosedDelay / 2);
    trimmer.panelOpened(&b);   // opened again before the delay: no trim under the user's hand
    clock.advance(60);
    EXPECT_TRUE(ran.isEmpty());

    trimmer.panelClosed(&b);
    clock.advance(HeapTrimmer::kClosedDelay - 0.1);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(0.2);
    // The caches' owners first, then the allocator; once per closing.
    EXPECT_EQ(ran, (QStringList{"collect", "trim"}));
    clock.advance(60);
    EXPECT_EQ(trimmer.trims(), 1);

    // A releaser whose owner has gone is not run.
    engine.reset();
    ran.clear();
    trimmer.trimNow();
    EXPECT_EQ(ran, QStringList{"trim"});
}

// The date formatters the pages made go with the trim, and a date written afterwards reads
// the same.
TEST(HeapTrimmer, TheDateFormattersGoAtTheTrim)
{
    HeapTrimmer trimmer;
    trimmer.setTrim([] {});
    const QDateTime when(QDate(2026, 3, 27), QTime(11, 5), QTimeZone("Europe/Berlin"));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QString before = datetemplates::format(when, QStringLiteral("EEEMMMdjmm"), when.timeZone(), locale);
    datetemplates::format(when, QStringLiteral("jmm"), QTimeZone("UTC"), locale);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_GE(datetemplates::keptFormatters(), 2);
    trimmer.trimNow();
    EXPECT_EQ(datetemplates::keptFormatters(), 0);
    EXPECT_EQ(datetemplates::format(when, QStringLiteral("EEEMMMdjmm"), when.timeZone(), locale), before);
    EXPECT_EQ(datetemplates::keptFormatters(), 1);
}

TEST(HeapTrimmer, APanelThatGoesWhileOpenCountsAsClosed)
{
    VirtualScheduler::Installed clock;
    HeapTrimmer trimmer;
    int trims = 0;
    trimmer.setTrim([&] { ++trims; });
    int panel = 0;
    trimmer.panelOpened(&panel);
    trimmer.panelOpened(&panel);   // told twice, still one panel
    EXPECT_TRUE(trimmer.anyOpen());
    trimmer.panelGone(&panel);
    EXPECT_FALSE(trimmer.anyOpen());
    EXPECT_TRUE(trimmer.pending());
    clock.advance(HeapTrimmer::kClosedDelay + 1);
    EXPECT_EQ(trims, 1);
}
