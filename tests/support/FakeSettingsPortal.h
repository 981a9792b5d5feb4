#pragma once

#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QVariant>

namespace tindral::test {

// A stand-in for the desktop portal's settings interface on the tests' session bus: "Read"
// answers the values it holds, wrapped as the real portal wraps them (a setting it lacks is
// the real one's NotFound error), and `announce` sends SettingChanged as the real one does.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QPair<QString, QString>, QVariant> values;
    void announce(const QString& group, const QString& key, const QVariant& value);

public slots:
    QDBusVariant Read(const QString& group, const QString& key);
};

// A value as a line gives it: "true", "false", a whole number (unsigned) or a decimal.
QVariant portalValueFromText(const QString& text);

// The body of a child test program that serves the portal until its standard input closes.
// `initial` holds lines "group key value"; each line later read from standard input announces
// a change. Prints "ready" once it owns the portal's name (after any other test's portal on the
// same bus has let it go) and "announced" after each change.
int serveFakeSettingsPortal(const QString& initial);

// Starts `program` (this test program) with `childFilter` as its gtest filter and `initial` in
// TINDRAL_FAKE_PORTAL, and waits for it to say "ready". False when it did not.
bool startFakeSettingsPortal(QProcess& child, const QString& childFilter, const QString& initial);

// Asks the child for a change and waits until it has sent it.
bool announceThroughChild(QProcess& child, const QString& group, const QString& key, const QString& value);

} // namespace tindral::test
