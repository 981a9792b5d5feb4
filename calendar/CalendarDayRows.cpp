/*
 * Lays a day's events, a title and its reminders out as one flat list, computing each row's kind
 * and place from two counts instead of storing rows. Views come in through data(), which hands
 * entry requests to entry(), where the maker given to reset() runs at most once per row. Hiding
 * the rows changes only what rowCount() reports, so made entries survive it.
 */
#include "CalendarDayRows.h"

namespace tindral {

CalendarDayRows::CalendarDayRows(QObject* parent)
    : QAbstractListModel(parent)
{
}

void CalendarDayRows::reset(int events, int reminders, Entry entry)
{
    // Taken before the counts change, since count() is computed from them.
    const int before = count();
    beginResetModel();
    m_events = std::max(0, events);
    m_reminders = std::max(0, reminders);
    m_entry = std::move(entry);
    m_made = QList<QVariant>(count());
    m_isMade = QList<bool>(count(), false);
    m_madeCount = 0;
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void CalendarDayRows::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    beginResetModel();
    m_shown = shown;
    endResetModel();
    emit shownChanged();
}

CalendarDayRows::Kind CalendarDayRows::kind(int row) const
{
    if (row < m_events)
        return Kind::event;
    // No range check here: with 3 events and 2 reminders, row 3 is the title and row 5 is reminder
    // 5 - 3 - 1 = 1.
    return row == m_events ? Kind::remindersTitle : Kind::reminder;
}

int CalendarDayRows::at(int row) const
{
    switch (kind(row)) {
    case Kind::event: return row;
    case Kind::remindersTitle: return -1;
    case Kind::reminder: return row - m_events - 1;
    }
    return -1;
}

QVariant CalendarDayRows::entry(int row) const
{
    if (row < 0 || row >= count() || kind(row) == Kind::remindersTitle)
        return {};
    // A separate flag, because a maker may return an invalid QVariant, which would otherwise be
    // asked for again.
    if (!m_isMade.at(row)) {
        m_made[row] = m_entry ? m_entry(kind(row), at(row)) : QVariant();
        m_isMade[row] = true;
        ++m_madeCount;
    }
    return m_made.at(row);
}

int CalendarDayRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_shown ? 0 : count();
}

QVariant CalendarDayRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    switch (role) {
    case KindRole:
        switch (kind(row)) {
        case Kind::event: return QStringLiteral("event");
        case Kind::remindersTitle: return QStringLiteral("remindersTitle");
        case Kind::reminder: return QStringLiteral("reminder");
        }
        return {};
    case AtRole: return at(row);
    case EntryRole: return entry(row);
    default: return {};
    }
}

QHash<int, QByteArray> CalendarDayRows::roleNames() const
{
    return {{KindRole, "kind"}, {AtRole, "at"}, {EntryRole, "entry"}};
}

} // namespace tindral
