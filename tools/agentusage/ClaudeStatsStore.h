#pragma once

// The state behind the coding-agent usage page: whether the agent's folder can be read, the
// latest snapshot of it, the scans while the page shows (every 5 s) and the page's outward
// actions (the folder picker, showing the logs, opening the agent, the copyable summary).
// Lives on the main thread; the scans run on the scanner's own thread.

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"
#include "tools/agentusage/ClaudeModel.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace tindral {

class ClaudeLogScanner;

// Runs one scan somewhere and answers on the main thread.
class ClaudeScanService {
public:
    virtual ~ClaudeScanService() = default;
    virtual void scan(const QString& folder, const QString& settingsFile, const QDateTime& now,
                      std::function<void(std::optional<ClaudeSnapshot>)> done) = 0;
};

// The application's: one ClaudeLogScanner on a thread of its own, asked by a queued call and
// answering with a queued signal.
class ThreadedClaudeScanService : public QObject, public ClaudeScanService {
    Q_OBJECT
public:
    ThreadedClaudeScanService();
    ~ThreadedClaudeScanService() override;
    void scan(const QString& folder, const QString& settingsFile, const QDateTime& now,
              std::function<void(std::optional<ClaudeSnapshot>)> done) override;

private:
    QThread* m_thread = nullptr;
    ClaudeLogScanner* m_scanner = nullptr;
    quint64 m_nextTicket = 1;
    QHash<quint64, std::function<void(std::optional<ClaudeSnapshot>)>> m_waiting;
};

class ClaudeStatsStore : public QObject, public SharedInstance<ClaudeStatsStore> {
    Q_OBJECT
    Q_PROPERTY(Access access READ access NOTIFY accessChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(QDateTime lastScan READ lastScan NOTIFY lastScanChanged)
public:
    enum class Access { unknown, granted, needsFolder, notInstalled };
    Q_ENUM(Access)

    // A picked folder, or none when the picker was cancelled.
    using FolderPicker = std::function<void(const QString& startFolder, std::function<void(std::optional<QString>)> done)>;

    // `service` nullptr: the threaded scanner. `home` empty: the home folder of the password entry.
    explicit ClaudeStatsStore(std::unique_ptr<ClaudeScanService> service = nullptr, const QString& home = QString(),
                              QObject* parent = nullptr);
    ~ClaudeStatsStore() override;

    const ClaudeSnapshot& snapshot() const { return m_snapshot; }
    Access access() const { return m_access; }
    bool isScanning() const { return m_isScanning; }
    QDateTime lastScan() const { return m_lastScan.value_or(QDateTime()); }
    int visibleCount() const { return m_visibleCount; }
    bool isViewing() const { return m_timer.isActive(); }

    Q_INVOKABLE void beginViewing();
    Q_INVOKABLE void endViewing();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void showLogsInFinder();
    Q_INVOKABLE void openClaude();
    QString summaryText(ClaudeRange range) const;

    struct ResolvedFolder {
        QString path;
        bool securityScoped = false;
    };
    std::optional<ResolvedFolder> resolveFolder();

    QString homeFolder() const { return m_home; }
    QString claudeFolder() const;
    QString claudeJSONPath() const;
    QString projectsFolder() const;

    // Test seam: the folder picker (the application's is a file dialog above the notch).
    void setFolderPicker(FolderPicker picker) { m_picker = std::move(picker); }

    // The user's home folder from the password entry (getpwuid_r), else Qt's.
    static QString passwordHome();
    // The agent's web page, opened when its application is not installed.
    static QString webPage();

signals:
    void snapshotChanged();
    void accessChanged();
    void isScanningChanged();
    void lastScanChanged();

private:
    void setAccess(Access access);
    void finishScan(const ResolvedFolder& folder, const std::optional<ClaudeSnapshot>& result);
    static void pickWithDialog(const QString& startFolder, std::function<void(std::optional<QString>)> done);

    std::unique_ptr<ClaudeScanService> m_service;
    QString m_home;
    ClaudeSnapshot m_snapshot;
    Access m_access = Access::unknown;
    bool m_isScanning = false;
    std::optional<QDateTime> m_lastScan;
    ScheduledWork m_timer;
    int m_visibleCount = 0;
    FolderPicker m_picker;
};

} // namespace tindral
