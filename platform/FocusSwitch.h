#pragma once

#include "platform/SharedInstance.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace tindral {

// Switches the desktop's do-not-disturb mode. Three ways, chosen at each call:
//
// - A command the user names ("focusShortcutName"): that one program, looked up in
//   `$XDG_CONFIG_HOME/Tindral/focus/` and then on PATH, started detached with the single
//   argument "on" or "off". The name is a file name, never a command line: it runs as an
//   argument list, never through a shell.
// - No name, on GNOME: the notification banners (`org.gnome.desktop.notifications`
//   `show-banners`) off for on and on for off, once the schema is installed.
// - No name, where the session's notification server offers `Inhibit` (Plasma): an
//   inhibition held by its cookie, released for off. The server drops it when we quit or
//   when it restarts, so it is taken again by `renew` at start and whenever the server's
//   owner changes while it is wanted.
//
// Elsewhere nothing happens. Outcomes are not observed. Main thread only.
class FocusSwitch : public SharedInstance<FocusSwitch> {
public:
    virtual ~FocusSwitch() = default;

    // `commandName` trimmed and empty: the desktop's own switch.
    virtual void setFocus(bool on, const QString& commandName) = 0;
    // At start, while focus is on: takes again what did not outlive the last run.
    virtual void renew(const QString& commandName) = 0;

    static FocusSwitch* createShared();
};

// The first way: a program started with "on" or "off".
class CommandFocusSwitch {
public:
    // The program for `name`: an executable file of that name in `folder` (default
    // `$XDG_CONFIG_HOME/Tindral/focus`), else on PATH; nullopt for a name that is empty, holds
    // "/" or is "." or "..".
    static std::optional<QString> program(const QString& name, const QString& folder = {});
    // Starts it detached; false when there is none or it could not start.
    static bool run(const QString& name, bool on, const QString& folder = {});
};

// The second way: GNOME's banners through GSettings.
class GnomeFocusSwitch {
public:
    static constexpr const char* schemaId = "org.gnome.desktop.notifications";
    static constexpr const char* key = "show-banners";
    // The schema is installed (a missing schema would abort the settings' creation).
    static bool available();
    // false when the schema is missing.
    static bool set(bool on);
};

// The third way: the notification server's inhibition on a session bus.
class NotificationInhibitFocusSwitch : public QObject {
    Q_OBJECT
public:
    explicit NotificationInhibitFocusSwitch(const QDBusConnection& bus, QObject* parent = nullptr);
    ~NotificationInhibitFocusSwitch() override;

    // On: takes an inhibition unless one is held; off: releases it. false when the server
    // has no `Inhibit` (or there is no server).
    bool set(bool on);
    bool isHeld() const { return m_cookie.has_value(); }
    std::optional<uint> cookie() const { return m_cookie; }

private:
    void ownerChanged(const QString& newOwner);
    bool inhibit();

    QDBusConnection m_bus;
    std::optional<uint> m_cookie;
    bool m_wanted = false;
};

// The application's switch: the command when named, else GNOME's banners on GNOME, else the
// notification server's inhibition on the session bus.
class DesktopFocusSwitch : public FocusSwitch {
public:
    DesktopFocusSwitch();
    ~DesktopFocusSwitch() override;
    void setFocus(bool on, const QString& commandName) override;
    void renew(const QString& commandName) override;

    // The desktop is GNOME (XDG_CURRENT_DESKTOP names it).
    static bool isGnome();

private:
    std::unique_ptr<NotificationInhibitFocusSwitch> m_inhibit;
};

} // namespace tindral
