/*
 * Joins the stored settings with the shared services, which hold the pins, the task lists and the
 * access state, into rows and flags for the pane. Getters build their result anew at each call, so
 * a change needs only a signal: the service observers and keyChanged() emit one, and bindings then
 * read the getters again. Calls that finish later, such as a tasks refresh, carry a guarded
 * pointer because the model may be gone by then. A picker's index is resolved against a freshly
 * built entry list before anything is stored.
 */
#include "HomePaneModel.h"

#include "platform/DesktopEntryIndex.h"
#include "platform/FocusSwitch.h"
#include "settings/CalendarPaneModel.h"
#include "shell/SettingsServices.h"

#include <QDesktopServices>
#include <QPointer>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

namespace tindral {

namespace {

QStringList watchedKeys()
{
    return {QStringLiteral("focusShortcutName"),   QStringLiteral("wellnessNudges"),
            QStringLiteral("homeShowTasks"),       QStringLiteral("tasksReminderListID"),
            QStringLiteral("taskDefaultFocusMinutes"), QStringLiteral("agentHandoffEnabled"),
            QStringLiteral("agentTargetsEnabled"), QStringLiteral("agentPromptTemplate")};
}

// raw is what agentTargetsEnabled stores and what the services are asked about, so changing one
// would orphan a stored choice; name and symbol only pass through to the rows.
struct Agent {
    const char* raw;
    const char* name;
    const char* symbol;
};
const Agent kAgents[] = {
    {"claude", "Claude", "sparkle"},
    {"codex", "Codex", "terminal"},
    {"cursor", "Cursor", "cursorarrow"},
};

// In these two states the access button opens a folder; in any other state short of full access it
// asks.
bool isDenied(CalendarAccess a)
{
    return a == CalendarAccess::denied || a == CalendarAccess::restricted;
}

} // namespace

HomePaneModel::HomePaneModel(QObject* parent) : PaneModel(watchedKeys(), parent)
{
    SettingsServices& services = SettingsServices::shared();
    // The handles are kept so that the destructor can cut these observers itself.
    m_connections << services.observePins(this, [this] { emit pinnedChanged(); });
    m_connections << services.observeTasks(this, [this] { emit tasksChanged(); });
    connect(&DesktopEntryIndex::shared(), &DesktopEntryIndex::changed, this, &HomePaneModel::refreshInstalledAgents);
    refreshInstalledAgents();
}

HomePaneModel::~HomePaneModel()
{
    // Qt drops connections tied to an object only in QObject's destructor, after the members here
    // are gone; cutting them first keeps the lambdas from running on a half-destroyed model.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
}

void HomePaneModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // The pointer turns null when the model is deleted, so a refresh that ends after that does
        // nothing.
        QPointer<HomePaneModel> self(this);
        SettingsServices::shared().refreshTasks([self] {
            if (self)
                emit self->tasksChanged();
        });
    }
    emit shownChanged();
}

// ---- quick access -------------------------------------------------------------------------

QVariantList HomePaneModel::pinned() const
{
    QVariantList rows;
    for (DuvivViews view : SettingsServices::shared().pinnedPages())
        rows.append(QVariantMap{{QStringLiteral("raw"), view.rawValue()}, {QStringLiteral("title"), view.title()}});
    return rows;
}

void HomePaneModel::unpin(const QString& raw)
{
    const auto view = DuvivViews::fromRawValue(raw);
    if (!view || !SettingsServices::shared().pinnedPages().contains(*view))
        return;   // toggling a page that is not pinned would pin it
    SettingsServices::shared().togglePin(*view);
}

void HomePaneModel::resetQuickAccess()
{
    SettingsServices::shared().resetQuickAccess();
}

void HomePaneModel::resetWellness()
{
    SettingsServices::shared().resetWellnessHistory();
}

// ---- focus --------------------------------------------------------------------------------

bool HomePaneModel::focusTestEnabled() const
{
    // Trimmed as in testFocus(), so a name of spaces alone disables the buttons instead of leaving
    // them to do nothing when pressed.
    return !stringValue(QStringLiteral("focusShortcutName")).trimmed().isEmpty();
}

void HomePaneModel::testFocus(bool on)
{
    const QString name = stringValue(QStringLiteral("focusShortcutName")).trimmed();
    if (name.isEmpty())
        return;
    FocusSwitch::shared().setFocus(on, name);
}

QString HomePaneModel::focusFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Tindral/focus");
}

void HomePaneModel::openFocusFolder()
{
    const QString folder = focusFolder();
    // Makes missing parents too and leaves an existing folder alone, so there is something to open
    // on first use.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// ---- today's tasks ------------------------------------------------------------------------

QVariantList HomePaneModel::listEntries() const
{
    const QString stored = stringValue(QStringLiteral("tasksReminderListID"));
    const QList<SettingsCalendar> lists = SettingsServices::shared().taskLists();
    QVariantList entries;
    const bool known = std::any_of(lists.cbegin(), lists.cend(), [&](const SettingsCalendar& l) { return l.id == stored; });
    // The stored id always has a row: with lists a and b, a stored x gives x, a, b and listIndex()
    // 0, while a stored b gives a, b and index 1.
    if (!known)
        entries.append(QVariantMap{{QStringLiteral("id"), stored}, {QStringLiteral("title"), kDefaultListTitle}});
    for (const SettingsCalendar& l : lists)
        entries.append(QVariantMap{{QStringLiteral("id"), l.id}, {QStringLiteral("title"), l.title}});
    return entries;
}

int HomePaneModel::listIndex() const
{
    const QString stored = stringValue(QStringLiteral("tasksReminderListID"));
    const QVariantList entries = listEntries();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).toMap().value(QStringLiteral("id")).toString() == stored)
            return i;
    return -1;
}

void HomePaneModel::chooseList(int index)
{
    const QVariantList entries = listEntries();
    if (index < 0 || index >= entries.size())
        return;
    const QString id = entries.at(index).toMap().value(QStringLiteral("id")).toString();
    // Choosing the current entry again stops here, so the store does not forget and reload its
    // list for nothing.
    if (id == stringValue(QStringLiteral("tasksReminderListID")))
        return;
    // The key goes first: the store resolves from it, and forgetting before the write could bring
    // the old list back.
    setValue(QStringLiteral("tasksReminderListID"), id);
    // The store resolves its list again from the key (making "Duviv Tasks" when it names none).
    SettingsServices::shared().forgetTasksList();
    QPointer<HomePaneModel> self(this);
    SettingsServices::shared().refreshTasks([self] {
        if (self)
            emit self->tasksChanged();
    });
}

bool HomePaneModel::listPickerEnabled() const
{
    return tasksControlsEnabled() && SettingsServices::shared().tasksAuthorization() == CalendarAccess::fullAccess;
}

int HomePaneModel::focusMinutes() const
{
    // A value that is no number reads as 0: decreasing is then disabled, and one step up gives 5.
    return int(value(QStringLiteral("taskDefaultFocusMinutes")).toLongLong());
}

QString HomePaneModel::focusLengthText() const
{
    return QStringLiteral("Default focus length: %1 min").arg(focusMinutes());
}

bool HomePaneModel::canDecreaseFocusLength() const
{
    return focusMinutes() > kMinFocusMinutes;
}

bool HomePaneModel::canIncreaseFocusLength() const
{
    return focusMinutes() < kMaxFocusMinutes;
}

void HomePaneModel::stepFocusLength(int direction)
{
    if (direction == 0)
        return;
    // Only the sign of direction counts. The step is not snapped to multiples of five, but the
    // result is clamped: 7 goes up to 12 and down to 5, 178 goes up to 180, and a stored 300 comes
    // down to 180.
    const int next = std::clamp(focusMinutes() + (direction > 0 ? kFocusStep : -kFocusStep), kMinFocusMinutes,
                                kMaxFocusMinutes);
    // Written as a 64-bit integer, the width focusMinutes() reads back.
    setValue(QStringLiteral("taskDefaultFocusMinutes"), qint64(next));
}

bool HomePaneModel::accessButtonShown() const
{
    return SettingsServices::shared().tasksAuthorization() != CalendarAccess::fullAccess;
}

QString HomePaneModel::accessButtonText() const
{
    return isDenied(SettingsServices::shared().tasksAuthorization()) ? QStringLiteral("Open Reminders Privacy Settings")
                                                                     : QStringLiteral("Allow Reminders Access");
}

void HomePaneModel::accessButtonClicked()
{
    if (isDenied(SettingsServices::shared().tasksAuthorization())) {
        CalendarPaneModel::showCalendarFolder();
        return;
    }
    QPointer<HomePaneModel> self(this);
    SettingsServices::shared().requestTasksAccess([self] {
        if (self)
            emit self->tasksChanged();
    });
}

// ---- agents -------------------------------------------------------------------------------

void HomePaneModel::refreshInstalledAgents()
{
    QHash<QString, bool> installed;
    for (const Agent& a : kAgents) {
        const QString raw = QString::fromUtf8(a.raw);
        installed.insert(raw, SettingsServices::shared().agentInstalled(raw));
    }
    // Application entries also change for programs that are not agents; comparing the whole map
    // means agentsChanged goes out only when an installed flag differs.
    if (installed == m_installed)
        return;
    m_installed = installed;
    emit agentsChanged();
}

QVariantList HomePaneModel::agents() const
{
    const bool handoff = boolValue(QStringLiteral("agentHandoffEnabled"));
    // "on" below comes from this list alone, so a choice stays visible while its switch is
    // disabled.
    const QStringList stored = value(QStringLiteral("agentTargetsEnabled")).toStringList();
    QVariantList rows;
    for (const Agent& a : kAgents) {
        const QString raw = QString::fromUtf8(a.raw);
        // claude can fall back to the browser, so its switch needs only the handoff setting. With
        // handoff on and nothing installed, claude is enabled with the browser note, while codex
        // and cursor are disabled with "Not installed".
        const bool claude = raw == QLatin1String("claude");
        const bool installed = m_installed.value(raw);
        QString note;
        if (!installed) {
            const QString host = SettingsServices::shared().agentWebHost();
            note = claude ? QStringLiteral("Opens %1 in your browser").arg(host.isEmpty() ? QStringLiteral("the web page") : host)
                          : QStringLiteral("Not installed");
        }
        rows.append(QVariantMap{{QStringLiteral("raw"), raw},
                                {QStringLiteral("name"), QString::fromUtf8(a.name)},
                                {QStringLiteral("symbol"), QString::fromUtf8(a.symbol)},
                                {QStringLiteral("on"), stored.contains(raw)},
                                {QStringLiteral("enabled"), handoff && (claude || installed)},
                                {QStringLiteral("note"), note}});
    }
    return rows;
}

void HomePaneModel::setAgentEnabled(const QString& raw, bool on)
{
    const QString key = QStringLiteral("agentTargetsEnabled");
    QStringList stored = value(key).toStringList();
    // Removing first also clears duplicates: turning claude on in claude, codex, claude stores
    // codex, then codex, claude.
    stored.removeAll(raw);
    setValue(key, stored);
    if (on) {
        // Read again, so the append builds on what the first write left in the settings. Turning
        // an agent on therefore makes two writes, turning it off one.
        QStringList again = value(key).toStringList();
        again.append(raw);
        setValue(key, again);
    }
}

void HomePaneModel::keyChanged(const QString& key, const QVariant&)
{
    // The handoff key counts here because each row's "enabled" depends on it.
    if (key == QLatin1String("agentTargetsEnabled") || key == QLatin1String("agentHandoffEnabled"))
        emit agentsChanged();
    // listPickerEnabled depends on homeShowTasks but is announced by tasksChanged, so that key has
    // to raise it; without this the picker would keep its old state when the tasks switch moves.
    if (key == QLatin1String("tasksReminderListID") || key == QLatin1String("homeShowTasks"))
        emit tasksChanged();
}

} // namespace tindral
