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
        // Its calendar, name and UIDs are kept by the index beside it.
        QDateTime mtime;
        qint64 size = -1;
        size_t contentHash = 0;   // of the text indexed, to tell an outside change at an edit
        // Where the file's events lie, so that a query skips files outside its span; a
        // series counts as unbounded.
        qint64 spanStart = 0;
        qint64 spanEnd = 0;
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

    // The index of the files: their entries in one list, in the order their folders list
    // them; their names and UIDs as UTF-8 in one block of text; found by name and by UID
    // through two open-addressed tables of entry numbers. A few blocks in all, however many
    // files: a calendar of thousands of files would otherwise keep a handful of small blocks
    // for each (its entry's node, its name, each UID, the list of them, the UID's node). A
    // file whose one UID is its name's stem ("UID.ics", as sync tools write them) keeps no
    // text for it. Built whole (`add` in order, then `finish`); an entry is only ever taken
    // out (`remove`), until the next build.
    class FileIndex {
    public:
        qsizetype size() const { return qsizetype(m_slots.size()); }
        bool live(qsizetype i) const { return m_slots[i].live; }
        ParsedFile& file(qsizetype i) { return m_slots[i].file; }
        const ParsedFile& file(qsizetype i) const { return m_slots[i].file; }
        const QString& calendarOf(qsizetype i) const { return m_calendars[m_slots[i].calendar]; }
        QByteArrayView nameBytes(qsizetype i) const
        {
            return QByteArrayView(m_text.constData() + m_slots[i].nameAt, m_slots[i].nameSize);
        }
        QString name(qsizetype i) const { return QString::fromUtf8(nameBytes(i)); }
        // Calls `f` with each UID of the file, in file order, until it returns true.
        template<typename F>
        bool anyUid(qsizetype i, const F& f) const
        {
            const Slot& s = m_slots[i];
            if (s.uidsAt == kStem)
                return f(stemOf(nameBytes(i)));
            quint32 at = s.uidsAt;
            const quint32 count = s.uidCount == kLong ? readSize32(at) : s.uidCount;
            for (quint32 k = 0; k < count; ++k) {
                quint32 n = readSize16(at);
                if (n == kLong)
                    n = readSize32(at);
                if (f(QByteArrayView(m_text.constData() + at, n)))
                    return true;
                at += n;
            }
            return false;
        }
        // How many UIDs the file has.
        quint32 uidCountOf(qsizetype i) const
        {
            const Slot& s = m_slots[i];
            if (s.uidsAt == kStem)
                return 1;
            quint32 at = s.uidsAt;
            return s.uidCount == kLong ? readSize32(at) : s.uidCount;
        }
        QList<QByteArrayView> uidBytes(qsizetype i) const
        {
            QList<QByteArrayView> out;
            anyUid(i, [&](QByteArrayView u) {
                out.append(u);
                return false;
            });
            return out;
        }
        QStringList uids(qsizetype i) const
        {
            QStringList out;
            for (QByteArrayView u : uidBytes(i))
                out.append(QString::fromUtf8(u));
            return out;
        }
        // The entry of the file of that name under the root, or -1.
        qsizetype find(const QString& name) const
        {
            const QByteArray bytes = name.toUtf8();
            return probe(m_byName, bytes, [&](qsizetype i) { return nameBytes(i) == QByteArrayView(bytes); });
        }
        // The entry of the first file that holds the UID (taken out or not), or -1.
        qsizetype findUid(const QString& uid) const { return findUidBytes(uid.toUtf8()); }
        void remove(qsizetype i)
        {
            m_slots[i].live = false;
            m_slots[i].file = {};
            ++m_removed;
        }
        // Every entry as built, none taken out since.
        bool whole() const { return m_removed == 0; }
        // The characters of the UIDs kept apart from the names.
        qsizetype uidTextLength() const
        {
            qsizetype n = 0;
            for (qsizetype i = 0; i < size(); ++i)
                if (live(i) && m_slots[i].uidsAt != kStem)
                    for (QByteArrayView u : uidBytes(i))
                        n += QString::fromUtf8(u).size();
            return n;
        }
        // What each file takes at most: its entry, and its share of both tables at their
        // fullest (under four cells each).
        static constexpr std::size_t bytesPerFile() { return sizeof(Slot) + 2 * 4 * sizeof(quint32); }

        void reserve(qsizetype files, qsizetype textBytes)
        {
            m_slots.reserve(files);
            m_text.reserve(textBytes);
        }
        void add(const QString& name, const QString& calendarId, ParsedFile&& file, const QStringList& uids)
        {
            const QByteArray bytes = name.toUtf8();
            QList<QByteArray> uidBytes;
            uidBytes.reserve(uids.size());
            for (const QString& uid : uids)
                uidBytes.append(uid.toUtf8());
            add(bytes, calendarId, std::move(file), QList<QByteArrayView>(uidBytes.cbegin(), uidBytes.cend()));
        }
        void add(QByteArrayView name, const QString& calendarId, ParsedFile&& file, const QList<QByteArrayView>& uids)
        {
            Slot s;
            s.file = std::move(file);
            qsizetype c = m_calendars.indexOf(calendarId);
            if (c < 0) {
                c = m_calendars.size();
                m_calendars.append(calendarId);
            }
            s.calendar = quint16(c);
            s.nameAt = quint32(m_text.size());
            s.nameSize = quint16(name.size());
            m_text.append(name);
            // A count or a UID's size that does not fit in two bytes (a file of a great many
            // items, an outsized UID) is written in four after the two-byte mark kLong, so that
            // every UID stays whole and is found.
            s.uidCount = uids.size() >= kLong ? kLong : quint16(uids.size());
            if (uids.size() == 1 && uids.first() == stemOf(name)) {
                s.uidsAt = kStem;
            } else {
                s.uidsAt = quint32(m_text.size());
                if (s.uidCount == kLong)
                    appendSize32(quint32(uids.size()));
                for (QByteArrayView u : uids) {
                    if (u.size() >= kLong) {
                        appendSize16(kLong);
                        appendSize32(quint32(u.size()));
                    } else {
                        appendSize16(quint16(u.size()));
                    }
                    m_text.append(u);
                }
            }
            m_slots.push_back(std::move(s));
        }
        void finish()
        {
            m_slots.shrink_to_fit();
            m_text.squeeze();
            qsizetype uidCount = 0;
            for (qsizetype i = 0; i < size(); ++i)
                uidCount += uidCountOf(i);
            m_byName.assign(capacityFor(size()), 0);
            for (qsizetype i = 0; i < size(); ++i)
                place(m_byName, nameBytes(i), i);
            m_byUid.assign(capacityFor(uidCount), 0);
            for (qsizetype i = 0; i < size(); ++i)
                anyUid(i, [&](QByteArrayView u) {
                    if (!u.isEmpty() && findUidBytes(u) < 0)
                        place(m_byUid, u, i);
                    return false;
                });
        }

    private:
        static constexpr quint32 kStem = 0xffffffff;   // the one UID is the name's stem
        static constexpr quint16 kLong = 0xffff;       // the size follows in four bytes
        void appendSize16(quint16 n)
        {
            m_text.append(char(n & 0xff));
            m_text.append(char(n >> 8));
        }
        void appendSize32(quint32 n)
        {
            appendSize16(quint16(n & 0xffff));
            appendSize16(quint16(n >> 16));
        }
        quint16 readSize16(quint32& at) const
        {
            const quint16 n = quint16(quint8(m_text[at])) | quint16(quint16(quint8(m_text[at + 1])) << 8);
            at += 2;
            return n;
        }
        quint32 readSize32(quint32& at) const
        {
            const quint32 low = readSize16(at);
            return low | quint32(readSize16(at)) << 16;
        }
        struct Slot {
            ParsedFile file;
            quint32 nameAt = 0;    // in the text
            quint32 uidsAt = 0;    // in the text, each UID after its size (see kLong); or kStem
            quint16 nameSize = 0;
            quint16 uidCount = 0;
            quint16 calendar = 0;
            bool live = true;
        };

        // "UID" of "calendar/UID.ics"; empty if the name does not end so.
        static QByteArrayView stemOf(QByteArrayView name)
        {
            if (!name.endsWith(".ics"))
                return {};
            const qsizetype slash = name.lastIndexOf('/');
            return name.sliced(slash + 1, name.size() - 4 - (slash + 1));
        }
        static std::size_t capacityFor(qsizetype n)
        {
            std::size_t c = 8;
            while (c < std::size_t(n) * 2)
                c *= 2;
            return c;
        }
        static std::size_t hashOf(QByteArrayView bytes) { return qHash(bytes, 0); }
        template<typename Match>
        static qsizetype probe(const std::vector<quint32>& table, QByteArrayView key, const Match& match)
        {
            if (table.empty())
                return -1;
            const std::size_t mask = table.size() - 1;
            for (std::size_t at = hashOf(key) & mask;; at = (at + 1) & mask) {
                const quint32 cell = table[at];
                if (cell == 0)
                    return -1;
                if (match(qsizetype(cell - 1)))
                    return qsizetype(cell - 1);
            }
        }
        static void place(std::vector<quint32>& table, QByteArrayView key, qsizetype i)
        {
            const std::size_t mask = table.size() - 1;
            std::size_t at = hashOf(key) & mask;
            while (table[at] != 0)
                at = (at + 1) & mask;
            table[at] = quint32(i + 1);
        }
        qsizetype findUidBytes(QByteArrayView uid) const
        {
            return probe(m_byUid, uid, [&](qsizetype i) { return anyUid(i, [&](QByteArrayView u) { return u == uid; }); });
        }

        std::vector<Slot> m_slots;
        QByteArray m_text;
        QStringList m_calendars;
        std::vector<quint32> m_byName;
        std::vector<quint32> m_byUid;
        qsizetype m_removed = 0;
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
        // Its items' files: entries of the index as the last reading of the folders made it.
        qsizetype firstFile = 0;
        qsizetype fileCount = 0;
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
    // their name): shorter than the whole path.
    FileIndex files;
    // UIDs of entries read again that are not those the index keeps (the file changed): taken
    // at the next reading of the folders.
    QHash<qsizetype, QStringList> readUids;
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
        QStringList uids;   // its events' and reminders' UIDs, in file order
        qsizetype entry = -1;   // in the index, when read again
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
    bool readForEdit(qsizetype entry, ComponentPtr& out, QString* error)
    {
        const ParsedFile& pf = files.file(entry);
        const QString path = pathOf(files.name(entry));
        const QFileInfo info(path);
        QFile f(path);
        QByteArray text;
        if (info.size() <= maxFileSize && f.open(QIODevice::ReadOnly))
            text = f.readAll();
        if (!info.exists() || info.lastModified() != pf.mtime || info.size() != pf.size ||
            qHash(text, 0) != pf.contentHash) {
            // Indexed again at the next read; the change is not written over what is there.
            *error = QStringLiteral("The calendar file was changed by another program; try again.");
            files.remove(entry);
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
        FreshTexts texts;   // each UID and calendar id of the reminders once, made anew
        const auto fresh = [&](const QString& s) { return texts.once(s); };
        FileIndex compact;
        qsizetype textBytes = 0;
        for (qsizetype i = 0; i < files.size(); ++i)
            if (files.live(i))
                textBytes += files.nameBytes(i).size() + 2 * files.uidBytes(i).size();
        compact.reserve(files.size(), textBytes);
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!files.live(i))
                continue;
            ParsedFile pf = std::move(files.file(i));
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
            if (const auto it = readUids.constFind(i); it != readUids.cend()) {
                QList<QByteArray> bytes;
                for (const QString& uid : *it)
                    bytes.append(uid.toUtf8());
                compact.add(files.nameBytes(i), fresh(files.calendarOf(i)), std::move(pf),
                            QList<QByteArrayView>(bytes.cbegin(), bytes.cend()));
            } else {
                compact.add(files.nameBytes(i), fresh(files.calendarOf(i)), std::move(pf), files.uidBytes(i));
            }
        }
        compact.finish();
        files = std::move(compact);
        readUids.clear();
        // The folders' ranges of entries hold: an entry is only taken out with the folders
        // left to be read again, which sets them anew.
    }

    // Reads again, under `mutex`, the items of indexed files that were let go of. A file
    // changed since it was indexed is taken as it reads now, and the folders are read again
    // at the next read of the calendars.
    void hold(const QList<qsizetype>& entries)
    {
        QList<PendingParse> pending;
        for (qsizetype i : entries) {
            if (i < 0 || !files.live(i) || files.file(i).held)
                continue;
            PendingParse p;
            p.key = files.name(i);
            p.path = pathOf(p.key);
            p.entry = i;
            p.calendarId = files.calendarOf(i);
            p.info = QFileInfo(p.path);
            pending.append(std::move(p));
        }
        if (pending.isEmpty())
            return;
        parseFiles(pending);
        for (PendingParse& p : pending) {
            ParsedFile& was = files.file(p.entry);
            ParsedFile& now = p.file;
            if (p.uids != files.uids(p.entry))
                readUids.insert(p.entry, p.uids);
            if (now.mtime != was.mtime || now.size != was.size || now.contentHash != was.contentHash ||
                readUids.contains(p.entry))
                dirty = true;
            ++parses;
            was = std::move(now);
        }
    }

    // Reads the files in parallel (each thread sharing zones among the files it reads). Many
    // files are read on threads of their own even on one processor: what reading them makes
    // and frees then lies in those threads' heaps, which go back whole, and not among what this
    // thread keeps.
    void parseFiles(QList<PendingParse>& pending)
    {
        const int workers = pending.size() < 64 ? 0 : std::clamp(QThread::idealThreadCount(), 1, 4);
        auto read = [](PendingParse& p, ZoneSets& zoneSets) {
            parseText(p);
            extract(p, zoneSets);
            p.zoneText.clear();
        };
        if (workers == 0) {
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
        // The reminders outlive the release of the files' reads (the tasks keep them, and so
        // does the index): made anew here, together, once the trees are freed, so that they do
        // not lie one by one among the pages the reading went through (on this thread or the
        // parsing threads), each keeping its page.
        {
            const auto copy = [](const QString& s) { return FreshTexts::copy(s); };
            FreshTexts texts;
            const auto fresh = [&](const QString& s) { return texts.once(s); };
            for (PendingParse& p : pending) {
                if (!p.file.parts || p.file.parts->todoItems.isEmpty())
                    continue;
                QList<ParsedFile::Todo> todos;
                todos.reserve(p.file.parts->todoItems.size());
                for (const ParsedFile::Todo& t : std::as_const(p.file.parts->todoItems))
                    todos.append({t.changedOccurrence, remade(t.item, fresh, copy)});
                p.file.parts->todoItems = std::move(todos);
            }
        }
#ifdef __GLIBC__
        // The parsing threads' arenas hold the freed trees: handed back to the system.
        if (workers > 0)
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
                p.uids.append(propText(e, ICAL_UID_PROPERTY));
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
                    s.fixed = fixedOf(s, parts->zones.get(), p.calendarId);
                    s.master = nullptr;
                    s.overrides.clear();
                }
            }
        }
        if (pf.hasTodos) {
            for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VTODO_COMPONENT); c;
                 c = icalcomponent_get_next_component(root.get(), ICAL_VTODO_COMPONENT))
                parts->todoItems.append({icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr,
                                         todoItem(c, p.calendarId, parts->zones.get())});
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
    }

    // A file found by a reading of the folders: its entry in the index as it stood, and its
    // reading if it was read.
    struct Seen {
        QString name;   // under the root
        QString calendarId;
        qsizetype was = -1;
        qsizetype pending = -1;
    };

    void addCalendarFolder(const QString& path, const QString& id, const QString& account, QList<Seen>& seen,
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
        f.firstFile = seen.size();
        for (const QFileInfo& info : entries) {
            const QString file = info.absoluteFilePath();
            const QString key = keyOf(file);
            Seen s{key, id, files.find(key), -1};
            if (s.was >= 0 && !files.live(s.was))
                s.was = -1;
            if (s.was < 0 || files.file(s.was).mtime != info.lastModified() || files.file(s.was).size != info.size() ||
                files.calendarOf(s.was) != id) {
                PendingParse p;
                p.path = file;
                p.key = key;
                p.calendarId = id;
                p.info = info;
                s.pending = pending.size();
                pending.append(std::move(p));
            }
            seen.append(std::move(s));
        }
        f.fileCount = seen.size() - f.firstFile;
        folders.append(f);
    }

    // The index made anew of the files seen, in their order; kept as it is when it already
    // holds them all, as they were.
    void rebuild(QList<Seen>& seen, QList<PendingParse>& pending)
    {
        bool same = pending.isEmpty() && readUids.isEmpty() && files.whole() && seen.size() == files.size();
        for (qsizetype i = 0; same && i < seen.size(); ++i)
            same = seen[i].was == i;
        if (same)
            return;
        // The texts of the files read (and of the UIDs of those read again, if they changed)
        // are turned to UTF-8 one file at a time, going as they came: a list of them all
        // would lie among what the thread makes meanwhile.
        FileIndex next;
        qsizetype textBytes = 0;
        const auto newUids = [&](const Seen& s) -> const QStringList* {
            if (s.pending >= 0)
                return &pending[s.pending].uids;
            const auto it = readUids.constFind(s.was);
            return it != readUids.cend() ? &*it : nullptr;
        };
        for (const Seen& s : std::as_const(seen)) {
            if (const QStringList* uids = newUids(s)) {
                textBytes += s.name.size();   // as many bytes as characters, for the usual names
                for (const QString& u : *uids)
                    textBytes += 2 + u.size();
            } else {
                textBytes += files.nameBytes(s.was).size();
                files.anyUid(s.was, [&](QByteArrayView u) {
                    textBytes += 2 + u.size();
                    return false;
                });
            }
        }
        next.reserve(seen.size(), textBytes);
        for (const Seen& s : std::as_const(seen)) {
            if (const QStringList* uids = newUids(s)) {
                ParsedFile&& file = s.pending >= 0 ? std::move(pending[s.pending].file) : std::move(files.file(s.was));
                next.add(s.name, s.calendarId, std::move(file), *uids);
            } else {
                next.add(files.nameBytes(s.was), s.calendarId, std::move(files.file(s.was)), files.uidBytes(s.was));
            }
        }
        next.finish();
        files = std::move(next);
        readUids.clear();
    }

    // Once every file is indexed: a folder of reminders only is a reminders list.
    void classifyFolders()
    {
        for (Folder& f : folders) {
            bool anyEvents = false, anyTodos = false;
            for (qsizetype i = f.firstFile; i < f.firstFile + f.fileCount; ++i) {
                const ParsedFile& pf = files.file(i);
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
        QList<Seen> seen;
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
        // Vanished files are dropped; the UIDs are those noted at parsing (the shared
        // components are not walked here).
        rebuild(seen, pending);
        classifyFolders();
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
        if (const qsizetype i = files.find(keyOf(path)); i >= 0)
            files.remove(i);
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
    for (qsizetype i = 0; i < d->files.size(); ++i)
        if (const Impl::ParsedFile& pf = d->files.file(i); pf.parts && pf.parts->rules)
            n += icalcomponent_count_components(pf.parts->rules.get(), ICAL_ANY_COMPONENT);
    return n;
}

int VdirCalendarStore::keptZoneSets() const
{
    QMutexLocker lock(&d->mutex);
    QSet<const icalcomponent*> sets;
    for (qsizetype i = 0; i < d->files.size(); ++i)
        if (const Impl::ParsedFile& pf = d->files.file(i); pf.parts && pf.parts->zones &&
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
    for (qsizetype i = 0; i < d->files.size(); ++i)
        n += d->files.file(i).parts && d->files.file(i).parts->cache;
    return n;
}

std::size_t VdirCalendarStore::indexEntryBytes()
{
    return Impl::FileIndex::bytesPerFile();
}

qsizetype VdirCalendarStore::indexedNameLength() const
{
    QMutexLocker lock(&d->mutex);
    qsizetype n = 0;
    for (qsizetype i = 0; i < d->files.size(); ++i)
        if (d->files.live(i))
            n += d->files.name(i).size();
    return n;
}

qsizetype VdirCalendarStore::indexedUidLength() const
{
    QMutexLocker lock(&d->mutex);
    return d->files.uidTextLength();
}

int VdirCalendarStore::heldFiles() const
{
    QMutexLocker lock(&d->mutex);
    int n = 0;
    for (qsizetype i = 0; i < d->files.size(); ++i)
        n += d->files.file(i).readable && d->files.file(i).held;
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
        for (qsizetype i = 0; i < d->files.size(); ++i) {
            Impl::ParsedFile* it = &d->files.file(i);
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
        const auto inSpan = [&](qsizetype i) {
            const Impl::ParsedFile& pf = d->files.file(i);
            return pf.readable && pf.hasEvents && wanted.contains(d->files.calendarOf(i)) &&
                   (pf.unbounded || (pf.spanEnd >= f - 86400 && pf.spanStart <= t + 86400));
        };
        QList<qsizetype> letGo;
        for (qsizetype i = 0; i < d->files.size(); ++i)
            if (!d->files.file(i).held && inSpan(i))
                letGo.append(i);
        d->hold(letGo);
        for (qsizetype i = 0; i < d->files.size(); ++i) {
            if (!inSpan(i))
                continue;
            Impl::ParsedFile* it = &d->files.file(i);
            if (!it->parts)
                it->parts = std::make_shared<Impl::ParsedFile::Parts>();
            if (!it->parts->cache)
                it->parts->cache = std::make_shared<Impl::WindowCache>();
            candidates.append({d->files.calendarOf(i), it->parts});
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
        QList<std::pair<QString, qsizetype>> keys;
        for (qsizetype i = 0; i < d->files.size(); ++i)
            if (const Impl::ParsedFile& pf = d->files.file(i);
                pf.readable && pf.hasTodos && d->files.calendarOf(i) == folder.calendar.id)
                keys.append({d->files.name(i), i});
        std::sort(keys.begin(), keys.end());
        for (const auto& [key, i] : std::as_const(keys))
            for (const Impl::ParsedFile::Todo& t : d->files.file(i).todoItems())
                if (!t.changedOccurrence && !t.item.uid.isEmpty())
                    out.append(t.item);
    }
    return out;
}

std::optional<StoredItem> VdirCalendarStore::item(const QString& uid, const std::optional<QDateTime>& originalStart)
{
    calendars();
    Impl::ParsedFile pf;
    QString calendarId;
    {
        QMutexLocker lock(&d->mutex);
        const qsizetype i = d->files.findUid(uid);
        if (i < 0 || !d->files.live(i))
            return std::nullopt;
        // A reminder is at hand either way; an event may need its file read again.
        if (d->files.file(i).hasEvents)
            d->hold({i});
        pf = d->files.file(i);
        calendarId = d->files.calendarOf(i);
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
                return occurrenceAt(s, vcal, calendarId, *originalStart);
            if (!s.fixed->hasMaster)
                return std::nullopt;
            return s.fixed->master;
        }
        icalcomponent* any = s.master ? s.master : (s.overrides.isEmpty() ? nullptr : s.overrides.first());
        if (!any || propText(any, ICAL_UID_PROPERTY) != uid)
            continue;
        if (originalStart) {
            // The occurrence that stands at `originalStart` in its series.
            return occurrenceAt(s, vcal, calendarId, *originalStart);
        }
        if (!s.master)
            return std::nullopt;
        const icaltimetype start = dtstartOf(s.master, vcal);
        StoredItem item = eventItem(s.master, vcal, calendarId, start, durationOf(s.master, vcal, start));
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
        const qsizetype existing = change.uid ? d->files.findUid(*change.uid) : -1;
        if (existing >= 0 && !d->files.live(existing))
            return StoreResult::failure(QStringLiteral("The event is not in the calendar."));
        if (existing < 0) {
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
            const QString existingKey = d->files.name(existing);
            const QString uid = *change.uid;
            ComponentPtr vcal;
            if (QString error; !d->readForEdit(existing, vcal, &error))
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
            if (d->files.calendarOf(existing) != change.calendarId) {
                // Moved to another calendar: the whole file goes with it.
                const QString newPath = target->path + QLatin1Char('/') + QFileInfo(existingKey).fileName();
                if (QFileInfo::exists(newPath))
                    return StoreResult::failure(QStringLiteral("The target calendar holds a file of that name."));
                if (!d->write(newPath, vcal.get(), &error))
                    return StoreResult::failure(error);
                QFile::remove(d->pathOf(existingKey));
                if (const qsizetype i = d->files.find(existingKey); i >= 0)
                    d->files.remove(i);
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
        const qsizetype entry = d->files.findUid(uid);
        if (entry < 0 || !d->files.live(entry))
            return StoreResult::failure(QStringLiteral("The item is not in the calendar."));
        const QString key = d->files.name(entry);
        const Impl::Folder* folder = d->folder(d->files.calendarOf(entry));
        if (!folder || !folder->calendar.writable)
            return StoreResult::failure(QStringLiteral("The calendar cannot be written."));
        ComponentPtr vcal;
        if (QString error; !d->readForEdit(entry, vcal, &error))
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
            d->files.remove(entry);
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
        qsizetype existing = change.uid ? d->files.findUid(*change.uid) : -1;
        if (existing >= 0 && !d->files.live(existing))
            return StoreResult::failure(QStringLiteral("The item is not a reminder."));
        ComponentPtr vcal;
        icalcomponent* todo = nullptr;
        QString path;
        if (existing >= 0) {
            const QString existingKey = d->files.name(existing);
            const QString existingCalendar = d->files.calendarOf(existing);
            if (QString error; !d->readForEdit(existing, vcal, &error))
                return StoreResult::failure(error);
            for (icalcomponent* c = icalcomponent_get_first_component(vcal.get(), ICAL_VTODO_COMPONENT); c;
                 c = icalcomponent_get_next_component(vcal.get(), ICAL_VTODO_COMPONENT))
                if (propText(c, ICAL_UID_PROPERTY) == *change.uid && !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
                    todo = c;
            if (!todo)
                return StoreResult::failure(QStringLiteral("The item is not a reminder."));
            const Impl::Folder* folder = d->folder(existingCalendar);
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
