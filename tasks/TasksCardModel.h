#pragma once

#include "calendar/CalendarModels.h"
#include "platform/Scheduler.h"
#include "tasks/AgentTarget.h"
#include "tasks/TaskRowsModel.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tindral {

// The four quick reminder times of a task's menu.
enum class ReminderPreset { thirtyMinutes, oneHour, thisEvening, tomorrowMorning };

namespace reminderpreset {
QList<ReminderPreset> all();
QString rawValue(ReminderPreset p);
std::optional<ReminderPreset> fromRaw(const QString& raw);
QString title(ReminderPreset p);
// From `now` in the local zone: +30 min, +1 h, 18:00 today (now + 1 h when that is not
// later than now), 09:00 tomorrow.
QDateTime date(ReminderPreset p, const QDateTime& now);
} // namespace reminderpreset

// The state and rules of the tasks card: the tab, the rows of the chosen tab (open tasks with
// a focus session first), the list's height, the one inline editor slot with its values, the
// in-place rename, the add-a-task text, the access prompt's texts and the row menu. Every
// action first holds the panel open for 2.5 s. The rows' focus texts are read again every
// second while `active` and a focus session exists. Main thread only.
class TasksCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QVariantList visibleTasks READ visibleTasks NOTIFY rowsChanged)
    // The same rows as a list model, for a list that makes only the rows it shows.
    Q_PROPERTY(QAbstractItemModel* rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY rowsChanged)
    Q_PROPERTY(double listHeight READ listHeight NOTIFY rowsChanged)
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY rowsChanged)
    Q_PROPERTY(int todoCount READ todoCount NOTIFY rowsChanged)
    Q_PROPERTY(int completedCount READ completedCount NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
    Q_PROPERTY(bool hasAccess READ hasAccess NOTIFY accessChanged)
    Q_PROPERTY(QString accessText READ accessText NOTIFY accessChanged)
    Q_PROPERTY(QString accessButtonTitle READ accessButtonTitle NOTIFY accessChanged)
    Q_PROPERTY(bool hasPendingUndo READ hasPendingUndo NOTIFY undoChanged)
    Q_PROPERTY(QString undoHelp READ undoHelp NOTIFY undoChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY rowsChanged)
    Q_PROPERTY(QString editorKind READ editorKind NOTIFY editorChanged)
    Q_PROPERTY(QString editorTaskID READ editorTaskID NOTIFY editorChanged)
    Q_PROPERTY(QDateTime customDate READ customDate WRITE setCustomDate NOTIFY editorChanged)
    Q_PROPERTY(QString customDateText READ customDateText NOTIFY editorChanged)
    Q_PROPERTY(int customMinutes READ customMinutes NOTIFY editorChanged)
    Q_PROPERTY(QString customMinutesText READ customMinutesText NOTIFY editorChanged)
    Q_PROPERTY(QString renamingID READ renamingID NOTIFY renameChanged)
    Q_PROPERTY(QString renameText READ renameText WRITE setRenameText NOTIFY renameChanged)
    Q_PROPERTY(QString newTitle READ newTitle WRITE setNewTitle NOTIFY newTitleChanged)
    Q_PROPERTY(QVariantList handoffTargets READ handoffTargets NOTIFY rowsChanged)
public:
    static constexpr double kRowHeight = 24;
    static constexpr double kRowSpacing = 4;
    static constexpr int kMaxVisibleRows = 3;
    static constexpr double kEditorSlot = 30;
    static constexpr double kHoldOpen = 2.5;
    static constexpr int kMinutesStep = 5;
    static constexpr int kMinutesMin = 5;
    static constexpr int kMinutesMax = 240;
    static inline const QList<int> kTimeLimitChoices{15, 25, 45, 60};

    explicit TasksCardModel(QObject* parent = nullptr);
    ~TasksCardModel() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    QString tab() const { return m_tab; }
    QList<TaskItem> visibleTaskItems() const;
    QVariantList visibleTasks() const;
    TaskRowsModel* rowModel() const { return m_rows; }
    int visibleCount() const { return int(visibleTaskItems().size()); }
    double listHeight() const;
    static double listHeightFor(int count, bool editorOpen);
    bool scrolls() const { return visibleCount() > kMaxVisibleRows; }
    int todoCount() const;
    int completedCount() const;
    QString emptyText() const;
    bool hasAccess() const;
    QString accessText() const;
    QString accessButtonTitle() const;
    bool hasPendingUndo() const;
    QString undoHelp() const;
    QString dateText() const;
    QString editorKind() const { return m_editorKind; }
    QString editorTaskID() const { return m_editorTask ? m_editorTask->id : QString(); }
    QDateTime customDate() const { return m_customDate; }
    // Times before now are taken as now (the editor offers only times from now on).
    void setCustomDate(const QDateTime& date);
    // The reminder editor's field: "yyyy-MM-dd HH:mm" in local time.
    QString customDateText() const;
    // false (and nothing changed) when the text is no such time.
    Q_INVOKABLE bool setCustomDateText(const QString& text);
    int customMinutes() const { return m_customMinutes; }
    QString customMinutesText() const { return QString::number(m_customMinutes) + QStringLiteral(" min"); }
    QString renamingID() const { return m_renamingID.value_or(QString()); }
    QString renameText() const { return m_renameText; }
    void setRenameText(const QString& text);
    QString newTitle() const { return m_newTitle; }
    void setNewTitle(const QString& text);
    QVariantList handoffTargets() const;

    // The row's texts and flags at `now`.
    QVariantMap row(const TaskItem& task, const QDateTime& now) const;
    static QString reminderLabel(const TaskItem& task, const QDateTime& now);
    // The menu of a task: entries {type: "item" | "divider" | "menu", title, symbol, action,
    // value, destructive, items}.
    Q_INVOKABLE QVariantList taskMenuItems(const QString& taskID) const;
    QVariantList taskMenuItems(const TaskItem& task) const;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void selectTab(const QString& tab);
    Q_INVOKABLE void toggleComplete(const QString& taskID);
    // A menu entry's or a trailing button's action on a task.
    Q_INVOKABLE void perform(const QString& action, const QString& taskID, const QString& value = {});
    Q_INVOKABLE void undo();
    Q_INVOKABLE void beginRename(const QString& taskID);
    Q_INVOKABLE void commitRename();
    // Escape: nothing is saved.
    Q_INVOKABLE void cancelRename();
    // The title field lost the focus: saves while renaming.
    Q_INVOKABLE void renameFocusLost();
    Q_INVOKABLE void openEditor(const QString& kind, const QString& taskID);
    Q_INVOKABLE void stepMinutes(int steps);
    // "Set" (`apply`) or "Cancel".
    Q_INVOKABLE void closeEditor(bool apply);
    Q_INVOKABLE void submitNewTask();
    Q_INVOKABLE void cancelNewTask();
    Q_INVOKABLE void accessButtonTapped();
    Q_INVOKABLE void handOff(const QString& targetRaw, const QString& taskID);
    Q_INVOKABLE void holdDuvivOpen();
    // The pointer is over the list (or left it).
    Q_INVOKABLE void setListHovered(bool hovered);
    // The earliest time the reminder editor takes.
    Q_INVOKABLE QDateTime now() const;

signals:
    void activeChanged();
    void tabChanged();
    void rowsChanged();
    void accessChanged();
    void undoChanged();
    void editorChanged();
    void renameChanged();
    void newTitleChanged();
    // The title field should take the focus (after `beginRename`, on the next turn).
    void renameFocusRequested();

private:
    std::optional<TaskItem> findTask(const QString& id) const;
    void updateTick();
    void updateInnerScroll();

    TaskRowsModel* m_rows = nullptr;
    bool m_active = false;
    QString m_tab = QStringLiteral("todo");
    QString m_editorKind;
    std::optional<TaskItem> m_editorTask;
    QDateTime m_customDate;
    int m_customMinutes = 25;
    std::optional<QString> m_renamingID;
    QString m_renameText;
    QString m_newTitle;
    bool m_listHovered = false;
    bool m_innerScroll = false;
    ScheduledWork m_tick;
};

} // namespace tindral
