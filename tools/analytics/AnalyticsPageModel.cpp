/*
 * Presents the analytics store, the Google sign-in and the settings to the page as ready-made
 * texts, maps and lists. The getters read those shared objects afresh on each call; the model
 * itself keeps little more than the picker's state, the button's turns, the chart's key and the
 * last values seen. A choice of provider or range is only written to the settings; the
 * valueChanged handler then refreshes the store and calls storeChanged(), which updates the chart
 * before it emits changed(). appear() and disappear() must bracket the time the page is visible,
 * since the store is told of both.
 */
#include "AnalyticsPageModel.h"

#include "AnalyticsFormats.h"
#include "AnalyticsSettings.h"
#include "AnalyticsStore.h"
#include "GoogleAuth.h"
#include "platform/Haptics.h"
#include "platform/Scheduler.h"
#include "shell/ShellServices.h"
#include "shell/ShellSettings.h"
#include "shell/VessaViewCoordinator.h"

#include <QDesktopServices>

namespace tindral {

namespace {
// Every provider except DataFast counts as Google, so a new provider with its own sign-in needs a
// case here.
bool isGoogle(AnalyticsProvider p)
{
    return p != AnalyticsProvider::datafast;
}
} // namespace

AnalyticsPageModel::AnalyticsPageModel(QObject* parent) : QObject(parent), m_chart(new AnalyticsChartModel(this))
{
    // The handlers compare with these values, so they must be filled before the connections are
    // made; a notification that brings no real change is then dropped.
    m_lastProvider = read(keys::analyticsProvider);
    m_lastRange = read(keys::analyticsRange);
    m_lastStatus = int(GoogleAuth::shared().status());
    m_wasSpinning = refreshSpinning();
    // The handlers below react to later changes only, never to the first build.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::analyticsProvider.name) {
            const QString now = read(keys::analyticsProvider);
            if (now == m_lastProvider)
                return;
            m_lastProvider = now;
            // The open picker and its filter belong to the provider just left. They are reset
            // before storeChanged(), so the page does not read the new provider with the old
            // picker still open.
            m_pickingSite = false;
            m_filter.clear();
            // Refreshes that follow a change of state pass false; those the user asks for, in
            // refreshTapped() and tryAgain(), pass true.
            AnalyticsStore::shared().refresh(false);
            // Called directly, so the chart and the page follow the new provider even if the store
            // has nothing to announce. A second call through the store's own signal leaves the
            // chart alone, because its key is unchanged.
            storeChanged();
        } else if (name == keys::analyticsRange.name) {
            const QString now = read(keys::analyticsRange);
            if (now == m_lastRange)
                return;
            m_lastRange = now;
            AnalyticsStore::shared().refresh(false);
            storeChanged();
        } else if (name == keys::googleAccountEmail.name) {
            // The address appears in menu() and in the picker's subtitle; no report depends on it,
            // so nothing is fetched.
            emit changed();
        }
    });
    connect(&GoogleAuth::shared(), &GoogleAuth::changed, this, [this] {
        const int status = int(GoogleAuth::shared().status());
        // The signal can come without a new status. The refresh belongs to the step into signedIn
        // alone, while storeChanged() below runs each time, because the sign-in card also shows
        // the error text.
        if (status != m_lastStatus) {
            m_lastStatus = status;
            if (GoogleAuth::shared().status() == GoogleAuth::Status::signedIn)
                AnalyticsStore::shared().refresh(false);
        }
        storeChanged();
    });
    connect(&AnalyticsStore::shared(), &AnalyticsStore::changed, this, &AnalyticsPageModel::storeChanged);
    updateChart();
}

AnalyticsPageModel::~AnalyticsPageModel()
{
    // Ends a viewing still open when the model goes away, so the store's beginViewing() does not
    // stay without its endViewing(). After an earlier disappear() this does nothing.
    disappear();
}

void AnalyticsPageModel::storeChanged()
{
    // The refresh button turns once more each time it starts spinning.
    const bool spinning = refreshSpinning();
    if (spinning && !m_wasSpinning)
        ++m_turns;
    // Kept for the next call: only the step from false to true counts as a start, so several store
    // signals during one load add a single turn.
    m_wasSpinning = spinning;
    updateChart();
    emit changed();
}

AnalyticsProvider AnalyticsPageModel::provider() const
{
    // Read from the settings on each call, so there is no second copy to keep in step; an unknown
    // stored text gives DataFast.
    return analytics::providerOrDefault(read(keys::analyticsProvider));
}

AnalyticsRange AnalyticsPageModel::range() const
{
    return analytics::rangeOrDefault(read(keys::analyticsRange));
}

AnalyticsSetup AnalyticsPageModel::setup() const
{
    return AnalyticsStore::shared().setup(provider());
}

QString AnalyticsPageModel::setupName() const
{
    switch (setup()) {
    case AnalyticsSetup::ready:
        return QStringLiteral("ready");
    case AnalyticsSetup::needsAPIKey:
        return QStringLiteral("needsAPIKey");
    case AnalyticsSetup::needsGoogleSignIn:
        return QStringLiteral("needsGoogleSignIn");
    case AnalyticsSetup::needsSite:
        return QStringLiteral("needsSite");
    }
    return {};
}

std::optional<AnalyticsReport> AnalyticsPageModel::currentReport() const
{
    return AnalyticsStore::shared().report(provider(), range());
}

// The order of the tests is the rule: the picker and the missing setup steps come before any data,
// so a report still held by the store is not shown while a key, a sign-in or a site is missing.
QString AnalyticsPageModel::content() const
{
    const AnalyticsSetup s = setup();
    // The picker has two causes: the user asked for it through the menu, or the provider has no
    // site yet. Only the first is held in m_pickingSite.
    if (m_pickingSite || s == AnalyticsSetup::needsSite)
        return QStringLiteral("picker");
    if (s == AnalyticsSetup::needsAPIKey)
        return QStringLiteral("connect");
    if (s == AnalyticsSetup::needsGoogleSignIn)
        return QStringLiteral("signIn");
    // Tested before the error, so a failed refresh leaves the earlier report on the page; chip()
    // then marks it as stale.
    if (currentReport())
        return QStringLiteral("report");
    if (AnalyticsStore::shared().error(provider()))
        return QStringLiteral("error");
    return QStringLiteral("skeleton");
}

QString AnalyticsPageModel::contentKey() const
{
    // The key changes with the provider, the setup step and the picker, for example to an ending
    // of "-ready-true" when the picker opens over a report. The range is not part of it, so a new
    // range keeps the key.
    return providerRaw() + QLatin1Char('-') + setupName() + QLatin1Char('-') + (m_pickingSite ? QStringLiteral("true") : QStringLiteral("false"));
}

QString AnalyticsPageModel::chip() const
{
    if (setup() != AnalyticsSetup::ready)
        return {};
    const AnalyticsStore& store = AnalyticsStore::shared();
    // Stale goes before live: with an old report on the page, the failure matters more than the
    // visitor count. An error without a report gets no stale chip, as content() shows it in full.
    if (store.error(provider()) && currentReport())
        return QStringLiteral("stale");
    // The test is for a count being there, not for its size: a count of 0 still gives the chip "0
    // live", and liveActive() tells the two apart.
    if (provider() != AnalyticsProvider::searchConsole && store.realtime(provider()))
        return QStringLiteral("live");
    return {};
}

QString AnalyticsPageModel::chipText() const
{
    const QString kind = chip();
    if (kind == QLatin1String("stale"))
        return QStringLiteral("Stale");
    if (kind == QLatin1String("live"))
        return QStringLiteral("%1 live").arg(*AnalyticsStore::shared().realtime(provider()));
    return {};
}

QString AnalyticsPageModel::chipHelp() const
{
    const QString kind = chip();
    if (kind == QLatin1String("stale"))
        return AnalyticsStore::shared().error(provider()).value_or(QString());
    // The two services count over different spans. Search Console cannot get here, since chip()
    // gives it no live count.
    if (kind == QLatin1String("live"))
        return provider() == AnalyticsProvider::ga4 ? QStringLiteral("Active users in the last 30 minutes")
                                                    : QStringLiteral("Visitors in the last 10 minutes");
    return {};
}

bool AnalyticsPageModel::liveActive() const
{
    return AnalyticsStore::shared().realtime(provider()).value_or(0) > 0;
}

bool AnalyticsPageModel::refreshSpinning() const
{
    return AnalyticsStore::shared().isLoading(provider());
}

// The ids given here are the ones triggerMenu() compares with, so an entry needs its branch there.
// Entries of kind "text" and "divider" carry no id.
QVariantList AnalyticsPageModel::menu() const
{
    const AnalyticsProvider p = provider();
    const bool signedIn = GoogleAuth::shared().status() == GoogleAuth::Status::signedIn;
    auto entry = [](const QString& id, const QString& title) {
        return QVariantMap{{QStringLiteral("kind"), QStringLiteral("action")}, {QStringLiteral("id"), id}, {QStringLiteral("title"), title}};
    };
    QVariantList out;
    if (AnalyticsStore::shared().dashboardURL(p))
        out.append(entry(QStringLiteral("open"), QStringLiteral("Open ") + analytics::displayName(p)));
    if (isGoogle(p) && signedIn)
        out.append(entry(QStringLiteral("changeSite"),
                         p == AnalyticsProvider::ga4 ? QStringLiteral("Change Property…") : QStringLiteral("Change Site…")));
    out.append(entry(QStringLiteral("settings"), QStringLiteral("Analytics Settings…")));
    out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("divider")}});
    if (isGoogle(p) && signedIn) {
        // The address can be missing although the sign-in stands; the menu then offers the
        // sign-out without it.
        if (const auto email = read(keys::googleAccountEmail))
            out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("title"), *email}});
        out.append(entry(QStringLiteral("signOut"), QStringLiteral("Sign Out of Google")));
    }
    if (p == AnalyticsProvider::datafast && AnalyticsStore::shared().datafastConnected())
        out.append(entry(QStringLiteral("disconnect"), QStringLiteral("Disconnect DataFast")));
    return out;
}

QString AnalyticsPageModel::errorTitle() const
{
    return QStringLiteral("Couldn't load ") + providerName();
}

QString AnalyticsPageModel::errorText() const
{
    return AnalyticsStore::shared().error(provider()).value_or(QString());
}

QVariantList AnalyticsPageModel::metrics() const
{
    QVariantList out;
    const auto report = currentReport();
    // No report gives an empty list, as does a report without metrics; content() tells the page
    // which case it is in.
    if (!report)
        return out;
    for (const AnalyticsMetric& m : report->metrics) {
        const QString value = analytics::formatMetricValue(m.value, m.format);
        const QString caption = analytics::comparisonCaption(m, range());
        // "value" is the finished text, while "number", "formatKind" and "currency" let the page
        // format the steps of a count-up through formatMetric(), starting from the text in "zero".
        QVariantMap cell{{QStringLiteral("label"), m.label.toUpper()},
                         {QStringLiteral("value"), value},
                         {QStringLiteral("zero"), analytics::formatMetricValue(0, m.format)},
                         // The number the cell counts up to (a non-finite value is shown as it
                         // is, without counting).
                         {QStringLiteral("number"), std::isfinite(m.value) ? m.value : 0.0},
                         {QStringLiteral("counts"), bool(std::isfinite(m.value))},
                         {QStringLiteral("formatKind"), int(m.format.kind)},
                         {QStringLiteral("currency"), m.format.currencyCode},
                         {QStringLiteral("note"), m.note},
                         {QStringLiteral("caption"), caption},
                         {QStringLiteral("help"), m.label + QStringLiteral(": ") + value + QStringLiteral(" · ") + caption}};
        // The "badge" key is left out when there is no change to show, so a reader has to test for
        // it.
        if (const auto badge = analytics::changeBadge(m))
            cell.insert(QStringLiteral("badge"), QVariantMap{{QStringLiteral("up"), badge->up}, {QStringLiteral("good"), badge->good},
                                                             {QStringLiteral("text"), badge->text}});
        out.append(cell);
    }
    return out;
}

QString AnalyticsPageModel::formatMetric(int kind, const QString& currencyCode, double value) const
{
    // The kind comes back from the page as a plain number and is checked before the cast. The
    // check relies on currency being the first and position the last value of MetricFormat::Kind;
    // a kind added after position would get an empty text.
    if (kind < MetricFormat::currency || kind > MetricFormat::position)
        return {};
    return analytics::formatMetricValue(value, {MetricFormat::Kind(kind), currencyCode});
}

QVariantList AnalyticsPageModel::lists() const
{
    QVariantList out;
    const auto report = currentReport();
    if (!report)
        return out;
    // At most two lists with four rows each go to the page; the rows are taken in the report's
    // order, without sorting.
    for (int i = 0; i < std::min<qsizetype>(2, report->lists.size()); ++i) {
        const AnalyticsList& list = report->lists[i];
        const QList<AnalyticsRow> shown = list.rows.mid(0, 4);
        // The largest shown value sets the full bar: 200 and 50 give fractions 1.0 and 0.25.
        // Starting at 1 avoids a division by zero when all values are 0, and values below 1 keep
        // short bars: 0.5 gives 0.5. Negative and non-finite values get no bar.
        double maximum = 1;
        for (const AnalyticsRow& r : shown)
            maximum = std::max(maximum, std::isfinite(r.value) ? r.value : 0);
        QVariantList rows;
        for (const AnalyticsRow& r : shown) {
            const QString value = analytics::formatAnalyticsNumber(r.value);
            rows.append(QVariantMap{{QStringLiteral("name"), r.name},
                                    {QStringLiteral("value"), value},
                                    {QStringLiteral("fraction"), std::isfinite(r.value) ? std::max(0.0, r.value / maximum) : 0.0},
                                    {QStringLiteral("help"), r.name + QStringLiteral(": ") + value + QLatin1Char(' ') + list.unit}});
        }
        out.append(QVariantMap{{QStringLiteral("title"), list.title.toUpper()}, {QStringLiteral("unit"), list.unit}, {QStringLiteral("rows"), rows}});
    }
    return out;
}

QString AnalyticsPageModel::chartTitle() const
{
    return AnalyticsStore::shared().siteLabel(provider()).value_or(QStringLiteral("Traffic"));
}

QString AnalyticsPageModel::chartKey() const
{
    return m_chartKey;
}

void AnalyticsPageModel::updateChart()
{
    const auto report = currentReport();
    // Provider, range and fetch time to the millisecond identify what the chart shows; a fetch at
    // 1500 ms ends the key with "1.500". A report changed without a new fetchedAt would not reach
    // the chart.
    const QString key = report ? providerRaw() + QLatin1Char('-') + rangeRaw() + QLatin1Char('-')
                                     + QString::number(report->fetchedAt.toMSecsSinceEpoch() / 1000.0, 'f', 3)
                               : QString();
    // storeChanged() runs for many reasons; without this return each of them would hand the chart
    // the same points again.
    if (key == m_chartKey)
        return;
    // Stored before the signal, so whoever hears reportChanged() reads the new key from
    // chartKey().
    m_chartKey = key;
    if (report)
        m_chart->setReport(report->points, report->primaryLabel, report->secondaryLabel);
    else
        m_chart->setReport({}, {}, {});
    emit reportChanged();
}

QVariantMap AnalyticsPageModel::signInCard() const
{
    const GoogleAuth& auth = GoogleAuth::shared();
    QVariantMap card;
    if (auth.status() == GoogleAuth::Status::signingIn) {
        card = {{QStringLiteral("state"), QStringLiteral("signingIn")},
                {QStringLiteral("title"), QStringLiteral("Finish in your browser")},
                {QStringLiteral("message"), QStringLiteral("Approve read-only access to Analytics and Search Console, then come back here.")}};
    } else if (!auth.clientID().isEmpty()) {
        card = {{QStringLiteral("state"), QStringLiteral("signIn")},
                {QStringLiteral("title"), QStringLiteral("Sign in with Google")},
                {QStringLiteral("message"), QStringLiteral("Read-only access to Google Analytics and Search Console. One sign-in covers both.")}};
    } else {
        card = {{QStringLiteral("state"), QStringLiteral("setup")},
                {QStringLiteral("title"), QStringLiteral("Set up Google")},
                {QStringLiteral("message"), QStringLiteral("Add your Google OAuth client ID and secret in Settings → Analytics, then sign in.")}};
    }
    // While a sign-in runs, the text of an earlier failure is held back, so it does not seem to
    // belong to the present attempt.
    card.insert(QStringLiteral("error"), auth.status() == GoogleAuth::Status::signingIn ? QString() : auth.lastErrorText());
    return card;
}

QList<AnalyticsSite> AnalyticsPageModel::filteredSites() const
{
    // A list not loaded yet also comes out empty here; picker() asks the store itself to tell that
    // from a loaded list without sites.
    const QList<AnalyticsSite> all = AnalyticsStore::shared().sites(provider()).value_or(QList<AnalyticsSite>());
    if (m_filter.isEmpty())
        return all;
    QList<AnalyticsSite> out;
    // Either text may contain the filter, in any letter case; the site's id is not searched.
    for (const AnalyticsSite& s : all)
        if (s.name.contains(m_filter, Qt::CaseInsensitive) || s.detail.contains(m_filter, Qt::CaseInsensitive))
            out.append(s);
    return out;
}

QVariantMap AnalyticsPageModel::picker() const
{
    const AnalyticsStore& store = AnalyticsStore::shared();
    const AnalyticsProvider p = provider();
    const bool ga4 = p == AnalyticsProvider::ga4;
    const auto list = store.sites(p);
    const auto email = read(keys::googleAccountEmail);
    QString body;
    // Loading and errors fill the body only while there is no list. Once one is there, a reload or
    // a failed reload keeps its rows in view.
    if (store.isLoadingSites(p) && !list)
        body = QStringLiteral("skeleton");
    else if (store.error(p) && !list)
        body = QStringLiteral("error");
    else if (!filteredSites().isEmpty())
        body = QStringLiteral("list");
    else if (list && !list->isEmpty())
        body = QStringLiteral("noMatch");   // the filter matches none of a loaded list: keep the field
    else
        body = QStringLiteral("empty");
    QVariantList rows;
    const QString selected = store.selectedSite(p).value_or(QString());
    // Without a selected site no row is marked, whatever its id; `selected` alone could not tell a
    // missing choice from an empty one.
    for (const AnalyticsSite& s : filteredSites())
        rows.append(QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), s.name}, {QStringLiteral("detail"), s.detail},
                                {QStringLiteral("selected"), store.selectedSite(p).has_value() && s.id == selected}});
    // The filter field depends on the full list, from seven sites up, so it does not vanish as
    // typing narrows the rows. The picker can be dismissed only when setup is ready; with no site
    // chosen, content() would bring it straight back.
    return {{QStringLiteral("title"), ga4 ? QStringLiteral("Choose a GA4 property") : QStringLiteral("Choose a Search Console site")},
            {QStringLiteral("subtitle"), email ? QStringLiteral("Signed in as ") + *email : QStringLiteral("Signed in to Google")},
            {QStringLiteral("showFilter"), list && list->size() > 6},
            {QStringLiteral("loading"), store.isLoadingSites(p)},
            {QStringLiteral("canDismiss"), setup() == AnalyticsSetup::ready},
            {QStringLiteral("body"), body},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("errorTitle"), QStringLiteral("Couldn't list your ") + (ga4 ? QStringLiteral("properties") : QStringLiteral("sites"))},
            {QStringLiteral("errorText"), store.error(p).value_or(QString())},
            {QStringLiteral("emptyTitle"), ga4 ? QStringLiteral("No GA4 properties") : QStringLiteral("No verified sites")},
            {QStringLiteral("symbol"), ga4 ? QStringLiteral("chart.bar.fill") : QStringLiteral("magnifyingglass")}};
}

void AnalyticsPageModel::setFilter(const QString& filter)
{
    // The same text again emits nothing, so a field bound to the filter cannot set off a round of
    // signals.
    if (m_filter == filter)
        return;
    m_filter = filter;
    emit changed();
}

void AnalyticsPageModel::appear()
{
    // A repeated call must not reach the store, or one endViewing() would face two beginViewing()
    // calls.
    if (m_viewing)
        return;
    m_viewing = true;
    AnalyticsStore::shared().beginViewing();
    // When the page opens on the picker, its list is requested once; a list the store already has
    // is used as it is.
    if (content() == QLatin1String("picker") && !AnalyticsStore::shared().sites(provider()))
        AnalyticsStore::shared().loadSites(provider());
}

void AnalyticsPageModel::disappear()
{
    if (!m_viewing)
        return;
    m_viewing = false;
    AnalyticsStore::shared().endViewing();
}

void AnalyticsPageModel::selectProvider(const QString& raw)
{
    const auto picked = analytics::providerFromRaw(raw);
    // An unknown text never gets into the settings, and picking the current provider gives neither
    // haptics nor a write.
    if (!picked || *picked == provider())
        return;
    if (read(keys::enableHaptics))
        Haptics::shared().perform(Haptics::Pattern::alignment);
    // The write is all that happens here; the valueChanged handler closes the picker and refreshes
    // the store.
    write(keys::analyticsProvider, raw);
}

void AnalyticsPageModel::selectRange(const QString& raw)
{
    const auto picked = analytics::rangeFromRaw(raw);
    if (!picked || *picked == range())
        return;
    if (read(keys::enableHaptics))
        Haptics::shared().perform(Haptics::Pattern::alignment);
    write(keys::analyticsRange, raw);
}

void AnalyticsPageModel::refreshTapped()
{
    if (!refreshEnabled())
        return;
    // The tap counts a turn at once, even if the store starts no load; a start of loading seen by
    // storeChanged() adds its own.
    ++m_turns;
    AnalyticsStore::shared().refresh(true);
    storeChanged();
}

void AnalyticsPageModel::tryAgain()
{
    AnalyticsStore::shared().refresh(true);
}

void AnalyticsPageModel::triggerMenu(const QString& id)
{
    const AnalyticsProvider p = provider();
    if (id == QLatin1String("open")) {
        // Only the address built from the fixed hosts, never a stored text as an address.
        if (const auto url = AnalyticsStore::shared().dashboardURL(p))
            QDesktopServices::openUrl(*url);
    } else if (id == QLatin1String("changeSite")) {
        // The list is requested anew each time, even if the store has one; picker() shows what the
        // store holds meanwhile.
        AnalyticsStore::shared().loadSites(p);
        m_pickingSite = true;
        emit changed();
    } else if (id == QLatin1String("settings")) {
        openSettings();
    } else if (id == QLatin1String("signOut")) {
        signOut();
    } else if (id == QLatin1String("disconnect")) {
        AnalyticsStore::shared().disconnectDataFast();
    }
}

void AnalyticsPageModel::openSettings()
{
    ShellServices::shared().showSettings(SettingsPane::analytics);
}

void AnalyticsPageModel::openDataFastDashboard()
{
    // Asks for DataFast by name, so it does not depend on the provider now selected.
    if (const auto url = AnalyticsStore::shared().dashboardURL(AnalyticsProvider::datafast))
        QDesktopServices::openUrl(*url);
}

void AnalyticsPageModel::startSignIn()
{
    // The panel stays open while the user is in the browser.
    VessaViewCoordinator::shared().setSuppressAutoCloseUntil(Scheduler::shared().wallNow().addSecs(30));
    // Comes after the hold on auto-close, so the panel is already kept open when the browser takes
    // the focus. The hold lasts 30 seconds from the tap.
    GoogleAuth::shared().signIn();
}

void AnalyticsPageModel::cancelSignIn()
{
    GoogleAuth::shared().cancelSignIn();
}

void AnalyticsPageModel::pickSite(const QString& id, const QString& name)
{
    if (read(keys::enableHaptics))
        Haptics::shared().perform(Haptics::Pattern::levelChange);
    AnalyticsStore::shared().selectSite(id, name, provider());
    // Needed for a picker opened from the menu: m_pickingSite would otherwise keep it up although
    // a site is chosen.
    closePicker();
}

void AnalyticsPageModel::closePicker()
{
    // A picker shown because no site is chosen has the flag unset, and this does nothing; it goes
    // when setup() no longer answers needsSite.
    if (!m_pickingSite)
        return;
    m_pickingSite = false;
    m_filter.clear();
    emit changed();
}

void AnalyticsPageModel::reloadSites()
{
    AnalyticsStore::shared().loadSites(provider());
}

void AnalyticsPageModel::signOut()
{
    // No signal is emitted here; the page follows through the changed() signals of the store and
    // of GoogleAuth.
    AnalyticsStore::shared().signOutOfGoogle();
}

} // namespace tindral
