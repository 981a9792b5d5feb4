#pragma once

#include "platform/SharedInstance.h"
#include "shelf/ApplicationLauncher.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <optional>

class QDialog;
class QMimeData;

namespace tindral {

// What the "Choose Application" dialog offers for one location.
struct AppChooserRequest {
    QString message;                 // "Choose an application to open the document "…"."
    QList<LaunchableApp> applications;   // every application
    QSet<QString> recommended;       // ids of those that declare the location's type
    QPointer<QWindow> parent;
};

// The desktop's pieces the shelf's tile actions use: the file manager, the clipboard and our
// own dialogs. Main thread only; tests install a fake.
class ShelfDesktop : public SharedInstance<ShelfDesktop> {
public:
    virtual ~ShelfDesktop() = default;
    static ShelfDesktop* createShared();

    // Shows the files selected in the file manager ("org.freedesktop.FileManager1",
    // ShowItems, every location in one call), else opens the first one's parent folder.
    virtual void showItems(const QList<QUrl>& urls) = 0;
    // Takes ownership of `data`.
    virtual void setClipboard(QMimeData* data) = 0;
    // The rename dialog: the new path, or none when cancelled. Modeless.
    virtual void chooseRenameTarget(const QString& path, const QPointer<QWindow>& parent,
                                    std::function<void(std::optional<QString>)> done) = 0;
    // "Choose Application": the chosen id and the "Always Open With" box. Modeless.
    virtual void chooseApplication(const AppChooserRequest& request,
                                   std::function<void(std::optional<QString> appId, bool always)> done) = 0;
    // Tells the user why an action did not happen (a warning box, modeless).
    virtual void showWarning(const QString& title, const QString& text, const QPointer<QWindow>& parent) = 0;
};

class LinuxShelfDesktop : public ShelfDesktop {
public:
    // The "Choose Application" dialog (not shown; deletes itself when closed).
    static QDialog* makeAppChooserDialog(const AppChooserRequest& request,
                                         std::function<void(std::optional<QString> appId, bool always)> done);

    void showItems(const QList<QUrl>& urls) override;
    void setClipboard(QMimeData* data) override;
    void chooseRenameTarget(const QString& path, const QPointer<QWindow>& parent,
                            std::function<void(std::optional<QString>)> done) override;
    void chooseApplication(const AppChooserRequest& request,
                           std::function<void(std::optional<QString> appId, bool always)> done) override;
    void showWarning(const QString& title, const QString& text, const QPointer<QWindow>& parent) override;
};

// The state of the "Choose Application" dialog, without a window: the filter ("Recommended
// Applications", index 0, or "All Applications", index 1) and which entries it dims.
class AppChooserModel {
public:
    enum class Mode { recommended = 0, all = 1 };
    explicit AppChooserModel(AppChooserRequest request) : m_request(std::move(request)) {}
    static QStringList modeTitles() { return {QStringLiteral("Recommended Applications"), QStringLiteral("All Applications")}; }

    Mode mode() const { return m_mode; }
    void setModeIndex(int index) { m_mode = index == 1 ? Mode::all : Mode::recommended; }
    const QList<LaunchableApp>& applications() const { return m_request.applications; }
    bool isEnabled(const LaunchableApp& app) const
    {
        return m_mode == Mode::all || m_request.recommended.contains(app.id);
    }

private:
    AppChooserRequest m_request;
    Mode m_mode = Mode::recommended;
};

} // namespace tindral
