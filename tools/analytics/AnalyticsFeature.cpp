/*
 * Fills the shared SettingsServices with callbacks that lead to the analytics store and the Google
 * sign-in, then registers the analytics page. Providers cross this boundary as raw strings, which
 * the callbacks turn back into the enum when called; a string that names no provider gives no
 * value, false or no action. The callbacks read the shared objects afresh, so nothing is cached
 * here, and the window hears of changes through observeAnalytics.
 */
#include "shell/FeatureRegistry.h"
// Its keys are known by name from the start (QML bindings, the settings window).
#include "tools/analytics/AnalyticsSettings.h"
#include "shell/SettingsServices.h"
#include "tools/analytics/AnalyticsStore.h"
#include "tools/analytics/GoogleAuth.h"

namespace tindral {

namespace {
std::optional<AnalyticsProvider> provider(const QString& raw)
{
    return analytics::providerFromRaw(raw);
}
} // namespace

void registerAnalyticsFeature(FeatureRegistry& registry)
{
    // The settings window's Analytics pane.
    SettingsServices& settings = SettingsServices::shared();
    settings.dataFastConnected = [] { return AnalyticsStore::shared().datafastConnected(); };
    settings.googleStatus = [] { return GoogleAuth::shared().statusValue(); };
    settings.googleLastError = [] { return GoogleAuth::shared().lastError(); };
    settings.googleClientIDInUse = [] { return GoogleAuth::shared().clientID(); };
    // No value covers both an unknown provider and a store that has no list to give. A list that
    // is present but empty comes back as an empty list, so callers can tell the two apart.
    settings.analyticsSites = [](const QString& raw) -> std::optional<QList<SettingsAnalyticsSite>> {
        const auto p = provider(raw);
        const auto sites = p ? AnalyticsStore::shared().sites(*p) : std::nullopt;
        if (!sites)
            return std::nullopt;
        QList<SettingsAnalyticsSite> out;
        for (const AnalyticsSite& s : *sites)
            out.append({s.id, s.name, s.detail});
        return out;
    };
    settings.analyticsLoadingSites = [](const QString& raw) {
        const auto p = provider(raw);
        return p && AnalyticsStore::shared().isLoadingSites(*p);
    };
    settings.analyticsError = [](const QString& raw) {
        const auto p = provider(raw);
        return p ? AnalyticsStore::shared().error(*p) : std::nullopt;
    };
    settings.connectDataFast = [](const QString& key, std::function<void(std::optional<QString>)> done) {
        AnalyticsStore::shared().connectDataFast(key, std::move(done));
    };
    settings.disconnectDataFast = [] { AnalyticsStore::shared().disconnectDataFast(); };
    settings.loadAnalyticsSites = [](const QString& raw) {
        // An unknown provider is dropped silently; the caller gets no error to show.
        if (const auto p = provider(raw))
            AnalyticsStore::shared().loadSites(*p);
    };
    settings.selectAnalyticsSite = [](const QString& raw, const QString& id, const QString& name) {
        if (const auto p = provider(raw))
            AnalyticsStore::shared().selectSite(id, name, *p);
    };
    settings.setGoogleClient = [](const QString& id, const QString& secret) {
        AnalyticsStore::shared().setGoogleClient(id, secret);
    };
    settings.signInWithGoogle = [] { GoogleAuth::shared().signIn(); };
    settings.cancelGoogleSignIn = [] { GoogleAuth::shared().cancelSignIn(); };
    settings.signOutOfGoogle = [] { AnalyticsStore::shared().signOutOfGoogle(); };
    // An empty QUrl stands for having no dashboard address, so callers test it with isEmpty() or
    // isValid().
    settings.dataFastDashboard = [] {
        return AnalyticsStore::shared().dashboardURL(AnalyticsProvider::datafast).value_or(QUrl());
    };
    settings.analyticsSecretService = [] { return analyticssecrets::service(); };
    // One callback serves four signals and is not told which one fired, so it has to read again
    // whatever it shows. Receiver is the context object of each connection, so they end when it is
    // destroyed. The first three connections copy the callback and the last one moves it; a
    // connection added after that would get an empty function.
    settings.observeAnalytics = [](QObject* receiver, std::function<void()> changed) {
        QObject::connect(&GoogleAuth::shared(), &GoogleAuth::statusChanged, receiver, changed);
        QObject::connect(&GoogleAuth::shared(), &GoogleAuth::lastErrorChanged, receiver, changed);
        QObject::connect(&GoogleAuth::shared(), &GoogleAuth::changed, receiver, changed);
        return QObject::connect(&AnalyticsStore::shared(), &AnalyticsStore::changed, receiver, std::move(changed));
    };

    registry.addPage({DuvivViews::analytics, QStringLiteral("Tindral/Analytics"), QStringLiteral("AnalyticsView"), false,
                      {}});
}

} // namespace tindral
