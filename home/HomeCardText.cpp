#include "HomeCardText.h"

#include "home/NextUp.h"
#include "platform/DateTemplates.h"

#include <cmath>

namespace tindral {

int cpuPercent(double load)
{
    return int(std::round(load * 100.0));
}

std::optional<QString> quickAccessLiveLine(DuvivViews view, int shelfCount, double cpu, const QList<EventModel>& events,
                                           const QDateTime& now)
{
    switch (view.value()) {
    case DuvivViews::shelf:
        if (shelfCount <= 0)
            return QStringLiteral("Empty");
        return QStringLiteral("%1 item%2").arg(shelfCount).arg(shelfCount == 1 ? QString() : QStringLiteral("s"));
    case DuvivViews::stats:
        return QStringLiteral("CPU %1%").arg(cpuPercent(cpu));
    case DuvivViews::calendarHub:
        if (const auto next = nextUpEvent(events, now))
            return eventTimeText(*next, now);
        return QStringLiteral("Free this week");
    default:
        return std::nullopt;
    }
}

QString quickAccessTooltip(DuvivViews view, const std::optional<QString>& liveLine)
{
    if (view == DuvivViews::calendarHub)
        return QStringLiteral("Calendar");
    if (liveLine)
        return view.title() + QStringLiteral(" — ") + *liveLine;
    return view.title();
}

namespace {

// Sixty short thoughts, written for this panel or long in the public domain.
const Thought kThoughts[] = {
    {"Well begun is half done.", "Aristotle"},
    {"The secret of getting ahead is getting started.", "Proverb"},
    {"Small steps every day add up to big things.", "Tindral"},
    {"Do one thing at a time, and do it well.", "Proverb"},
    {"Simplicity is the ultimate sophistication.", "Proverb"},
    {"What we think, we become.", "The Dhammapada"},
    {"It does not matter how slowly you go as long as you do not stop.", "Confucius"},
    {"The journey of a thousand miles begins with one step.", "Lao Tzu"},
    {"Rest is not idleness; it is part of the work.", "Tindral"},
    {"Knowing yourself is the beginning of all wisdom.", "Aristotle"},
    {"Waste no more time arguing what a good person should be. Be one.", "Marcus Aurelius"},
    {"Nothing is more active than thought.", "Thales"},
    {"Well done is better than well said.", "Benjamin Franklin"},
    {"Lost time is never found again.", "Benjamin Franklin"},
    {"Finish the small task in front of you first.", "Tindral"},
    {"He who has a why can bear almost any how.", "Nietzsche"},
    {"The mind is not a vessel to be filled but a fire to be kindled.", "Plutarch"},
    {"Patience is bitter, but its fruit is sweet.", "Rousseau"},
    {"Nature does not hurry, yet everything is accomplished.", "Lao Tzu"},
    {"Quality is not an act, it is a habit.", "Aristotle"},
    {"A clear desk makes room for a clear mind.", "Tindral"},
    {"The best time to plant a tree was twenty years ago. The next is now.", "Proverb"},
    {"Wonder is the beginning of wisdom.", "Socrates"},
    {"Drink water, stretch, and then begin again.", "Tindral"},
    {"You have power over your mind, not outside events.", "Marcus Aurelius"},
    {"Little by little, one travels far.", "Proverb"},
    {"Energy and persistence conquer all things.", "Benjamin Franklin"},
    {"Doubt is the origin of wisdom.", "Augustine"},
    {"Make it work, then make it right, then make it fast.", "Proverb"},
    {"Luck is what happens when preparation meets opportunity.", "Seneca"},
    {"While we are postponing, life speeds by.", "Seneca"},
    {"Begin at once to live.", "Seneca"},
    {"No one is free who is not master of himself.", "Epictetus"},
    {"First say to yourself what you would be; then do what you have to do.", "Epictetus"},
    {"Take a breath. The next hour is a fresh start.", "Tindral"},
    {"Great things are done by a series of small things brought together.", "Van Gogh"},
    {"Happiness depends upon ourselves.", "Aristotle"},
    {"To know what you know and what you do not know is true knowledge.", "Confucius"},
    {"The obstacle on the path becomes the path.", "Proverb"},
    {"Every day is a new beginning.", "Proverb"},
    {"Good work takes time, and time off.", "Tindral"},
    {"An unhurried mind notices more.", "Tindral"},
    {"The best way out is always through.", "Robert Frost"},
    {"Habit is a second nature.", "Cicero"},
    {"If you would be a reader, read; if a writer, write.", "Epictetus"},
    {"Where there is no struggle, there is no strength.", "Proverb"},
    {"Act as if what you do makes a difference. It does.", "William James"},
    {"The way to get started is to quit talking and begin doing.", "Proverb"},
    {"Difficulties strengthen the mind, as labour does the body.", "Seneca"},
    {"Look away from the screen; let your eyes wander far.", "Tindral"},
    {"Do what you can, with what you have, where you are.", "Theodore Roosevelt"},
    {"The more that you read, the more things you will know.", "Proverb"},
    {"A good plan today beats a perfect plan tomorrow.", "Proverb"},
    {"Order the day, and the day will order you less.", "Tindral"},
    {"Know thyself.", "Delphic maxim"},
    {"He who is contented is rich.", "Lao Tzu"},
    {"One today is worth two tomorrows.", "Benjamin Franklin"},
    {"Every moment is a fresh beginning.", "T. S. Eliot"},
    {"The present moment always will have been.", "Proverb"},
    {"Stop for a moment. Then carry on, lighter.", "Tindral"},
};
constexpr int kThoughtCount = int(sizeof(kThoughts) / sizeof(kThoughts[0]));
static_assert(kThoughtCount == 60, "one thought for each of sixty days");

} // namespace

int thoughtCount()
{
    return kThoughtCount;
}

Thought thoughtOfTheDay(const QDate& day)
{
    if (!day.isValid())
        return kThoughts[0];
    // Day number within the common era (1 January of year 1 is day 1).
    const qint64 ordinal = day.toJulianDay() - 1721425;
    const qint64 row = ((ordinal % kThoughtCount) + kThoughtCount) % kThoughtCount;
    return kThoughts[row];
}

DayPartLine dayPartLine(const QDateTime& now, const QList<EventModel>& events, const QLocale& locale)
{
    if (const auto next = nextUpEvent(events, now);
        next && !next->isAllDay && next->start.toLocalTime().date() == now.toLocalTime().date() && next->start > now)
        return {QStringLiteral("calendar"),
                QStringLiteral("Next up: %1 at %2 — you're on track.")
                    .arg(next->title, datetemplates::shortTime(next->start.toLocalTime().time(), locale))};
    const int hour = now.toLocalTime().time().hour();
    if (hour >= 5 && hour <= 11)
        return {QStringLiteral("sunrise.fill"), QStringLiteral("Fresh start — pick one thing to finish first.")};
    if (hour >= 12 && hour <= 16)
        return {QStringLiteral("sun.max.fill"), QStringLiteral("Steady pace — you've got this.")};
    if (hour >= 17 && hour <= 21)
        return {QStringLiteral("sunset.fill"), QStringLiteral("Wind down — wrap up and rest well.")};
    return {QStringLiteral("moon.stars.fill"), QStringLiteral("Late one — be kind to yourself and rest soon.")};
}

} // namespace tindral
