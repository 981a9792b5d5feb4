#pragma once

#include "calendar/CalendarModels.h"
#include "platform/CalendarStore.h"
#include "platform/Scheduler.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace tindral {

class CalendarManager;

namespace nextup {

enum class CardState { accessOff, connect, event, nothing };

// The card's state by calendar access and whether an event is next.
CardState cardState(CalendarAccess access, bool hasEvent);

// How many of today's events (display filter, running or ahead, duplicates once) follow
// `event`; all of them when `event` is not among them.
int remainingTodayCount(const QList<EventModel>& events, const EventModel& event, const QDateTime& now,
                        const QTimeZone& zone = QTimeZone::systemTimeZone());

// The event row's third line: "2 more today" / "No other events today" for an event of
// today, "From <calendar>" otherwise.
QString detailText(const EventModel& event, const QList<EventModel>& events, const QDateTime& now,
                   const QTimeZone& zone = QTimeZone::systemTimeZone());

// The small line under the headline: where events come from, when nothing is scheduled.
QString noteText(CardState state);

} // namespace nextup

// The Next Up card's state over the shared calendar manager: which of its four states
// shows, the next event's row, and its actions. While `active` and not in the access-off
// state the texts are recomputed every 30 s.
//   NextUpCardModel { id: card; active: !isDuvivMeasuring }
class NextUpCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QString buttonTitle READ buttonTitle NOTIFY changed)
    Q_PROPERTY(QString eventTitle READ eventTitle NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(QString detailText READ detailText NOTIFY changed)
    Q_PROPERTY(QColor eventColor READ eventColor NOTIFY changed)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)
    Q_PROPERTY(bool isButton READ isButton NOTIFY changed)

public:
    static constexpr double kTickSeconds = 30;

    explicit NextUpCardModel(QObject* parent = nullptr);
    explicit NextUpCardModel(CalendarManager* manager, QObject* parent = nullptr);
    ~NextUpCardModel() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    nextup::CardState state() const;
    QString stateName() const;
    QString headline() const;
    QString note() const;
    QString buttonTitle() const;
    QString eventTitle() const;
    QString timeText() const;
    QString detailText() const;
    QColor eventColor() const;
    QString accessibleName() const;
    bool isButton() const { return state() != nextup::CardState::accessOff; }
    int ticks() const { return m_ticks; }

    // The card itself: the calendar hub, the panel held open 2.5 s.
    Q_INVOKABLE void openCalendar();
    // "Allow Access" asks; "Open Settings" opens our settings window's calendar pane.
    Q_INVOKABLE void pressButton();

signals:
    void activeChanged();
    void changed();

private:
    std::optional<EventModel> next() const;
    QDateTime now() const;
    void updateTicking();

    QPointer<CalendarManager> m_manager;
    bool m_active = false;
    int m_ticks = 0;
    ScheduledWork m_tick;
    // The next event, worked out once per change and second: every property reads it.
    quint64 m_generation = 0;
    mutable quint64 m_nextGeneration = ~quint64(0);
    mutable qint64 m_nextSecond = 0;
    mutable std::optional<EventModel> m_next;
    mutable std::optional<QString> m_detail;   // its third line, for the same change and second
};

} // namespace tindral
