// The small blocks the tool pages share: the header's badge and back button, pill weights,
// upper-case section titles, one-line values.
#include "HomeQmlFixture.h"

#include <QTest>

// One program: the QML modules the home scenes load, once for every test file.
Q_IMPORT_QML_PLUGIN(Tindral_HomePlugin)
Q_IMPORT_QML_PLUGIN(Tindral_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_MediaPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShelfPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_TasksPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

namespace tindral::test {
namespace {

class PageBlocksTest : public HomeQmlFixture {};

TEST_F(PageBlocksTest, HeaderShowsTheBadgeOnlyWithoutTrailingContent)
{
    struct Case {
        const char* trailing;
        bool badge;
        bool trailingItem;
    };
    for (const Case& c : {Case{"", true, false}, Case{"trailing: Component { Item {} }", false, true},
                          Case{"trailing: Component { Text { text: \"7 items\" } }", false, true}}) {
        SCOPED_TRACE(c.trailing);
        QQuickItem* header = build(QStringLiteral("ProtoHeader { width: 500; view: \"timers\"; %1 }")
                                       .arg(QString::fromUtf8(c.trailing)));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->property("showsBadge").toBool(), c.badge);
        QQuickItem* badge = find(header, QStringLiteral("prototypeBadge"));
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->isVisible(), c.badge);
        EXPECT_EQ(header->property("trailingItem").value<QObject*>() != nullptr, c.trailingItem);
    }
}

TEST_F(PageBlocksTest, HeaderTitleIsThePagesTitle)
{
    QQuickItem* header = build(QStringLiteral("ProtoHeader { width: 500; view: \"screentime\" }"));
    ASSERT_TRUE(header);
    QQuickItem* title = find(header, QStringLiteral("headerTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Screen Time"));
}

TEST_F(PageBlocksTest, BackButtonReturnsHomeAndHoldsThePanelOpen)
{
    coordinator->setCurrentView(DuvivViews::timers);
    QQuickItem* header = build(QStringLiteral("ProtoHeader { width: 500; view: \"timers\" }"));
    ASSERT_TRUE(header);
    show();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(12, 14));
    settle();
    EXPECT_EQ(coordinator->currentView(), DuvivViews::home);
    EXPECT_EQ(coordinator->suppressAutoCloseUntil(), clock.wallNow().addMSecs(2500));
}

TEST_F(PageBlocksTest, SelectedPillIsBolderAndWider)
{
    QQuickItem* on = build(QStringLiteral("ProtoPill { text: \"Stripe Payments\"; selected: true }"));
    QQuickItem* off = build(QStringLiteral("ProtoPill { text: \"Stripe Payments\"; selected: false }"));
    ASSERT_TRUE(on && off);
    EXPECT_GT(on->implicitWidth(), off->implicitWidth());
    EXPECT_NE(on->property("color").value<QColor>(), off->property("color").value<QColor>());
}

TEST_F(PageBlocksTest, SectionTitleIsUpperCaseAndPlain)
{
    QQuickItem* title = build(QStringLiteral("ProtoSectionTitle { width: 300; text: \"transactions <b>x</b>\" }"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("transactions <b>x</b>"));
    const QFont font = title->property("font").value<QFont>();
    EXPECT_EQ(font.capitalization(), QFont::AllUppercase);
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
}

TEST_F(PageBlocksTest, LongTextsStayOnOneLine)
{
    const QString longText(200, QLatin1Char('w'));
    QQuickItem* row = build(QStringLiteral("ProtoMockRow { width: 260; icon: \"cart\"; title: \"%1\"; sub: \"%1\"; "
                                           "trailing: \"+$19\"; tint: \"gray\" }").arg(longText));
    QQuickItem* tile = build(QStringLiteral("ProtoStatTile { width: 120; label: \"Orders\"; value: \"%1\"; sub: \"%1\" }")
                                 .arg(longText));
    ASSERT_TRUE(row && tile);
    EXPECT_LT(row->implicitHeight(), 40);
    EXPECT_LT(tile->implicitHeight(), 70);
    EXPECT_LE(row->height(), 40);
}

} // namespace
} // namespace tindral::test
