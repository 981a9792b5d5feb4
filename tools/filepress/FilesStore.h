#pragma once

#include "tools/filepress/PressEngine.h"
#include "tools/filepress/PressOptions.h"
#include "shell/ItemProvider.h"
#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QThreadPool>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace tindral {

class FilesStore;

// The press queue as a list for the page: one row per job, in queue order, with the texts
// and colours of its row (FilesPageText) as roles.
class FileJobsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1, NameRole, ExtRole, StateRole, ProgressRole, BusyRole, FinishedRole, FailedRole,
        ProgressTextRole, StatusTextRole, SavingTextRole, BadgeColorRole, BadgeLabelRole, ResultUrlRole,
    };
    explicit FileJobsModel(FilesStore* store);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    friend class FilesStore;
    FilesStore* m_store;
};

// The file press: its queue of jobs, the options of the next conversions, the folder results
// are copied to, and the worker that converts the queued jobs in list order, several at once
// (up to the processors less one, at least one), each on a thread of the press's own pool.
// Outcomes are published in the order the conversions started, so a job never settles before
// the one above it. Main thread only; conversions report back by queued calls.
class FilesStore : public QObject, public SharedInstance<FilesStore> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the shared store")
    Q_PROPERTY(int jobCount READ jobCount NOTIFY jobsChanged)
    Q_PROPERTY(tindral::FileJobsModel* jobsModel READ jobsModel CONSTANT)
    Q_PROPERTY(QString format READ formatName WRITE setFormatName NOTIFY optionsChanged)
    Q_PROPERTY(double quality READ quality WRITE setQuality NOTIFY optionsChanged)
    Q_PROPERTY(int resizeIndex READ resizeIndex WRITE setResizeIndex NOTIFY optionsChanged)
    Q_PROPERTY(bool stripMetadata READ stripMetadata WRITE setStripMetadata NOTIFY optionsChanged)
    Q_PROPERTY(QString destinationName READ destinationNameText NOTIFY destinationChanged)
    Q_PROPERTY(bool hasDestination READ hasDestinationName NOTIFY destinationChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY jobsChanged)
    Q_PROPERTY(int finishedCount READ finishedCount NOTIFY jobsChanged)
    Q_PROPERTY(int outdatedCount READ outdatedCount NOTIFY jobsChanged)
    Q_PROPERTY(double overallProgress READ overallProgress NOTIFY jobsChanged)
public:
    // What runs one conversion: the engine on the thread pool by default; tests give a fake.
    // The progress callback may be called from any thread.
    using Converter = std::function<QFuture<press::ConvertResult>(const press::ConvertRequest&, press::Progress)>;
    // What shows an open panel: kind, then the answer (accepted, chosen files).
    enum class Panel { addFiles, destination };
    using PanelPresenter = std::function<void(Panel, std::function<void(bool, const QList<QUrl>&)>)>;

    // `root`: the working folder (the cache's "FilePress" in the application).
    explicit FilesStore(QObject* parent = nullptr, const QString& root = QString());
    ~FilesStore() override;
    static FilesStore* createShared();

    void setConverter(Converter converter) { m_converter = std::move(converter); }
    // How many conversions run at once: by default the processors this process may use less
    // one, at least one.
    int maxConversions() const { return m_maxConversions; }
    void setMaxConversions(int count);
    static int defaultMaxConversions();
    // The memory the conversions running at once may take together, in bytes; one always
    // runs, whatever it takes. By default a sixteenth of the computer's memory, at most
    // 800 MB (a batch then stays under a gigabyte with the rest of the application).
    qint64 memoryBudget() const { return m_memoryBudget; }
    void setMemoryBudget(qint64 bytes);
    static qint64 defaultMemoryBudget();
    // The budget on a computer of `ram` bytes.
    static qint64 memoryBudgetFor(qint64 ram);
    static constexpr qint64 maxMemoryBudget = 800LL * 1000 * 1000;
    // What converting a picture of `pixels` to `format` takes at its height, in bytes: the
    // decoded picture and the encoder's own (HEVC's is several times the picture).
    static qint64 conversionMemory(qint64 pixels, PressFormat format);
    // How many pictures of `pixels` convert to `format` at once within `budget` bytes and
    // `most` conversions (the slots): at least one, at most the slots.
    static int conversionsAtOnce(qint64 budget, qint64 pixels, PressFormat format, int most);
    void setPanelPresenter(PanelPresenter presenter) { m_presenter = std::move(presenter); }

    const QList<FileJob>& jobs() const { return m_jobs; }
    int jobCount() const { return int(m_jobs.size()); }
    FileJobsModel* jobsModel() { return &m_model; }
    QString root() const { return m_root; }

    PressFormat format() const { return m_format; }
    void setFormat(PressFormat format);
    double quality() const { return m_quality; }
    void setQuality(double quality);
    PressResize resize() const { return m_resize; }
    void setResize(PressResize resize);
    bool stripMetadata() const { return m_stripMetadata; }
    void setStripMetadata(bool strip);
    QString formatName() const;
    void setFormatName(const QString& raw);
    int resizeIndex() const;
    void setResizeIndex(int index);

    std::optional<QString> destinationName() const { return m_destinationName; }
    QString destinationNameText() const { return m_destinationName.value_or(QString()); }
    bool hasDestinationName() const { return m_destinationName.has_value(); }

    // Derived values.
    PressOptions options() const { return {m_format, m_quality, m_resize, m_stripMetadata}; }
    bool isBusy() const;
    std::optional<FileJob> activeJob() const;
    int finishedCount() const;
    qint64 bytesSaved() const;
    int outdatedCount() const;
    double overallProgress() const;
    Q_INVOKABLE bool hasSettledJob() const;

    // Adds the local files among dropped items.
    void addProviders(const QList<ItemProvider>& providers);
    Q_INVOKABLE void addUrls(const QList<QUrl>& urls) { addFiles(urls); }
    // Copies each regular file into the working folder and queues it; anything else is skipped.
    void addFiles(const QList<QUrl>& urls);
    Q_INVOKABLE void reapplySettings();
    void retry(const QUuid& id);
    void remove(const QUuid& id);
    Q_INVOKABLE void retryJob(const QString& id) { retry(QUuid(id)); }
    Q_INVOKABLE void removeJob(const QString& id) { remove(QUuid(id)); }
    Q_INVOKABLE void clearFinished();
    Q_INVOKABLE void clearAll();

    // Destination and panels.
    Q_INVOKABLE void browseFiles();
    Q_INVOKABLE void chooseDestination();
    Q_INVOKABLE void stopSavingCopies();
    Q_INVOKABLE void showResultsInFolder();
    Q_INVOKABLE void showJobResults(const QString& id);
    Q_INVOKABLE void openJobResult(const QString& id);
    // Drags a finished job's result files out (as files, copied) from `source`'s window; the
    // drag belongs to the window, so it outlives the page when the panel closes meanwhile.
    Q_INVOKABLE void dragJobResults(const QString& id, QQuickItem* source);
    // The drag's data: the files as a uri-list.
    static QMimeData* resultsMimeData(const QStringList& files);
    // Sets the destination to `folder` (the destination panel's answer) and saves what waits.
    void setDestination(const QUrl& folder);
    // Copies `outputs` into the destination folder under free names; the copies made.
    QStringList saveOutputs(const QStringList& outputs);
    // The first free name for `name` in `folder`: "photo.jpg", "photo 2.jpg", "photo 3.jpg".
    static QString uniqueDestinationPath(const QString& folder, const QString& name);
    // Ends a panel: the answer's action at once, then the hold on the notch lets go 1.5 s
    // later, after the busy jobs, and 2 s after them when the panel was accepted.
    void panelDidEnd(bool accepted, std::function<void()> action);

    // Whether the worker runs now (for the tests). In flight: conversions not yet returned,
    // those told to stop included.
    bool workerRunning() const { return m_workerGeneration != 0; }
    int conversionsInFlight() const { return m_inFlight; }
    int conversionsEnded() const { return m_ended; }

    static QString progressText(double progress);

signals:
    void jobsChanged();
    void optionsChanged();
    void destinationChanged();
    // A batch ended (the last busy job settled).
    void batchFinished();

private:
    friend class FileJobsModel;
    // A conversion started by the current worker, in start order: running, or returned and
    // waiting for those above it to be published.
    struct Conversion {
        QUuid id;
        std::shared_ptr<std::atomic<bool>> stop;
        std::optional<press::ConvertResult> result;
    };
    void startWorker();
    // Starts queued jobs, first in list order, while a conversion slot is free; ends the
    // worker when nothing is queued or converting.
    void fillSlots();
    void runJob(int index, qint64 memory);
    // The memory the job's conversion is expected to take (its picture's size read from the
    // file's header; 12 megapixels where the header tells nothing).
    qint64 expectedMemory(const FileJob& job) const;
    void conversionReturned(std::shared_ptr<std::atomic<bool>> stop, press::ConvertResult result);
    // After the run's pause, records every returned conversion at the head of the order.
    void publishReady();
    // Tells the conversion of `id` (if one runs) to stop and drops it from the order.
    void stopConversion(const QUuid& id);
    void record(const QUuid& id, const press::ConvertResult& result);
    void reportProgress(const QUuid& id, double value);
    void removeWorkFolder(const QUuid& id);
    void removeInFolder(const QString& sourcePath);
    // Deletes `path` with everything in it only when it lies inside root/in or root/out.
    bool removeTreeInside(const QString& path) const;
    std::optional<QUrl> resolveDestination();
    void presentPanel(Panel panel, std::function<void(const QList<QUrl>&)> onAccept);
    void releaseHoldWhenIdle(bool accepted);
    void jobChanged(int index);
    void setJobs(std::function<void()> change);

    QString m_root;
    QList<FileJob> m_jobs;
    FileJobsModel m_model;
    PressFormat m_format;
    double m_quality;
    PressResize m_resize;
    bool m_stripMetadata;
    std::optional<QString> m_destinationName;
    Converter m_converter;
    PanelPresenter m_presenter;
    // The running worker's token (0: none). Cancelling makes a new token, so a cancelled
    // worker that ends later never clears the handle of the one that replaced it.
    quint64 m_workerGeneration = 0;
    quint64 m_nextGeneration = 0;
    int m_inFlight = 0;
    int m_ended = 0;
    int m_maxConversions;
    qint64 m_memoryBudget;
    QList<Conversion> m_order;
    // The expected memory of each conversion not yet returned (stopped ones too), by its stop
    // flag, and their sum.
    QHash<const std::atomic<bool>*, qint64> m_memory;
    qint64 m_memoryInUse = 0;
    bool m_publishWaiting = false;
    ScheduledWork m_pause;
    // Last: destroyed first, it waits for the conversions still running (told to stop).
    QThreadPool m_pool;
};

} // namespace tindral
