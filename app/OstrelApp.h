#pragma once

#include "settings/UpdateController.h"

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

namespace tindral {

// Build identity compiled in by CMake.
QString buildVersion();
QString shortVersion();

// Starts a fresh instance of Tindral and ends this one.
void relaunchApp();

// The application object: registers the fonts, makes the update controller and hands it
// to the settings window, and shows the tray icon (the status-bar item) with its menu
// while "menubarIcon" is on.
class OstrelApp : public QObject {
    Q_OBJECT
public:
    explicit OstrelApp(QObject* parent = nullptr);
    ~OstrelApp() override;

    UpdateController* updaterController() const { return m_updater.get(); }
    QMenu* menu() const { return m_menu.get(); }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }

    // The 18 by 18 logo: the bundled "TindralLogo" image, or an empty one.
    static QIcon logo();

private:
    void buildMenu();

    std::unique_ptr<UpdateController> m_updater;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    bool m_toldNoTray = false;
};

} // namespace tindral
