/*
 * Drives the currency-rate fetch of UnitsStore against a small HTTP server on the loopback
 * interface, so that good replies, bad replies and silence can be scripted. The fixture points the
 * "unitsRatesHost" setting at that server; a test then sets the canned reply, writes the stored
 * rates it needs, builds a UnitsStore, starts a fetch and waits for ratesLoading() to drop. The
 * server lives in the test's own thread and answers only while the event loop runs, so checks
 * placed before the wait see the fetch still pending. Stored values are written before the
 * UnitsStore is built, because they are its starting state.
 */
#include "TestSupport.h"

#include "tools/units/UnitsSettings.h"
#include "tools/units/UnitsStore.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include "support/LoadedLibraries.h"
#include "support/QtWaits.h"
#include <gtest/gtest.h>

using namespace tindral;

namespace {

// A stand-in for the exchange-rate service on this machine: answers each request with the
// status and body it is given (or never, when `answer` is false) and counts the requests.
class RatesServer {
public:
    RatesServer()
    {
        // No port is named, so the system picks a free one and base() reads it back; a fixed
        // number could collide with another process.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                ++requests;
                // The request line reads "GET /v6/latest/USD HTTP/1.1", so item 1 of the split is
                // the path. value() gives an empty item instead of failing when there is none.
                paths << QString::fromLatin1(request.split(' ').value(1));
                // The request is already counted here, so a test can wait for its arrival even
                // when no reply follows. The socket stays open, which leaves the client's own
                // timeout to end the fetch.
                if (!answer)
                    return;
                // The body is appended after the arg() calls, so a percent sign in it is not taken
                // for a placeholder. Its size is in bytes, as Content-Length requires.
                socket->write(QStringLiteral("HTTP/1.1 %1 Canned\r\nContent-Type: application/json\r\n"
                                             "Content-Length: %2\r\nConnection: close\r\n\r\n")
                                  .arg(status)
                                  .arg(body.size())
                                  .toLatin1() +
                              body);
                // Closes only after the pending bytes are written, so the reply is not cut short.
                socket->disconnectFromHost();
            });
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // These fields are read when a request arrives, not when the server is made, so a test may set
    // them up to the moment it starts waiting.
    int status = 200;
    QByteArray body;
    bool answer = true;
    int requests = 0;
    QStringList paths;

private:
    QTcpServer m_server;
};

class UnitsRatesTest : public test::ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The server began listening when the fixture was constructed, so its port is already
        // known here.
        store->setObject(QStringLiteral("unitsRatesHost"), server.base());
    }
    // Runs the loop until the fetch under way has ended.
    void waitForFetch(UnitsStore& units)
    {
        // Processes events between checks. Returns at once when no fetch is running; 20 s is only
        // the upper bound.
        QTRY_VERIFY_WITH_TIMEOUT(!units.ratesLoading(), 20000);
    }
    RatesServer server;
    // Chosen to differ from the replies: INR is 80 here and 83 there, and the replies have no EUR,
    // so a kept, merged or replaced table can be told apart.
    const QMap<QString, double> oldRates{{"EUR", 0.9}, {"INR", 80}};
};

} // namespace

TEST_F(UnitsRatesTest, ASuccessReplacesAndStoresTheTable)
{
    write(keys::unitsRates, oldRates);
    server.body = R"({"result": "success", "provider": "x", "rates": {"USD": 1, "INR": 83}})";
    UnitsStore units;
    units.refreshRates();
    // Loading is reported as soon as refreshRates() returns, before any event has been processed.
    EXPECT_TRUE(units.ratesLoading());
    waitForFetch(units);
    EXPECT_FALSE(units.ratesError());
    // EUR from the old table is gone: the reply replaces the table and is not merged into it.
    const QMap<QString, double> expected{{"USD", 1}, {"INR", 83}};
    EXPECT_EQ(units.rates(), expected);
    EXPECT_EQ(units.ratesUpdated(), clock.wallNow());
    EXPECT_EQ(read(keys::unitsRates), expected);
    EXPECT_EQ(read(keys::unitsRatesUpdated), clock.wallNow());
    EXPECT_EQ(server.paths, QStringList({"/v6/latest/USD"}));
}

// Anything but a typed success with rates keeps the old table and raises the error.
TEST_F(UnitsRatesTest, ABadReplyKeepsTheOldTable)
{
    // Each row breaks one requirement: "result" must be the text "success", and "rates" a
    // non-empty object of numbers. The first row shows that good rates do not make up for an error
    // result.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"error", R"({"result": "error", "rates": {"INR": 83}})"},
        {"empty rates", R"({"result": "success", "rates": {}})"},
        {"missing rates", R"({"result": "success"})"},
        {"rate as text", R"({"result": "success", "rates": {"INR": "83"}})"},
        {"rates as list", R"({"result": "success", "rates": [83]})"},
        {"result as number", R"({"result": 1, "rates": {"INR": 83}})"},
        {"not json", "<html>busy</html>"},
        {"empty body", ""},
    };
    for (const auto& [name, body] : cases) {
        write(keys::unitsRates, oldRates);
        // With no stamp stored beforehand, the check on ratesUpdated() below proves that a failed
        // fetch does not set one.
        store->removeObject(keys::unitsRatesUpdated.name);
        server.body = body;
        UnitsStore units;
        units.refreshRates();
        waitForFetch(units);
        EXPECT_TRUE(units.ratesError()) << name;
        EXPECT_EQ(units.rates(), oldRates) << name;
        EXPECT_FALSE(units.ratesUpdated()) << name;
        EXPECT_EQ(read(keys::unitsRates), oldRates) << name;
    }
}

TEST_F(UnitsRatesTest, TheStatusIsNotLookedAt)
{
    server.status = 500;
    // The body alone decides: a 500 reply carrying a valid table is accepted like a 200.
    server.body = R"({"result": "success", "rates": {"INR": 83}})";
    UnitsStore units;
    units.refreshRates();
    waitForFetch(units);
    EXPECT_FALSE(units.ratesError());
    EXPECT_EQ(units.rates().value("INR"), 83);
}

TEST_F(UnitsRatesTest, OneRequestAtATime)
{
    server.body = R"({"result": "success", "rates": {"INR": 83}})";
    UnitsStore units;
    units.refreshRates();
    // No events run between the two calls, so the first fetch is surely still pending; the second
    // call is dropped, not queued.
    units.refreshRates();
    waitForFetch(units);
    EXPECT_EQ(server.requests, 1);
    EXPECT_EQ(units.requestCount(), 1);
}

// Selecting currency fetches only when the rates are missing or more than six hours old.
TEST_F(UnitsRatesTest, FetchesForCurrencyWhenStaleOrMissing)
{
    server.body = R"({"result": "success", "rates": {"INR": 83}})";
    struct Case {
        const char* name;
        // Age of the stored stamp; a negative number means that no stamp is stored.
        double hoursAgo;
        bool haveRates;
        int requests;
    };
    // Five hours is within the limit and seven is past it. A one-hour-old stamp does not help when
    // the table is empty, and a table without a stamp counts as stale.
    const std::vector<Case> cases{
        {"5 hours", 5, true, 0}, {"7 hours", 7, true, 1}, {"no rates", 1, false, 1}, {"never", -1, true, 1}};
    for (const Case& c : cases) {
        write(keys::unitsRates, c.haveRates ? oldRates : QMap<QString, double>());
        if (c.hoursAgo >= 0)
            write(keys::unitsRatesUpdated, std::optional(clock.wallNow().addSecs(qint64(-c.hoursAgo * 3600))));
        else
            store->removeObject(keys::unitsRatesUpdated.name);
        UnitsStore units;
        units.setCategory(UnitCategory::currency);
        // Read before the wait, so the request must be counted during setCategory() itself.
        EXPECT_EQ(units.requestCount(), c.requests) << c.name;
        waitForFetch(units);
        // Other categories never fetch.
        units.setCategory(UnitCategory::length);
        EXPECT_EQ(units.requestCount(), c.requests) << c.name;
    }
    // A store made on the currency category fetches at once when the rule holds.
    store->removeObject(keys::unitsRatesUpdated.name);
    // The last case left freshly fetched rates behind, so removing the stamp is what makes them
    // stale. The category is stored before construction because the constructor acts on it.
    write(keys::unitsCategory, UnitCategory::currency);
    UnitsStore onCurrency;
    EXPECT_EQ(onCurrency.requestCount(), 1);
    waitForFetch(onCurrency);
}

TEST_F(UnitsRatesTest, AServerThatNeverAnswersEndsInError)
{
    write(keys::unitsRates, oldRates);
    server.answer = false;
    UnitsStore units;
    units.setTransferTimeoutMs(300);
    units.refreshRates();
    // Shows that the request reached the server, so the error below comes from the 300 ms timeout
    // and not from a failed connection.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests, 1, 20000);
    waitForFetch(units);
    EXPECT_TRUE(units.ratesError());
    EXPECT_EQ(units.rates(), oldRates);
}

TEST_F(UnitsRatesTest, AnOversizedBodyIsRefused)
{
    QByteArray body = R"({"result": "success", "padding": ")";
    // The padding alone fills the limit and the text around it goes over. The JSON is otherwise
    // valid, so its size is the only ground for refusal; decodeRates() applies the limit too.
    body += QByteArray(UnitsStore::maxRatesBody, 'x');
    body += R"(", "rates": {"INR": 83}})";
    server.body = body;
    UnitsStore units;
    units.refreshRates();
    waitForFetch(units);
    EXPECT_TRUE(units.ratesError());
    EXPECT_TRUE(units.rates().isEmpty());
    EXPECT_FALSE(UnitsStore::decodeRates(body));
}

TEST_F(UnitsRatesTest, NeverSendsTheRequestInTheClear)
{
    // Plain http is accepted for the loopback server of the other tests, but not for a public name
    // or a private network address. The fetch ends in an error with no request counted.
    for (const char* host : {"http://example.org", "ftp://example.org", "http://10.0.0.1"}) {
        store->setObject(QStringLiteral("unitsRatesHost"), QString::fromUtf8(host));
        EXPECT_FALSE(UnitsStore::ratesUrl().isValid()) << host;
        UnitsStore units;
        units.refreshRates();
        waitForFetch(units);
        EXPECT_TRUE(units.ratesError()) << host;
        EXPECT_EQ(units.requestCount(), 0) << host;
    }
    store->setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("rates.example.org"));
    EXPECT_EQ(UnitsStore::ratesUrl(), QUrl("https://rates.example.org/v6/latest/USD"));
    store->removeObject(QStringLiteral("unitsRatesHost"));
    EXPECT_EQ(UnitsStore::ratesUrl(), QUrl("https://open.er-api.com/v6/latest/USD"));
}

// A service whose name does not resolve (no resolver, no connection): the fetch fails with
// nothing sent, so the secure transport is not loaded for it.
TEST_F(UnitsRatesTest, ANameThatDoesNotResolveFailsWithoutARequest)
{
    // Taken first because an earlier test in the same process may have loaded the library already;
    // the last check means something only if it was absent here.
    const bool transportBefore = test::secureTransportLoaded();
    write(keys::unitsRates, oldRates);
    // The "invalid" top-level domain is reserved and does not resolve.
    store->setObject(QStringLiteral("unitsRatesHost"), QStringLiteral("rates.invalid"));
    UnitsStore units;
    units.refreshRates();
    waitForFetch(units);
    EXPECT_TRUE(units.ratesError());
    EXPECT_EQ(units.rates(), oldRates);
    EXPECT_FALSE(units.findChild<QNetworkAccessManager*>());
    if (!transportBefore)
        EXPECT_FALSE(test::secureTransportLoaded());
}
