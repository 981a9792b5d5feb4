#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include <QQmlEngine>
#include <QQuickWindow>
#include "platform/Scheduler.h"
#include "settings/UpdateController.h"
#include "shell/SettingsPane.h"

namespace tindral {

class FilePageRecord;

// Announces the settings tab to show; the object is the tab name.
inline const QString kSettingsOpenTab = QStringLiteral("SettingsOpenTab");

// Owns the one settings window ("Tindral Settings", 700 by 600). Closing hides it; a while
// later the window goes, with the QML engine that built it (its compiled panes, its script
// heap and its caches); Qt's caches of the images and fonts it used are emptied (the windows
// still shown draw once, so that the scene graph drops the images' textures), the freed heap,
// with the small blocks the allocator kept for reuse, is handed back to the system and the
// code and font pages that came in while it was there are let go (FilePageRecord). The next request builds it again, on the pane it had. The application counts as regular while it is shown
// or key.
class SettingsWindowController : public QObject {
    Q_OBJECT
public:
    static SettingsWindowController& shared();
    // The application's engine: the window is built by an engine of its own that takes its
    // import paths; without one no window is built.
    static void setEngine(QQmlEngine* engine);

    // The tab the next settings view opens; it takes and clears it.
    static std::optional<QString> pendingTab;

    // The updater the window's views are given from the start (the application's); the
    // window itself is made when it is first needed.
    static void setUpdater(UpdateController* updater);

    UpdateController* updaterController() const { return m_updater; }
    // The updater the About pane acts on: the application's, else one that was never
    // started (no feed), made once for the whole run.
    static UpdateController* effectiveUpdater(UpdateController* given);
    void setUpdaterController(UpdateController* updater) { m_updater = updater; }

    // (Re)configures the window and gives it a fresh settings view.
    void buildWindow();
    void showSettings();
    void showSettings(SettingsPane pane);
    void close();

    QQuickWindow* window() const { return m_window; }
    // The engine that built the window; none while no window is kept.
    QQmlEngine* windowEngine() const { return m_engine; }

    static void resetForTesting();

    // How long a closed window is kept for a quick reopening before it is released.
    static constexpr double kReleaseDelay = 10.0;
    // How long after the release the freed heap is trimmed once more.
    static constexpr double kLateTrimDelay = 15.0;

private:
    SettingsWindowController();
    void ensureWindow();
    void configure(const QString& tab);
    void release();
    void releaseCaches();
    void giveBack();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QQuickWindow> m_window;
    // The same window as an object, for the event filter: comparing with m_window reads it as
    // a QQuickWindow, which a window being destroyed (and still sending events) no longer is.
    QPointer<QObject> m_windowObject;
    QPointer<QQmlEngine> m_engine;
    QPointer<UpdateController> m_updater;
    QString m_lastTab = QStringLiteral("General");
    ScheduledWork m_release;
    // The file pages in memory before the kept window was built.
    std::shared_ptr<const FilePageRecord> m_filePages;
};

} // namespace tindral
