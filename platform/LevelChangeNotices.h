#pragma once

#include "platform/SharedInstance.h"

#include <QDBusConnection>
#include <QObject>
#include <memory>

namespace tindral {

// Notices that the display brightness or the keyboard backlight may have been changed by
// someone else (the desktop's own keys, a settings panel, a command): the kernel announces
// changes of its backlight and LED devices through udev, and UPower sends the keyboard
// backlight's BrightnessChanged. Only the notice: the level is read by whoever listens.
class LevelChangeNotices : public QObject, public SharedInstance<LevelChangeNotices> {
    Q_OBJECT
public:
    explicit LevelChangeNotices(const QDBusConnection& systemBus = QDBusConnection::systemBus(), QObject* parent = nullptr);
    ~LevelChangeNotices() override;

signals:
    void displayBrightnessChanged();
    void keyboardBacklightChanged();

private:
};

} // namespace tindral
