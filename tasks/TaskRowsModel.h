#pragma once

#include "calendar/CalendarModels.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <functional>

namespace tindral {

// The rows of the tasks card as a list model, so that a list view makes only the rows it
// shows. Each row has the role "task" (the row's texts and flags, made by the card when a
// row is asked for) and "taskId". `setTasks` turns a new list into the fewest changes:
// rows whose task went are removed, new ones inserted, moved ones moved, and every row
// that stays is announced as changed (its texts may have). A row kept on screen stays the
// same delegate through all of it, and the list keeps its place. Main thread only.
class TaskRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { taskRole = Qt::UserRole + 1, taskIdRole };
    using RowMaker = std::function<QVariantMap(const TaskItem&)>;

    explicit TaskRowsModel(RowMaker makeRow, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setTasks(const QList<TaskItem>& tasks);
    const QList<TaskItem>& tasks() const { return m_tasks; }

private:
    RowMaker m_makeRow;
    QList<TaskItem> m_tasks;
};

} // namespace tindral
