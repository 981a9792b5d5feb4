// The pages' header: its badge only without trailing content, the page's title, and the back
// button.
#include "PageSceneFixture.h"

#include <QTest>

namespace tindral::test {
namespace {

class PageHeaderTest : public PageSceneFixture {};

TEST_F(PageHeaderTest, HeaderShowsTheBadgeOnlyWithoutTrailingContent)
{
    struct Case {
        const char* trailing;
        bool badge;
        bool trailingItem;
    };
    // The second case passes an empty Item: the badge must give way because a component is set,
    // not because that component draws anything.
    for (const Case& c : {Case{"", true, false}, Case{"trailing: Component { Item {} }", false, true},
                          Case{"trailing: Component { Text { text: \"7 items\" } }", false, true}}) {
        SCOPED_TRACE(c.trailing);
        QQuickItem* header = build(QStringLiteral("ProtoHeader { width: 500; view: \"timers\"; %1 }")
                                       .arg(QString::fromUtf8(c.trailing)));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->property("showsBadge").toBool(), c.badge);
        // The badge is looked up in each case, so it has to exist even when hidden; only its
        // visibility may change.
        QQuickItem* badge = find(header, QStringLiteral("prototypeBadge"));
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->isVisible(), c.badge);
        EXPECT_EQ(header->property("trailingItem").value<QObject*>() != nullptr, c.trailingItem);
    }
}

TEST_F(PageHeaderTest, HeaderTitleIsThePagesTitle)
{
    // The view's raw name and the title differ here, so a header that merely printed its `view`
    // would not pass.
    QQuickItem* header = build(QStringLiteral("ProtoHeader { width: 500; view: \"screentime\" }"));
    ASSERT_TRUE(header);
    QQuickItem* title = find(header, QStringLiteral("headerTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Screen Time"));
}

TEST_F(PageHeaderTest, BackButtonReturnsHomeAndHoldsThePanelOpen)
{
    // Starts away from home, so that ending there can only come from the click.
    coordinator->setCurrentView(DuvivViews::timers);
    QQuickItem* header = build(QStringLiteral("ProtoHeader { width: 500; view: \"timers\" }"));
    ASSERT_TRUE(header);
    show();
    // The point is in window coordinates and has to land on the back button at the header's left
    // end, so moving the button breaks this test.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(12, 14));
    settle();
    EXPECT_EQ(coordinator->currentView(), DuvivViews::home);
    // The hold is 2500 ms counted from the fixture's clock, not from the system time.
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));
}

} // namespace
} // namespace tindral::test
