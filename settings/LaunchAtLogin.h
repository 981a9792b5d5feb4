#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace tindral {

// "Launch at login" as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/com.tindral.app.desktop
// naming this program (the installed one, or a build folder's own). The entry is written
// atomically and removed when the switch is turned off; `isEnabled()` always reads what is
// on disk, so a failed write or removal leaves the switch showing the real state.
class LaunchAtLogin : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
public:
    // `program` empty: this program. `configHome` empty: $XDG_CONFIG_HOME (or ~/.config).
    explicit LaunchAtLogin(QString program = {}, QString configHome = {}, QObject* parent = nullptr);

    static inline const QString kEntryName = QStringLiteral("com.tindral.app.desktop");

    QString entryPath() const;
    QString program() const { return m_program; }
    bool isEnabled() const;
    // Writes or removes the entry; false (and the state unchanged on disk) when that failed.
    bool setEnabled(bool enabled);

    // The entry's text for a program path; none for a path a desktop entry cannot hold
    // (empty, relative, or with a line break or other control character).
    static std::optional<QString> entryText(const QString& program);
    // One argument quoted for an Exec line, string escapes applied (the Desktop Entry rules).
    static QString execArgument(const QString& argument);
    // The arguments of an Exec value as the launcher reads it back (string escapes, then
    // quoting); none when it is malformed.
    static std::optional<QStringList> parseExec(const QString& value);

signals:
    void enabledChanged();

private:
    QString m_program;
    QString m_configHome;
};

} // namespace tindral
