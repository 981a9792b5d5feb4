/*
 * Asks for the top energy consumers in a loop while at least one client watches. A refresh sends
 * the request; received publishes the decoded reply and schedules the next refresh, so the loop
 * waits for a reply before it asks again. The generation number ties replies and timers to the run
 * that started them.
 */
#include "EnergyUsageMonitor.h"

#include "shell/ShellServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace tindral {

EnergyUsageMonitor::EnergyUsageMonitor(Fetch fetch, QObject* parent) : QObject(parent), m_fetch(std::move(fetch))
{
    if (!m_fetch)
        m_fetch = [](qint64 limit, std::function<void(std::optional<QByteArray>)> reply) {
            ShellServices::shared().topEnergyConsumers(limit, std::move(reply));
        };
}

EnergyUsageMonitor::~EnergyUsageMonitor()
{
    m_sleep.cancel();
}

std::optional<QList<EnergyConsumer>> EnergyUsageMonitor::decode(const QByteArray& json, int maxRows)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<EnergyConsumer> out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject())
            return std::nullopt;
        const QJsonObject o = v.toObject();
        const QJsonValue name = o.value(QLatin1String("name")), path = o.value(QLatin1String("path")),
                         pid = o.value(QLatin1String("pid")), watts = o.value(QLatin1String("watts")),
                         cpu = o.value(QLatin1String("cpu"));
        if (!name.isString() || !path.isString() || !pid.isDouble() || !watts.isDouble() || !cpu.isDouble())
            return std::nullopt;
        const double p = pid.toDouble();
        if (p != std::floor(p) || !std::isfinite(watts.toDouble()) || !std::isfinite(cpu.toDouble()))
            return std::nullopt;
        // Rows past maxRows are still checked above, so a bad seventh row rejects the whole reply.
        // The clamp keeps the pid within the range of qint64.
        if (out.size() < maxRows)
            out.append({name.toString(), path.toString(), qint64(std::clamp(p, -1e15, 1e15)), watts.toDouble(), cpu.toDouble()});
    }
    return out;
}

void EnergyUsageMonitor::start()
{
    ++m_clients;
    if (m_polling)
        return;
    m_polling = true;
    refresh();
}

void EnergyUsageMonitor::stop()
{
    // The lower bound keeps an unmatched stop from making the count negative.
    m_clients = std::max(m_clients - 1, 0);
    if (m_clients > 0 || !m_polling)
        return;
    m_polling = false;
    // After a quick stop and start, the old run's reply carries the old number, so it cannot start
    // a second loop beside the new one.
    ++m_generation;
    m_sleep.cancel();
}

void EnergyUsageMonitor::refresh()
{
    const quint64 generation = m_generation;
    // The reply may come after the monitor is destroyed; the weak pointer has expired by then.
    std::weak_ptr<int> alive = m_alive;
    m_fetch(limit, [this, alive, generation](std::optional<QByteArray> bytes) {
        if (!alive.expired())
            received(generation, std::move(bytes));
    });
}

void EnergyUsageMonitor::received(quint64 generation, std::optional<QByteArray> bytes)
{
    if (generation != m_generation || !m_polling)
        return;   // stopped meanwhile: a late reply changes nothing
    const std::optional<QList<EnergyConsumer>> list = bytes ? decode(*bytes) : std::nullopt;
    const bool stateChanges = !m_loaded || m_available != list.has_value();
    m_loaded = true;
    m_available = list.has_value();
    // A failed or undecodable reply makes the list unavailable but leaves the last rows in place.
    if (list && *list != m_consumers) {
        m_consumers = *list;
        emit consumersChanged();
    }
    if (stateChanges)
        emit stateChanged();
    m_sleep = Scheduler::shared().after(period, this, [this, generation] {
        // A slot of the signals above may have called stop before this timer existed to be
        // cancelled.
        if (generation == m_generation && m_polling)
            refresh();
    });
}

} // namespace tindral
