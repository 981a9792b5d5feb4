#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;

namespace tindral {

// One desktop entry as the index keeps it: the fields of its [Desktop Entry] group that the
// lookups need.
struct DesktopEntry {
    QString id;          // desktop-entry id without ".desktop" ("a/b.desktop" under a folder is "a-b")
    QString path;
    QString name;        // Name=
    QString iconName;    // Icon=
    QString exec;        // Exec= as written, field codes included
    QStringList mimeTypes;
    QStringList categories;   // Categories=
    bool hidden = false; // Hidden=true: the id is not installed, whatever later folders hold
    QString startupWMClass;   // StartupWMClass=
    QString tryExec;          // TryExec=
};

// The parsed desktop entries of the XDG application folders and the mimeapps.list files,
// read once and kept. Every lookup reads the index and opens no file. The folders and the
// list files are watched: a change (an entry added, removed or edited, a default chosen)
// rebuilds the index off the main thread a moment later, and lookups meanwhile answer from
// the index as it was. A change of the XDG folders themselves (their environment variables)
// rebuilds it at once on the next lookup.
class DesktopEntryIndex : public QObject, public SharedInstance<DesktopEntryIndex> {
    Q_OBJECT
public:
    // Reads one file whole; nullopt when it cannot be read. Called on a worker, or on the
    // main thread for a first lookup that comes before any reading.
    using Reader = std::function<std::optional<QByteArray>(const QString& path)>;

    // The quiet time after a change before the index is read again.
    static constexpr double rebuildDelay = 0.25;
    // Entries and lists larger than this are not ours to read.
    static constexpr qint64 maxFileSize = 1 << 20;

    // `reader` empty: the files are read from disk.
    explicit DesktopEntryIndex(Reader reader = {}, QObject* parent = nullptr);
    ~DesktopEntryIndex() override;

    // The entry that wins for `id` (with or without ".desktop"; the first folder in XDG order
    // that holds it), hidden ones included; nullopt for none or an id that names a path.
    std::optional<DesktopEntry> entry(const QString& id) const;
    // The applications the mimeapps.list files choose for `mimeType`, in the order they are
    // to be tried (user configuration first, then the system's, then the application
    // folders' lists, the older defaults.list last), ids without ".desktop".
    QStringList defaults(const QString& mimeType) const;
    // The first entry, folders in XDG order and file names in order within each, that lists
    // `mimeType` in its MimeType=, is not hidden and has an Exec line; its id names the
    // winning entry of that id, which must be usable too.
    std::optional<DesktopEntry> firstHandler(const QString& mimeType) const;
    // The entry a window of the WM_CLASS class `className` belongs to when no entry has its
    // name for an id: the entry whose StartupWMClass is that class, else the one whose program
    // (Exec's, or TryExec's) is named so, else the one whose id is; each compared without
    // regard to case, hidden entries never, ids in order where several match.
    std::optional<DesktopEntry> entryForWindowClass(const QString& className) const;

    // How many times the index has been read (tests and benchmarks).
    int builds() const;
    // Reads the index again now, on this thread.
    void rebuild();
    // Reads the index on a worker if it has not been read: a lookup after it lands reads
    // nothing on its thread. A lookup before it lands reads the index itself, as ever.
    void readAhead();

    // The XDG application folders and mimeapps.list files, in lookup order.
    static QStringList applicationFolders();
    static QStringList mimeappsFiles();

signals:
    // The index was read again after a change.
    void changed();

private:
    struct Snapshot;
    std::shared_ptr<const Snapshot> current() const;
    void watch(const QStringList& paths);
    void noteChange();
    // Reads the index on a worker and takes it; a first reading only where none was read.
    void readOnWorker(bool first);
    static std::shared_ptr<const Snapshot> build(const QByteArray& environment, const Reader& reader);
    static QByteArray environmentStamp();

    Reader m_reader;
    mutable QMutex m_mutex;
    mutable std::shared_ptr<const Snapshot> m_snapshot;
    mutable int m_builds = 0;
    QFileSystemWatcher* m_watcher = nullptr;
    ScheduledWork m_rebuild;
    quint64 m_generation = 0;
    bool m_building = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace tindral
