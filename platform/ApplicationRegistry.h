#pragma once

#include "platform/SharedInstance.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// An installed application, from its desktop entry.
struct DesktopApplication {
    QString id;          // desktop-entry id without ".desktop" ("org.gnome.Rhythmbox3", "firefox-esr")
    QString path;        // the .desktop file
    QString name;        // Name=
    QString iconName;    // Icon= (a theme name or an absolute path)
    QStringList exec;    // Exec= as an argument list, field codes removed
    QStringList categories;   // Categories= in order ("Development", "IDE")
};

// Applications by desktop-entry id: where their entry is (XDG application folders), their
// name and icon (through the icon theme), launching them, and whether they run.
class ApplicationRegistry : public SharedInstance<ApplicationRegistry> {
public:
    virtual ~ApplicationRegistry() = default;

    // The installed, not hidden application; nullopt when there is none.
    virtual std::optional<DesktopApplication> application(const QString& id) const = 0;
    // Its icon; nullopt when the application is not installed (an installed one without a
    // usable icon gets the generic application icon).
    virtual std::optional<QIcon> icon(const QString& id) const = 0;
    // Starts the application from its Exec line as an argument list (never through a
    // shell); false when it is not installed or could not be started.
    virtual bool launch(const QString& id) = 0;
    // The application runs: a player of it on the session bus, or a process of its program.
    virtual bool isRunning(const QString& id) const = 0;
    // The installed application a window of the WM_CLASS class `className` belongs to when
    // no entry has that name for an id (DesktopEntryIndex::entryForWindowClass); nullopt for none.
    virtual std::optional<DesktopApplication> applicationForWindowClass(const QString& /*className*/) const
    {
        return std::nullopt;
    }

    static ApplicationRegistry* createShared();
};

class DesktopEntryIndex;

// The desktop entries of the XDG data folders, through the desktop-entry index (read once,
// refreshed when the folders change), and the processes of /proc.
class XdgApplicationRegistry : public ApplicationRegistry {
public:
    // `index` nullptr: the shared index.
    explicit XdgApplicationRegistry(DesktopEntryIndex* index = nullptr) : m_index(index) {}
    std::optional<DesktopApplication> application(const QString& id) const override;
    std::optional<QIcon> icon(const QString& id) const override;
    bool launch(const QString& id) override;
    bool isRunning(const QString& id) const override;
    std::optional<DesktopApplication> applicationForWindowClass(const QString& className) const override;

private:
    DesktopEntryIndex& index() const;
    DesktopEntryIndex* m_index = nullptr;
};

namespace desktopentry {
// Splits an Exec= value into arguments by the desktop-entry rules (quoting, escapes) and
// drops the field codes (%f %u …; %% is a percent sign, %c the name, %i the icon).
// nullopt when the value is malformed (an unclosed quote).
std::optional<QStringList> parseExec(const QString& exec, const QString& name = {}, const QString& icon = {});
// The entry file of an id, or empty. Reads the folders: lookups go through the registry.
QString entryPath(const QString& id);
std::optional<DesktopApplication> readEntry(const QString& id, const QString& path);
} // namespace desktopentry

} // namespace tindral
