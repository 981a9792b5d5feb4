#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tindral {

// The rows of a day's list as a page shows them: its events, then, when it has any, a title
// and its reminders. A row's entry (the map its delegate draws from) is made the first time a
// view asks for it and kept until the rows are set anew, so a day of hundreds of items costs
// the rows in view, not every row, and no list of them is handed to the script engine.
// Each row has the roles "kind" ("event", "remindersTitle" or "reminder"), "at" (its place
// among the events or the reminders; -1 for the title) and "entry".
//   rows.reset(events.size(), reminders.size(), [&](Kind k, int at) { return entryFor(k, at); });
class CalendarDayRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The calendar page's model makes its rows")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // While false, a view is offered no rows (the page draws the rest of itself first).
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, AtRole, EntryRole };
    enum class Kind { event, remindersTitle, reminder };
    using Entry = std::function<QVariant(Kind kind, int at)>;

    explicit CalendarDayRows(QObject* parent = nullptr);

    // The rows anew: `events` events, then the reminders' title and `reminders` reminders.
    // `entry` makes the entry of the event or reminder at a place, when first asked.
    void reset(int events, int reminders, Entry entry);

    int count() const { return m_events + (m_reminders > 0 ? 1 + m_reminders : 0); }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    Kind kind(int row) const;
    int at(int row) const;
    // The entry of a row, made now if it was not yet; none for the title.
    QVariant entry(int row) const;
    // How many entries have been made since the last reset.
    int madeCount() const { return m_madeCount; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    void shownChanged();

private:
    int m_events = 0;
    int m_reminders = 0;
    bool m_shown = true;
    Entry m_entry;
    mutable QList<QVariant> m_made;   // invalid: not made yet
    mutable QList<bool> m_isMade;
    mutable int m_madeCount = 0;
};

} // namespace tindral
