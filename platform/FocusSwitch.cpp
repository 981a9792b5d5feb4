/*
 * Switches focus by one of three routes, picked anew at each call: a named program, GNOME's banner
 * setting, or an inhibition at the notification server. The first two keep no state here; the
 * third holds a cookie and a wanted flag, so its object must live on between calls. That object
 * also watches the server's bus name and takes the inhibition again from a new owner while it is
 * wanted.
 */
#include "FocusSwitch.h"

#include "platform/Diagnostics.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

// GIO's headers use the word Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace tindral {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

// ---- a named command ---------------------------------------------------------------------

std::optional<QString> CommandFocusSwitch::program(const QString& name, const QString& folder)
{
    const QString n = name.trimmed();
    // Only a bare file name passes, so joining it to the folder cannot lead elsewhere: "../x" is
    // refused for its slash, ".." by its own test.
    if (n.isEmpty() || n.contains(QLatin1Char('/')) || n == QLatin1String(".") || n == QLatin1String(".."))
        return std::nullopt;
    const QString dir = folder.isEmpty()
                            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                  + QStringLiteral("/Tindral/focus")
                            : folder;
    const QFileInfo own(QDir(dir).filePath(n));
    // The folder wins over PATH; a directory or a file without execute permission here falls
    // through to the PATH search.
    if (own.isFile() && own.isExecutable())
        return own.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(n);
    if (onPath.isEmpty())
        return std::nullopt;
    return onPath;
}

bool CommandFocusSwitch::run(const QString& name, bool on, const QString& folder)
{
    const auto path = program(name, folder);
    if (!path) {
        diag::component(QStringLiteral("Focus"), QStringLiteral("no program named \"%1\"").arg(name.trimmed()));
        return false;
    }
    return QProcess::startDetached(*path, {on ? QStringLiteral("on") : QStringLiteral("off")});
}

// ---- GNOME -------------------------------------------------------------------------------

bool GnomeFocusSwitch::available()
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source)
        return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, schemaId, TRUE);
    if (!schema)
        return false;
    // GSettings aborts the program on an unknown key as on a missing schema, so set() relies on
    // both checks.
    const bool hasKey = g_settings_schema_has_key(schema, key);
    g_settings_schema_unref(schema);
    return hasKey;
}

bool GnomeFocusSwitch::set(bool on)
{
    if (!available())
        return false;
    GSettings* settings = g_settings_new(schemaId);
    // The key says whether banners show, so the value is inverted: focus on writes FALSE.
    const bool ok = g_settings_set_boolean(settings, key, on ? FALSE : TRUE);
    // The write may still be queued when the setter returns; this blocks until it is done.
    g_settings_sync();
    g_object_unref(settings);
    return ok;
}

// ---- the notification server's inhibition ------------------------------------------------

NotificationInhibitFocusSwitch::NotificationInhibitFocusSwitch(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { ownerChanged(newOwner); });
}

NotificationInhibitFocusSwitch::~NotificationInhibitFocusSwitch() = default;

bool NotificationInhibitFocusSwitch::inhibit()
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("tindral") << QStringLiteral("Focus") << QVariantMap();
    const QDBusReply<uint> reply = m_bus.call(call, QDBus::Block, 3000);
    if (!reply.isValid()) {
        m_cookie.reset();
        return false;
    }
    m_cookie = reply.value();
    return true;
}

bool NotificationInhibitFocusSwitch::set(bool on)
{
    // Recorded before any call, so an inhibition refused now is tried again when the server's name
    // gets a new owner.
    m_wanted = on;
    if (on)
        return m_cookie || inhibit();
    if (!m_cookie)
        return true;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << *m_cookie;
    // Forgotten before the reply is known: a second off makes no call, and a later on asks for a
    // new cookie.
    m_cookie.reset();
    return m_bus.call(call, QDBus::Block, 3000).type() == QDBusMessage::ReplyMessage;
}

void NotificationInhibitFocusSwitch::ownerChanged(const QString& newOwner)
{
    // A new server knows nothing of the old one's cookie.
    m_cookie.reset();
    // An empty owner means the server left the bus; the wish stays set for the next owner.
    if (m_wanted && !newOwner.isEmpty())
        inhibit();
}

// ---- the application's switch ------------------------------------------------------------

DesktopFocusSwitch::DesktopFocusSwitch() = default;
DesktopFocusSwitch::~DesktopFocusSwitch() = default;

bool DesktopFocusSwitch::isGnome()
{
    // The variable can hold a list: "ubuntu:GNOME" gives two names, and the second matches.
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops)
        if (desktop.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void DesktopFocusSwitch::setFocus(bool on, const QString& commandName)
{
    if (!commandName.trimmed().isEmpty()) {
        // An inhibition taken before a command was named would otherwise stay held, since the
        // command knows nothing of its cookie.
        if (!on && m_inhibit)
            m_inhibit->set(false);
        CommandFocusSwitch::run(commandName, on);
        return;
    }
    // A false from set(), for a missing schema or a refused write, leads on to the inhibition.
    if (isGnome() && GnomeFocusSwitch::set(on))
        return;
    if (!m_inhibit)
        m_inhibit = std::make_unique<NotificationInhibitFocusSwitch>(QDBusConnection::sessionBus());
    m_inhibit->set(on);
}

void DesktopFocusSwitch::renew(const QString& commandName)
{
    // The command's and GNOME's switches outlive us; the server's inhibition does not.
    if (!commandName.trimmed().isEmpty() || (isGnome() && GnomeFocusSwitch::available()))
        return;
    // With no inhibition held this asks the server for one; with one held it does nothing.
    setFocus(true, commandName);
}

FocusSwitch* FocusSwitch::createShared()
{
    return new DesktopFocusSwitch();
}

} // namespace tindral
