/*
 * Runs the real HelperService on a private bus and checks its replies as a D-Bus client sees them:
 * signatures, error names, the user check and the energy answer. Service and caller live in one
 * process on two connections, so every request made through call crosses the bus while that method
 * keeps the event loop running. The brightness backends point at a folder that does not exist,
 * while the energy sampler reads the real process table. Tests steer the service through the
 * trusted flag and the allowed user id.
 */
#include "HelperInterfaceXml.h"
#include "helper/Brightness.h"
#include "helper/EnergySampler.h"
#include "helper/HelperService.h"
#include "support/PrivateServices.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tindral::helper;
using tindral::test::PrivateBus;
using tindral::test::waitUntil;

namespace {

// Seconds since the first call, from a timer that is started once; only differences between two
// values have a meaning.
double secondsNow()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.nsecsElapsed() / 1e9;
}

// The work runs from the event loop, so it needs a running loop and a live application object.
void later(int ms, std::function<void()> work)
{
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(work));
}

} // namespace

// The helper's object in this process, on a private bus, called from another connection.
class HelperServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.isRunning());
        // Two connection names give two separate connections; on a single one Qt could deliver the
        // call locally without the bus.
        server = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("svc")));
        caller = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus.address(), QStringLiteral("caller")));
        // The service gets plain pointers to backends the fixture owns. Trust is a lambda over the
        // flag, so a test can change it after the set-up.
        service = std::make_unique<HelperService>(
            QString::fromUtf8(helperInterfaceXml),
            HelperService::Backends{[this] { return trusted; }, &energy, &screen, &keyboard, later});
        // The object is registered before the name, so whoever finds the name on the bus also
        // finds the object.
        ASSERT_TRUE(server->registerVirtualObject(objectPath, service.get()));
        ASSERT_TRUE(server->registerService(serviceName));
    }
    // Qt keeps connections by name for the whole process. Without this the next test would get the
    // old connection back instead of one to its own bus.
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
        QDBusConnection::disconnectFromBus(QStringLiteral("svc"));
    }
    // The call has to be asynchronous: the service answers from this same thread, so a blocking
    // call would keep it from ever replying.
    QDBusMessage call(const QString& method, const QList<QVariant>& args = {})
    {
        QDBusMessage m = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, method);
        m.setArguments(args);
        std::optional<QDBusMessage> reply;
        auto* w = new QDBusPendingCallWatcher(caller->asyncCall(m, 5000));
        QObject::connect(w, &QDBusPendingCallWatcher::finished, [&](QDBusPendingCallWatcher* p) {
            reply = p->reply();
            // The watcher is still emitting its signal here, so it is deleted later and not on the
            // spot.
            p->deleteLater();
        });
        EXPECT_TRUE(waitUntil([&] { return reply.has_value(); }));
        // Without a reply the caller gets an invalid message, and the checks on it fail instead of
        // the test crashing.
        return reply.value_or(QDBusMessage());
    }

    // Declared first so that it is destroyed last, after the connections and the service that use
    // it.
    PrivateBus bus;
    std::unique_ptr<QDBusConnection> server;
    std::unique_ptr<QDBusConnection> caller;
    bool trusted = false;
    EnergySampler energy{std::make_unique<ProcProcessTable>(), secondsNow, later};
    ScreenBrightness screen{QStringLiteral("/nonexistent"), QDBusConnection(QString())};
    KeyboardBrightness keyboard{QStringLiteral("/nonexistent"), QDBusConnection(QString())};
    // Declared after the backends, so it is destroyed before the objects it points to.
    std::unique_ptr<HelperService> service;
};

TEST_F(HelperServiceTest, ServesTheInterfaceDocument)
{
    const auto& methods = service->description().methods;
    // An exact count, so adding a method to the interface document means changing this number too.
    EXPECT_EQ(methods.size(), 10);
    EXPECT_TRUE(methods.value(QStringLiteral("requestAccessibilityAuthorization")).noReply);
    // Method names are matched letter by letter, including the mixed "with" and "With" endings.
    // The signature x is a 64-bit integer, and (bay) is a structure of a boolean and a byte array.
    EXPECT_EQ(methods.value(QStringLiteral("topEnergyConsumerswith")).in, "x");
    EXPECT_EQ(methods.value(QStringLiteral("topEnergyConsumerswith")).out, "(bay)");
    EXPECT_EQ(methods.value(QStringLiteral("currentScreenBrightnessWith")).out, "(bd)");

    // Each row expects either a reply signature or an error name; the error field decides which
    // check runs.
    struct Row {
        const char* what;
        QString method;
        QList<QVariant> args;
        QString replySignature;   // empty: an error
        QString error;
    };
    const Row rows[] = {
        {"trust", QStringLiteral("isAccessibilityAuthorizedWith"), {}, QStringLiteral("b"), {}},
        {"no display: not available", QStringLiteral("isScreenBrightnessAvailableWith"), {}, QStringLiteral("b"), {}},
        {"an unread level is (false, 0)", QStringLiteral("currentScreenBrightnessWith"), {}, QStringLiteral("(bd)"), {}},
        {"wrong arguments", QStringLiteral("setScreenBrightnesswith"), {QStringLiteral("bright")}, {},
         QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")},
        {"unknown method", QStringLiteral("runAsRoot"), {}, {}, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QDBusMessage reply = call(r.method, r.args);
        if (r.error.isEmpty()) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
            EXPECT_EQ(reply.signature(), r.replySignature);
        } else {
            EXPECT_EQ(reply.errorName(), r.error);
        }
    }
}

TEST_F(HelperServiceTest, EnsureAnswersAtOnceWhenTrusted)
{
    trusted = true;
    QElapsedTimer t;
    t.start();
    const QDBusMessage reply = call(QStringLiteral("ensureAccessibilityAuthorizationwith"), {true});
    EXPECT_TRUE(reply.arguments().value(0).toBool());
    // The limit covers the whole round trip over the bus, not just the service's own work.
    EXPECT_LT(t.elapsed(), 450);   // no re-check was waited for
}

TEST_F(HelperServiceTest, ACallerOfAnotherUserIsRefused)
{
    // The caller runs under this process's user id, so allowing only the next id makes every call
    // here a foreign one.
    service->setAllowedUid(uint(getuid()) + 1);   // as if the helper belonged to someone else
    for (const QString& method : {QStringLiteral("isAccessibilityAuthorizedWith"), QStringLiteral("currentKeyboardBrightnessWith")}) {
        const QDBusMessage reply = call(method);
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied")) << method.toStdString();
    }
    // The arguments are valid, so the refusal comes from the user check and not from the signature
    // check.
    EXPECT_EQ(call(QStringLiteral("setScreenBrightnesswith"), {1.0}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
}

TEST_F(HelperServiceTest, ANegativeEnergyLimitGivesAnEmptyList)
{
    // The explicit qint64 makes the argument an x on the bus; a plain int would be sent as an i
    // and not match the method.
    const QDBusMessage reply = call(QStringLiteral("topEnergyConsumerswith"), {QVariant::fromValue(qint64(-3))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    // A structure arrives as a QDBusArgument and has to be read in its declared order, first the
    // boolean and then the bytes.
    const QDBusArgument a = reply.arguments().value(0).value<QDBusArgument>();
    bool ok = false;
    QByteArray json;
    a.beginStructure();
    a >> ok >> json;
    a.endStructure();
    // True with "[]" means that a measurement was made and the list is empty.
    EXPECT_TRUE(ok);
    EXPECT_EQ(json, "[]");
}
