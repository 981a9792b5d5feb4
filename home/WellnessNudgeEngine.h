#pragma once

#include "calendar/CalendarModels.h"
#include "platform/SharedInstance.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace tindral {

// One break or wellness reminder.
struct WellnessNudge {
    enum class Kind { preMeeting, realBreak, water, stretch, eyes, meal, lateNight, overload, welcomeBack };

    QUuid id;
    Kind kind = Kind::water;
    QString icon;
    QString text;        // the full sentence of the home card
    QString shortText;   // the short line of bubbles and peeks

    // Equal when kind and text agree.
    bool operator==(const WellnessNudge& o) const { return kind == o.kind && text == o.text; }

    static QString rawValue(Kind kind);
    static std::optional<Kind> fromRawValue(const QString& raw);
    static QList<Kind> allKinds();
};

// "0 min", "59 min", "1 hr", "1 hr 30 min": whole minutes, truncated, never negative.
QString formatWorkDuration(double seconds);

// Picks the one wellness reminder to show now from the activity tracker's streak and today's
// total, the time of day, the next meeting, the Focus switch and the history of what was
// done, dismissed or snoozed ("wellnessDismissStreak", "wellnessDoneCount",
// "wellnessSnoozes"). Each dismissal past the third pushes a kind's threshold later. A new
// reminder may be announced once per kind and work streak in the closed notch, at most one
// every 45 minutes (a meeting's reminder excepted). Main thread only.
class WellnessNudgeEngine : public QObject, public SharedInstance<WellnessNudgeEngine> {
    Q_OBJECT
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString kind READ currentKind NOTIFY currentChanged)
    Q_PROPERTY(QString text READ currentText NOTIFY currentChanged)
    Q_PROPERTY(QString shortText READ currentShortText NOTIFY currentChanged)
    Q_PROPERTY(QString icon READ currentIcon NOTIFY currentChanged)
public:
    explicit WellnessNudgeEngine(QObject* parent = nullptr);

    const std::optional<WellnessNudge>& current() const { return m_current; }
    bool hasCurrent() const { return m_current.has_value(); }
    QString currentKind() const { return m_current ? WellnessNudge::rawValue(m_current->kind) : QString(); }
    QString currentText() const { return m_current ? m_current->text : QString(); }
    QString currentShortText() const { return m_current ? m_current->shortText : QString(); }
    QString currentIcon() const { return m_current ? m_current->icon : QString(); }

    void evaluate(const QDateTime& now);
    Q_INVOKABLE void evaluateNow();
    Q_INVOKABLE void markDone();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void resetHistory();

    QList<WellnessNudge> candidates(const QDateTime& now) const;
    std::optional<EventModel> nextMeeting(const QDateTime& now) const;
    void snooze(WellnessNudge::Kind kind, double seconds);
    // Noon (or another hour) of `date`'s day in local time.
    static QDateTime dateAtHour(int hour, const QDateTime& date);
    // The kind's threshold after its dismissals: ×1 up to 3, ×2 at 4, ×4 from 5.
    double scaled(WellnessNudge::Kind kind, double seconds) const;

    // Where the events come from (the calendar manager's combined list by default).
    std::function<QList<EventModel>()> events;
    // Shows a peek of `icon` for `seconds` in the closed notch (the coordinator by default).
    std::function<void(double seconds, const QString& icon)> showPeek;

    QDateTime lastPeek() const { return m_lastPeek; }
    QSet<WellnessNudge::Kind> peekedThisStreak() const { return m_peekedThisStreak; }

    static constexpr double peekDuration = 6;
    static constexpr double peekGap = 2700;

signals:
    void currentChanged();

private:
    void peek(const WellnessNudge& nudge, const QDateTime& now, bool focus);
    void setCurrent(const std::optional<WellnessNudge>& nudge);

    std::optional<WellnessNudge> m_current;
    QDateTime m_lastPeek;
    QSet<WellnessNudge::Kind> m_peekedThisStreak;
    QDateTime m_streakStartForPeeks;
};

inline size_t qHash(WellnessNudge::Kind k, size_t seed = 0)
{
    return ::qHash(int(k), seed);
}

// QML's WellnessNudgeEngine: always the shared instance.
struct WellnessNudgeEngineForeign {
    Q_GADGET
    QML_FOREIGN(tindral::WellnessNudgeEngine)
    QML_NAMED_ELEMENT(WellnessNudgeEngine)
    QML_SINGLETON
public:
    static WellnessNudgeEngine* create(QQmlEngine*, QJSEngine*);
};

} // namespace tindral
