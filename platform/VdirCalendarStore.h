#pragma once

#include "CalendarStore.h"

#include <memory>

namespace tindral {

// The calendar store over a folder of iCalendar files, laid out as calendar sync tools write
// it: a folder per calendar holding one ".ics" file per item, with "displayname" and "color"
// files. Folders right under the root are local calendars (account "Other"); a folder of
// folders is an account titled by its "displayname". A folder of reminders only, or whose
// "components" file says VTODO, is a reminders list; a folder holding both events and
// reminders is an event calendar whose reminders are listed too (`hasTodos`). A folder that
// the sync tool's configuration fills from a web address ("http" storage) is a subscription;
// it, and a folder paired with a storage marked "read_only", is read-only (the next sync would
// throw our edits away). Birthdays come from the BDAY of the vCards under the contacts folder.
//
// Files are parsed with libical into an index kept per file (modification time and size),
// so that a changed file is parsed again alone. What is kept of a file is its items as they
// read, the components of its repeating series and its zones (shared by every file that
// writes the same VTIMEZONEs), never its whole tree: an edit reads the file again, and one
// whose file was changed since it was indexed is refused (the file is indexed again). A read expands only the span it asks for,
// and each file's occurrences are kept per span until the file changes or no view shows the
// calendar (`releaseKeptReads`, which lets go of the files' events too, keeping what tells the
// files and the reminders: a read needing them reads those files again): a span asked again,
// or one inside a span read whole, is answered without expanding; a changed file is
// expanded again alone. Reads of the calendars and of access never wait for an expansion.
// Outside files over 4 MiB or that do not parse are skipped and never written. Calendar ids are looked up among the enumerated
// folders and item ids among the indexed UIDs; neither is ever joined into a path.
class VdirCalendarStore : public CalendarStore {
    Q_OBJECT
public:
    // `root`: the calendars folder; `contactsRoot`: the address books' folder (empty: none).
    explicit VdirCalendarStore(const QString& root, const QString& contactsRoot = {}, QObject* parent = nullptr);
    ~VdirCalendarStore() override;

    static QString defaultRoot();           // $XDG_DATA_HOME/calendars
    static QString defaultContactsRoot();   // $XDG_DATA_HOME/contacts

    // A "color" file as servers and sync tools write it: "#RRGGBBAA", also "#RRGGBB" and
    // "#RGB"; invalid otherwise. Written back as "#RRGGBBAA".
    static QColor colorFromText(const QString& text);
    static QString colorText(const QColor& color);

    static constexpr qint64 maxFileSize = 4 * 1024 * 1024;
    static constexpr int maxOccurrencesPerSeries = 5000;
    static constexpr int maxOccurrencesPerQuery = 20000;
    // What is kept of one file's expansions: spans, and occurrences over all its spans.
    static constexpr int maxCachedWindowsPerFile = 8;
    static constexpr qsizetype maxCachedItemsPerFile = 20000;
    // And over all files (a span counting one beside its occurrences): past it the spans used
    // longest ago go.
    static constexpr qsizetype maxCachedItems = 40000;
    // The quiet time that ends a burst of changes before `changed` is emitted.
    static constexpr double burstDelay = 0.1;

    CalendarAccess access() override;
    CalendarAccess requestAccess() override;
    QString diagnostic() const override;
    QList<StoredCalendar> calendars() override;
    bool calendarsAtHand() override;
    QList<StoredItem> events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIds) override;
    QList<StoredItem> todos(const QStringList& calendarIds) override;
    std::optional<StoredItem> item(const QString& uid, const std::optional<QDateTime>& originalStart = {}) override;
    StoreResult saveEvent(const StoredEventChange& change) override;
    StoreResult deleteItem(const QString& uid, const std::optional<QDateTime>& originalStart = {}) override;
    StoreResult saveTodo(const StoredTodoChange& change) override;
    StoreResult createCalendar(const QString& title, bool reminders, const QString& besideCalendarId) override;

    QString root() const;
    // The calendar sync tool's configuration, which tells subscriptions (fetched read-only
    // from a web address) from other calendars; vdirsync::configPath() unless set.
    void setSyncConfigPath(const QString& path);
    // How many files have been parsed so far (the index re-parses only what changed).
    int parseCount() const;
    // What stays parsed once files are indexed: the components of the series that repeat
    // (the other items are kept as they read), and the sets of zones, one per distinct text
    // (files without VTIMEZONEs not counted).
    int keptSeriesComponents() const;
    int keptZoneSets() const;
    // How many times a file's events have been expanded for a span (a kept span not counted).
    int expansionCount() const;
    // The occurrences kept of the spans read, over all files.
    qsizetype keptOccurrences() const;
    // The files whose events are at hand (the others' were let go of, and are read again when
    // a read needs them).
    int heldFiles() const;
    // The files that keep spans read of them (or a place for them): those a read reached since
    // they were indexed or the spans let go of.
    int spanCaches() const;
    // What the index keeps for each file at least (its entry, with the path it is found by),
    // and the characters of the files' names it keeps, all told.
    static std::size_t indexEntryBytes();
    qsizetype indexedNameLength() const;
    // The characters of the files' UIDs the index keeps beside their names (none for a file
    // whose one UID names it, "UID.ics").
    qsizetype indexedUidLength() const;
    void releaseKeptReads() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    void noteChange();
};

} // namespace tindral
