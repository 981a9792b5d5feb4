/*
 * Samples the power draw on a timer and adds it up into one record per local clock hour, from
 * which the averages, the comparison with yesterday and the peak window are computed. A record
 * holds watt-seconds and the seconds they cover, so its average is their quotient. Starting loads
 * the file, takes a sample and sets the timer. Later samples extend the last record or append a
 * new one, and save once the save interval has passed; another save runs when the application is
 * about to quit.
 */
#include "PowerHistory.h"

#include "platform/JsonFile.h"
#include "platform/Paths.h"
#include "platform/PowerMonitor.h"

#include <QCoreApplication>
#include <utility>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

namespace tindral {

namespace {

PowerHistory* s_override = nullptr;

// Rounds down in local time but returns UTC: in a zone 5.5 hours ahead, 05:20 UTC is 10:50 local,
// so the hour starts at 10:00 local, which is 04:30 UTC.
QDateTime hourStart(const QDateTime& t)
{
    const QDateTime local = t.toLocalTime();
    return QDateTime(local.date(), QTime(local.time().hour(), 0)).toUTC();
}

} // namespace

PowerHistory& PowerHistory::shared()
{
    if (s_override)
        return *s_override;
    static PowerHistory* history = new PowerHistory();
    return *history;
}

// The pointer is not owned, so it must be replaced before its object is destroyed; null brings
// back the built-in instance.
void PowerHistory::setShared(PowerHistory* history)
{
    s_override = history;
}

// Gives a value only while discharging at a finite rate above 0, so by default other times add
// nothing to the hours.
std::optional<double> PowerHistory::systemPower(PowerMonitor& monitor)
{
    const PowerReading r = monitor.read();
    if (r.status != PowerReading::Status::ok || !r.info.isDischarging)
        return std::nullopt;
    const double w = r.info.energyRate;
    return std::isfinite(w) && w > 0 ? std::optional<double>(w) : std::nullopt;
}

PowerHistory::PowerHistory(QString path, Reading reading, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_reading(std::move(reading))
{
    if (m_path.isEmpty())
        m_path = paths::feature(QStringLiteral("Power")) + QStringLiteral("/history.json");
    if (!m_reading)
        m_reading = [] { return systemPower(PowerMonitor::shared()); };
    m_lastSave = Scheduler::shared().continuousNow();
}

PowerHistory::~PowerHistory()
{
    m_timer.cancel();
}

QByteArray PowerHistory::encode(const QList<PowerHour>& hours)
{
    QJsonArray array;
    for (const PowerHour& h : hours)
        array.append(QJsonObject{{QStringLiteral("start"), h.start.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"))},
                                 {QStringLiteral("wattSeconds"), h.wattSeconds},
                                 {QStringLiteral("seconds"), h.seconds}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<PowerHour>> PowerHistory::decode(const QByteArray& bytes)
{
    static const QRegularExpression wholeSecondUtc(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<PowerHour> out;
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        const QJsonValue start = o.value(QLatin1String("start")), ws = o.value(QLatin1String("wattSeconds")),
                         s = o.value(QLatin1String("seconds"));
        if (!v.isObject() || !start.isString() || !ws.isDouble() || !s.isDouble())
            return std::nullopt;
        const QString text = start.toString();
        // Accepts the form that encode writes; fractional seconds or an offset such as +02:00
        // reject the whole file.
        if (!wholeSecondUtc.match(text).hasMatch())
            return std::nullopt;
        QDateTime at = QDateTime::fromString(text.chopped(1), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!at.isValid())
            return std::nullopt;
        at.setTimeSpec(Qt::UTC);
        out.append({at, ws.toDouble(), s.toDouble()});
    }
    return out;
}

void PowerHistory::load()
{
    if (!m_path.isEmpty() && !std::exchange(m_temporariesTidied, true))
        json::tidyTemporaries(m_path);
    QFile f(m_path);
    if (!f.exists())
        return;
    std::optional<QList<PowerHour>> hours;
    if (f.open(QIODevice::ReadOnly))
        hours = decode(f.readAll());
    f.close();
    if (!hours) {
        // Decoded as a whole or not at all; what could not be read is kept aside, never
        // written over by the next save.
        json::setAside(m_path);
        return;
    }
    // Trimming drops records from the front and sample extends only the last one, so the newest
    // hour must come last.
    std::stable_sort(hours->begin(), hours->end(), [](const PowerHour& a, const PowerHour& b) { return a.start < b.start; });
    if (hours->size() > maxHours)
        *hours = hours->mid(hours->size() - maxHours);
    m_hours = *hours;
    emit hoursChanged();
}

void PowerHistory::start()
{
    if (m_timer.isActive())
        return;
    // Loading replaces the record list, so it must run before the first sample adds to it, or that
    // sample could be lost.
    load();
    sample();
    scheduleTimer();
    if (!m_quitConnected && QCoreApplication::instance()) {
        m_quitConnected = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &PowerHistory::save);
    }
}

void PowerHistory::scheduleTimer()
{
    // The period is read only here, so the timer is replaced whenever the number of live viewers
    // changes.
    m_timer.cancel();
    const double period = currentPeriod();
    m_timer = Scheduler::shared().every(period, period * 0.2, this, [this] { sample(); });
}

void PowerHistory::addLiveViewer()
{
    ++m_liveViewers;
    if (isStarted()) {
        sample();
        scheduleTimer();
    }
}

void PowerHistory::removeLiveViewer()
{
    m_liveViewers = std::max(m_liveViewers - 1, 0);
    if (isStarted())
        scheduleTimer();
}

// Credits the current reading to the whole time since the previous sample: 12 W after 30 s adds
// 360 watt-seconds and 30 seconds, and after a ten-minute gap 1440 and 120. The first sample has
// nothing to measure from and only sets the starting time.
void PowerHistory::sample()
{
    Scheduler& scheduler = Scheduler::shared();
    const QDateTime now = scheduler.wallNow();
    const double at = scheduler.continuousNow();
    std::optional<double> reading = m_reading();
    if (reading && !std::isfinite(*reading))
        reading.reset();
    if (reading != m_currentWatts) {
        m_currentWatts = reading;
        emit currentWattsChanged();
    }
    // Elapsed time by the wall clock, so a clock set back records nothing; capped at 120 s so
    // a sleep or a stall never credits more.
    double elapsed = 0;
    if (m_lastSampleWall)
        elapsed = std::min(double(m_lastSampleWall->msecsTo(now)) / 1000.0, maxCredit);
    // Moved on even without a reading, so the time that passed without one is not credited to the
    // next.
    m_lastSampleWall = now;
    m_lastSample = at;
    if (!reading || !(elapsed > 0))
        return;
    // The whole interval goes to the hour in which it ends: samples at 13:59:50 and 14:00:20 put
    // 30 s into 14:00.
    const QDateTime start = hourStart(now);
    if (!m_hours.isEmpty() && m_hours.last().start == start) {
        m_hours.last().wattSeconds += *reading * elapsed;
        m_hours.last().seconds += elapsed;
    } else {
        m_hours.append({start, *reading * elapsed, elapsed});
        while (m_hours.size() > maxHours)
            m_hours.removeFirst();
    }
    emit hoursChanged();
    if (at - m_lastSave >= saveInterval)
        save();
}

void PowerHistory::save()
{
    m_lastSave = Scheduler::shared().continuousNow();
    json::writeAtomic(m_path, encode(m_hours));
}

// Weights by time: 10 W over 3600 s and 20 W over 1200 s give 60000 / 4800 = 12.5 W, not 15. A
// record belongs to the range by its start alone and counts whole; the end is exclusive.
std::optional<double> PowerHistory::averageWatts(const QDateTime& from, const QDateTime& to, double minimumSeconds) const
{
    double ws = 0, s = 0;
    for (const PowerHour& h : m_hours)
        if (h.start >= from && h.start < to) {
            ws += h.wattSeconds;
            s += h.seconds;
        }
    if (s < minimumSeconds || !(s > 0))
        return std::nullopt;
    return ws / s;
}

std::optional<double> PowerHistory::changeVersusYesterday(const QDateTime& now) const
{
    const QDateTime local = now.toLocalTime();
    const QDateTime todayStart = local.date().startOfDay();
    const QDateTime yesterdayStart = local.date().addDays(-1).startOfDay();
    const QDateTime sameTimeYesterday = local.addDays(-1);
    if (!todayStart.isValid() || !yesterdayStart.isValid() || !sameTimeYesterday.isValid())
        return std::nullopt;
    // The extra second lets in a record that starts exactly now, since the end is exclusive. Each
    // day needs at least 1800 s of data.
    const auto today = averageWatts(todayStart, now.addSecs(1), 1800);
    if (!today)
        return std::nullopt;
    const auto yesterday = averageWatts(yesterdayStart, sameTimeYesterday, 1800);
    if (!yesterday || !(*yesterday > 0))
        return std::nullopt;
    // A fraction: 12 W today against 10 W yesterday gives 0.2.
    return *today / *yesterday - 1;
}

// Finds the two-hour window with the highest average over the last seven days and returns its
// first local hour; window 23 joins hours 23 and 0. If only hours 18 and 19 have data, 3600 s each
// at 20 W and 10 W, window 17 averages 20 W and window 18 only 15 W, so the result is 17.
std::optional<int> PowerHistory::peakWindowStart(const QDateTime& now) const
{
    std::array<double, 24> ws{}, s{};
    const QDateTime since = now.addSecs(-604800);
    for (const PowerHour& h : m_hours)
        if (h.start >= since) {
            const int hour = h.start.toLocalTime().time().hour();
            ws[hour] += h.wattSeconds;
            s[hour] += h.seconds;
        }
    std::optional<int> best;
    double bestAverage = 0;
    for (int h = 0; h < 24; ++h) {
        const int next = (h + 1) % 24;
        const double seconds = s[h] + s[next];
        // Skips windows with little data, which also rules out a division by zero.
        if (seconds < 600)
            continue;
        const double average = (ws[h] + ws[next]) / seconds;
        if (!best || average > bestAverage) {
            best = h;
            bestAverage = average;
        }
    }
    return best;
}

} // namespace tindral
