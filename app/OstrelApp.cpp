#include "OstrelApp.h"

#include "BuildInfo.h"
#include "shell/ShellSettings.h"
#include "platform/BackgroundFileWriter.h"
#include "platform/Diagnostics.h"
#include "platform/Scheduler.h"
#include "platform/SessionInstance.h"
#include "settings/CheckForUpdatesViewModel.h"
#include "settings/SettingsWindowController.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QProcess>

namespace tindral {

QString buildVersion()
{
    return QStringLiteral(TINDRAL_BUILD_VERSION);
}

QString shortVersion()
{
    return QStringLiteral(TINDRAL_SHORT_VERSION);
}

void relaunchApp()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty() || !QFile::exists(program))
        return;
    // The next instance must find the session's name free.
    if (SessionInstance* instance = SessionInstance::current())
        instance->release();
    // And the settings it reads written.
    BackgroundFileWriter::shared().wait();
    QProcess::startDetached(program, {});
    QCoreApplication::quit();
}

QIcon OstrelApp::logo()
{
    static const QIcon icon = [] {
        for (const char* path : {":/resources/images/TindralLogo.svg", ":/resources/images/TindralLogo.png"}) {
            if (QFile::exists(QString::fromLatin1(path)))
                return QIcon(QString::fromLatin1(path));
        }
        QPixmap empty(18, 18);
        empty.fill(Qt::transparent);
        return QIcon(empty);
    }();
    return icon;
}

OstrelApp::OstrelApp(QObject* parent) : QObject(parent)
{
    m_updater = std::make_unique<UpdateController>(QStringLiteral(TINDRAL_UPDATE_FEED), shortVersion());
    // The settings window (a whole view tree) is built when it is first shown: a window
    // nobody opens costs no memory.
    SettingsWindowController::setUpdater(m_updater.get());

    buildMenu();
    m_tray = std::make_unique<QSystemTrayIcon>(logo());
    m_tray->setToolTip(QStringLiteral("Tindral"));
    m_tray->setContextMenu(m_menu.get());
    observe<bool>(keys::menubarIcon, this, [this](bool, bool shown) {
        m_tray->setVisible(shown);
        if (shown && !QSystemTrayIcon::isSystemTrayAvailable() && !m_toldNoTray) {
            // A tray that starts later still gets the item (Qt follows both kinds).
            m_toldNoTray = true;
            diag::plain(QStringLiteral("No system tray is running (neither a StatusNotifierItem host nor an XEmbed "
                                       "tray): the Tindral menu is not shown"));
        }
    });
}

OstrelApp::~OstrelApp()
{
    if (m_tray)
        m_tray->hide();
}

void OstrelApp::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    QAction* settings = m_menu->addAction(QStringLiteral("Settings"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [] {
        // After the menu has closed.
        Scheduler::shared().soon([] { SettingsWindowController::shared().showSettings(); });
    });

    QAction* update = m_menu->addAction(QStringLiteral("Check for Updates…"));
    auto* checks = new CheckForUpdatesViewModel(m_updater.get(), update);
    update->setEnabled(checks->canCheckForUpdates());
    connect(checks, &CheckForUpdatesViewModel::canCheckForUpdatesChanged, update,
            [update, checks] { update->setEnabled(checks->canCheckForUpdates()); });
    connect(update, &QAction::triggered, this, [this] {
        // The answer shows in the About pane, with the release page when there is one.
        m_updater->checkForUpdates();
        Scheduler::shared().soon([] { SettingsWindowController::shared().showSettings(SettingsPane::about); });
    });

    m_menu->addSeparator();
    QAction* restart = m_menu->addAction(QStringLiteral("Restart Tindral"));
    connect(restart, &QAction::triggered, this, [] { relaunchApp(); });
    QAction* quit = m_menu->addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit);
}

} // namespace tindral
