/*
 * Compares successive battery records and delivers the differences to observers at a steady pace.
 * A notice from the power monitor runs refreshBatteryState(), which reads a record, passes it
 * through diff() and queues the events; drainEventQueue() hands them out through the scheduler.
 * m_isProcessing keeps one delivery pending at a time, and m_previous is the record the next
 * notice is compared with.
 */
#include "BatteryActivityManager.h"

#include "platform/Diagnostics.h"

#include <cmath>

namespace tindral {

using Event = BatteryActivityManager::BatteryEvent;

namespace {

// Floats compare exactly; a value that is not a number always counts as changed.
bool differs(float a, float b)
{
    // A value that stays not-a-number therefore yields an event at every refresh.
    return std::isnan(a) || std::isnan(b) || a != b;
}

} // namespace

BatteryActivityManager::BatteryActivityManager(PowerMonitor* monitor, QObject* parent)
    : QObject(parent), m_monitor(monitor ? monitor : &PowerMonitor::shared())
{
    connect(m_monitor, &PowerMonitor::changed, this, &BatteryActivityManager::refreshBatteryState);
}

BatteryActivityManager::~BatteryActivityManager()
{
    // Drops the delivery still pending when the manager goes away.
    m_delivery.cancel();
}

std::optional<BatteryInfo> BatteryActivityManager::readBatteryInfo()
{
    if (!m_monitor)
        return std::nullopt;
    const PowerReading r = m_monitor->read();
    switch (r.status) {
    case PowerReading::Status::ok:
        setHasBattery(true);
        return r.info;
    case PowerReading::Status::noBattery:
        setHasBattery(false);
        return std::nullopt;
    case PowerReading::Status::failed:
        // A failed read leaves m_hasBattery as it was, since it says nothing about whether a
        // battery exists.
        diag::warning(QStringLiteral("Error: Battery information unavailable - ") + r.error);
        return std::nullopt;
    }
    return std::nullopt;
}

void BatteryActivityManager::setHasBattery(bool has)
{
    // The flag starts as false, so the first successful read signals a change while a machine
    // without a battery signals none.
    if (has == m_hasBattery)
        return;
    m_hasBattery = has;
    emit hasBatteryChanged();
}

int BatteryActivityManager::addEventObserver(Observer observer)
{
    m_observers.push_back(std::move(observer));
    return int(m_observers.size()) - 1;
}

void BatteryActivityManager::removeEventObserver(int handle)
{
    if (handle < 0 || handle >= int(m_observers.size()))
        return;
    m_observers.erase(m_observers.begin() + handle);
}

std::vector<Event> BatteryActivityManager::diff(const std::optional<BatteryInfo>& previous, const BatteryInfo& c)
{
    // With nothing to compare, all six values are reported, so observers learn the full starting
    // state.
    if (!previous)
        return {Event::powerSource(c.isPluggedIn), Event::level(c.currentCapacity), Event::charging(c.isCharging),
                Event::lowPower(c.isInLowPowerMode), Event::timeToFull(c.timeToFullCharge),
                Event::maxCapacity(c.maxCapacity)};
    const BatteryInfo& p = *previous;
    std::vector<Event> out;
    if (p.isPluggedIn != c.isPluggedIn)
        out.push_back(Event::powerSource(c.isPluggedIn));
    if (differs(p.currentCapacity, c.currentCapacity))
        out.push_back(Event::level(c.currentCapacity));
    if (p.isCharging != c.isCharging)
        out.push_back(Event::charging(c.isCharging));
    if (p.isInLowPowerMode != c.isInLowPowerMode)
        out.push_back(Event::lowPower(c.isInLowPowerMode));
    if (p.timeToFullCharge != c.timeToFullCharge)
        out.push_back(Event::timeToFull(c.timeToFullCharge));
    if (differs(p.maxCapacity, c.maxCapacity))
        out.push_back(Event::maxCapacity(c.maxCapacity));
    return out;
}

void BatteryActivityManager::refreshBatteryState()
{
    const std::optional<BatteryInfo> current = readBatteryInfo();
    // A failed read (or no battery) is no news: the previous record stays, nothing queued.
    if (!current)
        return;
    for (const Event& e : diff(m_previous, *current)) {
        // The first event goes straight to the scheduler and the rest wait. A first read queues
        // six: one is scheduled, five remain in the queue, and the last arrives about six seconds
        // later.
        m_queue.push_back(e);
        drainEventQueue();
    }
    m_previous = current;
}

void BatteryActivityManager::drainEventQueue()
{
    // Safe to call after each push: while a delivery is pending it returns, and the delivery
    // itself calls it again when done.
    if (m_isProcessing || m_queue.empty())
        return;
    m_isProcessing = true;
    const Event event = m_queue.front();
    m_queue.pop_front();
    QPointer<BatteryActivityManager> self(this);
    m_delivery = Scheduler::shared().after(1.0, [self, event] {
        if (!self)
            return;
        // The observers as the list is now, in order.
        const std::vector<Observer> observers = self->m_observers;
        // Iterating over a copy lets an observer add or remove observers during the call; such a
        // change counts from the next event.
        for (const Observer& o : observers)
            if (o)
                o(event);
        // An observer may have deleted the manager, so the pointer is checked again before its
        // members are touched.
        if (!self)
            return;
        self->m_isProcessing = false;
        self->drainEventQueue();
    });
}

} // namespace tindral
