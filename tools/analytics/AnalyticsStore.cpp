/*
 * Fetches and holds the reports, live counts, errors and site lists of the analytics providers,
 * and works out what setup each one still needs. refresh() acts on the provider and range now in
 * the settings and passes the answer to finishFetch(), which stores it and then asks for the live
 * count. Viewers call beginViewing() and endViewing() in pairs, and a timer repeats the work while
 * at least one is there. A generation number per provider, raised by clearProvider(), marks
 * answers to earlier requests as outdated. Callbacks hold a weak pointer to m_alive and do nothing
 * once the store is gone.
 */
#include "AnalyticsStore.h"

#include "AnalyticsSettings.h"
#include "GoogleAuth.h"
#include "platform/SecretStore.h"

namespace tindral {

namespace {
using analytics::rawValue;

bool isGoogle(AnalyticsProvider p)
{
    return p != AnalyticsProvider::datafast;
}
} // namespace

AnalyticsStore::AnalyticsStore(std::unique_ptr<AnalyticsClients> clients, QObject* parent)
    : QObject(parent), m_clients(clients ? std::move(clients) : std::make_unique<NetworkAnalyticsClients>())
{
    std::weak_ptr<bool> alive = m_alive;
    SecretStore::shared().read(analyticssecrets::service(), analyticssecrets::datafastKey, [this, alive](std::optional<QString> key) {
        if (alive.expired() || !key)
            return;
        // connectDataFast() may have connected before this read came back, and then there is
        // nothing left to do. Otherwise a viewer that came earlier had its refresh stopped at
        // needsAPIKey, so it is repeated now.
        if (!m_datafastConnected) {
            m_datafastConnected = true;
            emit changed();
            if (m_visibleCount > 0)
                refresh(false);
        }
    });
    // setup() depends on the sign-in status, so a change there is passed on as a change of the
    // store.
    connect(&GoogleAuth::shared(), &GoogleAuth::changed, this, &AnalyticsStore::changed);
}

AnalyticsStore::~AnalyticsStore()
{
    *m_alive = false;
    m_timer.cancel();
}

AnalyticsProvider AnalyticsStore::currentProvider()
{
    return analytics::providerOrDefault(read(keys::analyticsProvider));
}

AnalyticsRange AnalyticsStore::currentRange()
{
    return analytics::rangeOrDefault(read(keys::analyticsRange));
}

// Sign-in is checked before the site, so a signed-out user is asked to sign in even when a site is
// still stored.
AnalyticsSetup AnalyticsStore::setup(AnalyticsProvider provider) const
{
    if (provider == AnalyticsProvider::datafast)
        return m_datafastConnected ? AnalyticsSetup::ready : AnalyticsSetup::needsAPIKey;
    if (GoogleAuth::shared().status() != GoogleAuth::Status::signedIn)
        return AnalyticsSetup::needsGoogleSignIn;
    return selectedSite(provider) ? AnalyticsSetup::ready : AnalyticsSetup::needsSite;
}

std::optional<QString> AnalyticsStore::selectedSite(AnalyticsProvider provider) const
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return std::nullopt;
    case AnalyticsProvider::ga4:
        return read(keys::ga4Property);
    case AnalyticsProvider::searchConsole:
        return read(keys::gscSite);
    }
    return std::nullopt;
}

std::optional<QString> AnalyticsStore::siteLabel(AnalyticsProvider provider) const
{
    switch (provider) {
    case AnalyticsProvider::datafast:
        return read(keys::datafastSiteName);
    case AnalyticsProvider::ga4:
        return read(keys::ga4PropertyName);
    case AnalyticsProvider::searchConsole:
        if (const auto site = read(keys::gscSite))
            return analytics::siteDisplayName(*site);
        return std::nullopt;
    }
    return std::nullopt;
}

// Reports are kept per provider and range, so going back to an earlier range can show its report
// at once. Errors and live counts are kept per provider alone.
std::optional<AnalyticsReport> AnalyticsStore::report(AnalyticsProvider provider, AnalyticsRange range) const
{
    auto it = m_reports.constFind(analytics::reportKey(provider, range));
    if (it == m_reports.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<qint64> AnalyticsStore::realtime(AnalyticsProvider provider) const
{
    auto it = m_realtime.constFind(provider);
    return it == m_realtime.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

std::optional<QString> AnalyticsStore::error(AnalyticsProvider provider) const
{
    auto it = m_errors.constFind(provider);
    return it == m_errors.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

std::optional<QList<AnalyticsSite>> AnalyticsStore::sites(AnalyticsProvider provider) const
{
    auto it = m_sites.constFind(provider);
    return it == m_sites.constEnd() ? std::nullopt : std::optional<QList<AnalyticsSite>>(*it);
}

// Fetches the current provider's report unless setup is incomplete, a fetch is already running or,
// without force, the cached report is recent enough.
void AnalyticsStore::refresh(bool force)
{
    const AnalyticsProvider provider = currentProvider();
    const AnalyticsRange range = currentRange();
    const AnalyticsSetup s = setup(provider);
    // Loads the list the user has to choose from. A list already held, even an empty one, is not
    // asked for again here.
    if (s == AnalyticsSetup::needsSite && !m_sites.contains(provider))
        loadSites(provider);
    if (s != AnalyticsSetup::ready)
        return;
    // One report fetch runs per provider at a time. A forced request made meanwhile is remembered,
    // and finishFetch() runs it afterwards; an unforced one is dropped.
    if (m_loading.contains(provider)) {
        if (force)
            m_forceAfterFetch.insert(provider);
        return;
    }
    if (!force) {
        if (const auto cached = report(provider, range)) {
            const qint64 age = cached->fetchedAt.msecsTo(Scheduler::shared().wallNow());
            // The age is in milliseconds, so the limit is two minutes: a report 90 seconds old
            // (90000) is kept, one 150 seconds old (150000) is fetched again.
            if (age < 120000)
                return;
        }
    }
    // Marked before the signal, so that listeners reading isLoading() already see the fetch.
    m_loading.insert(provider);
    emit changed();
    // Taken before the request goes out, so finishFetch() can tell whether clearProvider() ran in
    // between.
    const quint64 started = generation(provider);
    const AnalyticsWindow window = AnalyticsWindow::make(range, Scheduler::shared().wallNow());
    QString site;
    if (provider == AnalyticsProvider::ga4)
        site = read(keys::ga4Property).value_or(QString());
    else if (provider == AnalyticsProvider::searchConsole)
        site = read(keys::gscSite).value_or(QString());
    std::weak_ptr<bool> alive = m_alive;
    m_clients->fetchReport(provider, window, site,
                           [this, alive, provider, range, started](std::optional<AnalyticsReport> fetched, AnalyticsFailure failure) {
                               if (!alive.expired())
                                   finishFetch(provider, range, started, std::move(fetched), failure);
                           });
}

// Stores the answer under the range it was requested for, which may no longer be the one selected.
// A failure leaves any earlier report in place. A signed-out answer clears the error, and a
// cancelled one leaves the error as it was.
void AnalyticsStore::finishFetch(AnalyticsProvider provider, AnalyticsRange range, quint64 started,
                                 std::optional<AnalyticsReport> fetched, AnalyticsFailure failure)
{
    // The account, key or site changed meanwhile: this answer is of the former one.
    const bool current = started == generation(provider);
    if (current) {
        if (fetched) {
            m_reports.insert(analytics::reportKey(provider, range), *fetched);
            m_errors.remove(provider);
        } else if (failure.kind == AnalyticsFailure::signedOut) {
            m_errors.remove(provider);
        } else if (failure.kind != AnalyticsFailure::cancelled) {
            m_errors.insert(provider, userMessage(failure));
        }
        refreshRealtime(provider);
    }
    // Done for outdated answers too, or refresh() would go on taking the provider for busy and
    // never fetch it again.
    m_loading.remove(provider);
    emit changed();
    // The mark is removed in any case, but the fetch is repeated only if this provider is still
    // the selected one, because refresh() acts on the current provider.
    if (m_forceAfterFetch.remove(provider) && currentProvider() == provider)
        refresh(true);
}

// Asks for the live count apart from the report. Search Console is left out, and a failure is
// ignored, so the last count stays.
void AnalyticsStore::refreshRealtime(AnalyticsProvider provider)
{
    if (provider == AnalyticsProvider::searchConsole || setup(provider) != AnalyticsSetup::ready)
        return;
    const quint64 started = generation(provider);
    const QString site = provider == AnalyticsProvider::ga4 ? read(keys::ga4Property).value_or(QString()) : QString();
    if (provider == AnalyticsProvider::ga4 && !read(keys::ga4Property))
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_clients->fetchRealtime(provider, site, [this, alive, provider, started](std::optional<qint64> count, AnalyticsFailure) {
        if (alive.expired() || !count || started != generation(provider))
            return;
        // Signals only a new value: 5 followed by 5 emits nothing. The contains() test covers a
        // first count equal to the -1 used as the fallback.
        if (m_realtime.value(provider, -1) != *count || !m_realtime.contains(provider)) {
            m_realtime.insert(provider, *count);
            emit changed();
        }
    });
}

// Counts viewers so that several can share one timer. The first starts it; later ones only ask for
// a refresh, which a recent report satisfies.
void AnalyticsStore::beginViewing()
{
    ++m_visibleCount;
    refresh(false);
    if (!m_timer.isActive())
        m_timer = Scheduler::shared().every(60, 0, this, [this] { timerFired(); });
}

void AnalyticsStore::endViewing()
{
    // With two viewers the first call leaves one and the timer runs on; the second stops it. A
    // surplus call keeps the count at zero rather than letting it go negative.
    if (m_visibleCount <= 1) {
        m_visibleCount = 0;
        m_timer.cancel();
        m_timer = {};
    } else {
        --m_visibleCount;
    }
}

// A missing report, or one older than five minutes (300000 ms), is fetched again, so a failed
// first fetch is retried on the next tick. Otherwise only the live count is updated.
void AnalyticsStore::timerFired()
{
    const AnalyticsProvider provider = currentProvider();
    const auto cached = report(provider, currentRange());
    if (!cached || cached->fetchedAt.msecsTo(Scheduler::shared().wallNow()) > 300000)
        refresh(false);
    else
        refreshRealtime(provider);
}

// Loads the sites a Google account offers, with one request per provider at a time. After a
// failure no list is stored, so a later refresh() that still needs a site tries again.
void AnalyticsStore::loadSites(AnalyticsProvider provider)
{
    if (!isGoogle(provider))
        return;
    if (GoogleAuth::shared().status() != GoogleAuth::Status::signedIn)
        return;
    if (m_loadingSites.contains(provider))
        return;
    m_loadingSites.insert(provider);
    emit changed();
    const quint64 started = generation(provider);
    std::weak_ptr<bool> alive = m_alive;
    m_clients->fetchSites(provider, [this, alive, provider, started](std::optional<QList<AnalyticsSite>> list, AnalyticsFailure failure) {
        if (alive.expired())
            return;
        m_loadingSites.remove(provider);
        // The account or site changed while the list was on its way, so the list is dropped. The
        // signal is still needed, because the loading mark has just gone.
        if (started != generation(provider)) {
            emit changed();
            return;
        }
        if (list) {
            m_sites.insert(provider, *list);
            m_errors.remove(provider);
            emit changed();
            // A single site leaves nothing to choose, so it is selected at once, which also starts
            // its report. A choice already made is kept.
            if (list->size() == 1 && !selectedSite(provider))
                selectSite(list->first().id, list->first().name, provider);
            return;
        }
        if (failure.kind == AnalyticsFailure::signedOut)
            m_errors.remove(provider);
        else
            m_errors.insert(provider, userMessage(failure));
        emit changed();
    });
}

void AnalyticsStore::selectSite(const QString& id, const QString& name, AnalyticsProvider provider)
{
    if (provider == AnalyticsProvider::datafast)
        return;
    if (provider == AnalyticsProvider::ga4) {
        write(keys::ga4Property, std::optional<QString>(id));
        write(keys::ga4PropertyName, std::optional<QString>(name));
    } else {
        write(keys::gscSite, std::optional<QString>(id));
    }
    // Must come before refresh(true). It outdates a fetch still running for the former site and
    // drops any pending force mark; refresh() then either fetches at once or sets the mark anew,
    // so the new site is fetched when the old answer arrives.
    clearProvider(provider);
    emit changed();
    refresh(true);
}

// Forgets the provider's reports, live count and error, and raises its generation so that answers
// still on their way are ignored. The site list and the loading mark stay.
void AnalyticsStore::clearProvider(AnalyticsProvider provider)
{
    // The separator is part of the prefix, so a provider whose raw value merely begins with this
    // one's is not matched.
    const QString prefix = rawValue(provider) + QLatin1Char('|');
    for (auto it = m_reports.begin(); it != m_reports.end();)
        it = it.key().startsWith(prefix) ? m_reports.erase(it) : std::next(it);
    m_realtime.remove(provider);
    m_errors.remove(provider);
    m_forceAfterFetch.remove(provider);
    ++m_generation[provider];
    emit changed();
}

void AnalyticsStore::signOutOfGoogle()
{
    GoogleAuth::shared().signOut();
    write(keys::ga4Property, std::optional<QString>());
    write(keys::ga4PropertyName, std::optional<QString>());
    write(keys::gscSite, std::optional<QString>());
    // The lists belong to the account that is leaving; with them gone, the next account's sites
    // are loaded afresh.
    m_sites.clear();
    clearProvider(AnalyticsProvider::ga4);
    clearProvider(AnalyticsProvider::searchConsole);
}

// Checks the key with the service, saves it, and only then counts DataFast as connected. done gets
// an error text, or nothing on success, and is not called if the store goes away first.
void AnalyticsStore::connectDataFast(const QString& key, std::function<void(std::optional<QString>)> done)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) {
        done(QStringLiteral("Paste your API key"));
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    m_clients->checkDataFastKey(trimmed, [this, alive, trimmed, done](std::optional<std::optional<QString>> name, AnalyticsFailure failure) {
        if (alive.expired())
            return;
        // The outer optional is empty when the check failed. An empty inner one means that the key
        // was accepted but came without a site name.
        if (!name) {
            done(userMessage(failure));
            return;
        }
        const std::optional<QString> siteName = *name;
        SecretStore::shared().write(analyticssecrets::service(), analyticssecrets::datafastKey, trimmed,
                                    [this, alive, siteName, done](bool ok) {
            if (alive.expired())
                return;
            if (!ok) {
                done(QStringLiteral("Couldn't save the API key to the keyring"));
                return;
            }
            write(keys::datafastSiteName, siteName);
            m_datafastConnected = true;
            m_errors.remove(AnalyticsProvider::datafast);
            emit changed();
            refresh(true);
            done(std::nullopt);
        });
    });
}

void AnalyticsStore::disconnectDataFast()
{
    SecretStore::shared().write(analyticssecrets::service(), analyticssecrets::datafastKey, QString());
    write(keys::datafastSiteName, std::optional<QString>());
    // Cleared before clearProvider(), whose signal makes listeners read setup() again.
    m_datafastConnected = false;
    clearProvider(AnalyticsProvider::datafast);
}

// A different client id or secret ends the current Google session before the new credentials are
// set, which also clears the chosen sites and their reports. The input is trimmed before it is
// compared.
void AnalyticsStore::setGoogleClient(const QString& clientID, const QString& clientSecret)
{
    GoogleAuth& auth = GoogleAuth::shared();
    const bool idChanged = clientID.trimmed() != read(keys::googleClientID);
    const auto known = SecretStore::shared().cached(analyticssecrets::service(), analyticssecrets::clientSecret);
    // A secret that is not cached and one cached as absent both count as empty here.
    const QString storedSecret = known && *known ? **known : QString();
    const bool secretChanged = clientSecret.trimmed() != storedSecret;
    if ((idChanged || secretChanged) && auth.status() == GoogleAuth::Status::signedIn)
        signOutOfGoogle();
    auth.setCredentials(clientID, clientSecret);
}

std::optional<QUrl> AnalyticsStore::dashboardURL(AnalyticsProvider provider) const
{
    const AnalyticsEndpoints& hosts = AnalyticsEndpoints::current();
    QString text;
    switch (provider) {
    case AnalyticsProvider::datafast:
        text = hosts.datafast.toString() + QStringLiteral("/dashboard");
        break;
    case AnalyticsProvider::ga4: {
        QString id = read(keys::ga4Property).value_or(QString());
        // The web address wants the bare number after "p": "properties/123" becomes
        // "/analytics/web/#/p123/reports/intelligenthome".
        id.remove(QStringLiteral("properties/"));
        text = id.isEmpty() ? hosts.ga4Web.toString() + QLatin1Char('/')
                            : hosts.ga4Web.toString() + QStringLiteral("/analytics/web/#/p") + id + QStringLiteral("/reports/intelligenthome");
        break;
    }
    case AnalyticsProvider::searchConsole: {
        const auto site = read(keys::gscSite);
        text = site ? hosts.searchConsoleWeb.toString() + QStringLiteral("/search-console/performance/search-analytics?resource_id=")
                          + analytics::escapedSite(*site)
                    : hosts.searchConsoleWeb.toString() + QStringLiteral("/search-console");
        break;
    }
    }
    // Strict mode rejects text that is not a properly encoded URL instead of repairing it, so the
    // site goes in escaped and a malformed result gives no link.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace tindral
