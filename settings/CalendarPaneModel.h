#pragma once

#include "settings/PaneModel.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Calendar pane's rules: the calendars and reminder lists with their switches (on while
// selected, usable only while "showCalendar" is on, tinted with the calendar's colour
// lightened), the access states (anything but full access shows the message in place of the
// list; write-only counts as no access), and the access requests made each time the pane is
// shown. The store asks the user nothing: it only creates its folder where it can.
class CalendarPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool rowsEnabled READ rowsEnabled NOTIFY changed)
    Q_PROPERTY(bool calendarsAllowed READ calendarsAllowed NOTIFY calendarsChanged)
    Q_PROPERTY(bool remindersAllowed READ remindersAllowed NOTIFY calendarsChanged)
    Q_PROPERTY(QVariantList calendars READ calendars NOTIFY calendarsChanged)
    Q_PROPERTY(QVariantList reminders READ reminders NOTIFY calendarsChanged)
    Q_PROPERTY(QString calendarsMessage READ calendarsMessage CONSTANT)
    Q_PROPERTY(QString remindersMessage READ remindersMessage CONSTANT)
    Q_PROPERTY(QString accessDetail READ accessDetail NOTIFY calendarsChanged)
public:
    explicit CalendarPaneModel(QObject* parent = nullptr);
    ~CalendarPaneModel() override;

    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    bool rowsEnabled() const { return boolValue(QStringLiteral("showCalendar")); }
    bool calendarsAllowed() const;
    bool remindersAllowed() const;
    // {id, title, tint, on} of each calendar or list, in the store's order.
    QVariantList calendars() const;
    QVariantList reminders() const;
    static QString calendarsMessage();
    static QString remindersMessage();
    // Why the store cannot be used (its own words), empty while it can.
    QString accessDetail() const;

    Q_INVOKABLE void setSelected(const QString& id, bool selected);
    // Opens the calendars' folder (the nearest folder above it that exists).
    static void showCalendarFolder();
    Q_INVOKABLE void openCalendarFolder() const { showCalendarFolder(); }

    // A switch's tint: each of red, green and blue c + 0.14 × (1 − c) in sRGB, alpha kept.
    static QColor lightened(const QColor& color);

signals:
    void shownChanged();
    void calendarsChanged();

private:
    bool m_shown = false;
    QMetaObject::Connection m_connection;
};

} // namespace tindral
