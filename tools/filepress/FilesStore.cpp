/*
 * Turns a list of files into converted copies: it takes each input into a working folder, converts
 * on a thread pool, and shows the outcome as rows of a list model. Adding, retrying or reapplying
 * settings leaves jobs for fillSlots, which starts them within a slot limit and a memory budget. A
 * returned conversion waits in m_order, the list of started conversions, until those started
 * before it are ready; record then sets the job's final state and copies its outputs to the chosen
 * destination. Changes to a job are announced through jobChanged. Pool threads reach the store
 * only through queued calls and future watchers.
 */
#include "FilesStore.h"

#include "tools/filepress/FilePressSettings.h"
#include "tools/filepress/FilesPageText.h"
#include "shell/SecurityScopedBookmark.h"
#include "shell/NotchDialogs.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "platform/FileManager.h"
#include "platform/Haptics.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDrag>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tindral {

namespace {

// Copies the regular file at `from` (links followed) to the new name `to`; FIFOs, devices,
// sockets and folders are refused, and an existing `to` is never replaced.
bool copyRegularFile(const QString& from, const QString& to)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; it changes nothing for
    // a regular file.
    const int fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The type is asked of the open descriptor and not of the path, so a file swapped in after the
    // open cannot change the answer.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    QFile in;
    // AutoCloseHandle hands the descriptor to the QFile. Only when this open fails is it still
    // ours to close.
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // NewOnly makes the open fail when the name exists, so the removals further down can only hit
    // a file created by this call.
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // Copies in blocks of 1 MiB. The buffer may start uninitialized because only the n bytes just
    // read are written out.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A read error or a short write, as on a full disk, removes the partial copy, so the
        // caller finds a whole file or none.
        if (n < 0 || (n > 0 && out.write(buffer.constData(), n) != n)) {
            out.close();
            out.remove();
            return false;
        }
        if (n == 0)
            break;
    }
    // QFile buffers its writes, so a full disk may show only here. Without this check a truncated
    // copy could be reported as good.
    if (!out.flush()) {
        out.close();
        out.remove();
        return false;
    }
    return true;
}

bool isRegularFile(const QString& path)
{
    // stat follows links: a link to a regular file counts as one, and a broken link fails.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QString mimeTypeOf(const QString& path)
{
    // The default type means that nothing was recognised. It becomes an empty string, which record
    // reads as "type unknown" and then never keeps the original in place of the output.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.isDefault())
        return {};
    return type.name();
}

qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

// Runs on a pool thread. Both arguments come by value, so the task does not depend on the caller's
// variables; the stop flag inside the request is still shared with the store.
press::ConvertResult runEngine(press::ConvertRequest request, press::Progress progress)
{
    return press::convert(request, progress);
}

} // namespace

// ---------------------------------------------------------------------------------------------

FileJobsModel::FileJobsModel(FilesStore* store) : m_store(store) {}

int FileJobsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a row has no children of its own.
    return parent.isValid() ? 0 : int(m_store->m_jobs.size());
}

QHash<int, QByteArray> FileJobsModel::roleNames() const
{
    // Delegates in QML bind to these names as text, so a name changed here must be changed there
    // too; the compiler will not notice.
    return {{IdRole, "jobId"},           {NameRole, "name"},          {ExtRole, "ext"},
            {StateRole, "state"},         {ProgressRole, "progress"},  {BusyRole, "busy"},
            {FinishedRole, "finished"},   {FailedRole, "failed"},      {ProgressTextRole, "progressText"},
            {StatusTextRole, "statusText"}, {SavingTextRole, "savingText"}, {BadgeColorRole, "badgeColor"},
            {BadgeLabelRole, "badgeLabel"}, {ResultUrlRole, "resultUrl"}};
}

// Texts and colours are worked out from the job at each call and nothing is cached, so a changed
// job only needs a dataChanged signal to show correctly. A row past the end gives an empty value.
QVariant FileJobsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_store->m_jobs.size())
        return {};
    const FileJob& job = m_store->m_jobs.at(index.row());
    switch (role) {
    case IdRole: return job.id.toString(QUuid::WithoutBraces);
    case NameRole: return job.name;
    case ExtRole: return job.ext();
    case StateRole: return job.state.name();
    case ProgressRole: return job.progress;
    case BusyRole: return job.state.isBusy();
    case FinishedRole: return job.state.isFinished();
    case FailedRole: return job.state.kind == PressJobState::Kind::failed;
    case ProgressTextRole: return filestext::rowProgressText(job);
    case StatusTextRole: return filestext::rowStatusText(job);
    case SavingTextRole: return filestext::savingText(job);
    case BadgeColorRole: return filestext::badgeColor(job.ext());
    case BadgeLabelRole: return filestext::badgeLabel(job.ext());
    case ResultUrlRole:
        // A job can have several result files; the row offers the first, and an empty URL until
        // the job is finished.
        return job.state.isFinished() && !job.resultFiles().isEmpty() ? QUrl::fromLocalFile(job.resultFiles().first())
                                                                       : QUrl();
    }
    return {};
}

// ---------------------------------------------------------------------------------------------

FilesStore::FilesStore(QObject* parent, const QString& root)
    : QObject(parent),
      m_root(QDir::cleanPath(root.isEmpty() ? paths::cache(QStringLiteral("FilePress")) : root)),
      m_model(this),
      m_format(read(keys::filesFormat)),
      m_quality(read(keys::filesQuality)),
      m_resize(read(keys::filesResize)),
      m_stripMetadata(read(keys::filesStripMetadata)),
      m_maxConversions(defaultMaxConversions()),
      m_memoryBudget(defaultMemoryBudget())
{
    m_pool.setMaxThreadCount(m_maxConversions);
    // runJob reaches the engine only through this function. It uses the store's own pool and not
    // the global one, so the thread limit set above holds for conversions.
    m_converter = [this](const press::ConvertRequest& request, press::Progress progress) {
        return QtConcurrent::run(&m_pool, runEngine, request, std::move(progress));
    };
    // Everything under the working folder is left over from the last run. Only our own
    // folder is emptied: a link in its place is removed, never followed.
    const QFileInfo rootInfo(m_root);
    // The link test comes first because isDir follows links. A root whose last part is not
    // "FilePress" keeps its contents; it is only created when absent.
    if (rootInfo.isSymLink())
        QFile::remove(m_root);
    else if (rootInfo.isDir() && QFileInfo(m_root).fileName() == QLatin1String("FilePress"))
        QDir(m_root).removeRecursively();
    QDir().mkpath(m_root);
    if (const std::optional<QUrl> folder = resolveDestination())
        m_destinationName = QFileInfo(folder->toLocalFile()).fileName();
}

FilesStore::~FilesStore()
{
    // What still converts stops at its next step; the pool then waits for it.
    for (const Conversion& c : std::as_const(m_order))
        c.stop->store(true);
}

int FilesStore::defaultMaxConversions()
{
    // One less than the ideal thread count, and at least one: 8 gives 7, and 1 gives 1.
    return std::max(1, QThread::idealThreadCount() - 1);
}

void FilesStore::setMaxConversions(int count)
{
    // A higher limit starts waiting jobs at once. A lower one stops nothing that runs; fillSlots
    // just starts no more until enough conversions have returned.
    m_maxConversions = std::max(1, count);
    m_pool.setMaxThreadCount(m_maxConversions);
    fillSlots();
}

qint64 FilesStore::defaultMemoryBudget()
{
    // sysconf gives -1 when it cannot tell, which is passed on as 0 for "unknown". The cast comes
    // before the product so that it is computed in 64 bits.
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return memoryBudgetFor(pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0);
}

qint64 FilesStore::memoryBudgetFor(qint64 ram)
{
    // A computer whose size is not known is taken for one of 8 GiB.
    return std::min((ram > 0 ? ram : 8LL << 30) / 16, maxMemoryBudget);
}

void FilesStore::setMemoryBudget(qint64 bytes)
{
    // A budget of 0 does not stop the work: fillSlots lets one conversion run whatever it needs.
    m_memoryBudget = std::max<qint64>(0, bytes);
    fillSlots();
}

int FilesStore::conversionsAtOnce(qint64 budget, qint64 pixels, PressFormat format, int most)
{
    // For 12 million pixels and a budget of 512 MiB, HEIC gives 536870912 / 248388608 = 2 and JPEG
    // gives 536870912 / 56388608 = 9, the latter then limited by `most`. The result is at least 1,
    // even for a picture larger than the budget. The divisor cannot be zero because
    // conversionMemory adds a fixed part.
    const qint64 fit = std::max<qint64>(budget, 0) / conversionMemory(pixels, format);
    return int(std::clamp<qint64>(fit, 1, std::max(1, most)));
}

// The application object becomes the parent and deletes the store, so it has to exist before this
// call.
FilesStore* FilesStore::createShared() { return new FilesStore(QCoreApplication::instance()); }

// Options ------------------------------------------------------------------------------------

void FilesStore::setFormat(PressFormat format)
{
    // A running job keeps the options it started with, while a queued one takes the new ones when
    // it starts. jobsChanged is sent along with optionsChanged because outdatedCount compares the
    // jobs with the current options; the other setters do the same for that reason.
    m_format = format;
    write(keys::filesFormat, format);
    emit optionsChanged();
    emit jobsChanged();
}

void FilesStore::setQuality(double quality)
{
    m_quality = quality;
    write(keys::filesQuality, quality);
    emit optionsChanged();
    emit jobsChanged();
}

void FilesStore::setResize(PressResize resize)
{
    m_resize = resize;
    write(keys::filesResize, resize);
    emit optionsChanged();
    emit jobsChanged();
}

void FilesStore::setStripMetadata(bool strip)
{
    m_stripMetadata = strip;
    write(keys::filesStripMetadata, strip);
    emit optionsChanged();
    emit jobsChanged();
}

QString FilesStore::formatName() const
{
    for (const auto& [value, raw] : EnumInfo<PressFormat>::cases())
        if (value == m_format)
            return raw;
    return {};
}

void FilesStore::setFormatName(const QString& raw)
{
    // An unknown name is ignored and the format stays as it was.
    if (const auto format = pressFormatFromRaw(raw))
        setFormat(*format);
}

// The index is the enum's own value, so this pair relies on the PressResize values running from 0
// without gaps, in step with cases().
int FilesStore::resizeIndex() const { return int(m_resize); }

void FilesStore::setResizeIndex(int index)
{
    if (index >= 0 && index < int(EnumInfo<PressResize>::cases().size()))
        setResize(PressResize(index));
}

// Derived values ------------------------------------------------------------------------------

bool FilesStore::isBusy() const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const FileJob& j) { return j.state.isBusy(); });
}

// The first working job in list order, not the one that started first. It is returned as a copy,
// so it stays valid when the list changes.
std::optional<FileJob> FilesStore::activeJob() const
{
    for (const FileJob& j : m_jobs)
        if (j.state.kind == PressJobState::Kind::working)
            return j;
    return std::nullopt;
}

int FilesStore::finishedCount() const
{
    return int(std::count_if(m_jobs.begin(), m_jobs.end(), [](const FileJob& j) { return j.state.isFinished(); }));
}

qint64 FilesStore::bytesSaved() const
{
    // A job that grew is left out and not subtracted: 5 MB to 3 MB together with 1 MB to 2 MB
    // counts as 2 MB saved.
    qint64 total = 0;
    for (const FileJob& j : m_jobs)
        if (j.state.isFinished() && j.inputBytes - j.outputBytes > 0)
            total += j.inputBytes - j.outputBytes;
    return total;
}

int FilesStore::outdatedCount() const
{
    // Compares the options each settled job was converted with to those set now, so going back to
    // the earlier settings brings the count down again. A job that holds no options is not
    // counted.
    const PressOptions current = options();
    return int(std::count_if(m_jobs.begin(), m_jobs.end(), [&](const FileJob& j) {
        return j.state.isSettled() && j.options && !(*j.options == current);
    }));
}

double FilesStore::overallProgress() const
{
    if (m_jobs.isEmpty())
        return 0;
    // Jobs that are no longer busy count as complete, failed ones included, so a failure does not
    // hold the bar back. One finished job and one at 0.5 give (1 + 0.5) / 2 = 0.75.
    double sum = 0;
    for (const FileJob& j : m_jobs)
        sum += j.state.isBusy() ? j.progress : 1.0;
    return sum / m_jobs.size();
}

bool FilesStore::hasSettledJob() const
{
    return std::any_of(m_jobs.begin(), m_jobs.end(), [](const FileJob& j) { return j.state.isSettled(); });
}

QString FilesStore::progressText(double progress) { return QString::number(truncatedPercent(progress)) + QLatin1Char('%'); }

// Changes to the list --------------------------------------------------------------------------

void FilesStore::jobChanged(int index)
{
    const QModelIndex at = m_model.index(index);
    emit m_model.dataChanged(at, at);
    emit jobsChanged();
}

// Adding ----------------------------------------------------------------------------------------

void FilesStore::addProviders(const QList<ItemProvider>& providers)
{
    QList<QUrl> urls;
    for (const ItemProvider& p : providers)
        if (p.isFile())
            urls << p.url;
    addFiles(urls);
}

void FilesStore::addFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Regular files only, links followed: folders, FIFOs and devices are skipped.
        if (!isRegularFile(path))
            continue;
        // Each input gets a folder of its own, so two files called photo.jpg do not collide and
        // both keep their names. The job works on this copy, and a later change to the user's file
        // does not affect it.
        const QString folder = m_root + QStringLiteral("/in/") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        if (!QDir().mkpath(folder))
            continue;
        const QString name = QFileInfo(path).fileName();
        const QString copy = folder + QLatin1Char('/') + name;
        // Access is needed only while the source is read. The stop call is made only when the
        // start call returned true, which keeps the two balanced.
        const bool scoped = startAccessingSecurityScopedResource(url);
        const bool copied = copyRegularFile(path, copy);
        if (scoped)
            stopAccessingSecurityScopedResource(url);
        if (!copied) {
            // Takes the input folder away again, so a failed file leaves neither a row nor a
            // folder.
            removeTreeInside(folder);
            continue;
        }
        FileJob job;
        job.name = name;
        job.sourcePath = copy;
        job.sourceType = mimeTypeOf(copy);
        job.inputBytes = sizeOf(copy);
        // The append must stand between the begin and end calls, or attached views lose track of
        // the rows.
        const int row = int(m_jobs.size());
        m_model.beginInsertRows({}, row, row);
        m_jobs.append(job);
        m_model.endInsertRows();
        emit m_model.countChanged();
        emit jobsChanged();
    }
    // Called once after the loop, so the whole batch is listed before its first conversion is
    // started from here.
    startWorker();
}

// The worker -------------------------------------------------------------------------------------

void FilesStore::startWorker()
{
    // Generation 0 means that no worker is active, and fillSlots then does nothing. A worker that
    // is already active keeps its number.
    if (m_workerGeneration == 0)
        m_workerGeneration = ++m_nextGeneration;
    fillSlots();
}

// The one place that starts conversions. It is called whenever a slot, some memory or a job may
// have become available, and calling it too often does no harm.
void FilesStore::fillSlots()
{
    if (m_workerGeneration == 0)
        return;
    // Conversions told to stop hold their slot until they return: never more at once than
    // the slots, whatever was cleared meanwhile.
    // Within the memory budget too: at most the pictures being converted are decoded, and
    // a format whose encoder takes much memory runs fewer at once.
    while (m_inFlight < m_maxConversions) {
        // Takes the topmost queued job. runJob marks it as working, so the next pass finds the one
        // after it.
        int next = -1;
        for (int i = 0; i < m_jobs.size() && next < 0; ++i)
            if (m_jobs.at(i).state.kind == PressJobState::Kind::queued)
                next = i;
        if (next < 0)
            break;
        const qint64 memory = expectedMemory(m_jobs.at(next));
        // With nothing in flight the budget is not asked, otherwise a very large picture would
        // never run. When the topmost job does not fit, smaller ones below it wait as well. With
        // 512 MiB and two HEIC conversions of 12 million pixels running, 40093696 bytes are left
        // and a third, needing 248388608, waits.
        if (m_inFlight > 0 && memory > m_memoryBudget - m_memoryInUse)
            break;
        runJob(next, memory);
    }
    const bool queued = std::any_of(m_jobs.begin(), m_jobs.end(),
                                    [](const FileJob& j) { return j.state.kind == PressJobState::Kind::queued; });
    // The worker ends only when nothing is queued and no started conversion still awaits its
    // publishing.
    if (!queued && m_order.isEmpty())
        m_workerGeneration = 0;
}

qint64 FilesStore::conversionMemory(qint64 pixels, PressFormat format)
{
    // Measured on photos of 12 MP with the heap set up as the application sets it (blocks of
    // a megabyte and more go back to the system when freed): about 42 MB each for JPEG, 50 MB
    // for PNG and PDF; for HEIC about 235 MiB, x265's frames, look-ahead and analysis with the
    // encoder's copy of the picture (the decode is let go before x265 starts). One x265
    // encode keeps only a few cores busy: three photos of 12 MP at once within 800 MB (a
    // batch of 50 peaks at about 710 MB, the rest of the process included).
    const qint64 perPixel = format == PressFormat::heic ? 20 : 4;
    // Adds a fixed 8 MiB to the share per pixel. For 12 million pixels this is 48000000 + 8388608
    // = 56388608 bytes, and 248388608 for HEIC.
    return std::max<qint64>(pixels, 1) * perPixel + 8LL * 1024 * 1024;
}

qint64 FilesStore::expectedMemory(const FileJob& job) const
{
    // Used for PDFs and for pictures whose size Qt cannot read: they are taken for 12 million
    // pixels.
    constexpr qint64 unknown = 12LL * 1000 * 1000;
    qint64 pixels = unknown;
    if (!job.sourceType.contains(QLatin1String("pdf"))) {
        const QSize size = QImageReader(job.sourcePath).size();
        // The cast keeps the product in 64 bits: 50000 × 50000 is 2.5 billion, more than an int
        // holds.
        if (size.isValid())
            pixels = qint64(size.width()) * size.height();
    }
    return conversionMemory(pixels, m_format);
}

// Starts the queued job at `index` and books its slot and memory, which conversionReturned gives
// back. The caller has already checked that both are available.
void FilesStore::runJob(int index, qint64 memory)
{
    FileJob& job = m_jobs[index];
    const PressOptions snapshot = options();
    const QString outFolder = m_root + QStringLiteral("/out/") + job.id.toString(QUuid::WithoutBraces).toUpper();
    QDir().mkpath(outFolder);
    job.state = {PressJobState::Kind::working, {}};
    // A small first value shows at once that the job has started. reportProgress only accepts
    // larger ones, so an early report of 0.02 does not move the bar back.
    job.progress = 0.04;
    job.options = snapshot;
    jobChanged(index);

    const QUuid id = job.id;
    // The flag stops the conversion and is also its identity: the job's id stays the same over a
    // retry, while each run has a flag of its own.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    press::ConvertRequest request{job.sourcePath, job.sourceType, snapshot, outFolder, stop};
    QPointer<FilesStore> self(this);
    // Called on a pool thread. The report is queued to the application object because the store
    // may be gone by then, and the pointer is checked only once the call runs there.
    press::Progress progress = [self, id](double value) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, id, value] {
                if (self)
                    self->reportProgress(id, value);
            },
            Qt::QueuedConnection);
    };
    ++m_inFlight;
    // The estimate is kept under the flag so that exactly this amount is given back later, even if
    // the format has changed and a new estimate would differ.
    m_memory.insert(stop.get(), memory);
    m_memoryInUse += memory;
    m_order.append({id, stop, std::nullopt});
    auto* watcher = new QFutureWatcher<press::ConvertResult>(this);
    // Connected before setFuture, so a conversion that ends at once is not missed.
    connect(watcher, &QFutureWatcher<press::ConvertResult>::finished, this, [=, this] {
        // A future can end without a result, for instance when cancelled, and asking it for one
        // would then be invalid. An error text is used in its place.
        press::ConvertResult result = watcher->future().isValid() && watcher->future().resultCount() > 0
                                          ? watcher->future().result()
                                          : press::ConvertResult{{}, QStringLiteral("Couldn't convert"), false};
        watcher->deleteLater();
        conversionReturned(stop, std::move(result));
    });
    watcher->setFuture(m_converter(request, std::move(progress)));
}

// Runs for each conversion that returns, stopped or not, because the slot and the memory are held
// until this moment.
void FilesStore::conversionReturned(std::shared_ptr<std::atomic<bool>> stop, press::ConvertResult result)
{
    --m_inFlight;
    // take also drops the entry, so a later flag allocated at the same address cannot find an old
    // amount.
    m_memoryInUse -= m_memory.take(stop.get());
    const auto it = std::find_if(m_order.begin(), m_order.end(), [&](const Conversion& c) { return c.stop == stop; });
    if (it == m_order.end()) {
        // Stopped (its job removed or cleared): nothing is recorded, and no pause is waited.
        ++m_ended;
    } else {
        // Kept with its place in the order; publishReady decides when it may be shown.
        it->result = std::move(result);
        publishReady();
    }
    fillSlots();
}

// Publishes results in the order the conversions started. If A, B and C start and B returns first,
// B waits; once A returns, both are recorded after the pause, and C follows later.
void FilesStore::publishReady()
{
    if (m_publishWaiting || m_order.isEmpty() || !m_order.first().result)
        return;
    // One pause at a time: results that return during it are picked up by the same loop when it
    // ends.
    m_publishWaiting = true;
    m_pause = Scheduler::shared().after(0.12, this, [this] {
        m_publishWaiting = false;
        // Every returned conversion at the head, in start order; a later one that returned
        // first waits for those above it.
        while (!m_order.isEmpty() && m_order.first().result) {
            // Taken off the list before it is recorded, because record sends signals whose
            // handlers may change m_order, for example by removing a job.
            const Conversion done = m_order.takeFirst();
            ++m_ended;
            record(done.id, *done.result);
        }
        publishReady();
        // The call from conversionReturned came while this result was still in m_order. Only now
        // can the worker be found to have nothing left.
        fillSlots();
    });
}

// Sets the flag and forgets the entry. The conversion itself runs on until it notices the flag,
// and its return then takes the branch for stopped ones in conversionReturned.
void FilesStore::stopConversion(const QUuid& id)
{
    for (auto it = m_order.begin(); it != m_order.end();) {
        if (it->id == id) {
            it->stop->store(true);
            it = m_order.erase(it);
        } else {
            ++it;
        }
    }
}

// Turns a result into the job's final state: failed, kept (the original stands in for the output)
// or done. The row is looked up by id because rows may have moved since the conversion started.
void FilesStore::record(const QUuid& id, const press::ConvertResult& result)
{
    int index = -1;
    for (int i = 0; i < m_jobs.size(); ++i)
        if (m_jobs.at(i).id == id)
            index = i;
    if (index < 0)
        return; // removed while it converted
    FileJob& job = m_jobs[index];
    if (!result.ok()) {
        job.progress = 1;
        job.state = PressJobState::failed(result.error);
    } else {
        qint64 total = 0;
        for (const QString& out : result.outputs)
            total += sizeOf(out);
        // The options this run started with, not those set now, which may name another format.
        const PressOptions snapshot = job.options.value_or(options());
        const bool sameType = !job.sourceType.isEmpty() &&
                              QMimeDatabase().mimeTypeForName(job.sourceType).inherits(pressFormatMimeType(snapshot.format));
        // The original is kept when re-encoding gained nothing: a JPEG of 500 KB that comes out as
        // a JPEG of 620 KB is replaced by the original. An output that the engine marks as altered
        // stays even when it is larger, as do several outputs from one input.
        const bool kept = sameType && result.outputs.size() == 1 && total >= job.inputBytes && !result.altered;
        bool recorded = false;
        if (kept) {
            // The original, copied beside the output under a temporary name and then put in
            // its place, so a failed copy never leaves a listed file missing.
            const QString folder = QFileInfo(result.outputs.first()).absolutePath();
            // The temporary name lies in the target's own folder, so the final step is a rename
            // within one file system and not a second copy.
            const QString temporary = folder + QStringLiteral("/.kept-") + QUuid::createUuid().toString(QUuid::Id128);
            const QString target = folder + QLatin1Char('/') + job.name;
            if (copyRegularFile(job.sourcePath, temporary)) {
                // QFile::rename refuses an existing target, so the names are cleared first. The
                // output and the target may be the same file; the second removal then does
                // nothing.
                QFile::remove(result.outputs.first());
                QFile::remove(target);
                if (QFile::rename(temporary, target)) {
                    job.outputs = {target};
                    job.outputBytes = job.inputBytes;
                    job.state = {PressJobState::Kind::kept, {}};
                    recorded = true;
                } else {
                    QFile::remove(temporary);
                }
            }
        }
        // Lists only outputs that are really on disk. When none is left, the job ends as failed
        // instead of pointing to missing files.
        QStringList present;
        if (!recorded) {
            for (const QString& out : result.outputs)
                if (QFileInfo::exists(out))
                    present << out;
        }
        if (!recorded && present.isEmpty()) {
            job.state = PressJobState::failed(QStringLiteral("Couldn't convert"));
        } else if (!recorded) {
            job.outputs = present;
            job.outputBytes = 0;
            for (const QString& out : present)
                job.outputBytes += sizeOf(out);
            job.state = {PressJobState::Kind::done, {}};
        }
        job.progress = 1;
        // Needs the state and the outputs set above. Without a destination the list of saved
        // copies stays empty, and setDestination can fill it later.
        if (job.state.isFinished())
            job.saved = saveOutputs(job.outputs);
    }
    jobChanged(index);
    // Reached after failures too: the batch ends when no job is busy, whatever the results were.
    if (!isBusy()) {
        if (read(keys::enableHaptics))
            Haptics::shared().perform(Haptics::Pattern::levelChange);
        emit batchFinished();
    }
}

void FilesStore::reportProgress(const QUuid& id, double value)
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        FileJob& job = m_jobs[i];
        // Reports are queued and can arrive after the job has ended or been removed; those are
        // dropped here.
        if (job.id == id && job.state.kind == PressJobState::Kind::working) {
            if (value > job.progress) {
                job.progress = value;
                jobChanged(i);
            }
            return;
        }
    }
}

// Re-queueing and removing ------------------------------------------------------------------------

void FilesStore::reapplySettings()
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        FileJob& job = m_jobs[i];
        if (!job.state.isSettled())
            continue;
        // The old outputs go first, so they cannot mix with those of the next run. Copies already
        // saved to the destination stay there; only the job's list of them is cleared.
        removeWorkFolder(job.id);
        job.state = {};
        job.progress = 0;
        job.outputs.clear();
        job.saved.clear();
        job.outputBytes = 0;
        job.options.reset();
        jobChanged(i);
    }
    startWorker();
}

// Runs the job again from its input copy, so the user's own file need not exist any more. An
// unknown id does nothing.
void FilesStore::retry(const QUuid& id)
{
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs.at(i).id == id) {
            m_jobs[i].state = {};
            m_jobs[i].progress = 0;
            jobChanged(i);
            startWorker();
            return;
        }
    }
}

void FilesStore::remove(const QUuid& id)
{
    QString source;
    // Goes from the end, so a removal does not shift the rows still to be looked at. The source
    // path is read first because the input folder is found through it.
    for (int i = int(m_jobs.size()) - 1; i >= 0; --i) {
        if (m_jobs.at(i).id != id)
            continue;
        source = m_jobs.at(i).sourcePath;
        m_model.beginRemoveRows({}, i, i);
        m_jobs.removeAt(i);
        m_model.endRemoveRows();
    }
    emit m_model.countChanged();
    emit jobsChanged();
    // A conversion of the job stops; those below it are no longer held behind it.
    stopConversion(id);
    removeWorkFolder(id);
    if (!source.isEmpty())
        removeInFolder(source);
    // If the removed job was at the head, the next one may already hold its result and nothing
    // else would publish it. fillSlots then starts what fits, or ends the worker.
    publishReady();
    fillSlots();
}

void FilesStore::clearFinished()
{
    // Loops over a copy because remove changes m_jobs.
    const QList<FileJob> snapshot = m_jobs;
    for (const FileJob& job : snapshot)
        if (job.state.isSettled())
            remove(job.id);
}

void FilesStore::clearAll()
{
    // Must come before the removals: each of them calls fillSlots, which would otherwise start the
    // jobs still queued further down.
    m_workerGeneration = 0;
    // A cancelled pause never runs the code that resets this flag. If it stayed set, publishReady
    // would return at once from then on and later results would never appear.
    m_publishWaiting = false;
    m_pause.cancel();
    for (const Conversion& c : std::as_const(m_order))
        c.stop->store(true);
    // m_inFlight is left as it is: the stopped conversions still hold their slots and memory until
    // they return.
    m_order.clear();
    const QList<FileJob> snapshot = m_jobs;
    for (const FileJob& job : snapshot)
        remove(job.id);
}

void FilesStore::removeWorkFolder(const QUuid& id)
{
    // The name must be spelled as in runJob, upper case and without braces, or the folder is not
    // found where file names are case-sensitive.
    removeTreeInside(m_root + QStringLiteral("/out/") + id.toString(QUuid::WithoutBraces).toUpper());
}

void FilesStore::removeInFolder(const QString& sourcePath)
{
    // The input copy has its folder to itself, so the parent of the source path is what has to go.
    removeTreeInside(QFileInfo(sourcePath).absolutePath());
}

// The gate for deleting a job's folders. With the root /c/FilePress it accepts /c/FilePress/in/AB,
// but refuses /c/FilePress/in, /c/FilePress/in/AB/x and anything outside, returning false.
bool FilesStore::removeTreeInside(const QString& path) const
{
    // Resolves ".." before the prefix is compared: root/in/../../x becomes a path outside both
    // areas and is refused. The constructor cleans m_root in the same way, so the two can be
    // compared as text.
    const QString clean = QDir::cleanPath(path);
    for (const QString& area : {QStringLiteral("/in/"), QStringLiteral("/out/")}) {
        const QString prefix = m_root + area;
        // One folder level below root/in or root/out, named without any path tricks.
        if (clean.startsWith(prefix) && clean.size() > prefix.size() &&
            !clean.mid(prefix.size()).contains(QLatin1Char('/'))) {
            // A link is removed itself; what it points to stays untouched.
            const QFileInfo info(clean);
            if (info.isSymLink())
                return QFile::remove(clean);
            return QDir(clean).removeRecursively();
        }
    }
    return false;
}

// Destination --------------------------------------------------------------------------------------

std::optional<QUrl> FilesStore::resolveDestination()
{
    const std::optional<QByteArray> bookmark = read(keys::filesDestinationBookmark);
    if (!bookmark)
        return std::nullopt;
    const ResolvedBookmark resolved = resolveBookmark(*bookmark);
    // Resolving can yield a renewed bookmark. It is stored at once so that the next call starts
    // from it.
    if (resolved.replacement)
        write(keys::filesDestinationBookmark, std::optional<QByteArray>(*resolved.replacement));
    return resolved.url;
}

void FilesStore::setDestination(const QUrl& folder)
{
    if (folder.isEmpty())
        return;
    // When no bookmark can be made, the method ends here and the former destination stays in
    // force.
    const BookmarkCreation bookmark = createBookmark(folder);
    if (!bookmark.ok())
        return;
    write(keys::filesDestinationBookmark, std::optional<QByteArray>(bookmark.data));
    m_destinationName = QFileInfo(folder.toLocalFile()).fileName();
    emit destinationChanged();
    // Jobs that finished before a folder was chosen get their copies now. Those with saved copies
    // are not copied again, so a change of folder does not move earlier results.
    for (int i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs.at(i).state.isFinished() && m_jobs.at(i).saved.isEmpty()) {
            m_jobs[i].saved = saveOutputs(m_jobs.at(i).outputs);
            jobChanged(i);
        }
    }
}

// Ends copying for jobs that finish from now on; copies already written stay where they are.
void FilesStore::stopSavingCopies()
{
    write(keys::filesDestinationBookmark, std::optional<QByteArray>(std::nullopt));
    m_destinationName.reset();
    emit destinationChanged();
}

QString FilesStore::uniqueDestinationPath(const QString& folder, const QString& name)
{
    // A dot in first place does not begin an extension. "photo.jpg" becomes "photo 2.jpg",
    // "a.tar.gz" becomes "a.tar 2.gz" and ".profile" becomes ".profile 2".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const bool hasExt = dot > 0;
    const QString base = hasExt ? name.left(dot) : name;
    const QString ext = hasExt ? name.mid(dot + 1) : QString();
    QString candidate = folder + QLatin1Char('/') + name;
    // exists follows links and answers false for a broken one, so links are tested separately;
    // such a name is taken as well.
    for (int n = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++n)
        candidate = folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(n) +
                    (hasExt ? QLatin1Char('.') + ext : QString());
    return candidate;
}

// Copies the outputs to the destination and returns only the paths really written, which may be
// fewer than the outputs.
QStringList FilesStore::saveOutputs(const QStringList& outputs)
{
    const std::optional<QUrl> folderUrl = resolveDestination();
    if (!folderUrl)
        return {};
    const QString folder = folderUrl->toLocalFile();
    const bool scoped = startAccessingSecurityScopedResource(*folderUrl);
    QStringList copies;
    for (const QString& output : outputs) {
        const QString name = QFileInfo(output).fileName();
        // A name taken between the look and the copy is never overwritten: the copy refuses
        // an existing name and the next number is tried.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const QString target = uniqueDestinationPath(folder, name);
            if (QFile::copy(output, target)) {
                copies << target;
                break;
            }
            // The copy failed although the name is free, as with a full disk or a folder that
            // cannot be written. Another number would not help, so this file is given up and the
            // next is tried.
            if (!QFileInfo::exists(target))
                break; // a failure of another kind
        }
    }
    if (scoped)
        stopAccessingSecurityScopedResource(*folderUrl);
    return copies;
}

void FilesStore::showResultsInFolder()
{
    QList<QUrl> urls;
    for (const FileJob& job : m_jobs)
        for (const QString& f : job.resultFiles())
            urls << QUrl::fromLocalFile(f);
    if (!urls.isEmpty())
        filemanager::showItems(urls);
}

void FilesStore::showJobResults(const QString& id)
{
    for (const FileJob& job : m_jobs) {
        if (job.id == QUuid(id) && !job.resultFiles().isEmpty()) {
            QList<QUrl> urls;
            for (const QString& f : job.resultFiles())
                urls << QUrl::fromLocalFile(f);
            filemanager::showItems(urls);
        }
    }
}

void FilesStore::openJobResult(const QString& id)
{
    for (const FileJob& job : m_jobs)
        if (job.id == QUuid(id) && job.state.isFinished() && !job.resultFiles().isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(job.resultFiles().first()));
}

void FilesStore::dragJobResults(const QString& id, QQuickItem* source)
{
    // Files that are gone from the disk by now are left out, and with none left no drag starts.
    QStringList files;
    for (const FileJob& job : m_jobs)
        if (job.id == QUuid(id) && job.state.isFinished())
            for (const QString& file : job.resultFiles())
                if (QFileInfo(file).isFile())
                    files << file;
    QQuickWindow* window = source ? source->window() : nullptr;
    if (files.isEmpty() || !window)
        return;
    // Run from the loop, not from the row's handler: the panel may close during the drag and
    // take the page along. The platform deletes the drag once the receiver has read its data,
    // which can be after exec(); the window outlives the row and the page.
    QMetaObject::invokeMethod(
        window,
        [window, files] {
            auto* drag = new QDrag(window);
            // The drag takes ownership of the data. Only copying is offered, so the receiver is
            // not invited to move files out of the working folder.
            drag->setMimeData(resultsMimeData(files));
            drag->exec(Qt::CopyAction, Qt::CopyAction);
        },
        Qt::QueuedConnection);
}

// The caller owns the returned object until it hands it on, as dragJobResults does to the drag.
QMimeData* FilesStore::resultsMimeData(const QStringList& files)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data->setUrls(urls);
    return data;
}

// Panels and the hold on the notch --------------------------------------------------------------------

void FilesStore::browseFiles()
{
    // The panel may be answered after the store is gone, so the callback checks the pointer first.
    QPointer<FilesStore> self(this);
    presentPanel(Panel::addFiles, [self](const QList<QUrl>& urls) {
        if (self)
            self->addFiles(urls);
    });
}

void FilesStore::chooseDestination()
{
    QPointer<FilesStore> self(this);
    presentPanel(Panel::destination, [self](const QList<QUrl>& urls) {
        if (self && !urls.isEmpty())
            self->setDestination(urls.first());
    });
}

void FilesStore::presentPanel(Panel panel, std::function<void(const QList<QUrl>&)> onAccept)
{
    // Begins the hold that keeps the notch in its sharing state; releaseHoldWhenIdle ends it once
    // the panel has been answered.
    ShellServices::shared().beginSharing();
    QPointer<FilesStore> self(this);
    auto answer = [self, onAccept](bool accepted, const QList<QUrl>& urls) {
        if (!self)
            return;
        self->panelDidEnd(accepted, [onAccept, urls] { onAccept(urls); });
    };
    // A presenter, when set, takes the place of the dialog and reports through the same answer
    // function.
    if (m_presenter) {
        m_presenter(panel, answer);
        return;
    }
    auto* dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    if (panel == Panel::addFiles) {
        dialog->setWindowTitle(QStringLiteral("Add Files"));
        dialog->setFileMode(QFileDialog::ExistingFiles);
        // The last type is Qt's filter for all files, so files of other types can be picked as
        // well.
        dialog->setMimeTypeFilters({QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                                    QStringLiteral("image/heic"), QStringLiteral("image/heif"),
                                    QStringLiteral("image/webp"), QStringLiteral("image/tiff"),
                                    QStringLiteral("image/gif"), QStringLiteral("image/bmp"),
                                    QStringLiteral("application/pdf"), QStringLiteral("application/octet-stream")});
        dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    } else {
        dialog->setWindowTitle(QStringLiteral("Save Converted Files"));
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly, true);
        dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
        dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Converted files will be copied to this folder."));
        // Starts in the downloads folder when there is one, otherwise wherever the dialog opens by
        // itself.
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
            dialog->setDirectory(downloads);
    }
    // finished comes for accepting and for cancelling alike, so a cancelled panel releases the
    // hold too.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer](int result) {
        answer(result == QDialog::Accepted, result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>());
    });
    openAboveNotch(dialog);
}

void FilesStore::panelDidEnd(bool accepted, std::function<void()> action)
{
    // The action runs before the timer is set, so files just added already make the store busy
    // when the hold is checked.
    if (accepted && action)
        action();
    QPointer<FilesStore> self(this);
    // The timer is not tied to the store: if the store is gone by then, the hold must still be
    // ended, once for the one begun.
    Scheduler::shared().after(1.5, [self, accepted] {
        if (self)
            self->releaseHoldWhenIdle(accepted);
        else
            ShellServices::shared().endSharing();
    });
}

// Looks again every 0.25 s while jobs are busy, then ends the hold. With nothing to convert, an
// accepted panel releases it after 1.5 + 2.0 = 3.5 s and a cancelled one after 1.5 s.
void FilesStore::releaseHoldWhenIdle(bool accepted)
{
    QPointer<FilesStore> self(this);
    if (isBusy()) {
        Scheduler::shared().after(0.25, [self, accepted] {
            if (self)
                self->releaseHoldWhenIdle(accepted);
            else
                ShellServices::shared().endSharing();
        });
        return;
    }
    if (accepted) {
        Scheduler::shared().after(2.0, [] { ShellServices::shared().endSharing(); });
        return;
    }
    ShellServices::shared().endSharing();
}

} // namespace tindral
