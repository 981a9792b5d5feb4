/*
 * Turns requests into asynchronous D-Bus messages to the helper program and hands the outcome to a
 * callback. Trust and brightness requests with an answer run through call(), which looks the
 * method up in the parsed interface, binds, sends, and checks the reply's type and signature. The
 * energy list takes a path of its own, because it also needs the reply's sender to find out which
 * program answered. m_bound ties the paths together: bind() sets it, and a failed reply or the
 * helper leaving the bus clears it. Trust answers go on to recordAuthorization(), through which
 * monitoring announces changes.
 */
#include "XPCHelperClient.h"

#include "HelperInterfaceXml.h"
#include "platform/LoadableModule.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <cmath>
#include <limits>

namespace tindral {

namespace {

// An (ok, value) answer: the value when ok is true.
template <typename T>
std::optional<T> optionalPair(const QVariant& v)
{
    // QtDBus hands over a structure as a still-packed QDBusArgument. Anything else, such as the
    // invalid variant that value(0) gives for an empty argument list, counts as no answer.
    if (!v.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument a = v.value<QDBusArgument>();
    bool ok = false;
    T value{};
    a.beginStructure();
    a >> ok >> value;
    a.endStructure();
    return ok ? std::optional<T>(value) : std::nullopt;
}

} // namespace

XPCHelperClient::XPCHelperClient(QObject* parent) : XPCHelperClient(QDBusConnection::sessionBus(), parent) {}

XPCHelperClient::XPCHelperClient(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus), m_interface(DBusInterfaceDescription::parse(QString::fromUtf8(helperInterfaceXml))),
      m_displayEnvironment(programDisplayEnvironment())
{
}

QMap<QString, QString> XPCHelperClient::programDisplayEnvironment()
{
    QMap<QString, QString> variables;
    for (const char* name : {"DISPLAY", "XAUTHORITY"}) {
        const QString value = qEnvironmentVariable(name);
        // An unset and an empty variable are both left out; with neither set the map stays empty
        // and bind() sends no update.
        if (!value.isEmpty())
            variables.insert(QString::fromLatin1(name), value);
    }
    return variables;
}

XPCHelperClient::~XPCHelperClient()
{
    monitoringTask.cancel();
}

// Only local bookkeeping: it neither starts the helper nor waits for it. The message sent right
// after it makes the bus do that, so callers bind first and send second.
void XPCHelperClient::bind()
{
    if (m_bound)
        return;
    // Sent at most once per client, so binding anew does not repeat it. While the map is empty the
    // flag stays false, and variables set later still go out with the next bind.
    if (!m_displayEnvironmentSent && !m_displayEnvironment.isEmpty()) {
        // The bus handles one connection's messages in order: the helper that the call after
        // this one starts already has the display. (The bus takes this only from its own user.)
        m_displayEnvironmentSent = true;
        // The map must be known to QtDBus before it can be packed as a message argument; the
        // static makes this happen once per process.
        static const QMetaType registered = qDBusRegisterMetaType<QMap<QString, QString>>();
        Q_UNUSED(registered);
        QDBusMessage update = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
        update.setArguments({QVariant::fromValue(m_displayEnvironment)});
        m_bus.send(update);
    }
    // Made once and kept across bindings, so its signal is connected a single time.
    if (!m_watcher) {
        m_watcher = new QDBusServiceWatcher(serviceName, m_bus, QDBusServiceWatcher::WatchForUnregistration, this);
        // The helper left the bus (it ended or crashed): the next call binds anew, and the
        // bus starts a new helper for it.
        connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { m_bound = false; });
    }
    m_bound = true;
}

void XPCHelperClient::call(const QString& method, const QList<QVariant>& args,
                           std::function<void(std::optional<QList<QVariant>>)> done)
{
    const auto description = m_interface.methods.constFind(method);
    if (description == m_interface.methods.cend() || !m_bus.isConnected()) {
        // Answered through the scheduler, not from inside call(), so that a caller sees the same
        // order of events whether the request failed at once or went out.
        Scheduler::shared().soon([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    bind();
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, objectPath, m_interface.name, method);
    message.setArguments(args);
    // Copied for the handler below, which compares it with the reply's signature; a reply of
    // another shape is handled like an error.
    const QString expected = description->out;
    // The watcher is a child of this client and the client is the connection's context: if the
    // client is destroyed first, the handler does not run and done is never called.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected, done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusMessage reply = w->reply();
                if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != expected) {
                    // No helper, a crash or a time-out: forget the binding; the next call
                    // binds anew.
                    m_bound = false;
                    done(std::nullopt);
                    return;
                }
                done(reply.arguments());
            });
}

void XPCHelperClient::isAccessibilityAuthorized(Reply reply)
{
    QPointer<XPCHelperClient> self(this);
    call(QStringLiteral("isAccessibilityAuthorizedWith"), {}, [self, reply = std::move(reply)](auto args) {
        // A failed call tells the caller false but is not recorded. A helper that crashes
        // therefore does not overwrite the last known trust or post a change.
        const bool granted = args && args->value(0).toBool();
        if (args && self)
            self->recordAuthorization(granted);
        if (reply)
            reply(granted);
    });
}

void XPCHelperClient::ensureAccessibilityAuthorization(bool promptIfNeeded, Reply reply)
{
    QPointer<XPCHelperClient> self(this);
    // The helper's re-check counts against the call's time-out: 0.5 s fits within the default 3000
    // ms, but a time-out set below it would turn an untrusted answer into a failure.
    call(QStringLiteral("ensureAccessibilityAuthorizationwith"), {promptIfNeeded},
         [self, reply = std::move(reply)](auto args) {
             const bool granted = args && args->value(0).toBool();
             if (args && self)
                 self->recordAuthorization(granted);
             if (reply)
                 reply(granted);
         });
}

void XPCHelperClient::requestAccessibilityAuthorization()
{
    if (!m_bus.isConnected())
        return;
    bind();
    // Sent without waiting for a reply, so a failure here does not clear m_bound.
    m_bus.send(QDBusMessage::createMethodCall(serviceName, objectPath, m_interface.name,
                                              QStringLiteral("requestAccessibilityAuthorization")));
}

bool XPCHelperClient::runsTrustedProgram(qint64 pid, const QStringList& trusted, const QString& procRoot)
{
    // Zero is what topEnergyConsumers() passes when the bus could not name the process; process
    // ids fit in 32 bits.
    if (pid <= 0 || pid > std::numeric_limits<qint32>::max())
        return false;
    // Resolving the exe link gives the real path of the running program. The result is empty when
    // the link cannot be resolved, for instance because the process has ended.
    const QString exe = QFileInfo(procRoot + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/exe")).canonicalFilePath();
    if (exe.isEmpty())
        return false;
    for (const QString& path : trusted) {
        // Trusted paths are resolved too, so one given through a symbolic link still matches. A
        // path that does not exist resolves to nothing and is skipped.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == exe)
            return true;
    }
    return false;
}

// Works in two steps: get the list, then ask the bus for the process behind the reply. Each step
// has its own time-out, so with the default 3000 ms an answer can take about 6 seconds.
void XPCHelperClient::topEnergyConsumers(qint64 limit, DataReply reply)
{
    const QString method = QStringLiteral("topEnergyConsumerswith");
    const auto description = m_interface.methods.constFind(method);
    if (description == m_interface.methods.cend() || !m_bus.isConnected()) {
        Scheduler::shared().soon([reply = std::move(reply)] { reply(std::nullopt); });
        return;
    }
    bind();
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, objectPath, m_interface.name, method);
    message.setArguments({QVariant::fromValue(limit)});
    const QString expected = description->out;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, m_timeoutMs), this);
    // The handler is mutable so that it can move reply on into the handler of the second step.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, expected, reply = std::move(reply)](QDBusPendingCallWatcher* w) mutable {
                w->deleteLater();
                const QDBusMessage answer = w->reply();
                if (answer.type() != QDBusMessage::ReplyMessage || answer.signature() != expected) {
                    m_bound = false;
                    reply(std::nullopt);
                    return;
                }
                const std::optional<QByteArray> data = optionalPair<QByteArray>(answer.arguments().value(0));
                // The helper did answer, only without a value, so the binding is kept.
                if (!data) {
                    reply(std::nullopt);
                    return;
                }
                // Who answered: the connection's process must run our helper.
                QDBusMessage ask = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
                // The reply's sender is the unique name of its connection, such as ":1.42". Asking
                // about that name and not the helper's well-known one finds the process that
                // really answered, even if the well-known name has changed hands since.
                ask.setArguments({answer.service()});
                auto* owner = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, m_timeoutMs), this);
                connect(owner, &QDBusPendingCallWatcher::finished, this,
                        [this, data, reply = std::move(reply)](QDBusPendingCallWatcher* o) {
                            o->deleteLater();
                            const QDBusMessage pidReply = o->reply();
                            const qint64 pid = pidReply.type() == QDBusMessage::ReplyMessage
                                                   ? qint64(pidReply.arguments().value(0).toUInt())
                                                   : 0;
                            QStringList trusted = m_trustedHelpers;
                            // An empty list means the default helper beside this program, not that
                            // no program is accepted.
                            if (trusted.isEmpty())
                                trusted << QCoreApplication::applicationDirPath() + QStringLiteral("/TindralXPCHelper");
                            if (!runsTrustedProgram(pid, trusted)) {
                                qWarning("helper: the energy list came from a program that is not the helper; ignored");
                                reply(std::nullopt);
                                return;
                            }
                            reply(data);
                        });
            });
}

void XPCHelperClient::currentKeyboardBrightness(LevelReply reply)
{
    call(QStringLiteral("currentKeyboardBrightnessWith"), {}, [reply = std::move(reply)](auto args) {
        const std::optional<double> v = args ? optionalPair<double>(args->value(0)) : std::nullopt;
        // NaN and infinity are turned into no value, so callers need not test for them.
        reply(v && std::isfinite(*v) ? std::optional<float>(float(*v)) : std::nullopt);
    });
}

void XPCHelperClient::setKeyboardBrightness(float level, Reply reply)
{
    // D-Bus has no single-precision type, so the level travels as a double. Unlike in the trust
    // calls, reply is called without a null check and must be set.
    call(QStringLiteral("setKeyboardBrightnesswith"), {double(level)},
         [reply = std::move(reply)](auto args) { reply(args && args->value(0).toBool()); });
}

void XPCHelperClient::currentScreenBrightness(LevelReply reply)
{
    call(QStringLiteral("currentScreenBrightnessWith"), {}, [reply = std::move(reply)](auto args) {
        const std::optional<double> v = args ? optionalPair<double>(args->value(0)) : std::nullopt;
        reply(v && std::isfinite(*v) ? std::optional<float>(float(*v)) : std::nullopt);
    });
}

void XPCHelperClient::setScreenBrightness(float level, Reply reply)
{
    call(QStringLiteral("setScreenBrightnesswith"), {double(level)},
         [reply = std::move(reply)](auto args) { reply(args && args->value(0).toBool()); });
}

QString XPCHelperClient::ensureActivationFile(const QString& programDir, const QString& dataHome, const QStringList& dataDirs)
{
    const QString helper = programDir + QStringLiteral("/TindralXPCHelper");
    const QString fileName = QStringLiteral("/dbus-1/services/") + serviceName + QStringLiteral(".service");
    // An installed copy relies on the activation file installed with it: one in the user's
    // folder would hide it, and shadow a system-wide install's.
    if (!modules::runsFromBuildFolder(programDir) || !QFileInfo(helper).isExecutable() || dataHome.isEmpty())
        return {};
    for (const QString& dir : dataDirs)
        if (QFile::exists(dir + fileName))
            return {};   // installed for every user
    const QString path = dataHome + fileName;
    // The quotes keep a program path with spaces together as one word of the command.
    const QByteArray text = "[D-BUS Service]\nName=" + serviceName.toUtf8() + "\nExec=\"" + helper.toUtf8() + "\"\n";
    // An identical file is left alone and nothing is returned. One with other text, say from a
    // build folder at another path, is replaced.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text)
        return {};
    existing.close();
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).path());
    // The text goes to a temporary file that replaces the old one on commit, so the bus cannot
    // read a half-written file and a failed write leaves the old one in place.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit())
        return {};
    return path;
}

void XPCHelperClient::startMonitoring(double interval)
{
    stopMonitoring();
    QPointer<XPCHelperClient> self(this);
    // No reply callback is passed: the answers matter only through recordAuthorization(), which
    // tells observers of a change.
    auto check = [self] {
        if (self)
            self->isAccessibilityAuthorized(nullptr);
    };
    check();
    monitoringTask = Scheduler::shared().every(interval, 0, this, check);
}

void XPCHelperClient::stopMonitoring()
{
    monitoringTask.cancel();
    monitoringTask = ScheduledWork();
}

void XPCHelperClient::recordAuthorization(bool granted)
{
    // An empty optional equals neither true nor false, so the first answer always gets past this
    // test. The answers false, false, true post twice: for the first and the third.
    if (m_recorded == granted)
        return;
    // Stored before posting, so an observer that reads recordedAuthorization() gets the new value.
    m_recorded = granted;
    NotificationCenter::shared().post(QStringLiteral("accessibilityAuthorizationChanged"), nullptr,
                                      {{QStringLiteral("granted"), granted}});
}

} // namespace tindral
