#include "VdirCalendarStore.h"

#include "CalendarStoreIcal.h"

#include "Diagnostics.h"
#include "FreshTexts.h"
#include "Scheduler.h"
#include "VdirSyncConfig.h"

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

#ifdef __GLIBC__
#include <malloc.h>
#endif

extern "C" {
#include <libical/ical.h>
}

namespace tindral {

using namespace ical;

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

// A configuration file, up to 1 MiB.
QString readConfig(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(1 << 20));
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

} // namespace

struct VdirCalendarStore::Impl {
    // One file's occurrences per asked span, kept until the file is parsed again (a new
    // parse starts an empty one). Used under `expandMutex`.
    struct WindowCache {
        struct Window {
            qint64 from = 0;
            qint64 to = 0;
            bool whole = false;   // every series came through uncut: smaller spans are read from it
            QList<StoredItem> items;
            quint64 used = 0;
        };
        QList<Window> windows;
        qsizetype itemCount = 0;
        // The store's count of what all files keep (a window counts one beside its items).
        std::atomic<qsizetype>* storeCost = nullptr;
        bool registered = false;

        WindowCache() = default;
        WindowCache(const WindowCache&) = delete;
        ~WindowCache()
        {
            if (storeCost)
                *storeCost -= itemCount + windows.size();
        }

        void drop(qsizetype i)
        {
            itemCount -= windows[i].items.size();
            if (storeCost)
                *storeCost -= windows[i].items.size() + 1;
            windows.removeAt(i);
        }

        std::optional<QList<StoredItem>> find(qint64 from, qint64 to, quint64 tick)
        {
            for (Window& w : windows) {
                if (w.from == from && w.to == to) {
                    w.used = tick;
                    return w.items;
                }
            }
            for (Window& w : windows) {
                if (!w.whole || w.from > from || w.to < to)
                    continue;
                // A span inside one read whole: its items are those of the larger span that
                // overlap it, in the same order.
                w.used = tick;
                QList<StoredItem> items;
                for (const StoredItem& item : std::as_const(w.items))
                    if (overlaps(item, from, to))
                        items.append(item);
                return items;
            }
            return std::nullopt;
        }

        void remember(qint64 from, qint64 to, bool whole, const QList<StoredItem>& items, quint64 tick)
        {
            if (items.size() > VdirCalendarStore::maxCachedItemsPerFile)
                return;
            while (!windows.isEmpty() &&
                   (windows.size() >= VdirCalendarStore::maxCachedWindowsPerFile ||
                    itemCount + items.size() > VdirCalendarStore::maxCachedItemsPerFile)) {
                auto oldest = std::min_element(windows.begin(), windows.end(),
                                               [](const Window& a, const Window& b) { return a.used < b.used; });
                drop(oldest - windows.begin());
            }
            windows.append(Window{from, to, whole, items, tick});
            itemCount += items.size();
            if (storeCost)
                *storeCost += items.size() + 1;
        }
    };

    // What is kept of one file once indexed: its items as they read (a series that repeats
    // keeps its components, to be expanded per span), never the file's whole parsed tree. An
    // edit parses the file again from disk.
    struct ParsedFile {
        struct Todo {
            bool changedOccurrence = false;   // has a RECURRENCE-ID
            StoredItem item;
        };
        // What the file keeps beyond what tells it: what a read of its events needs and its
        // reminders. Apart from the entry, so that the entry of a file whose events were let go
        // of (most files, at rest) is small. Readers share it; it is made anew, not changed,
        // but for the span cache, made at the file's first read under `mutex`.
        struct Parts {
            // The file's VTIMEZONEs, shared with every file that carries the same ones.
            std::shared_ptr<icalcomponent> zones;
            // The components of the series that repeat (none: null).
            std::shared_ptr<icalcomponent> rules;
            QList<Series> series;   // the file's events by UID (into `rules`, or fixed)
            QList<Todo> todoItems;  // every VTODO, in file order
            // Made at the file's first read of a span (most files of a settled calendar lie
            // outside every span read).
            std::shared_ptr<WindowCache> cache;
        };
        QString calendarId;
        QDateTime mtime;
        qint64 size = -1;
        size_t contentHash = 0;   // of the text indexed, to tell an outside change at an edit
        // Where the file's events lie, so that a query skips files outside its span; a
        // series counts as unbounded.
        qint64 spanStart = 0;
        qint64 spanEnd = 0;
        QStringList uids;       // its events' and reminders' UIDs, in file order
        std::shared_ptr<Parts> parts;   // none: nothing kept
        bool readable = false;    // parsed, with events or reminders
        // Its events' series and zones are at hand; false once let go of while no view showed
        // the calendar (`releaseKeptReads`), read again from the file when a read needs them.
        // What tells the file (its calendar, times, span, UIDs) and its reminders stay.
        bool held = true;
        bool hasEvents = false;
        bool hasTodos = false;
        bool unbounded = false;

        const QList<Todo>& todoItems() const
        {
            static const QList<Todo> none;
            return parts ? parts->todoItems : none;
        }
    };
    // What the files' window caches keep in all, and the caches, for dropping the windows
    // used longest ago store-wide (under `expandMutex`). Before `files`: it outlives them.
    std::atomic<qsizetype> cachedCost{0};
    QList<std::weak_ptr<WindowCache>> caches;

    // Past the store's bound, the windows used longest ago go, whichever files hold them,
    // down to three quarters of it.
    void trimCaches()
    {
        if (cachedCost.load() <= maxCachedItems)
            return;
        struct Held {
            quint64 used;
            WindowCache* cache;
            qint64 from, to;
        };
        QList<Held> held;
        QList<std::shared_ptr<WindowCache>> live;
        for (const std::weak_ptr<WindowCache>& w : std::as_const(caches)) {
            if (std::shared_ptr<WindowCache> c = w.lock()) {
                for (const WindowCache::Window& win : std::as_const(c->windows))
                    held.append({win.used, c.get(), win.from, win.to});
                live.append(std::move(c));
            }
        }
        caches.clear();
        for (const std::shared_ptr<WindowCache>& c : std::as_const(live))
            caches.append(c);
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& b) { return a.used < b.used; });
        for (const Held& h : std::as_const(held)) {
            if (cachedCost.load() <= maxCachedItems * 3 / 4)
                break;
            for (qsizetype i = 0; i < h.cache->windows.size(); ++i) {
                if (h.cache->windows[i].from == h.from && h.cache->windows[i].to == h.to) {
                    h.cache->drop(i);
                    break;
                }
            }
        }
    }

    struct Folder {
        StoredCalendar calendar;
        QString path;
        QString components;   // the "components" file's text
        QStringList files;    // its items' files
    };

    QString root;
    QString contactsRoot;
    QString syncConfig;        // the sync tool's configuration file
    QStringList subscribed;    // the folders it fills from web addresses, read at each refresh
    QStringList readOnly;      // the folders it fills from sources that take no changes
    // `mutex` guards the index (folders, files, flags); `expandMutex` the use of parsed
    // components shared with readers (their property iterators are not for two threads) and
    // the window caches. Never held together: readers take what they need from the index,
    // let go of it, then read the components, so that a read of the calendars or of access
    // never waits for an expansion.
    mutable QMutex mutex;
    mutable QMutex expandMutex;
    mutable QMutex stateMutex;          // `diagnostic`
    quint64 cacheClock = 0;             // under expandMutex
    std::atomic<int> expansions{0};
    // Files are named in the index by their path under `root` (their calendar's id, a slash,
    // their name), which each entry keeps: shorter than the whole path.
    QHash<QString, ParsedFile> files;   // by name under the root
    QHash<QString, QString> fileOfUid;  // uid → name under the root
    QList<Folder> folders;
    QList<StoredItem> birthdays;        // one per contact, dated in the birth year
    bool dirty = true;
    int parses = 0;
    QString diagnostic;
    QSet<QString> reportedBroken;
    QFileSystemWatcher* watcher = nullptr;
    ScheduledWork burst;

    QString keyOf(const QString& path) const
    {
        return path.mid(root.endsWith(QLatin1Char('/')) ? root.size() : root.size() + 1);
    }
    QString pathOf(const QString& key) const
    {
        return root.endsWith(QLatin1Char('/')) ? root + key : root + QLatin1Char('/') + key;
    }

    const Folder* folder(const QString& id) const
    {
        for (const Folder& f : folders)
            if (f.calendar.id == id)
                return &f;
        return nullptr;
    }

    struct PendingParse {
        QString path;
        QString key;   // in the index
        QString calendarId;
        QFileInfo info;
        icalcomponent* parsed = nullptr;
        size_t contentHash = 0;
        // The file's VTIMEZONE blocks as written, and how many: files whose blocks read the
        // same share one set of zones.
        QByteArray zoneText;
        int zoneBlocks = 0;
        ParsedFile file;
    };

    // The zones of one round of indexing, by the text that defines them. A round makes its
    // own: zones in use by readers are only worked with under `expandMutex`.
    using ZoneSets = QHash<QByteArray, std::shared_ptr<icalcomponent>>;

    static void noteZoneText(PendingParse& p, const QByteArray& text)
    {
        static const QByteArray begin("BEGIN:VTIMEZONE"), end("END:VTIMEZONE");
        for (qsizetype at = text.indexOf(begin); at >= 0; at = text.indexOf(begin, at)) {
            const qsizetype stop = text.indexOf(end, at);
            if (stop < 0)
                break;
            p.zoneText += QByteArrayView(text).sliced(at, stop + end.size() - at);
            p.zoneText += '\n';
            ++p.zoneBlocks;
            at = stop;
        }
    }

    // Sets the edits' atomic writes and the outside tools' apart: the text an edit starts
    // from, read again from disk, and whether it is still the one indexed.
    bool readForEdit(const QString& key, const ParsedFile& pf, ComponentPtr& out, QString* error)
    {
        const QString path = pathOf(key);
        const QFileInfo info(path);
        QFile f(path);
        QByteArray text;
        if (info.size() <= maxFileSize && f.open(QIODevice::ReadOnly))
            text = f.readAll();
        if (!info.exists() || info.lastModified() != pf.mtime || info.size() != pf.size ||
            qHash(text, 0) != pf.contentHash) {
            // Indexed again at the next read; the change is not written over what is there.
            *error = QStringLiteral("The calendar file was changed by another program; try again.");
            files.remove(key);
            dirty = true;
            return false;
        }
        icalcomponent* c = icalparser_parse_string(text.constData());
        if (!c || icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
            if (c)
                icalcomponent_free(c);
            *error = QStringLiteral("The calendar file could not be read.");
            return false;
        }
        out.reset(c);
        return true;
    }

    // Reads and parses one file; safe to run on several threads at once.
    static void parseText(PendingParse& p)
    {
        if (p.info.size() > maxFileSize)
            return;
        QFile f(p.path);
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = f.readAll();
        p.contentHash = qHash(text, 0);
        noteZoneText(p, text);
        icalcomponent* c = icalparser_parse_string(text.constData());
        if (c && icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT)
            p.parsed = c;
        else if (c)
            icalcomponent_free(c);
    }

    // Parses the files in parallel (each thread sharing zones among the files it reads), then
    // indexes them in order.
    void parseAll(QList<PendingParse>& pending)
    {
        parseFiles(pending);
        for (PendingParse& p : pending)
            index(p);
    }

    // An item with its texts and lists made anew (`fresh` gives each text once).
    template<typename Fresh, typename Copy>
    static StoredItem remade(const StoredItem& in, const Fresh& fresh, const Copy& copy)
    {
        StoredItem out = in;
        out.calendarId = fresh(in.calendarId);
        out.uid = fresh(in.uid);
        out.title = copy(in.title);
        if (in.location)
            out.location = copy(*in.location);
        if (in.notes)
            out.notes = copy(*in.notes);
        if (in.url)
            out.url = QUrl(in.url->toString());
        out.timeZone = fresh(in.timeZone);
        const auto person = [&](const StoredParticipant& p) {
            return StoredParticipant{copy(p.name), copy(p.address), p.status};
        };
        QList<StoredParticipant> attendees;
        attendees.reserve(in.attendees.size());
        for (const StoredParticipant& p : in.attendees)
            attendees.append(person(p));
        out.attendees = std::move(attendees);
        if (in.organizer)
            out.organizer = person(*in.organizer);
        out.absoluteAlarms = FreshTexts::copy(in.absoluteAlarms);
        return out;
    }

    // What tells the files, made anew on this thread, under `mutex`. It was made beside the
    // items (by the threads that indexed the files, then those that read them again): once
    // the items are let go of, it would hold a little of each page of those threads' memory,
    // which could then not go back to the system. Same contents, same order.
    void compactIndex()
    {
        const auto copy = [](const QString& s) { return FreshTexts::copy(s); };
        FreshTexts texts;   // each path, UID and calendar id once, made anew
        const auto fresh = [&](const QString& s) { return texts.once(s); };
        QHash<QString, ParsedFile> compact;
        compact.reserve(files.size());
        for (auto it = files.begin(); it != files.end(); ++it) {
            ParsedFile pf = std::move(*it);
            pf.calendarId = fresh(pf.calendarId);
            QStringList uids;
            uids.reserve(pf.uids.size());
            for (const QString& uid : std::as_const(pf.uids))
                uids.append(fresh(uid));
            pf.uids = std::move(uids);
            if (pf.parts) {
                // The reminders stay, and were made where the file was read. The spans went;
                // a read makes a place for them again.
                auto parts = std::make_shared<ParsedFile::Parts>();
                parts->zones = pf.parts->zones;
                parts->rules = pf.parts->rules;
                parts->series = pf.parts->series;
                parts->todoItems.reserve(pf.parts->todoItems.size());
                for (const ParsedFile::Todo& t : std::as_const(pf.parts->todoItems))
                    parts->todoItems.append({t.changedOccurrence, remade(t.item, fresh, copy)});
                const bool any = parts->zones || parts->rules || !parts->series.isEmpty() ||
                                 !parts->todoItems.isEmpty();
                pf.parts = any ? std::move(parts) : nullptr;
            }
            compact.insert(fresh(it.key()), std::move(pf));
        }
        files = std::move(compact);
        QHash<QString, QString> byUid;
        byUid.reserve(fileOfUid.size());
        for (auto it = fileOfUid.cbegin(); it != fileOfUid.cend(); ++it)
            byUid.insert(fresh(it.key()), fresh(it.value()));
        fileOfUid = std::move(byUid);
        for (Folder& f : folders) {
            QStringList paths;
            paths.reserve(f.files.size());
            for (const QString& path : std::as_const(f.files))
                paths.append(fresh(path));
            f.files = std::move(paths);
        }
    }

    // Reads again, under `mutex`, the items of indexed files that were let go of. A file
    // changed since it was indexed is taken as it reads now, and the folders are read again
    // at the next read of the calendars.
    void hold(const QStringList& keys)
    {
        QList<PendingParse> pending;
        for (const QString& key : keys) {
            const auto it = files.constFind(key);
            if (it == files.cend() || it->held)
                continue;
            PendingParse p;
            p.path = pathOf(key);
            p.key = key;
            p.calendarId = it->calendarId;
            p.info = QFileInfo(p.path);
            pending.append(std::move(p));
        }
        if (pending.isEmpty())
            return;
        parseFiles(pending);
        for (PendingParse& p : pending) {
            const auto it = files.find(p.key);
            ParsedFile& now = p.file;
            if (now.mtime != it->mtime || now.size != it->size || now.contentHash != it->contentHash ||
                now.uids != it->uids)
                dirty = true;
            ++parses;
            *it = std::move(now);
        }
    }

    // Reads the files in parallel (each thread sharing zones among the files it reads).
    void parseFiles(QList<PendingParse>& pending)
    {
        const int workers = pending.size() < 64 ? 1 : std::clamp(QThread::idealThreadCount(), 1, 4);
        auto read = [](PendingParse& p, ZoneSets& zoneSets) {
            parseText(p);
            extract(p, zoneSets);
            p.zoneText.clear();
        };
        if (workers == 1) {
            ZoneSets zoneSets;
            for (PendingParse& p : pending)
                read(p, zoneSets);
        } else {
            std::vector<std::thread> threads;
            std::atomic<int> next{0};
            for (int w = 0; w < workers; ++w)
                threads.emplace_back([&] {
                    ZoneSets zoneSets;
                    for (int i = next++; i < pending.size(); i = next++)
                        read(pending[i], zoneSets);
                });
            for (std::thread& t : threads)
                t.join();
        }
#ifdef __GLIBC__
        // The parsing threads' arenas hold the freed trees: handed back to the system.
        if (workers > 1)
            malloc_trim(0);
#endif
    }

    // The zones of a parsed file: a set already made from the same text, else its own
    // VTIMEZONEs, taken out of the file's tree.
    static std::shared_ptr<icalcomponent> zonesOf(icalcomponent* root, const PendingParse& p, ZoneSets& zoneSets)
    {
        QList<icalcomponent*> own;
        for (icalcomponent* z = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT); z;
             z = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT))
            own.append(z);
        // Shared only where the text found is every zone the parser took.
        const bool shareable = own.size() == p.zoneBlocks;
        if (shareable) {
            if (auto it = zoneSets.constFind(p.zoneText); it != zoneSets.cend())
                return *it;
        }
        std::shared_ptr<icalcomponent> zones(icalcomponent_new(ICAL_VCALENDAR_COMPONENT), ComponentDeleter());
        for (icalcomponent* z : std::as_const(own)) {
            icalcomponent_remove_component(root, z);
            icalcomponent_add_component(zones.get(), z);
        }
        if (shareable)
            zoneSets.insert(p.zoneText, zones);
        return zones;
    }

    // What is kept of a parsed file, worked out on the thread that parsed it, its tree let go
    // of there. Its times are read in that thread's own zones (libical guards its built-in
    // ones), which no reader sees before the index is published.
    static void extract(PendingParse& p, ZoneSets& zoneSets)
    {
        ParsedFile& pf = p.file;
        pf.calendarId = p.calendarId;
        pf.mtime = p.info.lastModified();
        pf.size = p.info.size();
        pf.contentHash = p.contentHash;
        auto parts = std::make_shared<ParsedFile::Parts>();
        ComponentPtr root(p.parsed);
        p.parsed = nullptr;
        if (root) {
            parts->zones = zonesOf(root.get(), p, zoneSets);
            icalcomponent* vcal = parts->zones.get();
            for (icalcomponent* e = icalcomponent_get_first_component(root.get(), ICAL_ANY_COMPONENT); e;
                 e = icalcomponent_get_next_component(root.get(), ICAL_ANY_COMPONENT)) {
                const icalcomponent_kind k = icalcomponent_isa(e);
                if (k != ICAL_VEVENT_COMPONENT && k != ICAL_VTODO_COMPONENT)
                    continue;
                if (propText(e, ICAL_UID_PROPERTY).isEmpty())
                    continue;
                (k == ICAL_VEVENT_COMPONENT ? pf.hasEvents : pf.hasTodos) = true;
                pf.uids.append(propText(e, ICAL_UID_PROPERTY));
                if (k != ICAL_VEVENT_COMPONENT)
                    continue;
                const icaltimetype start = dtstartOf(e, vcal);
                if (isRecurringMaster(e) || icaltime_is_null_time(start)) {
                    pf.unbounded = true;
                    continue;
                }
                // The span only picks the files a window may need; it is read from the
                // times as written, widened by the most any zone is off from UTC, so that
                // indexing never works out a zone's transitions (one per file, as each file
                // carries its own copy of its zones).
                const qint64 wall = wallSecs(start);
                qint64 wallEnd = wall;
                if (icalproperty* p = icalcomponent_get_first_property(e, ICAL_DTEND_PROPERTY))
                    wallEnd = std::max(wall, wallSecs(icalproperty_get_dtend(p)));
                else if (icalproperty* p = icalcomponent_get_first_property(e, ICAL_DURATION_PROPERTY))
                    wallEnd = wall + std::max(0, icaldurationtype_as_int(icalproperty_get_duration(p)));
                else if (start.is_date)
                    wallEnd = wall + 86400;
                const qint64 s = wall - kWallClockReach, end = wallEnd + kWallClockReach;
                const bool firstSpan = pf.spanStart == 0 && pf.spanEnd == 0;
                pf.spanStart = firstSpan ? s : std::min(pf.spanStart, s);
                pf.spanEnd = firstSpan ? end : std::max(pf.spanEnd, end);
            }
        }
        if (pf.hasEvents) {
            // A series that repeats keeps its components, to be expanded per asked span; the
            // others are kept as they read.
            parts->series = seriesOf(root.get(), ICAL_VEVENT_COMPONENT);
            for (Series& s : parts->series) {
                if (repeats(s)) {
                    if (!parts->rules)
                        parts->rules.reset(icalcomponent_new(ICAL_VCALENDAR_COMPONENT), ComponentDeleter());
                    for (icalcomponent* c : s.overrides.isEmpty() ? QList<icalcomponent*>{s.master}
                                                                 : QList<icalcomponent*>{s.master} + s.overrides) {
                        icalcomponent_remove_component(root.get(), c);
                        icalcomponent_add_component(parts->rules.get(), c);
                    }
                } else {
                    s.fixed = fixedOf(s, parts->zones.get(), pf.calendarId);
                    s.master = nullptr;
                    s.overrides.clear();
                }
            }
        }
        if (pf.hasTodos) {
            for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VTODO_COMPONENT); c;
                 c = icalcomponent_get_next_component(root.get(), ICAL_VTODO_COMPONENT))
                parts->todoItems.append({icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr,
                                         todoItem(c, pf.calendarId, parts->zones.get())});
        }
        pf.readable = pf.hasEvents || pf.hasTodos;
        if (pf.readable)
            pf.parts = std::move(parts);
    }

    void index(PendingParse& p)
    {
        if (p.info.size() <= maxFileSize)
            ++parses;
        ParsedFile& pf = p.file;
        const QString& path = p.path;
        if (!pf.readable) {
            if (!reportedBroken.contains(path)) {
                reportedBroken.insert(path);
                diag::warning(QStringLiteral("Calendar file skipped (too large or unreadable): ") + path);
            }
        }
        files.insert(p.key, std::move(pf));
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
        const QColor color = VdirCalendarStore::colorFromText(readSmallText(path + QStringLiteral("/color")));
        f.calendar.color = color.isValid() ? color : QColor(QStringLiteral("#3a87f2"));
        f.components = readSmallText(path + QStringLiteral("/components")).toUpper();
        // A calendar the sync tool fetches from a web address is a subscription, listed
        // under "Other" whatever folder holds it. What the sync tool fills from a source
        // that takes no changes is read-only: the next sync would drop our edits.
        f.calendar.isSubscribed = vdirsync::isCovered(path, subscribed);
        f.calendar.writable = QFileInfo(path).isWritable() && !vdirsync::isCovered(path, readOnly);
        if (f.calendar.isSubscribed)
            f.calendar.account = kOther;
        watched.append(path);

        const QFileInfoList entries =
            QDir(path).entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& info : entries) {
            const QString file = info.absoluteFilePath();
            const QString key = keyOf(file);
            seenFiles.insert(key);
            f.files.append(key);
            auto it = files.find(key);
            if (it == files.end() || it->mtime != info.lastModified() || it->size != info.size() ||
                it->calendarId != id) {
                PendingParse p;
                p.path = file;
                p.key = key;
                p.calendarId = id;
                p.info = info;
                pending.append(std::move(p));
            }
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
            // An event calendar that also holds reminders lists them too.
            f.calendar.hasTodos = !f.calendar.isReminderList && anyTodos;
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
        const QString config = readConfig(syncConfig);
        subscribed = vdirsync::subscribedFolders(config);
        readOnly = vdirsync::readOnlyFolders(config);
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
        // From the UIDs noted at parsing: the shared components are not walked here.
        fileOfUid.clear();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it->readable)
                continue;
            for (const QString& uid : it->uids)
                if (!uid.isEmpty() && !fileOfUid.contains(uid))
                    fileOfUid.insert(uid, it.key());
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
        files.remove(keyOf(path));
        dirty = true;
        return ok;
    }
};

VdirCalendarStore::VdirCalendarStore(const QString& root, const QString& contactsRoot, QObject* parent)
    : d(std::make_unique<Impl>())
{
    setParent(parent);
    d->root = QDir(root).absolutePath();
    d->contactsRoot = contactsRoot;
    d->syncConfig = vdirsync::configPath();
    d->watcher = new QFileSystemWatcher(this);
    connect(d->watcher, &QFileSystemWatcher::directoryChanged, this, [this] { noteChange(); });
    connect(d->watcher, &QFileSystemWatcher::fileChanged, this, [this] { noteChange(); });
}

void VdirCalendarStore::setSyncConfigPath(const QString& path)
{
    QMutexLocker lock(&d->mutex);
    d->syncConfig = path;
    d->dirty = true;
}

VdirCalendarStore::~VdirCalendarStore()
{
    d->burst.cancel();
}

QString VdirCalendarStore::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/calendars");
}

QString VdirCalendarStore::defaultContactsRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/contacts");
}

QColor VdirCalendarStore::colorFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('#')))
        return {};
    const QString hex = t.mid(1);
    for (const QChar c : hex)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return {};
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    if (!ok)
        return {};
    switch (hex.size()) {
    case 3:   // #RGB: each digit twice
        return QColor(((v >> 8) & 0xf) * 17, ((v >> 4) & 0xf) * 17, (v & 0xf) * 17);
    case 6:
        return QColor((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    case 8:   // #RRGGBBAA, the alpha last
        return QColor((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    default:
        return {};
    }
}

QString VdirCalendarStore::colorText(const QColor& color)
{
    const QColor c = color.toRgb();
    return QStringLiteral("#%1%2%3%4")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .arg(c.alpha(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString VdirCalendarStore::root() const
{
    return d->root;
}

int VdirCalendarStore::keptSeriesComponents() const
{
    QMutexLocker lock(&d->mutex);
    int n = 0;
    for (const Impl::ParsedFile& pf : std::as_const(d->files))
        if (pf.parts && pf.parts->rules)
            n += icalcomponent_count_components(pf.parts->rules.get(), ICAL_ANY_COMPONENT);
    return n;
}

int VdirCalendarStore::keptZoneSets() const
{
    QMutexLocker lock(&d->mutex);
    QSet<const icalcomponent*> sets;
    for (const Impl::ParsedFile& pf : std::as_const(d->files))
        if (pf.parts && pf.parts->zones &&
            icalcomponent_get_first_component(pf.parts->zones.get(), ICAL_VTIMEZONE_COMPONENT))
            sets.insert(pf.parts->zones.get());
    return sets.size();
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
    // Asked on the main thread: it never waits for a read under way.
    QMutexLocker lock(&d->stateMutex);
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
            QMutexLocker state(&d->stateMutex);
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
                writeSmallText(path + QStringLiteral("/color"), colorText(QColor(QLatin1String(def.color))));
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
    QMutexLocker lock(&d->stateMutex);
    return d->diagnostic;
}

bool VdirCalendarStore::calendarsAtHand()
{
    // Never waits: a lock held elsewhere may be an index being built.
    if (!d->mutex.tryLock())
        return false;
    const bool built = !d->dirty;
    d->mutex.unlock();
    return built;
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

int VdirCalendarStore::expansionCount() const
{
    return d->expansions.load();
}

qsizetype VdirCalendarStore::keptOccurrences() const
{
    QMutexLocker lock(&d->expandMutex);
    qsizetype n = 0;
    for (const std::weak_ptr<Impl::WindowCache>& w : std::as_const(d->caches))
        if (std::shared_ptr<Impl::WindowCache> c = w.lock())
            n += c->itemCount;
    return n;
}

int VdirCalendarStore::spanCaches() const
{
    QMutexLocker lock(&d->mutex);
    int n = 0;
    for (const Impl::ParsedFile& pf : std::as_const(d->files))
        n += pf.parts && pf.parts->cache;
    return n;
}

std::size_t VdirCalendarStore::indexEntryBytes()
{
    return sizeof(QString) + sizeof(Impl::ParsedFile);
}

qsizetype VdirCalendarStore::indexedNameLength() const
{
    QMutexLocker lock(&d->mutex);
    qsizetype n = 0;
    for (auto it = d->files.cbegin(); it != d->files.cend(); ++it)
        n += it.key().size();
    return n;
}

int VdirCalendarStore::heldFiles() const
{
    QMutexLocker lock(&d->mutex);
    int n = 0;
    for (const Impl::ParsedFile& pf : std::as_const(d->files))
        n += pf.readable && pf.held;
    return n;
}

void VdirCalendarStore::releaseKeptReads()
{
    // A read under way uses the spans and the items: they stay until the next release.
    if (!d->expandMutex.tryLock())
        return;
    for (const std::weak_ptr<Impl::WindowCache>& w : std::as_const(d->caches))
        if (std::shared_ptr<Impl::WindowCache> c = w.lock()) {
            while (!c->windows.isEmpty())
                c->drop(c->windows.size() - 1);
            c->windows.squeeze();
            c->registered = false;
        }
    d->caches.clear();
    // The files' events, series and zones; what tells the files stays, so that the calendars
    // and a file's changes are known without reading them, and the reminders, which the tasks
    // read on the main thread. Freed outside the index's lock, under the expansions' one, as
    // the components are only ever used under it.
    std::vector<std::shared_ptr<Impl::ParsedFile::Parts>> gone;
    if (d->mutex.tryLock()) {
        for (auto it = d->files.begin(); it != d->files.end(); ++it) {
            if (!it->readable || !it->held)
                continue;
            std::shared_ptr<Impl::ParsedFile::Parts> was = std::move(it->parts);
            if (was && !was->todoItems.isEmpty()) {
                it->parts = std::make_shared<Impl::ParsedFile::Parts>();
                it->parts->todoItems = was->todoItems;
            }
            gone.push_back(std::move(was));
            it->held = false;
        }
        if (!gone.empty())
            d->compactIndex();
        d->mutex.unlock();
    }
    gone.clear();
    d->expandMutex.unlock();
}

QList<StoredItem> VdirCalendarStore::events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds)
{
    calendars();
    QList<StoredItem> out;
    if (calendarIds.isEmpty() || !from.isValid() || !to.isValid())
        return out;
    const QSet<QString> wanted(calendarIds.cbegin(), calendarIds.cend());
    const qint64 f = from.toSecsSinceEpoch(), t = to.toSecsSinceEpoch();
    // The files that may hold occurrences, taken from the index under its lock; their parsed
    // components stay alive with them while they are expanded without it.
    struct Candidate {
        QString calendarId;
        std::shared_ptr<const Impl::ParsedFile::Parts> parts;   // the series, with what they read
    };
    QList<Candidate> candidates;
    QList<StoredItem> birthdays;
    {
        QMutexLocker lock(&d->mutex);
        // A day of slack either side covers local dates of all-day items.
        const auto inSpan = [&](const Impl::ParsedFile& pf) {
            return pf.readable && pf.hasEvents && wanted.contains(pf.calendarId) &&
                   (pf.unbounded || (pf.spanEnd >= f - 86400 && pf.spanStart <= t + 86400));
        };
        QStringList letGo;
        for (auto it = d->files.cbegin(); it != d->files.cend(); ++it)
            if (!it->held && inSpan(*it))
                letGo.append(it.key());
        d->hold(letGo);
        for (auto it = d->files.begin(); it != d->files.end(); ++it) {
            if (!inSpan(*it))
                continue;
            if (!it->parts)
                it->parts = std::make_shared<Impl::ParsedFile::Parts>();
            if (!it->parts->cache)
                it->parts->cache = std::make_shared<Impl::WindowCache>();
            candidates.append({it->calendarId, it->parts});
        }
        if (wanted.contains(kBirthdaysId))
            birthdays = d->birthdays;
    }
    {
        QMutexLocker expandLock(&d->expandMutex);
        ExpansionBudget budget;
        budget.maxOccurrences = maxOccurrencesPerSeries;
        WindowExpansion expansion(f, t, maxOccurrencesPerQuery, budget);
        for (const Candidate& file : std::as_const(candidates)) {
            if (expansion.full())
                break;
            const quint64 tick = ++d->cacheClock;
            Impl::WindowCache* cache = file.parts->cache.get();
            if (std::optional<QList<StoredItem>> known = cache->find(f, t, tick)) {
                expansion.addKnown(*known, out);
                continue;
            }
            // Only this span is expanded, and kept for the next read of it while the file stays.
            QList<StoredItem> items;
            const WindowExpansion::FileOutcome outcome =
                expansion.addFile(file.parts->series, file.parts->zones.get(), file.calendarId, items);
            ++d->expansions;
            if (outcome.repeatable) {
                cache->storeCost = &d->cachedCost;
                if (!cache->registered) {
                    cache->registered = true;
                    d->caches.append(file.parts->cache);
                }
                cache->remember(f, t, outcome.whole, items, tick);
            }
            out += items;
        }
        d->trimCaches();
    }
    if (!birthdays.isEmpty()) {
        for (const StoredItem& b : std::as_const(birthdays)) {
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
                if (overlaps(occ, f, t))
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
    QList<StoredItem> out;
    const QSet<QString> wanted(calendarIds.cbegin(), calendarIds.cend());
    // The files, in folder order then file name order, taken under the index's lock.
    for (QMutexLocker lock(&d->mutex); const Impl::Folder& folder : d->folders) {
        if (!wanted.contains(folder.calendar.id))
            continue;
        QStringList keys;
        for (auto it = d->files.cbegin(); it != d->files.cend(); ++it)
            if (it->readable && it->hasTodos && it->calendarId == folder.calendar.id)
                keys.append(it.key());
        keys.sort();
        for (const QString& key : keys)
            for (const Impl::ParsedFile::Todo& t : d->files.constFind(key)->todoItems())
                if (!t.changedOccurrence && !t.item.uid.isEmpty())
                    out.append(t.item);
    }
    return out;
}

std::optional<StoredItem> VdirCalendarStore::item(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    calendars();
    Impl::ParsedFile pf;
    {
        QMutexLocker lock(&d->mutex);
        const QString key = d->fileOfUid.value(uid);
        if (key.isEmpty())
            return std::nullopt;
        // A reminder is at hand either way; an event may need its file read again.
        if (d->files.value(key).hasEvents)
            d->hold({key});
        pf = d->files.value(key);
    }
    if (!pf.readable)
        return std::nullopt;
    for (const Impl::ParsedFile::Todo& t : pf.todoItems())
        if (t.item.uid == uid)
            return t.item;
    if (!pf.parts)
        return std::nullopt;
    QMutexLocker expandLock(&d->expandMutex);
    icalcomponent* vcal = pf.parts->zones.get();
    for (const Series& s : std::as_const(pf.parts->series)) {
        if (s.fixed) {
            if (s.fixed->uid != uid)
                continue;
            if (originalStart)
                return occurrenceAt(s, vcal, pf.calendarId, *originalStart);
            if (!s.fixed->hasMaster)
                return std::nullopt;
            return s.fixed->master;
        }
        icalcomponent* any = s.master ? s.master : (s.overrides.isEmpty() ? nullptr : s.overrides.first());
        if (!any || propText(any, ICAL_UID_PROPERTY) != uid)
            continue;
        if (originalStart) {
            // The occurrence that stands at `originalStart` in its series.
            return occurrenceAt(s, vcal, pf.calendarId, *originalStart);
        }
        if (!s.master)
            return std::nullopt;
        const icaltimetype start = dtstartOf(s.master, vcal);
        StoredItem item = eventItem(s.master, vcal, pf.calendarId, start, durationOf(s.master, vcal, start));
        item.recurring = isRecurringMaster(s.master);
        return item;
    }
    return std::nullopt;
}


StoreResult VdirCalendarStore::saveEvent(const StoredEventChange& change)
{
    calendars();
    StoreResult result;
    {
        QMutexLocker lock(&d->mutex);
        const Impl::Folder* target = d->folder(change.calendarId);
        if (!target || !target->calendar.writable || target->calendar.isReminderList || change.calendarId == kBirthdaysId)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        const QString existingKey = change.uid ? d->fileOfUid.value(*change.uid) : QString();
        if (existingKey.isEmpty()) {
            // A new event in its own file.
            const QString uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            ComponentPtr vcal(newCalendar());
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
            Impl::ParsedFile& pf = d->files[existingKey];
            const QString uid = *change.uid;
            ComponentPtr vcal;
            if (QString error; !d->readForEdit(existingKey, pf, vcal, &error))
                return StoreResult::failure(error);
            Series series;
            for (const Series& s : seriesOf(vcal.get(), ICAL_VEVENT_COMPONENT)) {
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
                const QString newPath = target->path + QLatin1Char('/') + QFileInfo(existingKey).fileName();
                if (QFileInfo::exists(newPath))
                    return StoreResult::failure(QStringLiteral("The target calendar holds a file of that name."));
                if (!d->write(newPath, vcal.get(), &error))
                    return StoreResult::failure(error);
                QFile::remove(d->pathOf(existingKey));
                d->files.remove(existingKey);
            } else if (!d->write(d->pathOf(existingKey), vcal.get(), &error)) {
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
        const QString key = d->fileOfUid.value(uid);
        if (key.isEmpty())
            return StoreResult::failure(QStringLiteral("The item is not in the calendar."));
        const Impl::Folder* folder = d->folder(d->files[key].calendarId);
        if (!folder || !folder->calendar.writable)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        ComponentPtr vcal;
        if (QString error; !d->readForEdit(key, d->files[key], vcal, &error))
            return StoreResult::failure(error);
        QList<icalcomponent*> toRemove;
        Series series;
        for (const Series& s : seriesOf(vcal.get(), ICAL_VEVENT_COMPONENT)) {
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
            if (!QFile::remove(d->pathOf(key)))
                return StoreResult::failure(QStringLiteral("The calendar file could not be removed."));
            d->files.remove(key);
            d->dirty = true;
        } else {
            QString error;
            if (!d->write(d->pathOf(key), vcal.get(), &error))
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
        const QString existingKey = change.uid ? d->fileOfUid.value(*change.uid) : QString();
        ComponentPtr vcal;
        icalcomponent* todo = nullptr;
        QString path;
        if (!existingKey.isEmpty()) {
            if (QString error; !d->readForEdit(existingKey, d->files[existingKey], vcal, &error))
                return StoreResult::failure(error);
            for (icalcomponent* c = icalcomponent_get_first_component(vcal.get(), ICAL_VTODO_COMPONENT); c;
                 c = icalcomponent_get_next_component(vcal.get(), ICAL_VTODO_COMPONENT))
                if (propText(c, ICAL_UID_PROPERTY) == *change.uid && !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                    todo = c;
            if (!todo)
                return StoreResult::failure(QStringLiteral("The item is not a reminder."));
            const Impl::Folder* folder = d->folder(d->files[existingKey].calendarId);
            if (!folder || !folder->calendar.writable)
                return StoreResult::failure(QStringLiteral("The list cannot be written."));
            path = d->pathOf(existingKey);
            uid = *change.uid;
        } else {
            const Impl::Folder* folder = d->folder(change.calendarId);
            if (!folder || !folder->calendar.writable || change.calendarId == kBirthdaysId)
                return StoreResult::failure(QStringLiteral("The list cannot be written."));
            uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            vcal.reset(newCalendar());
            todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
            icalcomponent_add_property(todo, icalproperty_new_uid(uid.toUtf8().constData()));
            setStamp(todo, ICAL_CREATED_PROPERTY);
            icalcomponent_add_component(vcal.get(), todo);
            path = folder->path + QLatin1Char('/') + uid + QStringLiteral(".ics");
        }
        applyTodoChange(todo, vcal.get(), change);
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
                        writeSmallText(path + QStringLiteral("/color"), colorText(QColor(QStringLiteral("#3a87f2"))));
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
