/*
 * Parses desktop entries and default-application lists into one immutable snapshot and answers
 * lookups from it. A lookup goes through current(), which hands out the shared snapshot or builds
 * one under the mutex when there is none or the environment stamp differs. File-system events go
 * through noteChange() to a delayed reading on a worker, whose completion swaps the snapshot,
 * updates the watched paths and emits changed(). The mutex guards the snapshot pointer and the
 * build count, while the watcher belongs to the object's own thread.
 */
#include "DesktopEntryIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

namespace tindral {

// Not modified once build() has returned it. Lookups hold it by shared_ptr, so one in progress
// keeps its data while a newer snapshot takes its place.
struct DesktopEntryIndex::Snapshot {
    QByteArray environment;
    QHash<QString, DesktopEntry> winners;       // by id
    QHash<QString, QStringList> defaults;       // by MIME type, every list file's in order
    QHash<QString, QString> firstHandlers;      // by MIME type: the id of the first usable entry
    QStringList watched;
};

namespace {

std::optional<QByteArray> readFromDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file of exactly maxFileSize is still read; a larger one counts as unreadable, so callers
    // skip it as they do one that fails to open.
    if (file.size() > DesktopEntryIndex::maxFileSize)
        return std::nullopt;
    return file.readAll();
}

// The [Desktop Entry] group's fields.
DesktopEntry parseEntry(const QString& id, const QString& path, const QByteArray& bytes)
{
    DesktopEntry e;
    e.id = id;
    e.path = path;
    bool mainGroup = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            // Any other group header turns the flag off, so an Exec= under "[Desktop Action new]"
            // cannot overwrite the main one.
            mainGroup = line == "[Desktop Entry]";
            continue;
        }
        // Splitting at the first '=' keeps later ones in the value: "Exec=env A=b prog" gives "env
        // A=b prog". A line without '=' or with nothing before it is dropped.
        const qsizetype eq = line.indexOf('=');
        if (!mainGroup || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        if (key != "Name" && key != "Icon" && key != "Exec" && key != "MimeType" && key != "Hidden"
            && key != "Categories" && key != "StartupWMClass" && key != "TryExec")
            continue;   // translations and the rest: not kept
        // When a key is repeated in the group, the last value replaces the earlier ones.
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "Name")
            e.name = value;
        else if (key == "Icon")
            e.iconName = value;
        else if (key == "Exec")
            e.exec = value;
        else if (key == "MimeType")
            e.mimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == "Categories")
            e.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == "StartupWMClass")
            e.startupWMClass = value;
        else if (key == "TryExec")
            e.tryExec = value;
        else
            e.hidden = value == QLatin1String("true");
    }
    return e;
}

// The [Default Applications] group of one list file, ids without ".desktop".
void parseDefaults(const QByteArray& bytes, QHash<QString, QStringList>& out)
{
    bool inGroup = false;
    for (const QByteArray& raw : bytes.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Default Applications]";
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QString type = QString::fromUtf8(line.left(eq).trimmed());
        // Ids are appended to what earlier files gave for the type, so the order in which build()
        // reads the files becomes the order of preference. Repeated ids are kept.
        QStringList& ids = out[type];
        for (QString id : QString::fromUtf8(line.mid(eq + 1)).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            id = id.trimmed();
            if (id.endsWith(QLatin1String(".desktop")))
                id.chop(8);
            if (!id.isEmpty())
                ids << id;
        }
    }
}

// Hidden entries stay in the index, because they must still hold their id against later folders;
// this test is what keeps them from being chosen as handlers.
bool usable(const DesktopEntry& e)
{
    return !e.hidden && !e.exec.isEmpty();
}

// An id as a file name would give it, or empty when it names a path.
QString normalisedId(const QString& id)
{
    // "xterm.desktop" and "xterm" both give "xterm", while "kde/foo" gives an empty string.
    // Refusing a leading dot also covers a bare ".desktop", which would otherwise be cut down to
    // nothing.
    QString name = id.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return {};
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

} // namespace

// An empty reader falls back to readFromDisk. Only an object without a parent is moved, since Qt
// does not let a child change thread on its own.
DesktopEntryIndex::DesktopEntryIndex(Reader reader, QObject* parent)
    : QObject(parent), m_reader(reader ? std::move(reader) : Reader(readFromDisk))
{
    // The watcher runs on the thread with the event loop.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !parent && thread() != app->thread())
        moveToThread(app->thread());
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { noteChange(); });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { noteChange(); });
}

// The flag is shared with the completion of a reading under way: when that runs after this object
// is gone, it sees false and returns before touching any member.
DesktopEntryIndex::~DesktopEntryIndex()
{
    *m_alive = false;
    m_rebuild.cancel();
}

QStringList DesktopEntryIndex::applicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QStringList DesktopEntryIndex::mimeappsFiles()
{
    QStringList files;
    // With "ubuntu:GNOME" each configuration folder gives ubuntu-mimeapps.list, then
    // gnome-mimeapps.list, then the plain mimeapps.list, so the desktop's own choices come first
    // within a folder.
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            files << dir + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    }
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : dataDirs)
        files << dir + QStringLiteral("/applications/mimeapps.list");
    // A second pass over the same folders, so that every mimeapps.list comes before the first
    // defaults.list.
    for (const QString& dir : dataDirs)
        files << dir + QStringLiteral("/applications/defaults.list");
    return files;
}

QByteArray DesktopEntryIndex::environmentStamp()
{
    // What the folders are made of; a few reads of the environment, no file.
    QByteArray stamp;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                             "XDG_CURRENT_DESKTOP"}) {
        stamp += qgetenv(name);
        // The terminator keeps neighbouring values apart: without it "ab" followed by "" would
        // give the same stamp as "a" followed by "b".
        stamp += '\0';
    }
    return stamp;
}

// Static and free of member access, so it can run on a worker without the lock. The stamp is only
// stored in the snapshot; the folders are worked out from the environment as it is during the
// call.
std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::build(const QByteArray& environment,
                                                                            const Reader& reader)
{
    auto s = std::make_shared<Snapshot>();
    s->environment = environment;
    QSet<QString> watched;
    QHash<QString, QStringList> candidates;
    for (const QString& dir : applicationFolders()) {
        if (!QFileInfo(dir).isDir()) {
            // Watch where it would appear.
            const QString parent = QFileInfo(dir).absolutePath();
            // If the parent folder is missing as well, nothing is watched for this one.
            if (QFileInfo(parent).isDir())
                watched.insert(parent);
            continue;
        }
        watched.insert(dir);
        QStringList paths;
        QDirIterator it(dir, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        // Subfolders are watched one by one because QFileSystemWatcher does not descend into them.
        QDirIterator subs(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (subs.hasNext())
            watched.insert(subs.next());
        // Directory iteration has no defined order; sorting makes the winners and the first
        // handlers the same on each reading.
        paths.sort();
        // Within one folder a file right in it wins over "a/b.desktop" for the id "a-b".
        QHash<QString, DesktopEntry> here;
        for (const QString& path : paths) {
            // For the folder "/usr/share/applications", the path
            // "/usr/share/applications/kde/foo.desktop" becomes "kde/foo" and then "kde-foo".
            // Whether it lies right in the folder must be noted before the slashes are replaced.
            QString id = path.mid(dir.size() + 1);
            id.chop(8);
            const bool direct = !id.contains(QLatin1Char('/'));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            // Watched one by one too: an entry edited in place changes no folder.
            watched.insert(path);
            const std::optional<QByteArray> bytes = reader(path);
            // An unreadable file does not take its id, so a later folder's file can still win it.
            if (!bytes)
                continue;
            DesktopEntry e = parseEntry(id, path, *bytes);
            // The files that say they handle a type, in order.
            if (usable(e)) {
                // Collected from every folder, even from files that lose their id to an earlier
                // one. An id seen before keeps its first place in the list.
                for (const QString& type : e.mimeTypes) {
                    QStringList& ids = candidates[type];
                    if (!ids.contains(id))
                        ids << id;
                }
            }
            auto at = here.find(id);
            // Between two nested files the first in sorted order stays: "a-b/c.desktop" and
            // "a/b-c.desktop" both mean "a-b-c", and the former sorts first because '-' comes
            // before '/'.
            if (at == here.end() || direct)
                here.insert(id, std::move(e));
        }
        // Folders come in order of precedence, so an id already present is left alone. This holds
        // for hidden entries too: one in the user's folder masks the system's entry of the same
        // id.
        for (auto it = here.begin(); it != here.end(); ++it)
            if (!s->winners.contains(it.key()))
                s->winners.insert(it.key(), std::move(it.value()));
    }
    // A type's handler: the first of those files whose id's winning entry is usable, as a
    // walk through the folders would find it.
    for (auto it = candidates.cbegin(); it != candidates.cend(); ++it) {
        // The winning entry need not be the file that listed the type. If the system's foo lists
        // text/plain and the user's foo is hidden, foo is passed over for the next candidate; if
        // the user's foo is usable, foo is taken even when that entry does not list the type.
        for (const QString& id : it.value()) {
            const auto winner = s->winners.constFind(id);
            if (winner != s->winners.cend() && usable(*winner)) {
                s->firstHandlers.insert(it.key(), id);
                break;
            }
        }
    }
    for (const QString& path : mimeappsFiles()) {
        const QFileInfo info(path);
        // The folder is watched even when the list file is missing, so that its creation is
        // noticed.
        if (QFileInfo(info.absolutePath()).isDir())
            watched.insert(info.absolutePath());
        if (!info.isFile())
            continue;
        watched.insert(path);
        if (const std::optional<QByteArray> bytes = reader(path))
            parseDefaults(*bytes, s->defaults);
    }
    s->watched = QStringList(watched.cbegin(), watched.cend());
    return s;
}

std::shared_ptr<const DesktopEntryIndex::Snapshot> DesktopEntryIndex::current() const
{
    const QByteArray environment = environmentStamp();
    // Held through the whole build, so that several threads making a first lookup share one
    // reading: the others wait and then find the snapshot. The stamp is compared on each call,
    // which is how a changed environment is noticed without a file event.
    QMutexLocker lock(&m_mutex);
    if (m_snapshot && m_snapshot->environment == environment)
        return m_snapshot;
    // The first lookup (or one under other XDG folders): read it now.
    m_snapshot = build(environment, m_reader);
    ++m_builds;
    // Copied while locked, because after the unlock another thread may replace m_snapshot.
    const std::shared_ptr<const Snapshot> built = m_snapshot;
    const QStringList watched = built->watched;
    lock.unlock();
    auto self = const_cast<DesktopEntryIndex*>(this);
    // The watcher may only be used on its own thread, so a lookup from elsewhere posts the update.
    // Until that runs, changes to newly found paths go unnoticed.
    if (QThread::currentThread() == thread())
        self->watch(watched);
    else
        QMetaObject::invokeMethod(self, [self, watched] { self->watch(watched); }, Qt::QueuedConnection);
    return built;
}

void DesktopEntryIndex::watch(const QStringList& paths)
{
    // Only the difference is applied, so paths that stay keep their watch without a gap. Qt stops
    // watching a file that is deleted or replaced; it is then absent from this list, and the next
    // reading adds it again.
    const QStringList old = m_watcher->files() + m_watcher->directories();
    QStringList gone;
    for (const QString& p : old)
        if (!paths.contains(p))
            gone << p;
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString& p : paths)
        if (!old.contains(p))
            added << p;
    if (!added.isEmpty())
        m_watcher->addPaths(added);
}

void DesktopEntryIndex::noteChange()
{
    // One reading per burst of changes: each change restarts the quiet time.
    ++m_generation;
    // Changes at 0, 0.1 and 0.2 lead to a single reading, due at 0.45. If it comes due while a
    // worker is reading, it does nothing, and the raised generation makes that worker's completion
    // call this method again.
    m_rebuild.cancel();
    m_rebuild = Scheduler::shared().after(rebuildDelay, this, [this] {
        // A reading under way is stale: it is followed by another when it lands.
        if (!m_building)
            readOnWorker(false);
    });
}

// The worker gets copies of the stamp and the reader and writes to a shared holder, so it does not
// touch this object; members change only in the completion.
void DesktopEntryIndex::readOnWorker(bool first)
{
    m_building = true;
    const quint64 generation = m_generation;
    // Taken before the reading starts: if the environment changes meanwhile, the stored stamp no
    // longer matches and the next lookup builds again.
    const QByteArray environment = environmentStamp();
    const Reader reader = m_reader;
    auto result = std::make_shared<std::shared_ptr<const Snapshot>>();
    std::shared_ptr<bool> alive = m_alive;
    Scheduler::shared().background([result, environment, reader] { *result = build(environment, reader); },
                                   [this, alive, result, generation, first] {
                                       if (!*alive)
                                           return;
                                       m_building = false;
                                       bool taken = false;
                                       {
                                           // A first reading that comes after a lookup read
                                           // its own: that one stands.
                                           QMutexLocker lock(&m_mutex);
                                           // A reading after a change always replaces the
                                           // snapshot. A first one that finds a snapshot is
                                           // dropped: it is not counted, its paths are not watched
                                           // and no signal is sent.
                                           if (!first || !m_snapshot) {
                                               m_snapshot = *result;
                                               ++m_builds;
                                               taken = true;
                                           }
                                       }
                                       if (taken)
                                           watch((*result)->watched);
                                       if (generation != m_generation)
                                           noteChange();   // a change came while it read
                                       // Emitted after the mutex is released, so a connected slot
                                       // can make lookups without blocking on it.
                                       if (taken && !first)
                                           emit changed();
                                   });
}

void DesktopEntryIndex::rebuild()
{
    // Built outside the lock, so lookups go on with the old snapshot meanwhile. Unlike a reading
    // after a change, this does not emit changed().
    const QByteArray environment = environmentStamp();
    std::shared_ptr<const Snapshot> fresh = build(environment, m_reader);
    {
        QMutexLocker lock(&m_mutex);
        m_snapshot = fresh;
        ++m_builds;
    }
    if (QThread::currentThread() == thread())
        watch(fresh->watched);
}

void DesktopEntryIndex::readAhead()
{
    {
        QMutexLocker lock(&m_mutex);
        // Does nothing once a snapshot exists or a worker is already reading, so repeated calls
        // start no second reading.
        if (m_snapshot || m_building)
            return;
    }
    readOnWorker(true);
}

int DesktopEntryIndex::builds() const
{
    QMutexLocker lock(&m_mutex);
    return m_builds;
}

std::optional<DesktopEntry> DesktopEntryIndex::entry(const QString& id) const
{
    const QString key = normalisedId(id);
    if (key.isEmpty())
        return std::nullopt;
    // Holding the pointer keeps the iterator valid even if another thread swaps the snapshot; the
    // caller gets a copy of the entry.
    const std::shared_ptr<const Snapshot> s = current();
    const auto it = s->winners.constFind(key);
    if (it == s->winners.cend())
        return std::nullopt;
    return *it;
}

namespace {
// The file name of the program an Exec= or TryExec= value runs ("/usr/bin/xterm -e x" gives
// "xterm").
QString programName(const QString& command)
{
    // Only the first word counts, and a pair of quotes around it is removed. A command without a
    // slash is returned whole, and an empty one gives an empty name.
    QString first = command.trimmed().section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (first.size() >= 2 && first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')))
        first = first.mid(1, first.size() - 2);
    return first.section(QLatin1Char('/'), -1);
}
} // namespace

std::optional<DesktopEntry> DesktopEntryIndex::entryForWindowClass(const QString& className) const
{
    if (className.isEmpty())
        return std::nullopt;
    const std::shared_ptr<const Snapshot> s = current();
    QStringList ids = s->winners.keys();
    // Hash keys come in no fixed order; sorting settles which entry wins when several match.
    ids.sort();
    const auto same = [&](const QString& text) { return !text.isEmpty() && text.compare(className, Qt::CaseInsensitive) == 0; };
    const std::function<bool(const DesktopEntry&)> rules[] = {
        [&](const DesktopEntry& e) { return same(e.startupWMClass); },
        [&](const DesktopEntry& e) { return same(programName(e.exec)) || same(programName(e.tryExec)); },
        [&](const DesktopEntry& e) { return same(e.id); },
    };
    // Each rule is tried on all entries before the next one: a StartupWMClass match on "zeta"
    // beats a program-name match on "alpha".
    for (const auto& rule : rules)
        for (const QString& id : std::as_const(ids)) {
            const DesktopEntry& e = *s->winners.constFind(id);
            if (!e.hidden && rule(e))
                return e;
        }
    return std::nullopt;
}

QStringList DesktopEntryIndex::defaults(const QString& mimeType) const
{
    // Ids are returned as listed, whether or not such an entry exists; that check is left to the
    // caller. A type without a default gives an empty list.
    return current()->defaults.value(mimeType);
}

std::optional<DesktopEntry> DesktopEntryIndex::firstHandler(const QString& mimeType) const
{
    const std::shared_ptr<const Snapshot> s = current();
    const auto id = s->firstHandlers.constFind(mimeType);
    if (id == s->firstHandlers.cend())
        return std::nullopt;
    // The id is certain to be among the winners, since build() records a handler only after
    // finding its winning entry.
    return s->winners.value(*id);
}

} // namespace tindral
