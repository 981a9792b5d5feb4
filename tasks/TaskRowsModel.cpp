#include "TaskRowsModel.h"

#include <QSet>

namespace tindral {

TaskRowsModel::TaskRowsModel(RowMaker makeRow, QObject* parent)
    : QAbstractListModel(parent), m_makeRow(std::move(makeRow))
{
}

int TaskRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tasks.size());
}

QVariant TaskRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_tasks.size())
        return {};
    const TaskItem& task = m_tasks.at(index.row());
    switch (role) {
    case taskRole: return m_makeRow ? m_makeRow(task) : QVariantMap();
    case taskIdRole: return task.id;
    default: return {};
    }
}

QHash<int, QByteArray> TaskRowsModel::roleNames() const
{
    return {{taskRole, "task"}, {taskIdRole, "taskId"}};
}

void TaskRowsModel::setTasks(const QList<TaskItem>& tasks)
{
    QSet<QString> wanted;
    wanted.reserve(tasks.size());
    for (const TaskItem& t : tasks)
        wanted.insert(t.id);
    if (wanted.size() != tasks.size()) {
        // Two rows of one task: no row can be told from the other, so all start again.
        beginResetModel();
        m_tasks = tasks;
        endResetModel();
        return;
    }

    // The tasks that went, in runs from the end.
    for (qsizetype i = m_tasks.size() - 1; i >= 0;) {
        if (wanted.contains(m_tasks.at(i).id)) {
            --i;
            continue;
        }
        const qsizetype last = i;
        while (i >= 0 && !wanted.contains(m_tasks.at(i).id))
            --i;
        beginRemoveRows({}, int(i + 1), int(last));
        m_tasks.remove(i + 1, last - i);
        endRemoveRows();
    }

    // Then, place by place: the task already there, one moved up from further down, or a run
    // of new ones.
    QSet<QString> present;
    present.reserve(m_tasks.size());
    for (const TaskItem& t : std::as_const(m_tasks))
        present.insert(t.id);
    for (qsizetype i = 0; i < tasks.size();) {
        const QString& id = tasks.at(i).id;
        if (i < m_tasks.size() && m_tasks.at(i).id == id) {
            m_tasks[i] = tasks.at(i);
            ++i;
            continue;
        }
        if (!present.contains(id)) {
            qsizetype end = i + 1;
            while (end < tasks.size() && !present.contains(tasks.at(end).id))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k)
                m_tasks.insert(k, tasks.at(k));
            endInsertRows();
            i = end;
            continue;
        }
        qsizetype from = i + 1;
        while (m_tasks.at(from).id != id)
            ++from;
        beginMoveRows({}, int(from), int(from), {}, int(i));
        m_tasks.move(from, i);
        endMoveRows();
        m_tasks[i] = tasks.at(i);
        ++i;
    }

    // What the rows show may have changed with anything: the clock, a focus session, the editor.
    if (!m_tasks.isEmpty())
        emit dataChanged(index(0), index(int(m_tasks.size()) - 1), {taskRole});
}

} // namespace tindral
