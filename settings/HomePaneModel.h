#pragma once

#include "settings/PaneModel.h"

#include <QHash>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Home pane's rules: the quick access pins, the focus command's test buttons, the tasks
// list picker, the focus length stepper, the reminders access button and the coding-agent
// switches. Everything is read again when a watched key or a store changes; the agents'
// installed state alone is kept, read when the pane is made and again whenever the desktop's
// application entries change, never while drawing.
class HomePaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QVariantList pinned READ pinned NOTIFY pinnedChanged)
    Q_PROPERTY(bool wellnessPeekEnabled READ wellnessPeekEnabled NOTIFY changed)
    Q_PROPERTY(bool focusTestEnabled READ focusTestEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList listEntries READ listEntries NOTIFY tasksChanged)
    Q_PROPERTY(int listIndex READ listIndex NOTIFY tasksChanged)
    Q_PROPERTY(bool listPickerEnabled READ listPickerEnabled NOTIFY tasksChanged)
    Q_PROPERTY(bool tasksControlsEnabled READ tasksControlsEnabled NOTIFY changed)
    Q_PROPERTY(QString focusLengthText READ focusLengthText NOTIFY changed)
    Q_PROPERTY(bool canDecreaseFocusLength READ canDecreaseFocusLength NOTIFY changed)
    Q_PROPERTY(bool canIncreaseFocusLength READ canIncreaseFocusLength NOTIFY changed)
    Q_PROPERTY(bool accessButtonShown READ accessButtonShown NOTIFY tasksChanged)
    Q_PROPERTY(QString accessButtonText READ accessButtonText NOTIFY tasksChanged)
    Q_PROPERTY(QVariantList agents READ agents NOTIFY agentsChanged)
    Q_PROPERTY(bool promptEnabled READ promptEnabled NOTIFY changed)
    Q_PROPERTY(QString focusFolder READ focusFolder CONSTANT)
public:
    static constexpr int kMinFocusMinutes = 5;
    static constexpr int kMaxFocusMinutes = 180;
    static constexpr int kFocusStep = 5;
    static inline const QString kDefaultListTitle = QStringLiteral("Duviv Tasks");

    explicit HomePaneModel(QObject* parent = nullptr);
    ~HomePaneModel() override;

    // Each showing of the pane refreshes today's tasks once.
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // {raw, title} of each pinned page, oldest pin first.
    QVariantList pinned() const;
    Q_INVOKABLE void unpin(const QString& raw);
    Q_INVOKABLE void resetQuickAccess();
    Q_INVOKABLE void resetWellness();

    bool wellnessPeekEnabled() const { return boolValue(QStringLiteral("wellnessNudges")); }

    // The test buttons: the stored name, trimmed, run as one program with "on" or "off".
    bool focusTestEnabled() const;
    Q_INVOKABLE void testFocus(bool on);
    // Where the user's focus programs are looked for first.
    static QString focusFolder();
    Q_INVOKABLE void openFocusFolder();

    // {id, title} of the picker's entries: "Duviv Tasks" with the stored id first when no
    // writable list has that id, then every writable list.
    QVariantList listEntries() const;
    int listIndex() const;
    // Stores the entry's id; a new choice makes the task store read its list again.
    Q_INVOKABLE void chooseList(int index);
    bool listPickerEnabled() const;
    bool tasksControlsEnabled() const { return boolValue(QStringLiteral("homeShowTasks")); }

    QString focusLengthText() const;
    bool canDecreaseFocusLength() const;
    bool canIncreaseFocusLength() const;
    Q_INVOKABLE void stepFocusLength(int direction);

    bool accessButtonShown() const;
    QString accessButtonText() const;
    // Denied or restricted: the calendars folder is shown; otherwise access is asked for.
    Q_INVOKABLE void accessButtonClicked();

    // {raw, name, symbol, on, enabled, note} of claude, codex and cursor, in that order.
    QVariantList agents() const;
    // Off removes every copy of the raw value; on then appends it once at the end.
    Q_INVOKABLE void setAgentEnabled(const QString& raw, bool on);
    bool isAgentInstalled(const QString& raw) const { return m_installed.value(raw); }
    // Reads the agents' installed state again (the desktop entries changed).
    void refreshInstalledAgents();
    bool promptEnabled() const { return boolValue(QStringLiteral("agentHandoffEnabled")); }

signals:
    void shownChanged();
    void pinnedChanged();
    void tasksChanged();
    void agentsChanged();

protected:
    void keyChanged(const QString& key, const QVariant& value) override;

private:
    int focusMinutes() const;

    bool m_shown = false;
    QHash<QString, bool> m_installed;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tindral
