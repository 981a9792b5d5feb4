/*
 * Builds the short texts of the home cards: live lines and tooltips for the tiles, the day's
 * quotation, and the line for the part of the day. The functions keep no state and read no clock;
 * the caller passes in the time, the events and the readings, so equal input in the same time zone
 * and locale gives equal text. The tile's live line is made first and then handed to the tooltip.
 * Both the calendar's live line and the day-part line start from nextUpEvent(), but the latter
 * accepts its answer under stricter conditions.
 */
#include "HomeCardText.h"

#include "home/NextUp.h"
#include "platform/DateTemplates.h"

#include <cmath>

namespace tindral {

int cpuPercent(double load)
{
    // Rounds before the cast, which alone would cut the fraction off: 0.126 gives 12.6 and so 13,
    // not 12. The result is not limited to 100; a load of 1.2 reads 120.
    return int(std::round(load * 100.0));
}

std::optional<QString> quickAccessLiveLine(DuvivViews view, int shelfCount, double cpu, const QList<EventModel>& events,
                                           const QDateTime& now)
{
    switch (view.value()) {
    case DuvivViews::shelf:
        // Zero and negative counts both read as empty, so the plural below deals with 1 and up.
        if (shelfCount <= 0)
            return QStringLiteral("Empty");
        // The second argument is just the plural ending: 1 gives "1 item", 3 gives "3 items".
        return QStringLiteral("%1 item%2").arg(shelfCount).arg(shelfCount == 1 ? QString() : QStringLiteral("s"));
    case DuvivViews::stats:
        // The last percent sign has no digit after it, so arg() leaves it in the text: 0.42 gives
        // "CPU 42%".
        return QStringLiteral("CPU %1%").arg(cpuPercent(cpu));
    case DuvivViews::calendarHub:
        // The same now picks the event and words its time, so the two cannot disagree about
        // whether it has begun.
        if (const auto next = nextUpEvent(events, now))
            return eventTimeText(*next, now);
        return QStringLiteral("Free this week");
    default:
        // No value, as opposed to an empty text, tells quickAccessTooltip() to show the title
        // without a dash.
        return std::nullopt;
    }
}

QString quickAccessTooltip(DuvivViews view, const std::optional<QString>& liveLine)
{
    // Tested before the live line, which the calendar does have, so that its time text stays out
    // of the tooltip.
    if (view == DuvivViews::calendarHub)
        return QStringLiteral("Calendar");
    // Asks whether there is a line, not what it says: a page titled "Shelf" with the line "Empty"
    // reads "Shelf — Empty".
    if (liveLine)
        return view.title() + QStringLiteral(" — ") + *liveLine;
    return view.title();
}

namespace {

// Sixty short thoughts: lines of our own, credited to the panel, and sayings long in the public
// domain under the names of their true authors (older translations, or plain literal ones).
const Thought kThoughts[] = {
    {"He who has begun has half done. Dare to be wise.", "Horace"},
    {"Small steps every day add up to big things.", "Tindral"},
    {"Well done is better than well said.", "Benjamin Franklin"},
    {"All that we are is the result of what we have thought.", "The Dhammapada"},
    {"The journey of a thousand miles begins with one step.", "Lao Tzu"},
    {"Rest is not idleness; it is part of the work.", "Tindral"},
    {"No longer talk at all about the kind of man that a good man ought to be, but be such.", "Marcus Aurelius"},
    {"Lost time is never found again.", "Benjamin Franklin"},
    {"Finish the small task in front of you first.", "Tindral"},
    {"Wonder is the feeling of a philosopher, and philosophy begins in wonder.", "Plato"},
    {"Wisely and slow; they stumble that run fast.", "William Shakespeare"},
    {"A clear desk makes room for a clear mind.", "Tindral"},
    {"While we are postponing, life speeds by.", "Seneca"},
    {"Men are disturbed not by the things which happen, but by the opinions about the things.", "Epictetus"},
    {"Drink water, stretch, and then begin again.", "Tindral"},
    {"Learning without thought is labour lost; thought without learning is perilous.", "Confucius"},
    {"Little strokes fell great oaks.", "Benjamin Franklin"},
    {"Nothing great was ever achieved without enthusiasm.", "Ralph Waldo Emerson"},
    {"Begin at once to live, and count each separate day as a separate life.", "Seneca"},
    {"First say to yourself what you would be; and then do what you have to do.", "Epictetus"},
    {"Take a breath. The next hour is a fresh start.", "Tindral"},
    {"One swallow does not make a spring.", "Aristotle"},
    {"Our life is frittered away by detail. Simplify, simplify.", "Henry David Thoreau"},
    {"Few things are impossible to diligence and skill.", "Samuel Johnson"},
    {"Good work takes time, and time off.", "Tindral"},
    {"Such as are thy habitual thoughts, such also will be the character of thy mind.", "Marcus Aurelius"},
    {"Diligence is the mother of good luck.", "Benjamin Franklin"},
    {"An unhurried mind notices more.", "Tindral"},
    {"Life is short, and art long.", "Hippocrates"},
    {"If you would make anything a habit, do it; if you would not make it a habit, do not do it.", "Epictetus"},
    {"Seize the day, and put as little trust as you can in tomorrow.", "Horace"},
    {"Look away from the screen; let your eyes wander far.", "Tindral"},
    {"They can because they think they can.", "Virgil"},
    {"When we see men of worth, we should think of equalling them.", "Confucius"},
    {"Order the day, and the day will order you less.", "Tindral"},
    {"Know thyself.", "Delphic maxim"},
    {"He who knows other men is discerning; he who knows himself is intelligent.", "Lao Tzu"},
    {"One today is worth two tomorrows.", "Benjamin Franklin"},
    {"Stop for a moment. Then carry on, lighter.", "Tindral"},
    {"To strive, to seek, to find, and not to yield.", "Alfred Tennyson"},
    {"Let us, then, be up and doing, with a heart for any fate.", "H. W. Longfellow"},
    {"One finished task beats three started ones.", "Tindral"},
    {"Look within. Within is the fountain of good.", "Marcus Aurelius"},
    {"Our doubts are traitors, and make us lose the good we oft might win by fearing to attempt.", "William Shakespeare"},
    {"Dripping water hollows out a stone.", "Ovid"},
    {"Make today's list short enough to finish.", "Tindral"},
    {"The first wealth is health.", "Ralph Waldo Emerson"},
    {"Early to bed and early to rise makes a man healthy, wealthy and wise.", "Benjamin Franklin"},
    {"I have made this longer than usual because I have not had time to make it shorter.", "Blaise Pascal"},
    {"A short walk often solves what an hour of staring cannot.", "Tindral"},
    {"This above all: to thine own self be true.", "William Shakespeare"},
    {"Very little indeed is necessary for living a happy life.", "Marcus Aurelius"},
    {"Dost thou love life? Then do not squander time, for that's the stuff life is made of.", "Benjamin Franklin"},
    {"Done for today is a fine place to stop.", "Tindral"},
    {"Have you somewhat to do tomorrow, do it today.", "Benjamin Franklin"},
    {"The superior man is modest in his speech, but exceeds in his actions.", "Confucius"},
    {"To be great is to be misunderstood.", "Ralph Waldo Emerson"},
    {"To err is human; to forgive, divine.", "Alexander Pope"},
    {"I went to the woods because I wished to live deliberately.", "Henry David Thoreau"},
    {"Sit up, breathe out, and start the next thing.", "Tindral"},
};
// Counted from the table itself, so the row arithmetic in thoughtOfTheDay() cannot run past its
// end.
constexpr int kThoughtCount = int(sizeof(kThoughts) / sizeof(kThoughts[0]));
// Adding or removing a thought without updating this number stops the build. A new count also
// changes which thought falls on which date.
static_assert(kThoughtCount == 60, "one thought for each of sixty days");

} // namespace

int thoughtCount()
{
    // The table and its count are private to this source file; this is how other code learns the
    // length of the cycle.
    return kThoughtCount;
}

Thought thoughtOfTheDay(const QDate& day)
{
    // An invalid date has no usable day number to calculate with, so it gets the first thought.
    if (!day.isValid())
        return kThoughts[0];
    // Day number within the common era (1 January of year 1 is day 1).
    const qint64 ordinal = day.toJulianDay() - 1721425;
    // C++ keeps the sign of the dividend in a remainder, so dates before the common era need the
    // second step: -1 % 60 is -1, then -1 + 60 = 59. For 1 January 2024 the ordinal is 738886,
    // which gives row 46; the next day takes row 47, and row 59 is followed by row 0.
    const qint64 row = ((ordinal % kThoughtCount) + kThoughtCount) % kThoughtCount;
    return kThoughts[row];
}

DayPartLine dayPartLine(const QDateTime& now, const QList<EventModel>& events, const QLocale& locale)
{
    // Only the one event from nextUpEvent() is considered: if it is all-day, already started or on
    // another day, the hour decides below and no later event is looked for. Both dates are
    // converted to local time first, since 23:30 UTC is already 01:30 the next day at UTC+2. Title
    // and time go into a single arg() call, so a "%2" inside an event's title is not replaced by
    // the time.
    if (const auto next = nextUpEvent(events, now);
        next && !next->isAllDay && next->start.toLocalTime().date() == now.toLocalTime().date() && next->start > now)
        return {QStringLiteral("calendar"),
                QStringLiteral("Next up: %1 at %2 — you're on track.")
                    .arg(next->title, datetemplates::shortTime(next->start.toLocalTime().time(), locale))};
    // The ranges below include both ends and leave no gap between them: 5:00 to 11:59, 12:00 to
    // 16:59 and 17:00 to 21:59, all in local time.
    const int hour = now.toLocalTime().time().hour();
    if (hour >= 5 && hour <= 11)
        return {QStringLiteral("sunrise.fill"), QStringLiteral("Fresh start — pick one thing to finish first.")};
    if (hour >= 12 && hour <= 16)
        return {QStringLiteral("sun.max.fill"), QStringLiteral("Steady pace — you've got this.")};
    if (hour >= 17 && hour <= 21)
        return {QStringLiteral("sunset.fill"), QStringLiteral("Wind down — wrap up and rest well.")};
    // What remains is the night on both sides of midnight, 22:00 to 4:59, which a single range
    // test could not cover.
    return {QStringLiteral("moon.stars.fill"), QStringLiteral("Late one — be kind to yourself and rest soon.")};
}

} // namespace tindral
