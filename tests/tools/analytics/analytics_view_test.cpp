// The analytics page as the page router builds it, over the engine's loop-back stand-ins and a
// keyring in memory. With TINDRAL_RENDER_DIR set, each state is written there as a picture.

#include "support/FakeSecretStore.h"
#include "support/HttpStandIn.h"
#include "support/PrivateServices.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// A plugin linked statically is dropped from the executable unless something refers to it. These
// macros make that reference, so the QML types of the modules can be found when the page is loaded
// from qrc.
Q_IMPORT_QML_PLUGIN(Tindral_AnalyticsPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

using namespace tindral;
using tindral::test::HttpStandIn;
using tindral::test::StandInReply;
using tindral::test::StandInRequest;
using tindral::test::waitUntil;

namespace {

// Builds the real page over a real store and sign-in object, with loop-back servers and an
// in-memory keyring beneath them. SetUp publishes the shared objects, build() creates the page,
// and texts() and shoot() read back what it shows.
class AnalyticsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerBundledFonts();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so nothing here deletes it.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        AnalyticsEndpoints hosts;
        hosts.googleOAuth = hosts.analyticsData = hosts.analyticsAdmin = hosts.googleApis = google.base();
        hosts.datafast = datafast.base();
        AnalyticsEndpoints::setForTesting(hosts);
        write(keys::analyticsProvider, QStringLiteral("datafast"));
        write(keys::analyticsRange, QStringLiteral("7D"));
        write(keys::googleClientID, QStringLiteral("client"));
        write(keys::datafastSiteName, std::optional<QString>(QStringLiteral("example.org")));
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("key"));
        datafast.setHandler([this](const StandInRequest& r) { return dataFastAnswer(r); });
        google.setHandler([](const StandInRequest& r) {
            if (r.path() == QLatin1String("/token"))
                return HttpStandIn::json(200, R"({"access_token":"at","expires_in":3600})");
            return HttpStandIn::json(200, "{}");
        });
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        store = std::make_unique<AnalyticsStore>();
        AnalyticsStore::setShared(store.get());
        // Loading finishes through the event loop, so the test waits for it. If the wait fails,
        // GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(waitUntil([&] { return auth->isLoaded() && store->datafastConnected(); }));
    }
    void TearDown() override
    {
        // The page goes before the window that shows it, since being a visual child gives the
        // window no ownership. The shared pointers are cleared here because the objects behind
        // them die with the fixture's members, after this method.
        object.reset();
        window.reset();
        AnalyticsStore::setShared(nullptr);
        GoogleAuth::setShared(nullptr);
        AnalyticsEndpoints::resetForTesting();
    }
    StandInReply dataFastAnswer(const StandInRequest& r)
    {
        // Looked at on each request and before the path, so once the flag is set every DataFast
        // report answers 500.
        if (failDataFast)
            return HttpStandIn::json(500, R"({"message":"DataFast is down"})");
        const QString path = r.path();
        if (path.endsWith(QLatin1String("overview")))
            return HttpStandIn::json(200, R"({"data":[{"visitors":1234,"new_visitors":321,"pageviews":5678,"sessions":1500,
                "bounce_rate":42.5,"avg_session_duration":95,"revenue":0}]})");
        if (path.endsWith(QLatin1String("realtime")))
            return HttpStandIn::json(200, R"({"data":[{"visitors":7}]})");
        if (path.endsWith(QLatin1String("pages")))
            return HttpStandIn::json(200, R"({"data":[{"path":"/","visitors":400},{"path":"/pricing","visitors":120}]})");
        if (path.endsWith(QLatin1String("referrers")))
            return HttpStandIn::json(200, R"({"data":[{"referrer":"news.example","visitors":80}]})");
        // A report without a canned answer comes back as an empty list rather than an error.
        return HttpStandIn::json(200, R"({"data":[]})");
    }
    QQuickItem* build(QSize size = QSize(640, 330))
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(QColor(0x0b, 0x0b, 0x0c));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Analytics/AnalyticsView.qml")));
        object.reset(component.beginCreate(engine.rootContext()));
        // EXPECT is used because ASSERT needs a function returning void; the null return lets the
        // caller assert instead.
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object)
            return nullptr;
        // Width, parent and position are set between beginCreate and completeCreate, so the page
        // already has them when its completion handlers run. A 640 wide window gives a 620 wide
        // page, with 10 left free on either side.
        component.setInitialProperties(object.get(), {{QStringLiteral("width"), size.width() - 20}});
        auto* item = qobject_cast<QQuickItem*>(object.get());
        item->setParentItem(window->contentItem());
        item->setPosition({10, 10});
        component.completeCreate();
        window->show();
        return item;
    }
    QImage shoot(const QString& name)
    {
        // Up to 30 turns of at most 10 ms give pending layout and animation work a chance to land
        // before the grab.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const QImage image = window->grabWindow();
        const QByteArray dir = qgetenv("TINDRAL_RENDER_DIR");
        if (!dir.isEmpty())
            image.save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
    // Every text the page shows now.
    QStringList texts() const
    {
        QStringList out;
        // A std::function, because the lambda has to call itself by name. A child of a hidden item
        // reports itself as not visible, so hidden branches add no text.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->isVisible() && item->inherits("QQuickText"))
                out.append(item->property("text").toString());
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }

    FakeSecretStore::Installed secrets;
    HttpStandIn google;
    HttpStandIn datafast;
    bool failDataFast = false;
    std::unique_ptr<GoogleAuth> auth;
    std::unique_ptr<AnalyticsStore> store;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QObject> object;
};

TEST_F(AnalyticsViewTest, DataFastReportAndLiveCountOnThePage)
{
    ASSERT_TRUE(build());
    // The 7 is the visitors value of the realtime answer. Texts are joined by line breaks, so a
    // match cannot be pieced together from two neighbouring items.
    ASSERT_TRUE(waitUntil([&] { return texts().join(QLatin1Char('\n')).contains(QStringLiteral("7 live")); }, 20));
    const QString shown = texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("VISITORS"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("example.org")));
    EXPECT_EQ(store->visibleCount(), 1);
    shoot(QStringLiteral("analytics-datafast"));
    object.reset();
    EXPECT_EQ(store->visibleCount(), 0);   // leaving the page stops the polling
}

TEST_F(AnalyticsViewTest, SetupStatesWithoutAKeyOrASignIn)
{
    // The keyring is emptied as well as the store disconnected, so no key is left to be found when
    // the page appears.
    secrets.items.clear();
    store->disconnectDataFast();
    ASSERT_TRUE(build());
    ASSERT_TRUE(waitUntil([&] { return texts().join(QLatin1Char('\n')).contains(QStringLiteral("DataFast")); }));
    shoot(QStringLiteral("analytics-needs-key"));
    // The provider changes while the page is up, and the page is not rebuilt: it has to follow the
    // setting by itself. No Google sign-in was ever stored.
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    ASSERT_TRUE(waitUntil([&] { return texts().join(QLatin1Char('\n')).contains(QStringLiteral("Google")); }));
    shoot(QStringLiteral("analytics-needs-signin"));
}

} // namespace
