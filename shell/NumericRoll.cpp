/*
 * Turns a changing text into list rows that QML can animate cell by cell. setText first drops the
 * rows that left at the previous change, then cuts the new text into cells, pairs them with the
 * rows from the right, inserts new leading rows and updates the changed ones in place. Rows keep
 * their identity across changes, so a view's delegates live on and only the touched cells move.
 */
#include "shell/NumericRoll.h"

#include <algorithm>

namespace tindral {

namespace numericroll {

namespace {

// ASCII digits only, the same range data() uses for DigitRole; digits of other scripts stay in the
// runs between.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of a text as one whole number without leading zeros ("" for zero).
QString numberIn(const QString& text)
{
    // Separators are skipped, so "10:05" becomes "1005" and "0:09" becomes "9".
    QString digits;
    for (QChar c : text)
        if (isDigit(c) && !(digits.isEmpty() && c == u'0'))
            digits += c;
    return digits;
}

} // namespace

QStringList cellsOf(const QString& text)
{
    QStringList cells;
    QString run;
    for (QChar c : text) {
        if (isDigit(c)) {
            if (!run.isEmpty())
                cells << std::exchange(run, QString());
            cells << QString(c);
        } else {
            run += c;
        }
    }
    // Text after the last digit has no later digit to flush it; without this " running" would be
    // lost from "3 running".
    if (!run.isEmpty())
        cells << run;
    return cells;
}

QList<Cell> change(const QStringList& before, const QStringList& after)
{
    const qsizetype n = before.size(), m = after.size();
    const qsizetype total = std::max(n, m);
    QList<Cell> cells(total);
    for (qsizetype i = 0; i < total; ++i) {
        // Paired from the right: position i counts from the left of the longer text.
        const qsizetype b = i - (total - n), a = i - (total - m);
        // For "10:00" to "9:59" the sizes are 5 and 4: at i = 0, b is 0 and a is -1, so the cell
        // has no glyph and the previous "1". At i = 2 both sides are ":" and nothing rolls.
        Cell& cell = cells[i];
        cell.glyph = a >= 0 ? after[a] : QString();
        const QString old = b >= 0 ? before[b] : QString();
        if (old != cell.glyph) {
            cell.previous = old;
            cell.rolls = true;
        }
    }
    return cells;
}

Direction direction(const QString& before, const QString& after, bool countsDown)
{
    if (countsDown)
        return Direction::down;
    const QString from = numberIn(before), to = numberIn(after);
    // Without leading zeros the shorter number is the smaller one, and at equal length text order
    // is number order. "99" against "100" is decided by length, so no integer can overflow.
    const bool smaller = to.size() != from.size() ? to.size() < from.size() : to < from;
    return smaller ? Direction::down : Direction::up;
}

} // namespace numericroll

NumericRoll::NumericRoll(QObject* parent)
    : QAbstractListModel(parent)
{
}

void NumericRoll::setCountsDown(bool countsDown)
{
    if (m_countsDown == countsDown)
        return;
    // Rows keep the direction of their last roll; the new value counts from the next setText.
    m_countsDown = countsDown;
    emit countsDownChanged();
}

void NumericRoll::setText(const QString& text)
{
    if (text == m_text)
        return;

    // Cells that left at the last change have finished with it: they are the leading rows.
    const auto gone = std::find_if(m_rows.cbegin(), m_rows.cend(), [](const Row& r) { return !r.leaving; }) - m_rows.cbegin();
    // Pairing from the right puts leaving cells first. They must go before the old cells are
    // collected below, or their empty glyphs would be paired with the new text as if still shown.
    if (gone > 0) {
        beginRemoveRows({}, 0, int(gone) - 1);
        m_rows.remove(0, gone);
        endRemoveRows();
    }

    const QStringList after = numericroll::cellsOf(text);
    // Also the way back from an empty text: all its rows were leaving and have just been removed.
    if (m_text.isEmpty() || m_rows.isEmpty()) {
        // The first text shows at once.
        beginResetModel();
        m_rows.clear();
        for (const QString& glyph : after)
            m_rows.append(Row{glyph, {}, false, 0, int(numericroll::Direction::up)});
        endResetModel();
        m_text = text;
        emit textChanged();
        return;
    }

    QStringList before;
    for (const Row& r : std::as_const(m_rows))
        before << r.glyph;
    const int way = int(numericroll::direction(m_text, text, m_countsDown));
    const QList<numericroll::Cell> cells = numericroll::change(before, after);

    // New leading cells roll in from nothing.
    const qsizetype added = cells.size() - m_rows.size();
    // The cells are as many as the longer side, so this is never negative. Inserted rows start at
    // serial 1, a roll, while rows of a first text start at 0.
    if (added > 0) {
        beginInsertRows({}, 0, int(added) - 1);
        for (qsizetype i = 0; i < added; ++i)
            m_rows.insert(i, Row{cells[i].glyph, {}, false, 1, way});
        endInsertRows();
    }
    // After the insertion, row i and cell i are the same position; the inserted rows are already
    // complete.
    for (qsizetype i = std::max<qsizetype>(added, 0); i < cells.size(); ++i) {
        const numericroll::Cell& cell = cells[i];
        if (!cell.rolls)
            continue;
        Row& row = m_rows[i];
        row.glyph = cell.glyph;
        row.previous = cell.previous;
        // A leaving row stays in the model so that its previous glyph can still move out.
        row.leaving = cell.glyph.isEmpty();
        row.direction = way;
        ++row.serial;
        emit dataChanged(index(int(i)), index(int(i)));
    }
    m_text = text;
    emit textChanged();
}

int NumericRoll::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NumericRoll::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case GlyphRole: return row.glyph;
    case PreviousRole: return row.previous;
    // The size test also protects the index: a leaving cell has an empty glyph and reports false.
    case DigitRole: return row.glyph.size() == 1 && row.glyph[0] >= u'0' && row.glyph[0] <= u'9';
    case LeavingRole: return row.leaving;
    case SerialRole: return row.serial;
    case DirectionRole: return row.direction;
    default: return {};
    }
}

QHash<int, QByteArray> NumericRoll::roleNames() const
{
    return {
        {GlyphRole, "glyph"},
        {PreviousRole, "previous"},
        {DigitRole, "digit"},
        {LeavingRole, "leaving"},
        {SerialRole, "serial"},
        {DirectionRole, "direction"},
    };
}

} // namespace tindral
