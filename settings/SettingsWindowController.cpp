#include "SettingsWindowController.h"

#include "settings/ActivationPolicy.h"
#include "settings/AdvancedPaneModel.h"
#include "platform/FilePageRecord.h"
#include "settings/SettingsViewState.h"
#include "platform/Diagnostics.h"
#include "platform/HeapTrimmer.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/X11Panel.h"
#include "shell/SymbolImageProvider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmapCache>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QUuid>
#include <QtGui/private/qfont_p.h>
#include <QtQuick/private/qquickpixmapcache_p.h>
#include <cstdlib>

namespace tindral {

std::optional<QString> SettingsWindowController::pendingTab;

namespace {
QPointer<QQmlEngine> g_engine;
SettingsWindowController* g_controller = nullptr;
QPointer<UpdateController> g_updater;
} // namespace

SettingsWindowController& SettingsWindowController::shared()
{
    if (!g_controller)
        g_controller = new SettingsWindowController();
    return *g_controller;
}

void SettingsWindowController::setUpdater(UpdateController* updater)
{
    g_updater = updater;
    if (g_controller)
        g_controller->setUpdaterController(updater);
}

UpdateController* SettingsWindowController::effectiveUpdater(UpdateController* given)
{
    if (given)
        return given;
    static UpdateController* fallback = new UpdateController(QString(), QString());
    return fallback;
}

void SettingsWindowController::setEngine(QQmlEngine* engine)
{
    g_engine = engine;
}

void SettingsWindowController::resetForTesting()
{
    if (g_controller) {
        delete g_controller->m_window;
        delete g_controller->m_engine;
        delete g_controller;
        g_controller = nullptr;
    }
    pendingTab.reset();
}

SettingsWindowController::SettingsWindowController() : m_updater(g_updater)
{
    ensureWindow();
}

void SettingsWindowController::ensureWindow()
{
    m_release.cancel();
    if (m_window || !g_engine)
        return;
    // The file pages in memory before the window is built: those it brings in are let go
    // once it has gone.
    if (!m_filePages)
        m_filePages = std::make_shared<FilePageRecord>(FilePageRecord::take());
    // An engine of the window's own: everything it compiles and keeps for the window goes
    // when the window is released. The window uses the modules' QML-file types (Symbol …),
    // found through their qmldir, and the symbol pictures.
    if (!m_engine) {
        m_engine = new QQmlEngine(this);
        QStringList paths = g_engine->importPathList();
        if (!paths.contains(QStringLiteral("qrc:/qt/qml")))
            paths.prepend(QStringLiteral("qrc:/qt/qml"));
        m_engine->setImportPathList(paths);
        m_engine->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    }
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Settings/SettingsWindow.qml")));
    QObject* object = component.create();
    m_window = qobject_cast<QQuickWindow*>(object);
    if (!m_window) {
        diag::failure(QStringLiteral("Could not make the settings window: ") + component.errorString());
        delete object;
        return;
    }
    m_windowObject = object;
    m_window->installEventFilter(this);
    configure(m_lastTab);
}

void SettingsWindowController::buildWindow()
{
    ensureWindow();
    configure(QStringLiteral("General"));
}

void SettingsWindowController::configure(const QString& tab)
{
    if (!m_window)
        return;
    m_window->setTitle(QStringLiteral("Tindral Settings"));
    m_window->setObjectName(QStringLiteral("VarnholtSettingsWindow"));
    m_window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                       Qt::WindowMaximizeButtonHint);
    if (m_window->width() != 700 || m_window->height() != 600)
        m_window->resize(700, 600);
    // A fresh settings view: the tab, a new accent trigger, the updater.
    QMetaObject::invokeMethod(m_window, "rebuildView", Q_ARG(QVariant, tab),
                              Q_ARG(QVariant, QUuid::createUuid().toString(QUuid::WithoutBraces)),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(effectiveUpdater(m_updater.data()))));
}

namespace {
// Raises and activates a window. Window managers may refuse an application's own request
// while another application is in front, so it is also asked for as a pager would.
void bringToFront(QWindow* window)
{
    window->raise();
    window->requestActivate();
    if (x11::available() && window->handle())
        x11::activateWindow(window->winId());
}
} // namespace

void SettingsWindowController::showSettings()
{
    m_release.cancel();
    ActivationPolicy::shared().setRegular(true);
    ensureWindow();
    if (!m_window)
        return;
    // On the display under the pointer (the one the user is looking at).
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (m_window->isVisible()) {
        // Open on another display: it comes over to this one, centred there.
        if (screen && !screen->geometry().contains(m_window->geometry().center())) {
            const QRect area = screen->availableGeometry();
            m_window->setScreen(screen);
            m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
        }
        bringToFront(m_window);
        return;
    }
    if (screen) {
        m_window->setScreen(screen);
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    m_window->show();
    // The settings view appears: it takes the pending tab.
    if (auto* view = m_window->findChild<SettingsViewState*>())
        view->appeared();
    bringToFront(m_window);
    QPointer<SettingsWindowController> self(this);
    Scheduler::shared().soon([self] {
        if (self && self->m_window)
            bringToFront(self->m_window);
    });
}

void SettingsWindowController::showSettings(SettingsPane pane)
{
    const QString tab = settingsPaneTag(pane);
    pendingTab = tab;
    showSettings();
    Scheduler::shared().soon([tab] {
        Notification n{kSettingsOpenTab, nullptr, tab, {}};
        NotificationCenter::shared().post(n);
    });
}

void SettingsWindowController::close()
{
    if (m_window)
        m_window->hide();
    AccentColorDialog::release();   // the window's colour dialog goes with it
    ActivationPolicy::shared().setRegular(false);
    // A closed window gives its memory back after a while; the selected pane is kept for
    // the next opening.
    m_release.cancel();
    m_release = Scheduler::shared().after(kReleaseDelay, this, [this] { release(); });
}

void SettingsWindowController::release()
{
    if (!m_window || m_window->isVisible())
        return;
    if (auto* view = m_window->findChild<SettingsViewState*>())
        m_lastTab = view->selectedTab();
    delete m_window.data();
    // The engine goes once what its window left for later deletion has gone; then the
    // application's own caches are released and the freed heap handed back to the system,
    // unless a panel is open (it trims once it closes).
    QQmlEngine* engine = m_engine.data();
    m_engine = nullptr;
    if (!engine) {
        releaseCaches();
        return;
    }
    connect(engine, &QObject::destroyed, this, [this] {
        m_release = Scheduler::shared().after(0, this, [this] { releaseCaches(); });
    });
    engine->deleteLater();
}


void SettingsWindowController::releaseCaches()
{
    // The pictures the colour dialog's widget style cached for its buttons and fields; an
    // icon that kept one there is drawn again the next time it is asked for.
    QPixmapCache::clear();
    // The images the window's items loaded that no item shows any more, and the fonts and
    // rendered glyphs it used (a font in use stays; the glyphs the notch draws are rendered
    // again on its next frame).
    QQuickPixmap::purgeCache();
    QFontCache::instance()->clear();
    // The scene graph deletes the textures of those images when it next prepares a frame;
    // the windows still shown (the notch) draw once, so that it does not wait for their
    // next change.
    for (QWindow* shown : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(shown); quick && quick->isVisible())
            quick->update();
    }
    // The freed heap and the code and font pages that came in while the window was there
    // go back to the system, unless a panel is open (it trims once it closes). What the
    // window's engine left to threads that end later (its loader, the pool's workers once
    // idle) and the textures let go at the next frame are freed after this: trimmed once
    // more then.
    giveBack();
    m_release = Scheduler::shared().after(kLateTrimDelay, this, [this] { giveBack(); });
}

void SettingsWindowController::giveBack()
{
    if (HeapTrimmer::shared().anyOpen())
        return;
    HeapTrimmer::shared().trimNow();
    // What the notch still uses of those pages comes back from the file cache on its next touch.
    if (const std::shared_ptr<const FilePageRecord> filePages = std::exchange(m_filePages, nullptr))
        filePages->releaseNewPages();
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_windowObject.data()) {
        if (event->type() == QEvent::Close) {
            // Closing only hides the window; it is reused.
            event->ignore();
            close();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::WindowActivate)
            ActivationPolicy::shared().setRegular(true);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tindral
