/*
 * Keeps the usage page's state current by scanning the agent's folder on a worker thread. A
 * refresh first finds a readable folder, directly or through a stored bookmark, then hands it to
 * the scan service. The answer comes back under a ticket to finishScan, which updates the access
 * state, the scan time and the snapshot. The scanning flag lets one scan run at a time, and a
 * shared timer repeats the refresh while at least one view is open. When access is missing, the
 * folder picker stores a new bookmark and refreshes again.
 */
#include "tools/agentusage/ClaudeStatsStore.h"

#include "platform/ApplicationRegistry.h"
#include "platform/DefaultApplications.h"
#include "platform/FileManager.h"
#include "shell/SecurityScopedBookmark.h"
#include "shell/NotchDialogs.h"
#include "shell/ShellServices.h"
#include "tools/agentusage/AgentUsageSettings.h"
#include "tools/agentusage/ClaudeFormats.h"
#include "tools/agentusage/ClaudeLogScanner.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace tindral {

namespace {

// The agent's web page; the host is this build's.
constexpr const char* kClaudeCodeWebPage = "https://claude.ai/code";
// How long the notch stays held after the picker has closed.
constexpr double kPickerHoldAfterClose = 1.5;
constexpr double kViewingInterval = 5;

} // namespace

// ----------------------------------------------------------------------------------------

ThreadedClaudeScanService::ThreadedClaudeScanService()
{
    // Queued signals copy their arguments between threads, so the snapshot type has to be
    // registered before the first one is sent.
    qRegisterMetaType<tindral::ClaudeSnapshot>();
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("claude-usage-scanner"));
    m_scanner = new ClaudeLogScanner();
    // The scanner is created without a parent because Qt refuses to move an object that has one.
    // It is therefore freed by the finished connection below, not by this object.
    m_scanner->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_scanner, &QObject::deleteLater);
    QObject::connect(
        m_scanner, &ClaudeLogScanner::scanned, this,
        [this](quint64 ticket, bool found, const ClaudeSnapshot& snapshot) {
            // take() removes the entry as it reads it, so a callback runs at most once. An unknown
            // ticket yields an empty function, which the check skips.
            auto done = m_waiting.take(ticket);
            if (done)
                done(found ? std::optional<ClaudeSnapshot>(snapshot) : std::nullopt);
        },
        Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

// Waiting callbacks are dropped unanswered. quit() takes effect only when the running slot returns
// to the event loop, so wait() can block for the rest of a scan; deleting a QThread that still
// runs would abort the program.
ThreadedClaudeScanService::~ThreadedClaudeScanService()
{
    m_waiting.clear();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void ThreadedClaudeScanService::scan(const QString& folder, const QString& settingsFile, const QDateTime& now,
                                     std::function<void(std::optional<ClaudeSnapshot>)> done)
{
    const quint64 ticket = m_nextTicket++;
    // The callback stays on this side and only the ticket crosses to the worker. It is stored
    // before the request is queued, so an answer finds it waiting.
    m_waiting.insert(ticket, std::move(done));
    QMetaObject::invokeMethod(m_scanner, "requestScan", Qt::QueuedConnection, Q_ARG(quint64, ticket),
                              Q_ARG(QString, folder), Q_ARG(QString, settingsFile), Q_ARG(QDateTime, now));
}

// ----------------------------------------------------------------------------------------

ClaudeStatsStore::ClaudeStatsStore(std::unique_ptr<ClaudeScanService> service, const QString& home, QObject* parent)
    : QObject(parent), m_service(std::move(service)), m_home(home.isEmpty() ? passwordHome() : home),
      m_picker(&ClaudeStatsStore::pickWithDialog)
{
    if (!m_service)
        m_service = std::make_unique<ThreadedClaudeScanService>();
}

ClaudeStatsStore::~ClaudeStatsStore()
{
    m_timer.cancel();
}

// Asks the password database instead of the HOME variable, which QDir::homePath() follows on Unix
// and which may point elsewhere.
QString ClaudeStatsStore::passwordHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no size, hence the fixed fallback.
    if (size <= 0)
        size = 16384;
    std::vector<char> buffer(static_cast<size_t>(size));
    struct passwd entry;
    struct passwd* found = nullptr;
    // A zero return alone does not mean success: a user without an entry also gives zero, with
    // found left null. pw_dir points into buffer, so it is decoded into a QString before the
    // buffer goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] != '\0')
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

QString ClaudeStatsStore::webPage()
{
    return QString::fromLatin1(kClaudeCodeWebPage);
}

QString ClaudeStatsStore::claudeFolder() const
{
    return m_home + QStringLiteral("/.claude");
}

QString ClaudeStatsStore::claudeJSONPath() const
{
    return m_home + QStringLiteral("/.claude.json");
}

QString ClaudeStatsStore::projectsFolder() const
{
    return claudeFolder() + QStringLiteral("/projects");
}

void ClaudeStatsStore::setAccess(Access access)
{
    if (access == m_access)
        return;
    m_access = access;
    emit accessChanged();
}

// Tries the plain path first and the bookmark second, so a readable projects folder wins over an
// earlier pick. The access state is set here only when both fail; otherwise finishScan sets it
// from the outcome of the scan.
std::optional<ClaudeStatsStore::ResolvedFolder> ClaudeStatsStore::resolveFolder()
{
    const QFileInfo projects(projectsFolder());
    if (projects.isDir() && projects.isReadable())
        return ResolvedFolder{claudeFolder(), false};
    if (const auto data = read(keys::claudeFolderBookmark); data && !data->isEmpty()) {
        const ResolvedBookmark resolved = resolveBookmark(*data);
        // Resolving may hand back fresh bookmark data; storing it means the next call starts from
        // that instead of the old data.
        if (resolved.replacement)
            write(keys::claudeFolderBookmark, std::optional<QByteArray>(*resolved.replacement));
        if (resolved.url)
            return ResolvedFolder{resolved.url->toLocalFile(), true};
    }
    const QFileInfo agent(claudeFolder());
    // exists() follows links and is false for a dangling one, so the link test makes a broken
    // .claude link count as needing a folder rather than as not installed.
    setAccess(agent.exists() || agent.isSymLink() ? Access::needsFolder : Access::notInstalled);
    return std::nullopt;
}

void ClaudeStatsStore::refresh()
{
    // A timer tick that arrives during a scan is dropped, not queued, so slow scans cannot pile
    // up.
    if (m_isScanning)
        return;
    const auto folder = resolveFolder();
    if (!folder)
        return;
    // Set before the service is asked, so that a service answering from within scan() still finds
    // the flag on and finishScan can clear it.
    m_isScanning = true;
    emit isScanningChanged();
    // Access must be open before the worker reads the folder. finishScan closes it, using the same
    // path and flag carried in the callback.
    if (folder->securityScoped)
        startAccessingSecurityScopedResource(QUrl::fromLocalFile(folder->path));
    // The store may be gone when the answer comes; the guarded pointer then turns the callback
    // into a no-op.
    QPointer<ClaudeStatsStore> self(this);
    const ResolvedFolder resolved = *folder;
    m_service->scan(folder->path, claudeJSONPath(), Scheduler::shared().wallNow(),
                    [self, resolved](std::optional<ClaudeSnapshot> result) {
                        if (self)
                            self->finishScan(resolved, result);
                    });
}

// Ends what refresh began. A failed scan also updates the time of the last scan, but it leaves the
// previous snapshot in place and only changes the access state.
void ClaudeStatsStore::finishScan(const ResolvedFolder& folder, const std::optional<ClaudeSnapshot>& result)
{
    if (folder.securityScoped)
        stopAccessingSecurityScopedResource(QUrl::fromLocalFile(folder.path));
    m_isScanning = false;
    emit isScanningChanged();
    m_lastScan = Scheduler::shared().wallNow();
    emit lastScanChanged();
    if (!result) {
        setAccess(Access::needsFolder);
        return;
    }
    setAccess(Access::granted);
    // Equal snapshots are not announced, so listeners do no work on a repeat scan that found
    // nothing new.
    if (!(*result == m_snapshot)) {
        m_snapshot = *result;
        emit snapshotChanged();
    }
}

// Views are counted and share one timer: after two begins and one end the count is 1 and scanning
// goes on, and the second end stops it. Each begin also scans at once instead of waiting for the
// next tick.
void ClaudeStatsStore::beginViewing()
{
    ++m_visibleCount;
    refresh();
    if (!m_timer.isActive())
        m_timer = Scheduler::shared().every(kViewingInterval, 0, this, [this] { refresh(); });
}

void ClaudeStatsStore::endViewing()
{
    // Clamped at zero, so a surplus end cannot make a later begin and end pair miss the count of
    // zero that stops the timer.
    m_visibleCount = std::max(0, m_visibleCount - 1);
    if (m_visibleCount == 0)
        m_timer.cancel();
}

void ClaudeStatsStore::chooseFolder()
{
    // The notch stays open while the picker shows, and a moment after it closes.
    ShellServices::shared().beginSharing();
    QPointer<ClaudeStatsStore> self(this);
    // The picker must answer exactly once, cancelled or not, because the answer also releases the
    // hold taken above. A failed bookmark leaves the stored one untouched.
    m_picker(claudeFolder(), [self](std::optional<QString> picked) {
        if (picked && self) {
            const BookmarkCreation bookmark = createBookmark(QUrl::fromLocalFile(*picked));
            if (bookmark.ok()) {
                write(keys::claudeFolderBookmark, std::optional<QByteArray>(bookmark.data));
                self->refresh();
            }
        }
        // Captures nothing from the store, so the hold is released even if the store was destroyed
        // while the picker was open.
        Scheduler::shared().after(kPickerHoldAfterClose, [] { ShellServices::shared().endSharing(); });
    });
}

void ClaudeStatsStore::pickWithDialog(const QString& startFolder, std::function<void(std::optional<QString>)> done)
{
    auto* dialog = new QDialog();
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Allow Access to Claude Code"));
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto* message = new QLabel(dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setText(QStringLiteral("Select your .claude folder so the notch can read your usage."));
    auto* files = new QFileDialog(dialog);
    // A file dialog is a window by default; the Widget flag lets it sit inside the outer dialog's
    // layout. The native dialog, turned off next, could not be embedded.
    files->setWindowFlags(Qt::Widget);
    files->setOption(QFileDialog::DontUseNativeDialog, true);
    files->setOption(QFileDialog::ShowDirsOnly, true);
    files->setFileMode(QFileDialog::Directory);
    // Hidden entries are needed because .claude starts with a dot and would otherwise not be
    // listed.
    files->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    files->setLabelText(QFileDialog::Accept, QStringLiteral("Allow"));
    const QString parent = QFileInfo(startFolder).absolutePath();
    // Starts in the given folder, else in its parent, else in the home folder, taking the first
    // that exists.
    files->setDirectory(QFileInfo(startFolder).isDir() ? startFolder : QFileInfo(parent).isDir() ? parent : QDir::homePath());
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(message);
    layout->addWidget(files);
    dialog->resize(760, 480);
    // Both dialogs report finishing, and accepting the inner one closes the outer one too. The
    // shared flag lets only the first report call done.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(files, &QFileDialog::finished, dialog, [dialog, files, done, answered](int result) {
        if (*answered)
            return;
        *answered = true;
        const QStringList chosen = files->selectedFiles();
        done(result == QDialog::Accepted && !chosen.isEmpty() ? std::optional<QString>(chosen.first()) : std::nullopt);
        dialog->close();
    });
    // Covers closing the outer window directly, which the file dialog does not report; it counts
    // as a cancel.
    QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
        if (*answered)
            return;
        *answered = true;
        done(std::nullopt);
    });
    openAboveNotch(dialog);
}

void ClaudeStatsStore::showLogsInFinder()
{
    filemanager::showItems({QUrl::fromLocalFile(projectsFolder())});
}

void ClaudeStatsStore::openClaude()
{
    ApplicationRegistry& apps = ApplicationRegistry::shared();
    // The predicate limits the candidates to applications the registry knows. With no handler, or
    // when the launch fails, the web page opens instead.
    const QString id = defaultApplicationFor(QStringLiteral("x-scheme-handler/claude"),
                                             [&apps](const QString& candidate) { return apps.application(candidate).has_value(); });
    if (!id.isEmpty() && apps.launch(id))
        return;
    const QUrl web(webPage(), QUrl::StrictMode);
    if (web.isValid())
        QDesktopServices::openUrl(web);
}

// Formats the stored snapshot without starting a scan; the time passed is the present, not that of
// the last scan.
QString ClaudeStatsStore::summaryText(ClaudeRange range) const
{
    return claudeSummaryText(m_snapshot, range, Scheduler::shared().wallNow());
}

} // namespace tindral
