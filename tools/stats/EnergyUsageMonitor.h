#pragma once

#include "platform/Scheduler.h"
#include "platform/SharedInstance.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

// One row of the helper's list of the processes that draw the most energy. Display data
// only: the name and path are outside text, the pid only finds a window.
struct EnergyConsumer {
    QString name;
    QString path;
    qint64 pid = 0;
    double watts = 0;   // average power over the helper's interval
    double cpu = 0;     // processor time over the same interval, percent of one core
    bool operator==(const EnergyConsumer&) const = default;
};

// The applications that draw the most energy, asked of the helper while watched: one
// request, its reply, 3 s, the next request. start()/stop() are counted; stop() by the last
// watcher ends the loop and a reply that arrives after it is dropped. The published list is
// kept across stops.
class EnergyUsageMonitor : public QObject, public SharedInstance<EnergyUsageMonitor> {
    Q_OBJECT
public:
    using Fetch = std::function<void(qint64 limit, std::function<void(std::optional<QByteArray>)> reply)>;

    // `fetch` asks the helper (none: the shell's topEnergyConsumers hook).
    explicit EnergyUsageMonitor(Fetch fetch = {}, QObject* parent = nullptr);
    ~EnergyUsageMonitor() override;

    void start();
    void stop();

    const QList<EnergyConsumer>& consumers() const { return m_consumers; }
    bool available() const { return m_available; }
    bool loaded() const { return m_loaded; }
    int clients() const { return m_clients; }
    bool isPolling() const { return m_polling; }

    // The reply's rows: a JSON array of objects with the five keys of the right types, at
    // most `limit` rows kept; none when anything is missing or of another type.
    static std::optional<QList<EnergyConsumer>> decode(const QByteArray& json, int maxRows = limit);

    static constexpr int limit = 6;
    static constexpr double period = 3;

signals:
    void consumersChanged();
    void stateChanged();   // available or loaded

private:
    void refresh();
    void received(quint64 generation, std::optional<QByteArray> bytes);

    Fetch m_fetch;
    QList<EnergyConsumer> m_consumers;
    bool m_available = false;
    bool m_loaded = false;
    int m_clients = 0;
    bool m_polling = false;
    quint64 m_generation = 0;   // a stop starts a new one; replies of an old one are dropped
    ScheduledWork m_sleep;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace tindral
