/*
 * Serves desktop settings over D-Bus from a child process and steers it from the test through
 * pipes. The parent passes the starting values in an environment variable, waits for "ready", then
 * writes one line for each change; the child stores the value, sends the signal and prints
 * "announced". Starting values and later changes go through the same line parser.
 */
#include "FakeSettingsPortal.h"
#include "PrivateServices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <unistd.h>

namespace tindral::test {

namespace {

// A line needs exactly three parts, so "group key 1" is taken, while a blank line or a value with
// a space in it is dropped without a word.
void setLine(FakeSettingsPortal& portal, const QString& line, bool announce)
{
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return;
    const QVariant value = portalValueFromText(parts.at(2));
    if (announce)
        portal.announce(parts.at(0), parts.at(1), value);
    else
        portal.values.insert({parts.at(0), parts.at(1)}, value);
}

} // namespace

QVariant portalValueFromText(const QString& text)
{
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    bool ok = false;
    // Tried before the decimal so that "1" stays an unsigned integer; "1.5" and "-1" fail here and
    // become doubles.
    const uint whole = text.toUInt(&ok);
    if (ok)
        return whole;
    return text.toDouble();
}

QDBusVariant FakeSettingsPortal::Read(const QString& group, const QString& key)
{
    const auto it = values.constFind({group, key});
    if (it == values.constEnd()) {
        // sendErrorReply() takes over the reply, so the empty value returned below is not sent.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
    // The portal's "Read" answers the value inside a second variant.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
}

void FakeSettingsPortal::announce(const QString& group, const QString& key, const QVariant& value)
{
    // Stored first, so a client that answers the signal with a Read gets the new value.
    values.insert({group, key}, value);
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    QDBusConnection::sessionBus().send(signal);
}

int serveFakeSettingsPortal(const QString& initial)
{
    FakeSettingsPortal portal;
    for (const QString& line : initial.split(QLatin1Char('\n')))
        setLine(portal, line, false);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is in place before the name is claimed, so whoever sees the name can already call
    // it.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                            QDBusConnection::ExportAllSlots))
        return 1;
    // Tests running side by side on one bus take turns at the portal's name.
    const QString name = QStringLiteral("org.freedesktop.portal.Desktop");
    QDBusConnectionInterface* busInterface = bus.interface();
    busInterface->registerService(name, QDBusConnectionInterface::QueueService,
                                  QDBusConnectionInterface::DontAllowReplacement);
    // Being queued is not owning: go on only once the bus names this connection as the owner.
    if (!waitUntil([&] { return busInterface->serviceOwner(name).value() == bus.baseService(); }, 120))
        return 1;
    printf("ready\n");
    // Output to a pipe is buffered, so without the flush the parent would go on waiting.
    fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, int(n));
        // One read may hold several lines or end in the middle of one: the whole lines are
        // announced in order and an unfinished tail waits in `pending` for the next read.
        while (pending.contains('\n')) {
            const int end = int(pending.indexOf('\n'));
            setLine(portal, QString::fromUtf8(pending.left(end)), true);
            pending.remove(0, end + 1);
            printf("announced\n");
            fflush(stdout);
        }
    });
    return QCoreApplication::exec();
}

bool startFakeSettingsPortal(QProcess& child, const QString& childFilter, const QString& initial)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TINDRAL_FAKE_PORTAL"), initial);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childFilter});
    QByteArray said;
    // The wait also ends when the child stops, so only the text it printed tells success.
    waitUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("ready\n") || child.state() == QProcess::NotRunning;
    }, 150);
    return said.contains("ready\n");
}

bool announceThroughChild(QProcess& child, const QString& group, const QString& key, const QString& value)
{
    // Drops what earlier changes left behind, so an old "announced" is not taken for this one's.
    child.readAllStandardOutput();
    child.write((group + QLatin1Char(' ') + key + QLatin1Char(' ') + value + QLatin1Char('\n')).toUtf8());
    QByteArray said;
    return waitUntil([&] {
        said += child.readAllStandardOutput();
        return said.contains("announced\n") || child.state() == QProcess::NotRunning;
    }, 30) && said.contains("announced\n");
}

} // namespace tindral::test
