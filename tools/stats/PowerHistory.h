#pragma once

#include "platform/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace tindral {

class PowerMonitor;

// One clock hour of power samples.
struct PowerHour {
    QDateTime start;          // the start of the local clock hour
    double wattSeconds = 0;   // energy drawn in the sampled part of the hour
    double seconds = 0;       // seconds of the hour covered by samples
    bool operator==(const PowerHour&) const = default;
};

// The machine's power draw by clock hour for the last eight days, from launch on. The whole
// machine's draw is the battery's energy rate while it discharges; on mains there is no
// reading and nothing is recorded. Samples every 60 s, every 3 s while a live view shows it
// (`addLiveViewer`). Kept in "history.json" of the data folder "Tindral/Power": a JSON array
// of {"start": "2026-03-14T09:00:00Z", "wattSeconds", "seconds"}, read as a whole (one bad
// entry refuses the file, which is then set aside before anything is written); saved at most
// every 300 s while it records, and when the application quits.
class PowerHistory : public QObject {
    Q_OBJECT
public:
    using Reading = std::function<std::optional<double>()>;

    static PowerHistory& shared();
    static void setShared(PowerHistory* history);

    // `path`: the file (empty: the data folder's); `reading`: the power now in watts (none:
    // from the shared power monitor).
    explicit PowerHistory(QString path = {}, Reading reading = {}, QObject* parent = nullptr);
    ~PowerHistory() override;

    // Loads the file, samples, starts the timer and saves at quit; later calls do nothing.
    void start();
    bool isStarted() const { return m_timer.isActive(); }
    void sample();
    void scheduleTimer();
    void save();

    // Live views: one more or one less (never below 0); a started history samples at once
    // and shortens or lengthens its period.
    void addLiveViewer();
    void removeLiveViewer();
    int liveViewers() const { return m_liveViewers; }
    double currentPeriod() const { return m_liveViewers > 0 ? 3 : 60; }

    const QList<PowerHour>& hours() const { return m_hours; }
    std::optional<double> currentWatts() const { return m_currentWatts; }
    QString path() const { return m_path; }

    // The average over the hours starting in [from, to); none below `minimumSeconds` of samples.
    std::optional<double> averageWatts(const QDateTime& from, const QDateTime& to, double minimumSeconds) const;
    // Today's average so far over yesterday's up to the same time, minus 1; none without
    // 30 minutes of samples on either side or a yesterday of 0.
    std::optional<double> changeVersusYesterday(const QDateTime& now) const;
    // The hour of day that starts the busiest two-hour window of the last seven days (at least
    // 600 s of samples; the earliest wins a tie).
    std::optional<int> peakWindowStart(const QDateTime& now) const;

    // The file's form: whole seconds in UTC, "Z" ("2026-03-14T09:00:00Z"), read strictly.
    static QByteArray encode(const QList<PowerHour>& hours);
    static std::optional<QList<PowerHour>> decode(const QByteArray& bytes);

    static constexpr int maxHours = 192;
    static constexpr double maxCredit = 120;
    static constexpr double saveInterval = 300;

    // The power reading the application uses: the battery's energy rate while discharging.
    static std::optional<double> systemPower(PowerMonitor& monitor);

signals:
    void hoursChanged();
    void currentWattsChanged();

private:
    void load();

    QString m_path;
    Reading m_reading;
    QList<PowerHour> m_hours;
    std::optional<double> m_currentWatts;
    ScheduledWork m_timer;
    int m_liveViewers = 0;
    std::optional<double> m_lastSample;   // continuous clock
    std::optional<QDateTime> m_lastSampleWall;
    double m_lastSave = 0;                // continuous clock
    bool m_quitConnected = false;
    bool m_temporariesTidied = false;   // at the first load only: no write of ours is under way then
};

} // namespace tindral
