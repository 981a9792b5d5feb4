// The small blocks of the home module's own pages: pill weights, upper-case section titles,
// one-line values.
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

// Builds small QML snippets with the fixture's `build` and reads the finished items' properties
// from C++. The sizes checked are implicit ones, so they show what the content asks for. A snippet
// that fails to build gives null, which is why each test asserts its items before using them.
class PageBlocksTest : public HomeQmlFixture {};

TEST_F(PageBlocksTest, SelectedPillIsBolderAndWider)
{
    QQuickItem* on = build(QStringLiteral("ProtoPill { text: \"Stripe Payments\"; selected: true }"));
    QQuickItem* off = build(QStringLiteral("ProtoPill { text: \"Stripe Payments\"; selected: false }"));
    ASSERT_TRUE(on && off);
    // Both pills have the same text, so the extra width can only come from the selected state.
    EXPECT_GT(on->implicitWidth(), off->implicitWidth());
    EXPECT_NE(on->property("color").value<QColor>(), off->property("color").value<QColor>());
}

TEST_F(PageBlocksTest, SectionTitleIsUpperCaseAndPlain)
{
    QQuickItem* title = build(QStringLiteral("ProtoSectionTitle { width: 300; text: \"transactions <b>x</b>\" }"));
    ASSERT_TRUE(title);
    // The text property keeps its lower case and its tags. Capitals come from the font alone, and
    // plain text format shows `<b>` as typed.
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("transactions <b>x</b>"));
    const QFont font = title->property("font").value<QFont>();
    EXPECT_EQ(font.capitalization(), QFont::AllUppercase);
    EXPECT_EQ(title->property("textFormat").toInt(), int(Qt::PlainText));
}

TEST_F(PageBlocksTest, LongTextsStayOnOneLine)
{
    const QString longText(200, QLatin1Char('w'));
    // One `arg` call fills every `%1`, so title and sub are both far wider than the row.
    QQuickItem* row = build(QStringLiteral("ProtoMockRow { width: 260; icon: \"cart\"; title: \"%1\"; sub: \"%1\"; "
                                           "trailing: \"+$19\"; tint: \"gray\" }").arg(longText));
    QQuickItem* tile = build(QStringLiteral("ProtoStatTile { width: 120; label: \"Orders\"; value: \"%1\"; sub: \"%1\" }")
                                 .arg(longText));
    ASSERT_TRUE(row && tile);
    // Wrapped text would push the implicit heights past these limits.
    EXPECT_LT(row->implicitHeight(), 40);
    EXPECT_LT(tile->implicitHeight(), 70);
    EXPECT_LE(row->height(), 40);
}

} // namespace
} // namespace tindral::test
