// How the timers page's texts change: the rolling number of the running badge and the
// countdown clock (which cells change, which way they move, and that only a real change of
// the text starts a roll), and the card's crossfading status line.
#include "shell/NumericRoll.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace tindral;
using namespace tindral::numericroll;

namespace {

// A change written compactly: an unchanged cell as itself, a changed one as "old>new"
// (">new" rolls in from nothing, "old>" rolls out).
QStringList written(const QList<Cell>& cells)
{
    QStringList out;
    for (const Cell& c : cells)
        out << (c.rolls ? c.previous + u'>' + c.glyph : c.glyph);
    return out;
}

struct RollRow {
    QString glyph;
    bool leaving;
    int serial;
    int direction;
};

QList<RollRow> rowsOf(const NumericRoll& roll)
{
    QList<RollRow> rows;
    for (int i = 0; i < roll.rowCount(); ++i) {
        const QModelIndex at = roll.index(i);
        rows.append({at.data(NumericRoll::GlyphRole).toString(), at.data(NumericRoll::LeavingRole).toBool(),
                     at.data(NumericRoll::SerialRole).toInt(), at.data(NumericRoll::DirectionRole).toInt()});
    }
    return rows;
}

QStringList serialsOf(const NumericRoll& roll)
{
    QStringList out;
    for (const RollRow& r : rowsOf(roll))
        out << (r.glyph.isEmpty() ? QStringLiteral("_") : r.glyph) + QString::number(r.serial);
    return out;
}

} // namespace

TEST(NumericRoll, CellsAreSingleDigitsAndRunsOfTheRest)
{
    const std::pair<const char*, QStringList> cases[] = {
        {"", {}},
        {"4:05", {"4", ":", "0", "5"}},
        {"1:00:00", {"1", ":", "0", "0", ":", "0", "0"}},
        {"12 running", {"1", "2", " running"}},
        {"Nothing running", {"Nothing running"}},
        {"-1 running", {"-", "1", " running"}},
    };
    for (const auto& [text, cells] : cases)
        EXPECT_EQ(cellsOf(QString::fromUtf8(text)), cells) << text;
}

TEST(NumericRoll, OnlyChangedCellsRollPairedFromTheRight)
{
    const struct {
        const char* before;
        const char* after;
        QStringList change;
    } cases[] = {
        {"4:05", "4:04", {"4", ":", "0", "5>4"}},
        {"4:00", "3:59", {"4>3", ":", "0>5", "0>9"}},
        {"4:05", "4:05", {"4", ":", "0", "5"}},
        // Losing a digit: the leading one rolls out, the units stay in place.
        {"10:00", "9:59", {"1>", "0>9", ":", "0>5", "0>9"}},
        {"1:00:00", "59:59", {"1>", ":>", "0>5", "0>9", ":", "0>5", "0>9"}},
        // Gaining one (a minute added): it rolls in from nothing.
        {"9:30", "10:30", {">1", "9>0", ":", "3", "0"}},
        {"3 running", "4 running", {"3>4", " running"}},
        {"9 running", "10 running", {">1", "9>0", " running"}},
        {"Nothing running", "1 running", {">1", "Nothing running> running"}},
        {"1 running", "Nothing running", {"1>", " running>Nothing running"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(change(cellsOf(QString::fromUtf8(c.before)), cellsOf(QString::fromUtf8(c.after)))), c.change)
            << c.before << " -> " << c.after;
}

TEST(NumericRoll, DirectionFollowsTheNumberUnlessCountingDown)
{
    const struct {
        const char* before;
        const char* after;
        bool countsDown;
        Direction way;
    } cases[] = {
        {"3 running", "4 running", false, Direction::up},
        {"4 running", "3 running", false, Direction::down},
        {"9 running", "10 running", false, Direction::up},
        {"10 running", "9 running", false, Direction::down},
        {"Nothing running", "1 running", false, Direction::up},
        {"1 running", "Nothing running", false, Direction::down},
        {"10:00", "9:59", false, Direction::down},
        {"0:30", "1:30", false, Direction::up},
        // Numbers longer than any integer still compare.
        {"99999999999999999999", "100000000000000000000", false, Direction::up},
        {"007", "7", false, Direction::up},
        // The countdown clock always rolls down, even when a minute is added.
        {"0:30", "1:30", true, Direction::down},
        {"4:05", "4:04", true, Direction::down},
    };
    for (const auto& c : cases)
        EXPECT_EQ(direction(QString::fromUtf8(c.before), QString::fromUtf8(c.after), c.countsDown), c.way)
            << c.before << " -> " << c.after << (c.countsDown ? " counting down" : "");
}

TEST(NumericRoll, ModelRollsOnlyOnARealChange)
{
    NumericRoll roll;
    QSignalSpy texts(&roll, &NumericRoll::textChanged);
    QSignalSpy changed(&roll, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&roll, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&roll, &QAbstractItemModel::rowsRemoved);

    // The first text shows at once: nothing rolls.
    roll.setText(QStringLiteral("10:01"));
    EXPECT_EQ(serialsOf(roll), (QStringList{"10", "00", ":0", "00", "10"}));

    // Rebound to the same text (twice a second): no signal at all.
    texts.clear();
    for (int i = 0; i < 3; ++i)
        roll.setText(QStringLiteral("10:01"));
    EXPECT_EQ(texts.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    // One digit changes: one cell rolls, the others keep their serial.
    roll.setText(QStringLiteral("10:00"));
    EXPECT_EQ(serialsOf(roll), (QStringList{"10", "00", ":0", "00", "01"}));
    EXPECT_EQ(changed.count(), 1);

    // A digit lost: the leading cell leaves (and rolls out), kept until the next change.
    roll.setCountsDown(true);
    roll.setText(QStringLiteral("9:59"));
    EXPECT_EQ(serialsOf(roll), (QStringList{"_1", "91", ":0", "51", "92"}));
    EXPECT_TRUE(rowsOf(roll)[0].leaving);
    EXPECT_EQ(rowsOf(roll)[1].direction, int(Direction::down));
    EXPECT_EQ(removed.count(), 0);

    roll.setText(QStringLiteral("9:58"));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(serialsOf(roll), (QStringList{"91", ":0", "51", "83"}));

    // A digit gained: a new row rolls in at the front (counting down: downwards).
    roll.setText(QStringLiteral("10:58"));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(serialsOf(roll), (QStringList{"11", "02", ":0", "51", "83"}));
    EXPECT_EQ(rowsOf(roll)[0].direction, int(Direction::down));

    // Counting up by the number: a badge's count.
    NumericRoll badge;
    badge.setText(QStringLiteral("2 running"));
    badge.setText(QStringLiteral("3 running"));
    EXPECT_EQ(rowsOf(badge)[0].direction, int(Direction::up));
    badge.setText(QStringLiteral("2 running"));
    EXPECT_EQ(rowsOf(badge)[0].direction, int(Direction::down));
    EXPECT_EQ(serialsOf(badge), (QStringList{"22", " running0"}));
}

// Drawn: a steady text runs no animation; a change animates only the cells it touched, and
// the animation is over once it has run (no continuous redraw).
TEST(NumericRoll, OnlyChangedCellsAnimate)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tindral.Shell
NumericText { text: "4:05"; countsDown: true; font.pixelSize: 26 }
)",
                      QUrl(QStringLiteral("qrc:/numeric-roll-test.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* row = qobject_cast<QQuickItem*>(object.get());

    const auto moving = [&] {
        QStringList out;
        for (QQuickItem* cell : row->childItems()) {
            const QVariant progress = cell->property("progress");
            if (progress.isValid() && progress.toDouble() < 1)
                out << cell->property("glyph").toString();
        }
        return out;
    };
    EXPECT_EQ(moving(), QStringList{});
    object->setProperty("text", QStringLiteral("4:05"));
    EXPECT_EQ(moving(), QStringList{});

    object->setProperty("text", QStringLiteral("4:04"));
    QCoreApplication::processEvents();
    EXPECT_EQ(moving(), QStringList{"4"});

    object->setProperty("text", QStringLiteral("3:59"));
    QCoreApplication::processEvents();
    EXPECT_EQ(moving(), (QStringList{"3", "5", "9"}));
}

// The status line: the first text shows at once; the same text again starts nothing; a new
// one starts unseen over the old, which starts in full (then the two cross).
TEST(StatusLine, CrossfadesOnlyOnARealChange)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
import Tindral.Timers
TMStatusLine { width: 200; text: "Goal · 25 min" }
)",
                      QUrl(QStringLiteral("qrc:/status-line-test.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    auto* line = qobject_cast<QQuickItem*>(object.get());

    // The texts with their opacities, as the change starts.
    const auto drawn = [&] {
        QStringList out;
        for (QQuickItem* child : line->childItems())
            if (!child->property("text").toString().isEmpty())
                out << child->property("text").toString() + u'@' + QString::number(child->opacity());
        return out;
    };
    EXPECT_EQ(drawn(), QStringList{"Goal · 25 min@1"});

    object->setProperty("text", QStringLiteral("Goal · 25 min"));
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn(), QStringList{"Goal · 25 min@1"});

    object->setProperty("text", QStringLiteral("Ends 10:25"));
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn(), (QStringList{"Goal · 25 min@1", "Ends 10:25@0"}));
}
