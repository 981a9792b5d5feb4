#include "LevelChangeNotices.h"

#include <QSocketNotifier>
#include <libudev.h>

namespace tindral {

struct LevelChangeNotices::Udev {
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;
    QSocketNotifier* notifier = nullptr;
    ~Udev()
    {
        delete notifier;
        if (monitor)
            udev_monitor_unref(monitor);
        if (context)
            udev_unref(context);
    }
};

LevelChangeNotices::LevelChangeNotices(const QDBusConnection& systemBus, QObject* parent)
    : QObject(parent), m_udev(std::make_unique<Udev>())
{
    QDBusConnection bus(systemBus);
    for (const char* signal : {"BrightnessChanged", "BrightnessChangedWithSource"})
        bus.connect(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower/KbdBacklight"),
                    QStringLiteral("org.freedesktop.UPower.KbdBacklight"), QLatin1String(signal), this,
                    SIGNAL(keyboardBacklightChanged()));

    Udev& u = *m_udev;
    u.context = udev_new();
    if (u.context)
        u.monitor = udev_monitor_new_from_netlink(u.context, "kernel");
    if (!u.monitor || udev_monitor_filter_add_match_subsystem_devtype(u.monitor, "backlight", nullptr) < 0
        || udev_monitor_filter_add_match_subsystem_devtype(u.monitor, "leds", nullptr) < 0
        || udev_monitor_enable_receiving(u.monitor) < 0)
        return;
    u.notifier = new QSocketNotifier(udev_monitor_get_fd(u.monitor), QSocketNotifier::Read);
    udev_monitor* monitor = u.monitor;
    connect(u.notifier, &QSocketNotifier::activated, this, [this, monitor] {
        while (udev_device* d = udev_monitor_receive_device(monitor)) {
            const char* subsystem = udev_device_get_subsystem(d);
            const char* name = udev_device_get_sysname(d);
            if (subsystem && qstrcmp(subsystem, "backlight") == 0)
                emit displayBrightnessChanged();
            else if (name && QByteArray(name).contains("kbd_backlight"))
                emit keyboardBacklightChanged();
            udev_device_unref(d);
        }
    });
}

LevelChangeNotices::~LevelChangeNotices() = default;

} // namespace tindral
