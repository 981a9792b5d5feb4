#include "VdirCalendarStore.h"

#include "Diagnostics.h"
#include "Scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <thread>

extern "C" {
#include <libical/ical.h>
}

namespace tindral {

namespace {

const QString kOther = QStringLiteral("Other");
const QString kBirthdaysId = QStringLiteral(":birthdays");

QString readSmallText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

bool writeSmallText(const QString& path, const QString& text)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    f.write("\n");
    return f.commit();
}

struct ComponentDeleter {
    void operator()(icalcomponent* c) const
    {
        if (c)
            icalcomponent_free(c);
    }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentDeleter>;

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

struct Series {
    icalcomponent* master = nullptr;
    QList<icalcomponent*> overrides;
};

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

} // namespace

struct VdirCalendarStore::Impl {
    struct ParsedFile {
        QString calendarId;
        QDateTime mtime;
        qint64 size = -1;
        std::shared_ptr<icalcomponent> root;
        bool hasEvents = false;
        bool hasTodos = false;
        // Where the file's events lie, so that a query skips files outside its span; a
        // series counts as unbounded.
        qint64 spanStart = 0;
        qint64 spanEnd = 0;
        bool unbounded = false;
        QList<Series> series;   // the file's events by UID (into `root`)
    };
    struct Folder {
        StoredCalendar calendar;
        QString path;
        QString components;   // the "components" file's text
        QStringList files;    // its items' files
    };

    QString root;
    QString contactsRoot;
    mutable QMutex mutex;
    QHash<QString, ParsedFile> files;   // by path
    QHash<QString, QString> fileOfUid;  // uid → path
    QList<Folder> folders;
    QList<StoredItem> birthdays;        // one per contact, dated in the birth year
    bool dirty = true;
    int parses = 0;
    QString diagnostic;
    QSet<QString> reportedBroken;
    QFileSystemWatcher* watcher = nullptr;
    ScheduledWork burst;

    const Folder* folder(const QString& id) const
    {
        for (const Folder& f : folders)
            if (f.calendar.id == id)
                return &f;
        return nullptr;
    }

    struct PendingParse {
        QString path;
        QString calendarId;
        QFileInfo info;
        icalcomponent* parsed = nullptr;
    };

    // Reads and parses one file; safe to run on several threads at once (the parser
    // resolves no time zones).
    static void parseText(PendingParse& p)
    {
        if (p.info.size() > maxFileSize)
            return;
        QFile f(p.path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = f.readAll();
        icalcomponent* c = icalparser_parse_string(text.constData());
        if (c && icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
            p.parsed = c;
        else if (c)
            icalcomponent_free(c);
    }

    // Parses the files in parallel, then indexes them in order.
    void parseAll(QList<PendingParse>& pending)
    {
        const int workers = pending.size() < 64 ? 1 : std::clamp(QThread::idealThreadCount(), 1, 4);
        if (workers == 1) {
            for (PendingParse& p : pending)
                parseText(p);
        } else {
            std::vector<std::thread> threads;
            std::atomic<int> next{0};
            for (int w = 0; w < workers; ++w)
                threads.emplace_back([&] {
                    for (int i = next++; i < pending.size(); i = next++)
                        parseText(pending[i]);
                });
            for (std::thread& t : threads)
                t.join();
        }
        for (PendingParse& p : pending)
            index(p);
    }

    void index(PendingParse& p)
    {
        ParsedFile pf;
        pf.calendarId = p.calendarId;
        pf.mtime = p.info.lastModified();
        pf.size = p.info.size();
        if (p.info.size() <= maxFileSize)
            ++parses;
        if (p.parsed)
            pf.root.reset(p.parsed, ComponentDeleter());
        const QString& path = p.path;
        if (pf.root) {
            for (icalcomponent* e = icalcomponent_get_first_component(pf.root.get(), ICAL_ANY_COMPONENT); e;
                 e = icalcomponent_get_next_component(pf.root.get(), ICAL_ANY_COMPONENT)) {
                const icalcomponent_kind k = icalcomponent_isa(e);
                if (k != ICAL_VEVENT_COMPONENT && k != ICAL_VTODO_COMPONENT)
                    continue;
                if (propText(e, ICAL_UID_PROPERTY).isEmpty())
                    continue;
                (k == ICAL_VEVENT_COMPONENT ? pf.hasEvents : pf.hasTodos) = true;
                if (k != ICAL_VEVENT_COMPONENT)
                    continue;
                const icaltimetype start = dtstartOf(e, pf.root.get());
                if (isRecurringMaster(e) || icaltime_is_null_time(start)) {
                    pf.unbounded = true;
                    continue;
                }
                const qint64 s = secsOf(start), end = s + durationOf(e, pf.root.get(), start);
                const bool firstSpan = pf.spanStart == 0 && pf.spanEnd == 0;
                pf.spanStart = firstSpan ? s : std::min(pf.spanStart, s);
                pf.spanEnd = firstSpan ? end : std::max(pf.spanEnd, end);
            }
        }
        if (pf.hasEvents)
            pf.series = seriesOf(pf.root.get(), ICAL_VEVENT_COMPONENT);
        if (!pf.hasEvents && !pf.hasTodos) {
            pf.root.reset();
            if (!reportedBroken.contains(path)) {
                reportedBroken.insert(path);
                diag::warning(QStringLiteral("Calendar file skipped (too large or unreadable): ") + path);
            }
        }
        files.insert(path, std::move(pf));
    }

    void addCalendarFolder(const QString& path, const QString& id, const QString& account, QSet<QString>& seenFiles,
                           QStringList& watched, QList<PendingParse>& pending)
    {
        Folder f;
        f.path = path;
        f.calendar.id = id;
        f.calendar.account = account;
        const QString name = readSmallText(path + QStringLiteral("/displayname"));
        f.calendar.title = name.isEmpty() ? QFileInfo(path).fileName() : name;
        const QColor color(readSmallText(path + QStringLiteral("/color")));
        f.calendar.color = color.isValid() ? color : QColor(QStringLiteral("#3a87f2"));
        f.components = readSmallText(path + QStringLiteral("/components")).toUpper();
        f.calendar.writable = QFileInfo(path).isWritable();
        watched.append(path);

        const QFileInfoList entries =
            QDir(path).entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& info : entries) {
            const QString file = info.absoluteFilePath();
            seenFiles.insert(file);
            f.files.append(file);
            auto it = files.find(file);
            if (it == files.end() || it->mtime != info.lastModified() || it->size != info.size() ||
                it->calendarId != id)
                pending.append(PendingParse{file, id, info, nullptr});
        }
        folders.append(f);
    }

    // Once every file is indexed: a folder of reminders only is a reminders list.
    void classifyFolders()
    {
        for (Folder& f : folders) {
            bool anyEvents = false, anyTodos = false;
            for (const QString& file : f.files) {
                const ParsedFile& pf = files[file];
                anyEvents = anyEvents || pf.hasEvents;
                anyTodos = anyTodos || pf.hasTodos;
            }
            if (!f.components.isEmpty())
                f.calendar.isReminderList = f.components.contains(QLatin1String("VTODO")) &&
                                            !f.components.contains(QLatin1String("VEVENT"));
            else
                f.calendar.isReminderList = anyTodos && !anyEvents;
        }
    }

    void readBirthdays()
    {
        birthdays.clear();
        if (contactsRoot.isEmpty())
            return;
        const QFileInfoList books = QDir(contactsRoot).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& book : books) {
            const QFileInfoList cards =
                QDir(book.absoluteFilePath()).entryInfoList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name);
            for (const QFileInfo& card : cards) {
                if (card.size() > maxFileSize)
                    continue;
                QFile f(card.absoluteFilePath());
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                // Unfold continuation lines, then read FN, UID and BDAY.
                QString text = QString::fromUtf8(f.readAll());
                text.replace(QLatin1String("\r\n "), QString()).replace(QLatin1String("\n "), QString());
                QString name, uid, bday;
                for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
                    const QString line = rawLine.trimmed();
                    const int colon = line.indexOf(QLatin1Char(':'));
                    if (colon <= 0)
                        continue;
                    const QString key = line.left(colon).section(QLatin1Char(';'), 0, 0).toUpper();
                    const QString value = line.mid(colon + 1);
                    if (key == QLatin1String("FN"))
                        name = value;
                    else if (key == QLatin1String("UID"))
                        uid = value;
                    else if (key == QLatin1String("BDAY"))
                        bday = value;
                }
                QDate date;
                const QString digits = QString(bday).remove(QLatin1Char('-'));
                if (digits.size() >= 8)
                    date = QDate::fromString(digits.left(8), QStringLiteral("yyyyMMdd"));
                else if (digits.size() == 4)   // "--MMDD": no year
                    date = QDate::fromString(QStringLiteral("1604") + digits, QStringLiteral("yyyyMMdd"));
                if (!date.isValid() || name.isEmpty())
                    continue;
                StoredItem item;
                item.calendarId = kBirthdaysId;
                item.uid = QStringLiteral("birthday-") + (uid.isEmpty() ? card.completeBaseName() : uid);
                item.title = name;
                item.isAllDay = true;
                item.birthday = true;
                item.recurring = true;
                item.start = QDateTime(date, QTime(0, 0));
                birthdays.append(item);
            }
        }
    }

    // Brings the index up to date with the folders: new and changed files are parsed,
    // vanished ones dropped. Returns the folders to watch.
    QStringList refresh()
    {
        QStringList watched;
        if (!dirty)
            return watched;
        dirty = false;
        folders.clear();
        QSet<QString> seen;
        QList<PendingParse> pending;
        QDir rootDir(root);
        watched.append(root);
        const QFileInfoList top = rootDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& dir : top) {
            const QString path = dir.absoluteFilePath();
            QDir d(path);
            const QFileInfoList subs = d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            const bool hasItems = !d.entryList({QStringLiteral("*.ics")}, QDir::Files).isEmpty();
            if (!subs.isEmpty() && !hasItems) {
                const QString title = readSmallText(path + QStringLiteral("/displayname"));
                watched.append(path);
                for (const QFileInfo& sub : subs)
                    addCalendarFolder(sub.absoluteFilePath(), dir.fileName() + QLatin1Char('/') + sub.fileName(),
                                      title.isEmpty() ? dir.fileName() : title, seen, watched, pending);
            } else {
                addCalendarFolder(path, dir.fileName(), kOther, seen, watched, pending);
            }
        }
        parseAll(pending);
        classifyFolders();
        for (auto it = files.begin(); it != files.end();) {
            if (!seen.contains(it.key()))
                it = files.erase(it);
            else
                ++it;
        }
        fileOfUid.clear();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it->root)
                continue;
            for (icalcomponent* e = icalcomponent_get_first_component(it->root.get(), ICAL_ANY_COMPONENT); e;
                 e = icalcomponent_get_next_component(it->root.get(), ICAL_ANY_COMPONENT)) {
                const icalcomponent_kind k = icalcomponent_isa(e);
                if (k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT) {
                    const QString uid = propText(e, ICAL_UID_PROPERTY);
                    if (!uid.isEmpty() && !fileOfUid.contains(uid))
                        fileOfUid.insert(uid, it.key());
                }
            }
        }
        // Event calendars first, then reminders lists.
        std::stable_sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
            return int(a.calendar.isReminderList) < int(b.calendar.isReminderList);
        });
        readBirthdays();
        if (!birthdays.isEmpty()) {
            Folder b;
            b.calendar.id = kBirthdaysId;
            b.calendar.title = QStringLiteral("Birthdays");
            b.calendar.account = kOther;
            b.calendar.color = QColor(QStringLiteral("#8e8e93"));
            b.calendar.writable = false;
            auto firstList = std::find_if(folders.begin(), folders.end(),
                                          [](const Folder& f) { return f.calendar.isReminderList; });
            folders.insert(firstList, b);
        }
        return watched;
    }

    // The series of every UID in one file.
    static QList<Series> seriesOf(icalcomponent* vcal, icalcomponent_kind kind)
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

    static StoredItem eventItem(icalcomponent* comp, icalcomponent* vcal, const QString& calendarId,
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

    static bool overlaps(const StoredItem& item, qint64 from, qint64 to)
    {
        const qint64 s = item.start.toSecsSinceEpoch();
        const qint64 e = item.isAllDay ? item.end.toSecsSinceEpoch() + 1 : item.end.toSecsSinceEpoch();
        if (e <= s)
            return s >= from && s < to;
        return s < to && e > from;
    }

    // Every occurrence of one series that overlaps [from, to).
    static void expand(const Series& series, icalcomponent* vcal, const QString& calendarId, qint64 from, qint64 to,
                       QList<StoredItem>& out)
    {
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

        icalcomponent* master = series.master;
        if (!master) {
            for (icalcomponent* o : series.overrides)
                addOverride(o);
            return;
        }
        const icaltimetype start = dtstartOf(master, vcal);
        if (icaltime_is_null_time(start))
            return;
        const qint64 duration = durationOf(master, vcal, start);
        if (!isRecurringMaster(master)) {
            StoredItem item = eventItem(master, vcal, calendarId, start, duration);
            if (overlaps(item, from, to))
                out.append(item);
            for (icalcomponent* o : series.overrides)
                addOverride(o);
            return;
        }

        QSet<qint64> excluded;
        for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(master, ICAL_EXDATE_PROPERTY))
            excluded.insert(secsOf(resolveZone(icalproperty_get_exdate(p), p, vcal)));

        QList<icaltimetype> starts;
        const qint64 margin = duration + 86400 * 2;
        int produced = 0;
        for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(master, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
            if (!it)
                continue;
            // Jump close to the span where the rule allows it (rules without COUNT).
            if (rule.count == 0 && secsOf(start) < from - margin) {
                const QDateTime jump = QDateTime::fromSecsSinceEpoch(from - margin);
                icalrecur_iterator_set_start(it, fromDateTime(jump, start));
            }
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                t.zone = start.zone;
                t.is_date = start.is_date;
                if (secsOf(t) >= to)
                    break;
                starts.append(t);
                if (++produced >= maxOccurrencesPerSeries)
                    break;
            }
            icalrecur_iterator_free(it);
        }
        for (icalproperty* p = icalcomponent_get_first_property(master, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(master, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
            if (!icaltime_is_null_time(rd.time))
                starts.append(resolveZone(rd.time, p, vcal));
        }
        QSet<qint64> done;
        for (const icaltimetype& t : starts) {
            const qint64 key = secsOf(t);
            if (excluded.contains(key) || done.contains(key))
                continue;
            done.insert(key);
            if (overridden.contains(key))
                continue;   // the override stands for it
            StoredItem item = eventItem(master, vcal, calendarId, t, duration);
            item.recurring = true;
            if (overlaps(item, from, to))
                out.append(item);
        }
        for (icalcomponent* o : series.overrides)
            addOverride(o);
    }

    static StoredItem todoItem(icalcomponent* comp, const QString& calendarId, icalcomponent* vcal)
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

    bool write(const QString& path, icalcomponent* vcal, QString* error)
    {
        char* text = icalcomponent_as_ical_string_r(vcal);
        QSaveFile f(path);
        bool ok = f.open(QIODevice::WriteOnly);
        if (ok) {
            f.write(text);
            ok = f.commit();
        }
        free(text);
        if (!ok && error)
            *error = f.errorString().isEmpty() ? QStringLiteral("The calendar file could not be written.") : f.errorString();
        files.remove(path);
        dirty = true;
        return ok;
    }

    static icalcomponent* newCalendar()
    {
        icalcomponent* vcal = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_property(vcal, icalproperty_new_version("2.0"));
        icalcomponent_add_property(vcal, icalproperty_new_prodid("-//Tindral//Tindral//EN"));
        return vcal;
    }
};

VdirCalendarStore::VdirCalendarStore(const QString& root, const QString& contactsRoot, QObject* parent)
    : d(std::make_unique<Impl>())
{
    setParent(parent);
    d->root = QDir(root).absolutePath();
    d->contactsRoot = contactsRoot;
    d->watcher = new QFileSystemWatcher(this);
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, [this] { noteChange(); });
    connect(d->watcher, &QFileSystemWatcher::fileChanged, this, [this] { noteChange(); });
}

VdirCalendarStore::~VdirCalendarStore()
{
    d->burst.cancel();
}

CalendarStore* CalendarStore::createShared()
{
    return new VdirCalendarStore(VdirCalendarStore::defaultRoot(), VdirCalendarStore::defaultContactsRoot());
}

QString VdirCalendarStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/calendars");
}

QString VdirCalendarStore::defaultContactsRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/contacts");
}

QString VdirCalendarStore::root() const
{
    return d->root;
}

int VdirCalendarStore::parseCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->parses;
}

void VdirCalendarStore::noteChange()
{
    // One announcement per burst: every change (ours and others') restarts the quiet time.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this] { noteChange(); }, Qt::QueuedConnection);
        return;
    }
    {
        QMutexLocker lock(&d->mutex);
        d->dirty = true;
    }
    d->burst.cancel();
    d->burst = Scheduler::shared().after(burstDelay, this, [this] {
        {
            QMutexLocker lock(&d->mutex);
            d->dirty = true;
        }
        emit changed();
    });
}

CalendarAccess VdirCalendarStore::access()
{
    QMutexLocker lock(&d->mutex);
    const QFileInfo info(d->root);
    if (!info.exists()) {
        d->diagnostic.clear();
        return CalendarAccess::fullAccess;   // made on the first request
    }
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        d->diagnostic = QStringLiteral("The calendars folder cannot be used: ") + d->root;
        return CalendarAccess::denied;
    }
    d->diagnostic.clear();
    return CalendarAccess::fullAccess;
}

CalendarAccess VdirCalendarStore::requestAccess()
{
    {
        QMutexLocker lock(&d->mutex);
        QDir dir;
        if (!dir.mkpath(d->root)) {
            d->diagnostic = QStringLiteral("The calendars folder cannot be made: ") + d->root;
            diag::failure(d->diagnostic);
            return CalendarAccess::denied;
        }
        QDir root(d->root);
        if (root.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty() && QFileInfo(d->root).isWritable()) {
            const struct {
                const char* folder;
                const char* title;
                const char* components;
                const char* color;
            } defaults[] = {{"calendar", "Calendar", "VEVENT", "#3a87f2"}, {"reminders", "Reminders", "VTODO", "#f29d38"}};
            for (const auto& def : defaults) {
                const QString path = d->root + QLatin1Char('/') + QLatin1String(def.folder);
                if (!root.mkpath(QLatin1String(def.folder)))
                    continue;
                writeSmallText(path + QStringLiteral("/displayname"), QLatin1String(def.title));
                writeSmallText(path + QStringLiteral("/components"), QLatin1String(def.components));
                writeSmallText(path + QStringLiteral("/color"), QLatin1String(def.color));
            }
            d->dirty = true;
        }
    }
    const CalendarAccess a = access();
    if (a == CalendarAccess::fullAccess)
        calendars();   // starts watching
    return a;
}

QString VdirCalendarStore::diagnostic() const
{
    QMutexLocker lock(&d->mutex);
    return d->diagnostic;
}

QList<StoredCalendar> VdirCalendarStore::calendars()
{
    QStringList watched;
    QList<StoredCalendar> out;
    {
        QMutexLocker lock(&d->mutex);
        watched = d->refresh();
        for (const Impl::Folder& f : d->folders)
            out.append(f.calendar);
    }
    if (!watched.isEmpty()) {
        QPointer<QFileSystemWatcher> w = d->watcher;
        auto update = [w, watched] {
            if (!w)
                return;
            const QStringList old = w->directories();
            QStringList gone;
            for (const QString& p : old)
                if (!watched.contains(p))
                    gone.append(p);
            if (!gone.isEmpty())
                w->removePaths(gone);
            QStringList added;
            for (const QString& p : watched)
                if (!old.contains(p) && QFileInfo::exists(p))
                    added.append(p);
            if (!added.isEmpty())
                w->addPaths(added);
        };
        if (QThread::currentThread() == thread())
            update();
        else
            QMetaObject::invokeMethod(this, update, Qt::QueuedConnection);
    }
    return out;
}

QList<StoredItem> VdirCalendarStore::events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds)
{
    calendars();
    QMutexLocker lock(&d->mutex);
    QList<StoredItem> out;
    if (calendarIds.isEmpty() || !from.isValid() || !to.isValid())
        return out;
    const QSet<QString> wanted(calendarIds.cbegin(), calendarIds.cend());
    const qint64 f = from.toSecsSinceEpoch(), t = to.toSecsSinceEpoch();
    for (auto it = d->files.cbegin(); it != d->files.cend(); ++it) {
        if (!it->root || !it->hasEvents || !wanted.contains(it->calendarId))
            continue;
        // A day of slack either side covers local dates of all-day items.
        if (!it->unbounded && (it->spanEnd < f - 86400 || it->spanStart > t + 86400))
            continue;
        for (const Series& s : it->series) {
            Impl::expand(s, it->root.get(), it->calendarId, f, t, out);
            if (out.size() >= maxOccurrencesPerQuery)
                break;
        }
        if (out.size() >= maxOccurrencesPerQuery)
            break;
    }
    if (wanted.contains(kBirthdaysId)) {
        for (const StoredItem& b : d->birthdays) {
            const QDate born = b.start.date();
            for (int year = from.date().year() - 1; year <= to.date().year(); ++year) {
                if (year < born.year())
                    continue;
                QDate day(year, born.month(), born.day());
                if (!day.isValid())
                    day = QDate(year, 3, 1);   // 29 February in other years
                StoredItem occ = b;
                occ.start = occ.originalStart = QDateTime(day, QTime(0, 0));
                occ.end = QDateTime(day.addDays(1), QTime(0, 0)).addSecs(-1);
                if (Impl::overlaps(occ, f, t))
                    out.append(occ);
            }
        }
    }
    if (out.size() > maxOccurrencesPerQuery)
        out.resize(maxOccurrencesPerQuery);
    std::stable_sort(out.begin(), out.end(),
                     [](const StoredItem& a, const StoredItem& b) { return a.start < b.start; });
    return out;
}

QList<StoredItem> VdirCalendarStore::todos(const QStringList& calendarIds)
{
    calendars();
    QMutexLocker lock(&d->mutex);
    QList<StoredItem> out;
    const QSet<QString> wanted(calendarIds.cbegin(), calendarIds.cend());
    // In folder order, then file name order.
    for (const Impl::Folder& folder : d->folders) {
        if (!wanted.contains(folder.calendar.id))
            continue;
        QStringList paths;
        for (auto it = d->files.cbegin(); it != d->files.cend(); ++it)
            if (it->root && it->hasTodos && it->calendarId == folder.calendar.id)
                paths.append(it.key());
        paths.sort();
        for (const QString& path : paths) {
            icalcomponent* vcal = d->files.value(path).root.get();
            for (icalcomponent* c = icalcomponent_get_first_component(vcal, ICAL_VTODO_COMPONENT); c;
                 c = icalcomponent_get_next_component(vcal, ICAL_VTODO_COMPONENT)) {
                if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                    continue;
                StoredItem item = Impl::todoItem(c, folder.calendar.id, vcal);
                if (!item.uid.isEmpty())
                    out.append(item);
            }
        }
    }
    return out;
}

std::optional<StoredItem> VdirCalendarStore::item(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    calendars();
    QMutexLocker lock(&d->mutex);
    const QString path = d->fileOfUid.value(uid);
    if (path.isEmpty())
        return std::nullopt;
    const Impl::ParsedFile& pf = d->files[path];
    icalcomponent* vcal = pf.root.get();
    for (icalcomponent* c = icalcomponent_get_first_component(vcal, ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(vcal, ICAL_VTODO_COMPONENT))
        if (propText(c, ICAL_UID_PROPERTY) == uid)
            return Impl::todoItem(c, pf.calendarId, vcal);
    for (const Series& s : Impl::seriesOf(vcal, ICAL_VEVENT_COMPONENT)) {
        icalcomponent* any = s.master ? s.master : (s.overrides.isEmpty() ? nullptr : s.overrides.first());
        if (!any || propText(any, ICAL_UID_PROPERTY) != uid)
            continue;
        if (originalStart) {
            // The occurrence that stands at `originalStart` in its series.
            QList<StoredItem> occ;
            const qint64 at = originalStart->toSecsSinceEpoch();
            Impl::expand(s, vcal, pf.calendarId, at - 400 * 86400, at + 400 * 86400, occ);
            for (const StoredItem& o : occ)
                if (o.originalStart == *originalStart)
                    return o;
            return std::nullopt;
        }
        if (!s.master)
            return std::nullopt;
        const icaltimetype start = dtstartOf(s.master, vcal);
        StoredItem item = Impl::eventItem(s.master, vcal, pf.calendarId, start, durationOf(s.master, vcal, start));
        item.recurring = isRecurringMaster(s.master);
        return item;
    }
    return std::nullopt;
}

namespace {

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

} // namespace

StoreResult VdirCalendarStore::saveEvent(const StoredEventChange& change)
{
    calendars();
    StoreResult result;
    {
        QMutexLocker lock(&d->mutex);
        const Impl::Folder* target = d->folder(change.calendarId);
        if (!target || !target->calendar.writable || target->calendar.isReminderList || change.calendarId == kBirthdaysId)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        const QString existingPath = change.uid ? d->fileOfUid.value(*change.uid) : QString();
        if (existingPath.isEmpty()) {
            // A new event in its own file.
            const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            ComponentPtr vcal(Impl::newCalendar());
            icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
            icalcomponent_add_property(ev, icalproperty_new_uid(uid.toUtf8().constData()));
            setStamp(ev, ICAL_CREATED_PROPERTY);
            applyEventFields(ev, vcal.get(), change, zoneForWriting(nullptr, vcal.get()));
            icalcomponent_add_component(vcal.get(), ev);
            QString error;
            if (!d->write(target->path + QLatin1Char('/') + uid + QStringLiteral(".ics"), vcal.get(), &error))
                return StoreResult::failure(error);
            result = StoreResult::success(uid);
        } else {
            Impl::ParsedFile& pf = d->files[existingPath];
            const QString uid = *change.uid;
            ComponentPtr vcal(icalcomponent_new_clone(pf.root.get()));
            Series series;
            for (const Series& s : Impl::seriesOf(vcal.get(), ICAL_VEVENT_COMPONENT)) {
                icalcomponent* any = s.master ? s.master : (s.overrides.isEmpty() ? nullptr : s.overrides.first());
                if (any && propText(any, ICAL_UID_PROPERTY) == uid)
                    series = s;
            }
            if (!series.master && series.overrides.isEmpty())
                return StoreResult::failure(QStringLiteral("The event is not in the calendar."));
            icalcomponent* comp = nullptr;
            const bool occurrence = change.originalStart && series.master && isRecurringMaster(series.master);
            if (occurrence) {
                // One occurrence of a series: its override, made from the series when new.
                for (icalcomponent* o : series.overrides)
                    if (toDateTime(recurrenceIdOf(o, vcal.get())) == *change.originalStart)
                        comp = o;
                if (!comp) {
                    comp = icalcomponent_new_clone(series.master);
                    removeAll(comp, ICAL_RRULE_PROPERTY);
                    removeAll(comp, ICAL_RDATE_PROPERTY);
                    removeAll(comp, ICAL_EXDATE_PROPERTY);
                    const icaltimetype like = dtstartOf(series.master, vcal.get());
                    icalcomponent_add_property(comp, timeProperty(ICAL_RECURRENCEID_PROPERTY,
                                                                  fromDateTime(*change.originalStart, like)));
                    icalcomponent_add_component(vcal.get(), comp);
                }
            } else {
                comp = series.master ? series.master : series.overrides.first();
                if (change.originalStart && !series.master) {
                    for (icalcomponent* o : series.overrides)
                        if (toDateTime(recurrenceIdOf(o, vcal.get())) == *change.originalStart)
                            comp = o;
                }
            }
            applyEventFields(comp, vcal.get(), change, zoneForWriting(comp, vcal.get()));
            if (icalproperty* seq = icalcomponent_get_first_property(comp, ICAL_SEQUENCE_PROPERTY))
                icalproperty_set_sequence(seq, icalproperty_get_sequence(seq) + 1);
            QString error;
            if (pf.calendarId != change.calendarId) {
                // Moved to another calendar: the whole file goes with it.
                const QString newPath = target->path + QLatin1Char('/') + QFileInfo(existingPath).fileName();
                if (QFileInfo::exists(newPath))
                    return StoreResult::failure(QStringLiteral("The target calendar holds a file of that name."));
                if (!d->write(newPath, vcal.get(), &error))
                    return StoreResult::failure(error);
                QFile::remove(existingPath);
                d->files.remove(existingPath);
            } else if (!d->write(existingPath, vcal.get(), &error)) {
                return StoreResult::failure(error);
            }
            result = StoreResult::success(uid);
        }
    }
    noteChange();
    return result;
}

StoreResult VdirCalendarStore::deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    calendars();
    {
        QMutexLocker lock(&d->mutex);
        const QString path = d->fileOfUid.value(uid);
        if (path.isEmpty())
            return StoreResult::failure(QStringLiteral("The item is not in the calendar."));
        const Impl::Folder* folder = d->folder(d->files[path].calendarId);
        if (!folder || !folder->calendar.writable)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        ComponentPtr vcal(icalcomponent_new_clone(d->files[path].root.get()));
        QList<icalcomponent*> toRemove;
        Series series;
        for (const Series& s : Impl::seriesOf(vcal.get(), ICAL_VEVENT_COMPONENT)) {
            icalcomponent* any = s.master ? s.master : (s.overrides.isEmpty() ? nullptr : s.overrides.first());
            if (any && propText(any, ICAL_UID_PROPERTY) == uid)
                series = s;
        }
        const bool occurrence = originalStart && series.master && isRecurringMaster(series.master);
        if (occurrence) {
            // One occurrence: excluded from the series, its override dropped.
            for (icalcomponent* o : series.overrides)
                if (toDateTime(recurrenceIdOf(o, vcal.get())) == *originalStart)
                    toRemove.append(o);
            const icaltimetype like = dtstartOf(series.master, vcal.get());
            icalcomponent_add_property(series.master,
                                       timeProperty(ICAL_EXDATE_PROPERTY, fromDateTime(*originalStart, like)));
            setStamp(series.master, ICAL_LASTMODIFIED_PROPERTY);
        } else if (originalStart && !series.master && !series.overrides.isEmpty()) {
            for (icalcomponent* o : series.overrides)
                if (toDateTime(recurrenceIdOf(o, vcal.get())) == *originalStart)
                    toRemove.append(o);
            if (toRemove.isEmpty())
                return StoreResult::failure(QStringLiteral("The occurrence is not in the calendar."));
        } else {
            for (icalcomponent* c = icalcomponent_get_first_component(vcal.get(), ICAL_ANY_COMPONENT); c;
                 c = icalcomponent_get_next_component(vcal.get(), ICAL_ANY_COMPONENT)) {
                const icalcomponent_kind k = icalcomponent_isa(c);
                if ((k == ICAL_VEVENT_COMPONENT || k == ICAL_VTODO_COMPONENT) && propText(c, ICAL_UID_PROPERTY) == uid)
                    toRemove.append(c);
            }
        }
        for (icalcomponent* c : toRemove) {
            icalcomponent_remove_component(vcal.get(), c);
            icalcomponent_free(c);
        }
        if (!hasItems(vcal.get())) {
            if (!QFile::remove(path))
                return StoreResult::failure(QStringLiteral("The calendar file could not be removed."));
            d->files.remove(path);
            d->dirty = true;
        } else {
            QString error;
            if (!d->write(path, vcal.get(), &error))
                return StoreResult::failure(error);
        }
    }
    noteChange();
    return StoreResult::success();
}

StoreResult VdirCalendarStore::saveTodo(const StoredTodoChange& change)
{
    calendars();
    QString uid;
    {
        QMutexLocker lock(&d->mutex);
        const QString existingPath = change.uid ? d->fileOfUid.value(*change.uid) : QString();
        ComponentPtr vcal;
        icalcomponent* todo = nullptr;
        QString path;
        if (!existingPath.isEmpty()) {
            vcal.reset(icalcomponent_new_clone(d->files[existingPath].root.get()));
            for (icalcomponent* c = icalcomponent_get_first_component(vcal.get(), ICAL_VTODO_COMPONENT); c;
                 c = icalcomponent_get_next_component(vcal.get(), ICAL_VTODO_COMPONENT))
                if (propText(c, ICAL_UID_PROPERTY) == *change.uid && !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                    todo = c;
            if (!todo)
                return StoreResult::failure(QStringLiteral("The item is not a reminder."));
            const Impl::Folder* folder = d->folder(d->files[existingPath].calendarId);
            if (!folder || !folder->calendar.writable)
                return StoreResult::failure(QStringLiteral("The list cannot be written."));
            path = existingPath;
            uid = *change.uid;
        } else {
            const Impl::Folder* folder = d->folder(change.calendarId);
            if (!folder || !folder->calendar.writable || change.calendarId == kBirthdaysId)
                return StoreResult::failure(QStringLiteral("The list cannot be written."));
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            vcal.reset(Impl::newCalendar());
            todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
            icalcomponent_add_property(todo, icalproperty_new_uid(uid.toUtf8().constData()));
            setStamp(todo, ICAL_CREATED_PROPERTY);
            icalcomponent_add_component(vcal.get(), todo);
            path = folder->path + QLatin1Char('/') + uid + QStringLiteral(".ics");
        }
        setText(todo, ICAL_SUMMARY_PROPERTY, change.title);
        if (change.dueDay) {
            icalproperty* due = icalcomponent_get_first_property(todo, ICAL_DUE_PROPERTY);
            QDate currentDay;
            if (due) {
                const QDateTime dt = toDateTime(resolveZone(icalproperty_get_due(due), due, vcal.get()));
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
        QString error;
        if (!d->write(path, vcal.get(), &error))
            return StoreResult::failure(error);
    }
    noteChange();
    return StoreResult::success(uid);
}

StoreResult VdirCalendarStore::createCalendar(const QString& title, bool reminders, const QString& besideCalendarId)
{
    calendars();
    QString id;
    {
        QMutexLocker lock(&d->mutex);
        QString parentPath = d->root;
        QString parentId;
        if (const Impl::Folder* beside = d->folder(besideCalendarId); beside && besideCalendarId.contains(QLatin1Char('/'))) {
            parentPath = QFileInfo(beside->path).absolutePath();
            parentId = besideCalendarId.section(QLatin1Char('/'), 0, 0);
        }
        // Named by a fresh identifier, never by the title.
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString path = parentPath + QLatin1Char('/') + name;
        if (!QDir().mkdir(path))
            return StoreResult::failure(QStringLiteral("The calendar folder could not be made."));
        const bool ok = writeSmallText(path + QStringLiteral("/displayname"), title) &&
                        writeSmallText(path + QStringLiteral("/components"),
                                       reminders ? QStringLiteral("VTODO") : QStringLiteral("VEVENT")) &&
                        writeSmallText(path + QStringLiteral("/color"), QStringLiteral("#3a87f2"));
        if (!ok) {
            QDir(path).removeRecursively();
            return StoreResult::failure(QStringLiteral("The calendar folder could not be written."));
        }
        id = parentId.isEmpty() ? name : parentId + QLatin1Char('/') + name;
        d->dirty = true;
    }
    noteChange();
    return StoreResult::success(id);
}

} // namespace tindral
