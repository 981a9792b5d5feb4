/*
 * Feeds the Calendar pane from SettingsServices: access state, calendar and reminder lists, and
 * which of them are selected. Nothing is cached here, so each read builds fresh rows, and
 * calendarsChanged tells the views to read again. That signal follows service announcements, a
 * stored selection change and each access answer. Showing the pane starts the access requests.
 */
#include "CalendarPaneModel.h"

#include "platform/SettingsStore.h"
#include "platform/VdirCalendarStore.h"
#include "shell/SettingsServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace tindral {

namespace {

QVariantList rows(const QList<SettingsCalendar>& lists)
{
    // Fetched once for the whole list, so all rows reflect the same selection.
    const QSet<QString> selected = SettingsServices::shared().selectedCalendarIDs();
    QVariantList out;
    for (const SettingsCalendar& c : lists)
        out.append(QVariantMap{{QStringLiteral("id"), c.id},
                               {QStringLiteral("title"), c.title},
                               {QStringLiteral("tint"), CalendarPaneModel::lightened(c.color)},
                               {QStringLiteral("on"), selected.contains(c.id)}});
    return out;
}

} // namespace

CalendarPaneModel::CalendarPaneModel(QObject* parent) : PaneModel({QStringLiteral("showCalendar")}, parent)
{
    m_connection = SettingsServices::shared().observeCalendars(this, [this] { emit calendarsChanged(); });
    // The selection is read again whenever it is stored, from here or elsewhere.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String("calendarSelectionState"))
            emit calendarsChanged();
    });
}

CalendarPaneModel::~CalendarPaneModel()
{
    disconnect(m_connection);
}

void CalendarPaneModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        QPointer<CalendarPaneModel> self(this);
        // Reminder access is asked for only after the calendar request has answered, whatever the
        // answer, so the two do not run at once. Each answer refreshes the pane, and self is
        // checked both times because the model may be gone by then.
        SettingsServices::shared().requestCalendarAccess([self] {
            if (!self)
                return;
            emit self->calendarsChanged();
            SettingsServices::shared().requestReminderAccess([self] {
                if (self)
                    emit self->calendarsChanged();
            });
        });
    }
    emit shownChanged();
}

bool CalendarPaneModel::calendarsAllowed() const
{
    return SettingsServices::shared().calendarAccess() == CalendarAccess::fullAccess;
}

bool CalendarPaneModel::remindersAllowed() const
{
    return SettingsServices::shared().reminderAccess() == CalendarAccess::fullAccess;
}

QVariantList CalendarPaneModel::calendars() const
{
    return rows(SettingsServices::shared().eventCalendars());
}

QVariantList CalendarPaneModel::reminders() const
{
    return rows(SettingsServices::shared().reminderLists());
}

QString CalendarPaneModel::calendarsMessage()
{
    return QStringLiteral("Calendar access is denied. Please enable it in settings.");
}

QString CalendarPaneModel::remindersMessage()
{
    return QStringLiteral("Reminder access is denied. Please enable it in settings.");
}

QString CalendarPaneModel::accessDetail() const
{
    // The diagnostic is needed as soon as one of the two is not fully allowed; an empty text means
    // there is nothing to explain.
    if (calendarsAllowed() && remindersAllowed())
        return {};
    return SettingsServices::shared().calendarAccessDiagnostic();
}

void CalendarPaneModel::setSelected(const QString& id, bool selected)
{
    SettingsServices::shared().setCalendarSelected(id, selected);
}

// Opens the calendar root or, if it does not exist, its nearest existing parent: for /a/b/c with
// only /a present, it opens /a.
void CalendarPaneModel::showCalendarFolder()
{
    QString folder = VdirCalendarStore::defaultRoot();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        // The top folder is its own parent; without this check the loop would never end there.
        if (up == folder)
            break;
        folder = up;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

// Moves each channel 14% of the way to white and keeps alpha: 0 becomes 0.14, 0.5 becomes 0.57 and
// 1 stays 1. Dark tints therefore gain the most.
QColor CalendarPaneModel::lightened(const QColor& color)
{
    const QColor rgb = color.isValid() ? color.toRgb() : color;
    auto up = [](float c) { return std::clamp(c + 0.14f * (1.0f - c), 0.0f, 1.0f); };
    return QColor::fromRgbF(up(rgb.redF()), up(rgb.greenF()), up(rgb.blueF()), rgb.alphaF());
}

} // namespace tindral
