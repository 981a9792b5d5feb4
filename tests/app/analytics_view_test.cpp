// The analytics page as the page router builds it, over the engine's loop-back stand-ins and a
// keyring in memory, with the home module's header and palette, dark and light. With
// TINDRAL_RENDER_DIR set, each state is written there as a picture.

#include "support/FakeSecretStore.h"
#include "support/HttpStandIn.h"
#include "support/PrivateServices.h"
#include "shell/Fonts.h"
#include "shell/SymbolImageProvider.h"
#include "tools/analytics/AnalyticsSettings.h"
#include "tools/analytics/AnalyticsFormats.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"
#include "tools/analytics/AnalyticsPageModel.h"
#include "shell/ShellServices.h"
#include "platform/SettingsStore.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

// Statically linked QML modules have to be imported by name, or the linker may drop their plugins
// and the page's imports would fail to resolve.
Q_IMPORT_QML_PLUGIN(Tindral_AnalyticsPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_UiPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tindral_PlatformPlugin)

using namespace tindral;
using tindral::test::HttpStandIn;
using tindral::test::StandInReply;
using tindral::test::StandInRequest;
using tindral::test::waitUntil;

namespace {

// Runs the real page, store and sign-in object against two local servers. Settings, keys and hosts
// are in place before the store is built, `build` then creates the page, and the tests poll
// `texts` because answers and animations arrive over time.
class AnalyticsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerBundledFonts();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so nothing here deletes it.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        AnalyticsEndpoints hosts;
        // All four Google hosts lead to one server, so its handler has to tell requests apart by
        // path and body.
        hosts.googleOAuth = hosts.analyticsData = hosts.analyticsAdmin = hosts.googleApis = google.base();
        hosts.datafast = datafast.base();
        // Set before the sign-in object and the store exist, so their requests go to the local
        // servers from the start.
        AnalyticsEndpoints::setForTesting(hosts);
        write(keys::analyticsProvider, QStringLiteral("datafast"));
        write(keys::analyticsRange, QStringLiteral("7D"));
        write(keys::googleClientID, QStringLiteral("client"));
        write(keys::datafastSiteName, std::optional<QString>(QStringLiteral("example.org")));
        // The key is in the keyring before the store is built; the wait at the end of the setup
        // needs the store to report a connection.
        secrets.items.insert({analyticssecrets::service(), analyticssecrets::datafastKey}, QStringLiteral("key"));
        datafast.setHandler([this](const StandInRequest& r) { return dataFastAnswer(r); });
        google.setHandler([](const StandInRequest& r) {
            if (r.path() == QLatin1String("/token"))
                return HttpStandIn::json(200, R"({"access_token":"at","expires_in":3600})");
            // The quoted dimension name in the body selects the answer and the first match wins. A
            // body with none of the three gets the totals row with 40 clicks.
            const QByteArray body = r.body;
            if (body.contains("\"query\""))
                return HttpStandIn::json(200, R"({"rows":[{"keys":["<b>bold</b> query"],"clicks":12}]})");
            if (body.contains("\"page\""))
                return HttpStandIn::json(200, R"({"rows":[{"keys":["https://x.example/<i>p</i>"],"clicks":5}]})");
            if (body.contains("\"date\""))
                return HttpStandIn::json(200, "{\"rows\":[{\"keys\":[\"" + QDate::currentDate().toString(Qt::ISODate).toUtf8()
                                                  + "\"],\"clicks\":9,\"impressions\":90}]}");
            return HttpStandIn::json(200, R"({"rows":[{"clicks":40,"impressions":900,"ctr":0.044,"position":7.3}]})");
        });
        auth = std::make_unique<GoogleAuth>();
        GoogleAuth::setShared(auth.get());
        store = std::make_unique<AnalyticsStore>();
        AnalyticsStore::setShared(store.get());
        // Both objects become ready some time after construction. A timeout here is a fatal
        // failure in the setup, so the test body does not run.
        ASSERT_TRUE(waitUntil([&] { return auth->isLoaded() && store->datafastConnected(); }));
    }
    void TearDown() override
    {
        // The page is destroyed first, while its window and the shared store still exist; the
        // shared pointers are cleared only afterwards.
        object.reset();
        window.reset();
        AnalyticsStore::setShared(nullptr);
        GoogleAuth::setShared(nullptr);
        AnalyticsEndpoints::resetForTesting();
    }
    StandInReply dataFastAnswer(const StandInRequest& r)
    {
        // Checked before the path, so every kind of DataFast request fails while the flag is set.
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
        if (path.endsWith(QLatin1String("timeseries")))
            return HttpStandIn::json(200, series);
        // Any other path gets a valid but empty result rather than an error.
        return HttpStandIn::json(200, R"({"data":[]})");
    }
    // A week of visitors and pageviews ending today.
    static QByteArray weekSeries()
    {
        QByteArray rows;
        const QDate today = QDate::currentDate();
        const int visitors[] = {120, 180, 90, 240, 310, 200, 150};
        // The dates run from six days ago to today. The first row has 120 visitors and 120 * 3 +
        // 40 = 400 page views, the last 150 and 490; the comma goes before each row except the
        // first.
        for (int i = 0; i < 7; ++i)
            rows += (i ? "," : "") + QStringLiteral(R"({"timestamp":"%1T00:00:00","visitors":%2,"pageviews":%3})")
                                         .arg(today.addDays(i - 6).toString(Qt::ISODate)).arg(visitors[i]).arg(visitors[i] * 3 + 40)
                                         .toUtf8();
        return "{\"data\":[" + rows + "]}";
    }
    // Filled anew for each test, with dates counted from the day it runs.
    QByteArray series = weekSeries();
    // Creates the page in two stages, so that its size, parent and position are set before
    // creation completes. When creation cannot begin, the component's error is reported and null
    // returned, so callers assert on the result.
    QQuickItem* build(QSize size = QSize(640, 330))
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(QColor(0x0b, 0x0b, 0x0c));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Tindral/Analytics/AnalyticsView.qml")));
        object.reset(component.beginCreate(engine.rootContext()));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object)
            return nullptr;
        // Initial properties are accepted only between the start and the completion of creation. A
        // 640 wide window gives a 620 wide page, which with the position below leaves a margin of
        // 10 on both sides.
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
        // Lets queued events and layout work run in up to 30 short turns before the picture is
        // taken.
        for (int i = 0; i < 30; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The cross-fade and the entrance run on the real clock: let them arrive for the picture.
        if (!qEnvironmentVariableIsEmpty("TINDRAL_RENDER_DIR"))
            waitUntil([] { return false; }, 1.0);
        // The window is grabbed even when no directory is set, since a test may examine the
        // returned image.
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
        // A `std::function` because the walk calls itself. An invisible item ends its branch, so
        // texts beneath it are not collected.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            // A rolling number reads as one text, not cell by cell.
            if (item->property("countsDown").isValid()) {
                out.append(item->property("text").toString());
                return;
            }
            // Compared by class name, which also matches types derived from it and needs no
            // private Qt header.
            if (item->inherits("QQuickText"))
                out.append(item->property("text").toString());
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return out;
    }

    // Members are destroyed in reverse order, so the page, window and engine go before the store
    // and the sign-in object, and the servers and the keyring go after those.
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

// The live count comes from the realtime answer, which reports 7 visitors, and the rest from the
// report. Both have to reach the visible texts.
TEST_F(AnalyticsViewTest, DataFastReportAndLiveCountOnThePage)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(waitUntil([&] { return texts().join(QLatin1Char('\n')).contains(QStringLiteral("7 live")); }, 20));
    const QString shown = texts().join(QLatin1Char('\n'));
    EXPECT_TRUE(shown.contains(QStringLiteral("VISITORS"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("example.org")));
    // The open page counts as one viewer of the store.
    EXPECT_EQ(store->visibleCount(), 1);
    shoot(QStringLiteral("analytics-datafast"));
    object.reset();
    EXPECT_EQ(store->visibleCount(), 0);   // leaving the page stops the polling
}

// The setup has already connected DataFast, so the key is removed and the store disconnected
// before the page is built.
TEST_F(AnalyticsViewTest, SetupStatesWithoutAKeyOrASignIn)
{
    secrets.items.clear();
    store->disconnectDataFast();
    ASSERT_TRUE(build());
    ASSERT_TRUE(waitUntil([&] { return texts().join(QLatin1Char('\n')).contains(QStringLiteral("DataFast")); }));
    shoot(QStringLiteral("analytics-needs-key"));
    // The provider changes while the page is open, so the page has to follow the setting without
    // being built again.
    write(keys::analyticsProvider, QStringLiteral("ga4"));
    ASSERT_TRUE(waitUntil([&] { return texts().join(QLatin1Char('\n')).contains(QStringLiteral("Google")); }));
    shoot(QStringLiteral("analytics-needs-signin"));
}

// A report has to be in the store before the server starts failing, since the test is about
// keeping an earlier report through a failed refresh.
TEST_F(AnalyticsViewTest, AFailedRefreshShowsStaleOverTheKeptReport)
{
    ASSERT_TRUE(build());
    ASSERT_TRUE(waitUntil([&] { return store->report(AnalyticsProvider::datafast, AnalyticsRange::week).has_value(); }, 20));
    // The pointer over a bar: band, dot and tooltip.
    QQuickItem* root = window->contentItem();
    // The point is (368, 200) in window coordinates; the leading 10 is the page's offset from
    // `build`.
    QTest::mouseMove(window.get(), QPoint(10 + 14 + 4 * 86, 200));
    // The condition is never met, so this simply waits out the 0.3 seconds.
    waitUntil([] { return false; }, 0.3);
    shoot(QStringLiteral("analytics-hover"));
    // Set before the refresh, so that the requests it causes are the ones that get status 500.
    failDataFast = true;
    store->refresh(true);
    // `contains` on the list needs one text equal to the whole word, unlike the joined string in
    // other tests, where a part is enough.
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("Stale")); }, 20));
    EXPECT_TRUE(texts().contains(QStringLiteral("VISITORS")));   // the report stays
    shoot(QStringLiteral("analytics-stale"));
    // The menu's settings entry reaches the settings window's hook.
    QStringList tabs;
    ShellServices::shared().showSettings = [&](std::optional<SettingsPane> pane) { tabs.append(pane ? settingsPaneTag(*pane) : QString()); };
    auto* model = root->findChild<AnalyticsPageModel*>();
    // `findChild` follows object ownership, and `setParentItem` sets only the visual parent. The
    // page may therefore not be found under the window's content item, and the search is repeated
    // from the page itself.
    if (!model)
        model = object->findChild<AnalyticsPageModel*>();
    ASSERT_TRUE(model);
    model->triggerMenu(QStringLiteral("settings"));
    EXPECT_EQ(tabs, QStringList{QStringLiteral("Analytics")});
    // The recording hook refers to the local list, so it is replaced by one that does nothing
    // before the list goes out of scope.
    ShellServices::shared().showSettings = [](std::optional<SettingsPane>) {};
}

// The site name and the query both contain markup. They have to appear character by character,
// with no tag taking effect.
TEST_F(AnalyticsViewTest, OutsideTextsShowAsPlainText)
{
    secrets.items.insert({analyticssecrets::service(), analyticssecrets::refreshToken}, QStringLiteral("rt"));
    // The keyring's cached values are dropped, so the sign-in object built next reads the token
    // just inserted.
    secrets.forgetCache();
    // The object from the setup was loaded before the token existed, so a second one is needed.
    // The assignment destroys the first, and the shared pointer has to be moved to the new one
    // straight away.
    auth = std::make_unique<GoogleAuth>();
    GoogleAuth::setShared(auth.get());
    ASSERT_TRUE(waitUntil([&] { return auth->status() == GoogleAuth::Status::signedIn; }));
    write(keys::gscSite, std::optional<QString>(QStringLiteral("<font color=#00ff00>X")));
    write(keys::analyticsProvider, QStringLiteral("searchConsole"));
    ASSERT_TRUE(build());
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("<font color=#00ff00>X")); }, 20));
    EXPECT_TRUE(texts().contains(QStringLiteral("<b>bold</b> query")));
    const QImage image = shoot(QStringLiteral("analytics-search-console"));
    // The text property holds the tags whether or not they are interpreted, so only the picture
    // shows the difference. Each pixel of exactly the tag's colour adds one, and the count has to
    // stay 0.
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y) == QColor(0, 255, 0);
    EXPECT_EQ(green, 0);
}

// The page sits under the home module's header and draws with the panel's palette: white on
// the dark panel, black on the light one, switching when the preference changes.
TEST_F(AnalyticsViewTest, HeaderAndColoursFollowThePanelPalette)
{
    // Set before the page is built, so its first colours are already the dark ones.
    SettingsStore::shared().setObject(QStringLiteral("protoDarkMode"), true);
    QQuickItem* page = build();
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("VISITORS")); }, 20));
    auto* title = page->findChild<QQuickItem*>(QStringLiteral("headerTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Analytics"));
    // The refresh button, chip and menu sit in the header's trailing slot.
    EXPECT_TRUE(page->findChild<QQuickItem*>(QStringLiteral("statusChip")));
    // Finds the first metric value, depth first, and returns its colour. With no such item the
    // colour stays invalid and equals neither white nor black, so a wait on it goes on.
    const auto valueColour = [&] {
        QColor found;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (!found.isValid() && item->objectName() == QLatin1String("metricValue"))
                found = item->property("color").value<QColor>();
            for (QQuickItem* child : item->childItems())
                find(child);
        };
        find(page);
        return found;
    };
    EXPECT_EQ(valueColour(), QColor(Qt::white));
    EXPECT_EQ(title->property("color").value<QColor>(), QColor(Qt::white));
    shoot(QStringLiteral("analytics-dark"));

    // The panel turns light: the preference, and the page router's flag for the header.
    SettingsStore::shared().setObject(QStringLiteral("protoDarkMode"), false);
    page->setProperty("darkMode", false);
    window->setColor(Qt::white);
    // The change may take some time to reach the text, so the value's colour is awaited before the
    // title is checked.
    ASSERT_TRUE(waitUntil([&] { return valueColour() == QColor(Qt::black); }));
    EXPECT_EQ(title->property("color").value<QColor>(), QColor(Qt::black));
    // The counted value arrives at the report's number.
    const QString visitors = analytics::formatMetricValue(1234, {MetricFormat::count, {}});
    ASSERT_TRUE(waitUntil([&] { return texts().contains(visitors); }, 20)) << texts().join(u'|').toStdString();
    // No text of the page stays white on the white panel.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        // Empty texts draw nothing and are skipped. The check is not fatal, so one run lists every
        // text that is still white.
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
            EXPECT_NE(item->property("color").value<QColor>(), QColor(Qt::white)) << item->property("text").toString().toStdString();
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(page);
    shoot(QStringLiteral("analytics-light"));
    // This fixture installs no settings store of its own, so the preference would stay light for
    // the tests that follow.
    SettingsStore::shared().setObject(QStringLiteral("protoDarkMode"), true);
}

} // namespace
