/*
 * Listens for udev events of the given subsystems and emits deviceChanged() with the subsystem and
 * device name. The constructor builds the chain of context, monitor and socket notifier; if a step
 * fails it stops early, and isListening() stays false because the notifier is created last.
 */
#include "UdevMonitor.h"

#include <QSocketNotifier>
#include <libudev.h>

namespace tindral {

struct UdevMonitor::Handles {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;
    ~Handles()
    {
        // The notifier goes first, since it watches a descriptor that the monitor owns.
        delete notifier;
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

UdevMonitor::UdevMonitor(const char* source, const QList<QByteArray>& subsystems, QObject* parent)
    : QObject(parent), m_handles(std::make_unique<Handles>())
{
    Handles& h = *m_handles;
    h.context = udev_new();
    if (h.context)
        h.monitor = udev_monitor_new_from_netlink(h.context, source);
    if (!h.monitor)
        return;
    for (const QByteArray& subsystem : subsystems) {
        if (udev_monitor_filter_add_match_subsystem_devtype(h.monitor, subsystem.constData(), nullptr) < 0)
            return;
    }
    if (udev_monitor_enable_receiving(h.monitor) < 0)
        return;
    h.notifier = new QSocketNotifier(udev_monitor_get_fd(h.monitor), QSocketNotifier::Read);
    udev_monitor* monitor = h.monitor;
    connect(h.notifier, &QSocketNotifier::activated, this, [this, monitor] {
        // Reads until nothing is queued, as one activation can stand for several events.
        while (udev_device* d = udev_monitor_receive_device(monitor)) {
            // Both strings belong to the device, so they are copied before it is released.
            const QByteArray subsystem(udev_device_get_subsystem(d));
            const QByteArray name(udev_device_get_sysname(d));
            udev_device_unref(d);
            emit deviceChanged(subsystem, name);
        }
    });
}

UdevMonitor::~UdevMonitor() = default;

bool UdevMonitor::isListening() const
{
    return m_handles->notifier != nullptr;
}

} // namespace tindral
