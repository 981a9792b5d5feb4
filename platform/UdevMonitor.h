#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <memory>

namespace tindral {

// The kernel's device notices for some subsystems ("backlight", "leds", "power_supply"),
// read from a udev netlink socket on the main loop: one `deviceChanged` per notice. Where
// udev cannot be had, nothing is ever announced.
class UdevMonitor : public QObject {
    Q_OBJECT
public:
    // `source`: "kernel" (the kernel's own notices) or "udev" (after udev's rules ran).
    UdevMonitor(const char* source, const QList<QByteArray>& subsystems, QObject* parent = nullptr);
    ~UdevMonitor() override;
    bool isListening() const;

signals:
    void deviceChanged(const QByteArray& subsystem, const QByteArray& name);

private:
    struct Handles;
    std::unique_ptr<Handles> m_handles;
};

} // namespace tindral
