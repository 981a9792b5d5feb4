#include "CalendarStoreIcal.h"

#include "Diagnostics.h"

#include <QDate>
#include <QSet>
#include <QTimeZone>
#include <QUrl>
#include <algorithm>

namespace tindral::ical {

QString propText(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(comp, kind);
    if (!p)
        return {};
    const char* v = icalproperty_get_value_as_string(p);
    if (!v)
        return {};
    // The value as written, with the text escapes undone.
    icalvalue* value = icalproperty_get_value(p);
    if (value && icalvalue_isa(value) == ICAL_TEXT_VALUE)
        return QString::fromUtf8(icalvalue_get_text(value));
    return QString::fromUtf8(v);
}

std::optional<QString> optionalText(icalcomponent* comp, icalproperty_kind kind)
{
    if (!icalcomponent_get_first_property(comp, kind))
        return std::nullopt;
    return propText(comp, kind);
}

QString paramText(icalproperty* p, icalparameter_kind kind)
{
    icalparameter* param = icalproperty_get_first_parameter(p, kind);
    if (!param)
        return {};
    const char* v = icalparameter_get_xvalue(param);
    if (kind == ICAL_TZID_PARAMETER)
        v = icalparameter_get_tzid(param);
    else if (kind == ICAL_CN_PARAMETER)
        v = icalparameter_get_cn(param);
    return v ? QString::fromUtf8(v) : QString();
}

// The zone of a date-time property: its TZID among the file's VTIMEZONEs, else libical's
// zone of that name; UTC for "Z" times; none (floating) otherwise.
icaltimetype resolveZone(icaltimetype t, icalproperty* p, icalcomponent* vcalendar)
{
    if (t.is_date)
        return t;
    if (icaltime_is_utc(t))
        return t;
    const QString tzid = p ? paramText(p, ICAL_TZID_PARAMETER) : QString();
    if (tzid.isEmpty()) {
        t.zone = nullptr;
        return t;
    }
    const QByteArray id = tzid.toUtf8();
    icaltimezone* zone = vcalendar ? icalcomponent_get_timezone(vcalendar, id.constData()) : nullptr;
    if (!zone)
        zone = icaltimezone_get_builtin_timezone(id.constData());
    if (!zone)
        zone = icaltimezone_get_builtin_timezone_from_tzid(id.constData());
    t.zone = zone;
    return t;
}

// A moment from an iCalendar time: dates at local midnight, floating times in the local
// zone, zoned and UTC times at their instant.
QDateTime toDateTime(const icaltimetype& t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return {};
    const QDate date(t.year, t.month, t.day);
    if (t.is_date)
        return QDateTime(date, QTime(0, 0));
    if (icaltime_is_utc(t))
        return QDateTime(date, QTime(t.hour, t.minute, t.second), Qt::UTC).toLocalTime();
    if (t.zone) {
        const time_t secs = icaltime_as_timet_with_zone(t, t.zone);
        return QDateTime::fromSecsSinceEpoch(qint64(secs));
    }
    return QDateTime(date, QTime(t.hour, t.minute, t.second));
}

// An iCalendar time for `moment` in the form of `like` (date, UTC, zoned or floating).
icaltimetype fromDateTime(const QDateTime& moment, const icaltimetype& like)
{
    icaltimetype t = icaltime_null_time();
    if (like.is_date) {
        const QDate d = moment.toLocalTime().date();
        t = icaltime_null_date();
        t.year = d.year();
        t.month = d.month();
        t.day = d.day();
        t.is_date = 1;
        return t;
    }
    if (icaltime_is_utc(like))
        return icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
    if (like.zone) {
        // The wall time in that zone; libical leaves the result marked as UTC.
        t = icaltime_from_timet_with_zone(time_t(moment.toSecsSinceEpoch()), 0, const_cast<icaltimezone*>(like.zone));
        t.zone = like.zone;
        return t;
    }
    const QDateTime local = moment.toLocalTime();
    t.year = local.date().year();
    t.month = local.date().month();
    t.day = local.date().day();
    t.hour = local.time().hour();
    t.minute = local.time().minute();
    t.second = local.time().second();
    return t;
}

icalproperty* timeProperty(icalproperty_kind kind, const icaltimetype& t)
{
    icalproperty* p = icalproperty_new(kind);
    icalproperty_set_value(p, t.is_date ? icalvalue_new_date(t) : icalvalue_new_datetime(t));
    if (!t.is_date && t.zone && !icaltime_is_utc(t)) {
        const char* location = icaltimezone_get_location(const_cast<icaltimezone*>(t.zone));
        const char* tzid = icaltimezone_get_tzid(const_cast<icaltimezone*>(t.zone));
        const char* name = location ? location : tzid;
        if (name)
            icalproperty_add_parameter(p, icalparameter_new_tzid(name));
    }
    return p;
}

void removeAll(icalcomponent* comp, icalproperty_kind kind)
{
    icalproperty* p = icalcomponent_get_first_property(comp, kind);
    while (p) {
        icalproperty* next = icalcomponent_get_next_property(comp, kind);
        icalcomponent_remove_property(comp, p);
        icalproperty_free(p);
        p = next;
    }
}

void setText(icalcomponent* comp, icalproperty_kind kind, const std::optional<QString>& text)
{
    removeAll(comp, kind);
    if (!text || text->isEmpty())
        return;
    icalproperty* p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(text->toUtf8().constData()));
    icalcomponent_add_property(comp, p);
}

void setStamp(icalcomponent* comp, icalproperty_kind kind)
{
    removeAll(comp, kind);
    icalproperty* p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_datetime(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
    icalcomponent_add_property(comp, p);
}

// Adds the VTIMEZONE of a zone the file does not describe yet, named by its location.
void ensureTimezone(icalcomponent* vcalendar, const icaltimetype& t)
{
    if (t.is_date || !t.zone || icaltime_is_utc(t))
        return;
    icaltimezone* zone = const_cast<icaltimezone*>(t.zone);
    const char* location = icaltimezone_get_location(zone);
    const char* name = location ? location : icaltimezone_get_tzid(zone);
    if (!name || icalcomponent_get_timezone(vcalendar, name))
        return;
    icalcomponent* vtz = icaltimezone_get_component(zone);
    if (!vtz)
        return;
    icalcomponent* copy = icalcomponent_new_clone(vtz);
    removeAll(copy, ICAL_TZID_PROPERTY);
    icalcomponent_add_property(copy, icalproperty_new_tzid(name));
    // VTIMEZONEs come before the items.
    icalcomponent_add_component(vcalendar, copy);
}

// The local zone as libical knows it (UTC when it does not), for fast instants.
icaltimezone* localZone()
{
    static icaltimezone* const zone = [] {
        const QByteArray id = QTimeZone::systemTimeZoneId();
        icaltimezone* z = id.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(id.constData());
        return z ? z : icaltimezone_get_utc_timezone();
    }();
    return zone;
}

// The instant of an iCalendar time in seconds since 1970, the way toDateTime reads it,
// without going through the C library's local time.
qint64 secsOf(const icaltimetype& t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return 0;
    icaltimetype tt = t;
    if (tt.is_date) {
        tt.is_date = 0;
        tt.hour = tt.minute = tt.second = 0;
        return qint64(icaltime_as_timet_with_zone(tt, localZone()));
    }
    if (icaltime_is_utc(t))
        return qint64(icaltime_as_timet_with_zone(tt, icaltimezone_get_utc_timezone()));
    return qint64(icaltime_as_timet_with_zone(tt, tt.zone ? tt.zone : localZone()));
}

qint64 wallSecs(const icaltimetype& t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t))
        return 0;
    // A day or month past its end ("20240231") moves on into the next, as the instant does.
    const icaltimetype n = icaltime_normalize(t);
    const QDate date(n.year, n.month, n.day);
    if (!date.isValid())
        return 0;
    const qint64 days = date.toJulianDay() - QDate(1970, 1, 1).toJulianDay();
    if (n.is_date)
        return days * 86400;
    return days * 86400 + n.hour * 3600 + n.minute * 60 + n.second;
}

namespace {

StoredParticipantStatus statusOf(icalproperty* p)
{
    icalparameter* param = icalproperty_get_first_parameter(p, ICAL_PARTSTAT_PARAMETER);
    if (!param)
        return StoredParticipantStatus::unknown;
    switch (icalparameter_get_partstat(param)) {
    case ICAL_PARTSTAT_NEEDSACTION: return StoredParticipantStatus::pending;
    case ICAL_PARTSTAT_ACCEPTED: return StoredParticipantStatus::accepted;
    case ICAL_PARTSTAT_DECLINED: return StoredParticipantStatus::declined;
    case ICAL_PARTSTAT_TENTATIVE: return StoredParticipantStatus::tentative;
    case ICAL_PARTSTAT_DELEGATED: return StoredParticipantStatus::delegated;
    case ICAL_PARTSTAT_COMPLETED: return StoredParticipantStatus::completed;
    case ICAL_PARTSTAT_INPROCESS: return StoredParticipantStatus::inProcess;
    default: return StoredParticipantStatus::unknown;
    }
}

StoredParticipant participantOf(icalproperty* p)
{
    StoredParticipant out;
    const char* v = icalproperty_get_value_as_string(p);
    out.address = v ? QString::fromUtf8(v) : QString();
    out.name = paramText(p, ICAL_CN_PARAMETER);
    out.status = statusOf(p);
    return out;
}

// The fields every item shares.
void fillCommon(StoredItem& item, icalcomponent* comp)
{
    item.uid = propText(comp, ICAL_UID_PROPERTY);
    item.title = propText(comp, ICAL_SUMMARY_PROPERTY);
    item.location = optionalText(comp, ICAL_LOCATION_PROPERTY);
    item.notes = optionalText(comp, ICAL_DESCRIPTION_PROPERTY);
    if (auto url = optionalText(comp, ICAL_URL_PROPERTY); url && !url->isEmpty())
        item.url = QUrl(*url);
    if (icalproperty* c = icalcomponent_get_first_property(comp, ICAL_CREATED_PROPERTY))
        item.created = toDateTime(resolveZone(icalproperty_get_created(c), c, nullptr));
}

} // namespace

icaltimetype dtstartOf(icalcomponent* comp, icalcomponent* vcal)
{
    icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY);
    if (!p)
        return icaltime_null_time();
    return resolveZone(icalproperty_get_dtstart(p), p, vcal);
}

icaltimetype recurrenceIdOf(icalcomponent* comp, icalcomponent* vcal)
{
    icalproperty* p = icalcomponent_get_first_property(comp, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return icaltime_null_time();
    return resolveZone(icalproperty_get_recurrenceid(p), p, vcal);
}

// The length of an event: DTEND − DTSTART, else DURATION, else a day (all-day) or nothing.
qint64 durationOf(icalcomponent* comp, icalcomponent* vcal, const icaltimetype& start)
{
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DTEND_PROPERTY)) {
        const icaltimetype end = resolveZone(icalproperty_get_dtend(p), p, vcal);
        if (start.is_date && end.is_date) {
            const QDate s(start.year, start.month, start.day), e(end.year, end.month, end.day);
            return std::max<qint64>(0, s.daysTo(e)) * 86400;
        }
        return std::max<qint64>(0, secsOf(end) - secsOf(start));
    }
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DURATION_PROPERTY))
        return std::max<qint64>(0, icaldurationtype_as_int(icalproperty_get_duration(p)));
    return start.is_date ? 86400 : 0;
}

bool isRecurringMaster(icalcomponent* comp)
{
    return icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_property(comp, ICAL_RDATE_PROPERTY);
}

// The series of every UID in one file.
QList<Series> seriesOf(icalcomponent* vcal, icalcomponent_kind kind)
{
    QList<Series> out;
    QHash<QString, int> index;
    for (icalcomponent* e = icalcomponent_get_first_component(vcal, kind); e;
         e = icalcomponent_get_next_component(vcal, kind)) {
        const QString uid = propText(e, ICAL_UID_PROPERTY);
        if (uid.isEmpty())
            continue;
        auto it = index.find(uid);
        if (it == index.end()) {
            it = index.insert(uid, out.size());
            out.append(Series());
        }
        Series& s = out[*it];
        if (icalcomponent_get_first_property(e, ICAL_RECURRENCEID_PROPERTY))
            s.overrides.append(e);
        else if (!s.master)
            s.master = e;
    }
    return out;
}

StoredItem eventItem(icalcomponent* comp, icalcomponent* vcal, const QString& calendarId,
                     const icaltimetype& start, qint64 duration)
{
    StoredItem item;
    item.calendarId = calendarId;
    fillCommon(item, comp);
    item.isAllDay = start.is_date;
    item.start = toDateTime(start);
    if (start.is_date) {
        const qint64 days = std::max<qint64>(1, duration / 86400);
        item.end = QDateTime(QDate(start.year, start.month, start.day).addDays(days), QTime(0, 0)).addSecs(-1);
    } else {
        item.end = item.start.addSecs(duration);
    }
    item.originalStart = item.start;
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DTSTART_PROPERTY))
        item.timeZone = start.is_date ? QString() : paramText(p, ICAL_TZID_PARAMETER);
    for (icalproperty* a = icalcomponent_get_first_property(comp, ICAL_ATTENDEE_PROPERTY); a;
         a = icalcomponent_get_next_property(comp, ICAL_ATTENDEE_PROPERTY))
        item.attendees.append(participantOf(a));
    if (icalproperty* o = icalcomponent_get_first_property(comp, ICAL_ORGANIZER_PROPERTY))
        item.organizer = participantOf(o);
    Q_UNUSED(vcal);
    return item;
}

bool overlaps(const StoredItem& item, qint64 from, qint64 to)
{
    const qint64 s = item.start.toSecsSinceEpoch();
    const qint64 e = item.isAllDay ? item.end.toSecsSinceEpoch() + 1 : item.end.toSecsSinceEpoch();
    if (e <= s)
        return s >= from && s < to;
    return s < to && e > from;
}

namespace {

constexpr qint64 kDay = 86400;

bool hasList(const short* list)
{
    return list[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

int listSize(const short* list, int size)
{
    int n = 0;
    while (n < size && list[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

// The shortest step a rule's iterator takes between the times it tries, in seconds: its
// frequency times its interval, or finer where BYHOUR, BYMINUTE or BYSECOND lists enumerate
// times within each period. Months and years count at their shortest.
qint64 stepOf(const icalrecurrencetype& rule)
{
    qint64 step = 0;
    switch (rule.freq) {
    case ICAL_SECONDLY_RECURRENCE: step = 1; break;
    case ICAL_MINUTELY_RECURRENCE: step = 60; break;
    case ICAL_HOURLY_RECURRENCE: step = 3600; break;
    case ICAL_DAILY_RECURRENCE: step = kDay; break;
    case ICAL_WEEKLY_RECURRENCE: step = 7 * kDay; break;
    case ICAL_MONTHLY_RECURRENCE: step = 28 * kDay; break;
    default: step = 365 * kDay; break;
    }
    step *= std::max<qint64>(1, rule.interval);
    if (hasList(rule.by_hour))
        step = std::min<qint64>(step, 3600);
    if (hasList(rule.by_minute))
        step = std::min<qint64>(step, 60);
    if (hasList(rule.by_second))
        step = 1;
    return step;
}

// Monthly and yearly rules that pick days by lists can search a long way (libical looks
// for a matching day far into the future); they are expanded after the plain ones.
bool searchesDays(const icalrecurrencetype& rule)
{
    if (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
        return false;
    return hasList(rule.by_month_day) || hasList(rule.by_year_day) || hasList(rule.by_week_no) ||
           hasList(rule.by_set_pos) || (hasList(rule.by_day) && hasList(rule.by_month));
}

// What a series is foreseen to cost over the span, in rule steps: its rules' steps through
// the span, and a large amount more for those that may search far ahead for a day.
qint64 foreseenCost(const Series& series, icalcomponent* vcal, qint64 from, qint64 to)
{
    if (!series.master || !repeats(series))
        return 0;
    const qint64 begin = secsOf(dtstartOf(series.master, vcal));
    qint64 cost = 0;
    for (icalproperty* p = icalcomponent_get_first_property(series.master, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(series.master, ICAL_RRULE_PROPERTY)) {
        const icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (neverOccurs(rule))
            continue;
        // Rules with COUNT run from their start; the others jump close to the span.
        const qint64 first = rule.count ? begin : std::max(begin, from - 2 * kDay);
        cost += std::max<qint64>(1, (to - first) / stepOf(rule));
        if (searchesDays(rule))
            cost += 1000000;
        if (cost > (qint64(1) << 50))
            break;
    }
    return cost;
}

// One occurrence of a series from the series' own item (its texts, zone name, people: read
// once per series): its start `t`, whose instant `secs` was worked out once, and its length.
StoredItem placed(const StoredItem& base, const icaltimetype& t, qint64 secs, qint64 duration)
{
    StoredItem item = base;
    item.isAllDay = t.is_date;
    if (t.is_date) {
        item.timeZone.clear();
        const QDate day(t.year, t.month, t.day);
        item.start = QDateTime(day, QTime(0, 0));
        const qint64 days = std::max<qint64>(1, duration / kDay);
        item.end = QDateTime(day.addDays(days), QTime(0, 0)).addSecs(-1);
    } else if (t.zone || icaltime_is_utc(t)) {
        // The instant is the one secsOf gave: no second conversion through the zone.
        item.start = QDateTime::fromSecsSinceEpoch(secs);
        item.end = QDateTime::fromSecsSinceEpoch(secs + duration);
    } else {
        item.start = toDateTime(t);
        item.end = item.start.addSecs(duration);
    }
    item.originalStart = item.start;
    return item;
}

QString printable(const QString& text)
{
    QString out;
    for (const QChar c : text.left(80))
        out.append(c.isPrint() ? c : QLatin1Char('?'));
    return out;
}

} // namespace

// Whether a monthly or yearly rule can never give an occurrence, whatever its start: its
// lists ask for days no month or year has (the 30th of February, the sixth Monday of a
// month) or for a place in each period's set past what the lists can put there. libical
// searches centuries ahead for the first match of such a rule, in one call.
bool neverOccurs(const icalrecurrencetype& rule)
{
    if (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE)
        return false;
    if ((rule.rscale && rule.rscale[0]) || rule.skip != ICAL_SKIP_OMIT)
        return false;   // another calendar system, or days past a month's end moved into the next
    static constexpr int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool yearly = rule.freq == ICAL_YEARLY_RECURRENCE;
    const int monthCount = listSize(rule.by_month, ICAL_BY_MONTH_SIZE);
    bool inMonth[12] = {};
    for (int i = 0; i < monthCount; ++i) {
        const int m = icalrecurrencetype_month_month(rule.by_month[i]);
        if (icalrecurrencetype_month_is_leap(rule.by_month[i]) || m < 1 || m > 12)
            return false;
        inMonth[m - 1] = true;
    }
    // The months in one period: one for a monthly rule. (A month listed twice is counted
    // twice, as libical counts it in the set.)
    const int months = !yearly ? 1 : monthCount ? monthCount : 12;

    const int monthDays = listSize(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int yearDays = listSize(rule.by_year_day, ICAL_BY_YEARDAY_SIZE);
    const int weeks = listSize(rule.by_week_no, ICAL_BY_WEEKNO_SIZE);
    const int weekdays = listSize(rule.by_day, ICAL_BY_DAY_SIZE);
    const int setPositions = listSize(rule.by_set_pos, ICAL_BY_SETPOS_SIZE);
    const auto times = [](const short* list, int size) { return std::max(1, listSize(list, size)); };
    const qint64 timesADay = qint64(times(rule.by_hour, ICAL_BY_HOUR_SIZE)) * times(rule.by_minute, ICAL_BY_MINUTE_SIZE) *
                             times(rule.by_second, ICAL_BY_SECOND_SIZE);
    // Whether one of the set positions falls within a set of `size`.
    const auto placed = [&](qint64 size) {
        if (!setPositions)
            return size > 0;
        for (int i = 0; i < setPositions; ++i) {
            if (rule.by_set_pos[i] != 0 && std::abs(rule.by_set_pos[i]) <= size)
                return true;
        }
        return false;
    };

    // A monthly rule's set in a month depends only on the month's length and first weekday:
    // every such month is tried (each comes round within the calendar's 400-year cycle).
    if (!yearly && (monthDays || weekdays) && !yearDays && !weeks) {
        for (int m = 0; m < 12; ++m) {
            if (monthCount && !inMonth[m])
                continue;
            for (int length = m == 1 ? 28 : kMonthDays[m]; length <= kMonthDays[m]; ++length) {
                for (int first = 1; first <= 7; ++first) {   // 1 is Sunday, as libical counts
                    bool day[32] = {};
                    for (int i = 0; i < monthDays; ++i) {
                        const int d = rule.by_month_day[i] > 0 ? rule.by_month_day[i] : length + rule.by_month_day[i] + 1;
                        if (d >= 1 && d <= length)
                            day[d] = true;
                    }
                    bool weekday[32] = {};
                    for (int i = 0; i < weekdays; ++i) {
                        const int firstOne = 1 + (icalrecurrencetype_day_day_of_week(rule.by_day[i]) - first + 7) % 7;
                        const int count = (length - firstOne) / 7 + 1;
                        const int pos = icalrecurrencetype_day_position(rule.by_day[i]);
                        if (pos == 0) {
                            for (int d = firstOne; d <= length; d += 7)
                                weekday[d] = true;
                        } else if (std::abs(pos) <= count) {
                            weekday[firstOne + 7 * (pos > 0 ? pos - 1 : count + pos)] = true;
                        }
                    }
                    // Without weekdays libical counts the month days as listed, a day listed
                    // twice (or as both 2 and -30) twice.
                    qint64 size = 0;
                    if (weekdays) {
                        for (int d = 1; d <= length; ++d)
                            size += (!monthDays || day[d]) && weekday[d];
                    } else {
                        for (int i = 0; i < monthDays; ++i)
                            size += std::abs(rule.by_month_day[i]) >= 1 && std::abs(rule.by_month_day[i]) <= length;
                    }
                    if (placed(size * timesADay))
                        return false;
                }
            }
        }
        return true;
    }

    // The days of one period the lists allow, at most.
    int days = yearly ? 366 : 31;
    if (monthDays) {
        bool any = false;
        for (int m = 0; m < 12 && !any; ++m) {
            if (monthCount && !inMonth[m])
                continue;
            for (int i = 0; i < monthDays && !any; ++i)
                any = std::abs(rule.by_month_day[i]) >= 1 && std::abs(rule.by_month_day[i]) <= kMonthDays[m];
        }
        if (!any)
            return true;
        days = std::min(days, monthDays * months);
    }
    if (yearly && yearDays)
        days = std::min(days, yearDays);
    if (yearly && weeks)
        days = std::min(days, weeks * 7);
    if (weekdays) {
        // A weekday comes at most 5 times in a month and 53 in a year; a numbered one once.
        const bool withinMonths = !yearly || (monthCount && !weeks);
        const int most = withinMonths ? 5 : 53;
        int allowed = 0;
        for (int i = 0; i < weekdays; ++i) {
            const int pos = std::abs(icalrecurrencetype_day_position(rule.by_day[i]));
            if (pos > most)
                continue;
            allowed += pos == 0 ? (withinMonths ? 5 * months : 53) : (withinMonths ? months : 1);
        }
        if (allowed == 0)
            return true;
        days = std::min(days, allowed);
    }

    if (!monthDays && !weekdays && !(yearly && (yearDays || weeks)))
        days = yearly ? months : 1;   // the start's day, in each month asked for

    return !placed(qint64(days) * timesADay);
}

bool repeats(const Series& series)
{
    return series.master && isRecurringMaster(series.master);
}

std::shared_ptr<const FixedSeries> fixedOf(const Series& series, icalcomponent* vcal, const QString& calendarId)
{
    auto f = std::make_shared<FixedSeries>();
    icalcomponent* any = series.master ? series.master : series.overrides.value(0);
    f->uid = any ? propText(any, ICAL_UID_PROPERTY) : QString();
    if (series.master) {
        f->hasMaster = true;
        const icaltimetype start = dtstartOf(series.master, vcal);
        f->masterStartNull = icaltime_is_null_time(start);
        f->master = eventItem(series.master, vcal, calendarId, start, durationOf(series.master, vcal, start));
    }
    for (icalcomponent* o : series.overrides) {
        FixedSeries::Override fo;
        fo.originalStart = toDateTime(recurrenceIdOf(o, vcal));
        const icaltimetype s = dtstartOf(o, vcal);
        if (!icaltime_is_null_time(s)) {
            StoredItem item = eventItem(o, vcal, calendarId, s, durationOf(o, vcal, s));
            item.originalStart = fo.originalStart;
            item.recurring = true;
            item.detached = true;
            fo.item = item;
        }
        f->overrides.append(fo);
    }
    return f;
}

SeriesExpansion expandSeries(const Series& series, icalcomponent* vcal, const QString& calendarId, qint64 from,
                             qint64 to, const ExpansionBudget& budget)
{
    SeriesExpansion result;
    QList<StoredItem>& out = result.items;
    if (series.fixed) {
        const FixedSeries& f = *series.fixed;
        if (f.hasMaster && f.masterStartNull)
            return result;
        if (f.hasMaster && overlaps(f.master, from, to))
            out.append(f.master);
        for (const FixedSeries::Override& o : f.overrides)
            if (o.item && overlaps(*o.item, from, to))
                out.append(*o.item);
        return result;
    }
    QHash<qint64, icalcomponent*> overridden;
    for (icalcomponent* o : series.overrides)
        overridden.insert(secsOf(recurrenceIdOf(o, vcal)), o);

    auto addOverride = [&](icalcomponent* o) {
        const icaltimetype s = dtstartOf(o, vcal);
        if (icaltime_is_null_time(s))
            return;
        StoredItem item = eventItem(o, vcal, calendarId, s, durationOf(o, vcal, s));
        item.originalStart = toDateTime(recurrenceIdOf(o, vcal));
        item.recurring = true;
        item.detached = true;
        if (overlaps(item, from, to))
            out.append(item);
    };
    auto skip = [&](ExpansionOutcome why) {
        SeriesExpansion skipped;
        skipped.outcome = why;
        return skipped;
    };

    icalcomponent* master = series.master;
    if (!master) {
        for (icalcomponent* o : series.overrides)
            addOverride(o);
        return result;
    }
    const icaltimetype start = dtstartOf(master, vcal);
    if (icaltime_is_null_time(start))
        return result;
    const qint64 duration = durationOf(master, vcal, start);
    if (!isRecurringMaster(master)) {
        StoredItem item = eventItem(master, vcal, calendarId, start, duration);
        if (overlaps(item, from, to))
            out.append(item);
        for (icalcomponent* o : series.overrides)
            addOverride(o);
        return result;
    }

    QElapsedTimer clock;
    clock.start();
    QSet<qint64> excluded;
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY))
        excluded.insert(secsOf(resolveZone(icalproperty_get_exdate(p), p, vcal)));

    // Occurrences that start this long before the span can still reach into it (a day of
    // slack covers the local dates of all-day items); earlier ones are passed over unkept.
    const qint64 margin = duration + 2 * kDay;
    const qint64 startSecs = secsOf(start);
    // No rule needs to run past this: occurrences from `to` on are not asked for.
    const qint64 stop = to + 2 * kDay;
    // Each start with its instant, converted from its zone once.
    QList<std::pair<icaltimetype, qint64>> starts;
    qint64 iterations = 0;
    bool capped = false;
    auto keep = [&](const icaltimetype& t, qint64 secs) {
        if (secs >= to || secs < from - margin)
            return true;
        if (starts.size() >= budget.maxOccurrences) {
            capped = true;
            return false;
        }
        starts.append({t, secs});
        return true;
    };
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p && !capped;
         p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (rule.freq == ICAL_NO_RECURRENCE || neverOccurs(rule))
            continue;
        // The rule ends at the span's end, so that one that never matches stops searching there.
        qint64 last = stop;
        if (!icaltime_is_null_time(rule.until) && secsOf(rule.until) < stop)
            last = secsOf(rule.until);
        else
            rule.until = fromDateTime(QDateTime::fromSecsSinceEpoch(stop), start);
        // Making the iterator can itself search long for a first match (months and years).
        icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
        if (clock.elapsed() > budget.timeLimitMs) {
            if (it)
                icalrecur_iterator_free(it);
            return skip(ExpansionOutcome::tooSlow);
        }
        if (!it)
            continue;
        qint64 first = startSecs;
        // Jump close to the span where the rule allows it (rules without COUNT).
        if (rule.count == 0 && startSecs < from - margin) {
            if (icalrecur_iterator_set_start(it, fromDateTime(QDateTime::fromSecsSinceEpoch(from - margin), start)))
                first = from - margin;
        }
        if (last > first && (last - first) / stepOf(rule) > budget.maxIterations) {
            icalrecur_iterator_free(it);
            return skip(ExpansionOutcome::tooManyIterations);
        }
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it)) {
            if (++iterations > budget.maxIterations) {
                icalrecur_iterator_free(it);
                return skip(ExpansionOutcome::tooManyIterations);
            }
            if ((iterations & 63) == 0 && clock.elapsed() > budget.timeLimitMs) {
                icalrecur_iterator_free(it);
                return skip(ExpansionOutcome::tooSlow);
            }
            t.zone = start.zone;
            t.is_date = start.is_date;
            const qint64 secs = secsOf(t);
            if (secs >= to)
                break;
            if (!keep(t, secs))
                break;
        }
        icalrecur_iterator_free(it);
        // One call into the iterator can search long for a rule that never matches.
        if (clock.elapsed() > budget.timeLimitMs)
            return skip(ExpansionOutcome::tooSlow);
    }
    for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p && !capped;
         p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
        if (!icaltime_is_null_time(rd.time)) {
            const icaltimetype t = resolveZone(rd.time, p, vcal);
            keep(t, secsOf(t));
        }
    }
    // What every occurrence shares is read from the series once.
    StoredItem base = eventItem(master, vcal, calendarId, start, duration);
    base.recurring = true;
    QSet<qint64> done;
    for (const auto& [t, key] : std::as_const(starts)) {
        if (excluded.contains(key) || done.contains(key))
            continue;
        done.insert(key);
        if (overridden.contains(key))
            continue;   // the override stands for it
        StoredItem item = placed(base, t, key, duration);
        if (overlaps(item, from, to))
            out.append(item);
    }
    for (icalcomponent* o : series.overrides)
        addOverride(o);
    if (capped)
        result.outcome = ExpansionOutcome::occurrencesCapped;
    return result;
}

std::optional<StoredItem> occurrenceAt(const Series& series, icalcomponent* vcal, const QString& calendarId,
                                       const QDateTime& originalStart, const ExpansionBudget& budget)
{
    // A changed occurrence stands for its original one wherever it was moved.
    if (series.fixed) {
        for (const FixedSeries::Override& o : series.fixed->overrides)
            if (o.originalStart == originalStart)
                return o.item;
    }
    for (icalcomponent* o : series.overrides) {
        if (toDateTime(recurrenceIdOf(o, vcal)) != originalStart)
            continue;
        const icaltimetype s = dtstartOf(o, vcal);
        if (icaltime_is_null_time(s))
            return std::nullopt;
        StoredItem item = eventItem(o, vcal, calendarId, s, durationOf(o, vcal, s));
        item.originalStart = originalStart;
        item.recurring = true;
        item.detached = true;
        return item;
    }
    // Otherwise the occurrence starts where it stands: the second at `originalStart` holds it.
    const qint64 at = originalStart.toSecsSinceEpoch();
    const SeriesExpansion found = expandSeries(series, vcal, calendarId, at, at + 1, budget);
    for (const StoredItem& o : found.items)
        if (!o.detached && o.originalStart == originalStart)
            return o;
    return std::nullopt;
}

WindowExpansion::WindowExpansion(qint64 from, qint64 to, int maxOccurrences, const ExpansionBudget& budget)
    : m_from(from)
    , m_to(to)
    , m_maxOccurrences(maxOccurrences)
    , m_budget(budget)
{
    m_readClock.start();
}

WindowExpansion::~WindowExpansion()
{
    if (m_unnamed > 0)
        diag::warning(QStringLiteral("%1 more repeating events were cut or skipped in this calendar read")
                          .arg(m_unnamed));
}

void WindowExpansion::note(const Series& series, const QString& what)
{
    if (m_skipped + m_cut > namedLines) {
        ++m_unnamed;
        return;
    }
    icalcomponent* any = series.master ? series.master : series.overrides.value(0);
    const QString uid = printable(series.fixed ? series.fixed->uid : any ? propText(any, ICAL_UID_PROPERTY) : QString());
    diag::warning(QStringLiteral("Repeating event \"%1\" %2").arg(uid, what));
}

void WindowExpansion::addKnown(const QList<StoredItem>& items, QList<StoredItem>& out)
{
    m_taken += items.size();
    out += items;
}

WindowExpansion::FileOutcome WindowExpansion::addFile(const QList<Series>& series, icalcomponent* vcal,
                                                      const QString& calendarId, QList<StoredItem>& out)
{
    FileOutcome outcome;
    QList<int> order;
    order.reserve(series.size());
    QList<qint64> rank(series.size(), 0);
    for (int i = 0; i < series.size(); ++i) {
        order.append(i);
        if (series.size() > 1)
            rank[i] = foreseenCost(series[i], vcal, m_from, m_to);
    }
    if (series.size() > 1)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank[a] < rank[b]; });

    QElapsedTimer fileClock;
    fileClock.start();
    QList<QList<StoredItem>> found(series.size());
    for (int i : std::as_const(order)) {
        if (full()) {
            outcome.repeatable = outcome.whole = false;
            break;
        }
        const Series& s = series[i];
        if (repeats(s) && (fileClock.elapsed() > fileAllowanceMs || m_readClock.elapsed() > readAllowanceMs)) {
            outcome.repeatable = outcome.whole = false;
            ++m_skipped;
            note(s, QStringLiteral("skipped: the time allowed for reading its calendar file ran out"));
            continue;
        }
        SeriesExpansion e = expandSeries(s, vcal, calendarId, m_from, m_to, m_budget);
        if (!e.repeatable())
            outcome.repeatable = false;
        if (e.outcome != ExpansionOutcome::complete)
            outcome.whole = false;
        switch (e.outcome) {
        case ExpansionOutcome::complete:
            break;
        case ExpansionOutcome::occurrencesCapped:
            ++m_cut;
            note(s, QStringLiteral("cut to %1 occurrences in the asked span").arg(m_budget.maxOccurrences));
            break;
        case ExpansionOutcome::tooManyIterations:
            ++m_skipped;
            note(s, QStringLiteral("skipped: its rule takes over %1 steps through the asked span")
                        .arg(m_budget.maxIterations));
            break;
        case ExpansionOutcome::tooSlow:
            ++m_skipped;
            note(s, QStringLiteral("skipped: expanding it took over %1 ms").arg(m_budget.timeLimitMs));
            break;
        }
        m_taken += e.items.size();
        found[i] = std::move(e.items);
    }
    for (const QList<StoredItem>& items : std::as_const(found))
        out += items;
    return outcome;
}

StoredItem todoItem(icalcomponent* comp, const QString& calendarId, icalcomponent* vcal)
{
    StoredItem item;
    item.isTodo = true;
    item.calendarId = calendarId;
    fillCommon(item, comp);
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_DUE_PROPERTY)) {
        const icaltimetype due = resolveZone(icalproperty_get_due(p), p, vcal);
        const QDateTime dt = toDateTime(due);
        if (dt.isValid()) {
            item.due = dt;
            item.dueHasTime = !due.is_date;
        }
    }
    const icalproperty_status status = icalcomponent_get_status(comp);
    icalproperty* completed = icalcomponent_get_first_property(comp, ICAL_COMPLETED_PROPERTY);
    item.completed = status == ICAL_STATUS_COMPLETED || completed;
    if (completed)
        item.completedAt = toDateTime(resolveZone(icalproperty_get_completed(completed), completed, vcal));
    if (icalproperty* p = icalcomponent_get_first_property(comp, ICAL_PRIORITY_PROPERTY))
        item.priority = icalproperty_get_priority(p);
    item.recurring = icalcomponent_get_first_property(comp, ICAL_RRULE_PROPERTY) != nullptr;
    for (icalcomponent* alarm = icalcomponent_get_first_component(comp, ICAL_VALARM_COMPONENT); alarm;
         alarm = icalcomponent_get_next_component(comp, ICAL_VALARM_COMPONENT)) {
        icalproperty* trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger)
            continue;
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        if (!icaltime_is_null_time(t.time)) {
            item.absoluteAlarms.append(toDateTime(resolveZone(t.time, trigger, vcal)));
        } else {
            item.hasRelativeAlarms = true;
        }
    }
    return item;
}

icalcomponent* newCalendar()
{
    icalcomponent* vcal = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(vcal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(vcal, icalproperty_new_prodid("-//Tindral//Tindral//EN"));
    return vcal;
}


// Sets DTSTART and DTEND of an event: dates for all-day events (DTEND the day after the last
// day), else times in `zoneLike`'s zone.
void setEventTimes(icalcomponent* comp, icalcomponent* vcal, const StoredEventChange& change, const icaltimetype& zoneLike)
{
    removeAll(comp, ICAL_DTSTART_PROPERTY);
    removeAll(comp, ICAL_DTEND_PROPERTY);
    removeAll(comp, ICAL_DURATION_PROPERTY);
    if (change.isAllDay) {
        icaltimetype like = icaltime_null_date();
        const QDate first = change.start.toLocalTime().date();
        QDate last = change.end.toLocalTime().date();
        if (last < first)
            last = first;
        icaltimetype s = fromDateTime(QDateTime(first, QTime(0, 0)), like);
        icaltimetype e = fromDateTime(QDateTime(last.addDays(1), QTime(0, 0)), like);
        icalcomponent_add_property(comp, timeProperty(ICAL_DTSTART_PROPERTY, s));
        icalcomponent_add_property(comp, timeProperty(ICAL_DTEND_PROPERTY, e));
        return;
    }
    const icaltimetype s = fromDateTime(change.start, zoneLike);
    const icaltimetype e = fromDateTime(change.end, zoneLike);
    ensureTimezone(vcal, s);
    icalcomponent_add_property(comp, timeProperty(ICAL_DTSTART_PROPERTY, s));
    icalcomponent_add_property(comp, timeProperty(ICAL_DTEND_PROPERTY, e));
}

// The zone new times are written in: the event's own TZID, else the local zone (UTC where
// libical does not know the local zone).
icaltimetype zoneForWriting(icalcomponent* existing, icalcomponent* vcal)
{
    if (existing) {
        const icaltimetype s = dtstartOf(existing, vcal);
        if (!s.is_date && (s.zone || icaltime_is_utc(s)))
            return s;
    }
    icaltimetype like = icaltime_null_time();
    const QByteArray local = QTimeZone::systemTimeZoneId();
    icaltimezone* zone = local.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(local.constData());
    if (zone && zone != icaltimezone_get_utc_timezone() && icaltimezone_get_component(zone)) {
        like.zone = zone;
    } else {
        like = icaltime_from_timet_with_zone(0, 0, icaltimezone_get_utc_timezone());
    }
    return like;
}

void applyEventFields(icalcomponent* comp, icalcomponent* vcal, const StoredEventChange& change, const icaltimetype& zoneLike)
{
    setText(comp, ICAL_SUMMARY_PROPERTY, change.title);
    setEventTimes(comp, vcal, change, zoneLike);
    setText(comp, ICAL_LOCATION_PROPERTY, change.location);
    setText(comp, ICAL_DESCRIPTION_PROPERTY, change.notes);
    setStamp(comp, ICAL_DTSTAMP_PROPERTY);
    setStamp(comp, ICAL_LASTMODIFIED_PROPERTY);
}

bool hasItems(icalcomponent* vcal)
{
    return icalcomponent_get_first_component(vcal, ICAL_VEVENT_COMPONENT) ||
           icalcomponent_get_first_component(vcal, ICAL_VTODO_COMPONENT);
}


// Applies a reminder change to its VTODO: the title, the due day (a due time kept while its
// day stays), the alarms and the completion, and stamps it.
void applyTodoChange(icalcomponent* todo, icalcomponent* vcal, const StoredTodoChange& change)
{
    setText(todo, ICAL_SUMMARY_PROPERTY, change.title);
    if (change.dueDay) {
        icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
        QDate currentDay;
        if (due) {
            const QDateTime dt = toDateTime(resolveZone(icalproperty_get_due(due), due, vcal));
            currentDay = dt.isValid() ? dt.toLocalTime().date() : QDate();
        }
        // A due moment keeps its time of day while its day stays the same.
        if (!*change.dueDay) {
            removeAll(todo, ICAL_DUE_PROPERTY);
        } else if (!due || currentDay != **change.dueDay) {
            removeAll(todo, ICAL_DUE_PROPERTY);
            icaltimetype t = fromDateTime(QDateTime(**change.dueDay, QTime(0, 0)), icaltime_null_date());
            icalcomponent_add_property(todo, timeProperty(ICAL_DUE_PROPERTY, t));
        }
    }
    if (change.remindAt) {
        icalcomponent* alarm = icalcomponent_get_first_component(todo, ICAL_VALARM_COMPONENT);
        while (alarm) {
            icalcomponent* next = icalcomponent_get_next_component(todo, ICAL_VALARM_COMPONENT);
            icalcomponent_remove_component(todo, alarm);
            icalcomponent_free(alarm);
            alarm = next;
        }
        if (*change.remindAt) {
            icalcomponent* a = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(a, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(a, icalproperty_new_description(change.title.toUtf8().constData()));
            icaltriggertype trigger;
            trigger.duration = icaldurationtype_null_duration();
            trigger.time = icaltime_from_timet_with_zone(time_t((*change.remindAt)->toSecsSinceEpoch()), 0,
                                                         icaltimezone_get_utc_timezone());
            icalproperty* tp = icalproperty_new_trigger(trigger);
            icalproperty_add_parameter(tp, icalparameter_new_value(ICAL_VALUE_DATETIME));
            icalcomponent_add_property(a, tp);
            icalcomponent_add_component(todo, a);
        }
    }
    if (change.completed) {
        removeAll(todo, ICAL_STATUS_PROPERTY);
        removeAll(todo, ICAL_COMPLETED_PROPERTY);
        removeAll(todo, ICAL_PERCENTCOMPLETE_PROPERTY);
        if (*change.completed) {
            icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_COMPLETED));
            setStamp(todo, ICAL_COMPLETED_PROPERTY);
            icalcomponent_add_property(todo, icalproperty_new_percentcomplete(100));
        } else {
            icalcomponent_add_property(todo, icalproperty_new_status(ICAL_STATUS_NEEDSACTION));
        }
    }
    setStamp(todo, ICAL_DTSTAMP_PROPERTY);
    setStamp(todo, ICAL_LASTMODIFIED_PROPERTY);
}
} // namespace tindral::ical
