/*
 * Turns three outside notices, two D-Bus signals of UPower and the kernel's device events, into
 * the class's two parameterless signals, which carry no level.
 */
#include "LevelChangeNotices.h"

#include "UdevMonitor.h"

namespace tindral {

LevelChangeNotices::LevelChangeNotices(const QDBusConnection& systemBus, QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus(systemBus);
    // The D-Bus arguments are dropped, as the target signal takes none; if both signals arrive for
    // one change, listeners are told twice.
    for (const char* signal : {"BrightnessChanged", "BrightnessChangedWithSource"})
        bus.connect(QStringLiteral("org.freedesktop.UPower"), QStringLiteral("/org/freedesktop/UPower/KbdBacklight"),
                    QStringLiteral("org.freedesktop.UPower.KbdBacklight"), QLatin1String(signal), this,
                    SIGNAL(keyboardBacklightChanged()));

    auto* devices = new UdevMonitor("kernel", {"backlight", "leds"}, this);
    connect(devices, &UdevMonitor::deviceChanged, this, [this](const QByteArray& subsystem, const QByteArray& name) {
        // The "leds" subsystem covers other lights too: "tpacpi::kbd_backlight" passes the name
        // test, "input3::capslock" is ignored.
        if (subsystem == "backlight")
            emit displayBrightnessChanged();
        else if (name.contains("kbd_backlight"))
            emit keyboardBacklightChanged();
    });
}

LevelChangeNotices::~LevelChangeNotices() = default;

} // namespace tindral
