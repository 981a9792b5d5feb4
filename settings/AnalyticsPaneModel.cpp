/*
 * Runs the Analytics settings pane on top of SettingsServices, which holds the connection, account
 * and site data, and SecretStore, which holds the client secret. Edits collect in local fields,
 * and the connect and save actions hand them on and report back through asynchronous callbacks.
 * Showing the pane refills the client fields, and store announcements go through storeChanged(),
 * which makes the views read their values again. fieldsChanged covers what is typed and its
 * progress, stateChanged what is read from the services. Callbacks hold a QPointer, because the
 * model may be destroyed before an answer arrives.
 */
#include "AnalyticsPaneModel.h"

#include "platform/SecretStore.h"
#include "shell/SettingsServices.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace tindral {

namespace {
// The stored keys this model reads with stringValue(); a new one read here belongs in this list
// too.
QStringList watchedKeys()
{
    return {QStringLiteral("googleClientID"), QStringLiteral("googleAccountEmail"), QStringLiteral("datafastSiteName"),
            QStringLiteral("ga4Property"), QStringLiteral("gscSite")};
}
// These are compared with the number googleStatus() returns, so they must stay in step with the
// service's values.
constexpr int kSignedOut = 0;
constexpr int kSigningIn = 1;
constexpr int kSignedIn = 2;
} // namespace

AnalyticsPaneModel::AnalyticsPaneModel(QObject* parent) : PaneModel(watchedKeys(), parent)
{
    // Taken before observing, so an account that is already signed in does not look like a new
    // sign-in at the first announcement.
    m_lastStatus = SettingsServices::shared().googleStatus();
    m_connection = SettingsServices::shared().observeAnalytics(this, [this] { storeChanged(); });
    // The stored selections and the account show in the pickers and the account row.
    connect(this, &PaneModel::changed, this, &AnalyticsPaneModel::stateChanged);
}

AnalyticsPaneModel::~AnalyticsPaneModel()
{
    // Cut the observer and the pending label reset while the members they use still exist.
    disconnect(m_connection);
    m_savedReset.cancel();
}

QString AnalyticsPaneModel::secretService() const
{
    return SettingsServices::shared().analyticsSecretService();
}

void AnalyticsPaneModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // Counted on hiding as well as on showing, so a keyring answer that belongs to an earlier
    // showing can be recognised and dropped.
    ++m_showing;
    if (shown) {
        // The client fields start again from what is stored.
        m_clientID = stringValue(QStringLiteral("googleClientID"));
        m_clientSecret.clear();
        m_storedSecret.clear();
        m_secretLoaded = false;
        m_clientError.clear();
        emit fieldsChanged();
        // With no service name there is nothing to read, and secretLoaded() stays false for this
        // showing.
        const QString service = secretService();
        if (!service.isEmpty()) {
            QPointer<AnalyticsPaneModel> self(this);
            const quint64 showing = m_showing;
            // The answer counts only if the showing number is unchanged: a read begun in showing 3
            // is ignored once the pane is hidden (4) or shown again (5). A missing item is taken
            // as an empty secret and still counts as loaded.
            SecretStore::shared().read(service, kSecretAccount, [self, showing](std::optional<QString> secret) {
                if (!self || self->m_showing != showing)
                    return;
                self->m_storedSecret = secret.value_or(QString());
                self->m_secretLoaded = true;
                // What was typed meanwhile stays.
                if (self->m_clientSecret.isEmpty())
                    self->m_clientSecret = self->m_storedSecret;
                emit self->fieldsChanged();
            });
        }
        // A sign-in that completed while the pane was hidden loaded no lists, so they are
        // requested here. Only a provider with no list at all is asked for; a list that is held
        // but empty counts as present and is not loaded again.
        m_lastStatus = googleStatus();
        if (m_lastStatus == kSignedIn) {
            SettingsServices& services = SettingsServices::shared();
            for (const QString provider : {QStringLiteral("ga4"), QStringLiteral("searchConsole")})
                if (!services.analyticsSites(provider))
                    services.loadAnalyticsSites(provider);
        }
    }
    emit shownChanged();
}

// Runs on each announcement from the services. The site lists are reloaded only on the step into
// signed in while the pane is shown, not on each announcement during a session. Both signals
// follow, since one announcement may touch stored values as well as fields.
void AnalyticsPaneModel::storeChanged()
{
    const int status = googleStatus();
    const bool nowSignedIn = status == kSignedIn && m_lastStatus != kSignedIn;
    // Recorded before reloadSites(), so an announcement raised by the reload is not taken for
    // another sign-in.
    m_lastStatus = status;
    if (nowSignedIn && m_shown)
        reloadSites();
    emit stateChanged();
    emit fieldsChanged();
}

// ---- DataFast -------------------------------------------------------------------------------

bool AnalyticsPaneModel::dataFastConnected() const
{
    return SettingsServices::shared().dataFastConnected();
}

QString AnalyticsPaneModel::dataFastSite() const
{
    // The stored name may be empty, and the row still needs text, so a plain word stands in.
    const QString site = stringValue(QStringLiteral("datafastSiteName"));
    return site.isEmpty() ? QStringLiteral("Connected") : site;
}

void AnalyticsPaneModel::setDataFastKey(const QString& key)
{
    if (key == m_dataFastKey)
        return;
    m_dataFastKey = key;
    emit fieldsChanged();
}

// Sends the typed key and waits for the answer. m_connecting makes canConnect() false meanwhile,
// so a second press does nothing. No error means success and empties the field; after a failure
// the key stays there to be corrected and the message is shown.
void AnalyticsPaneModel::connectKey()
{
    if (!canConnect())
        return;
    m_connecting = true;
    m_dataFastError.clear();
    emit fieldsChanged();
    QPointer<AnalyticsPaneModel> self(this);
    SettingsServices::shared().connectDataFast(m_dataFastKey, [self](std::optional<QString> error) {
        if (!self)
            return;
        self->m_connecting = false;
        self->m_dataFastError = error.value_or(QString());
        if (!error)
            self->m_dataFastKey.clear();
        emit self->fieldsChanged();
        emit self->stateChanged();
    });
}

void AnalyticsPaneModel::disconnectDataFast()
{
    SettingsServices::shared().disconnectDataFast();
    emit stateChanged();
}

void AnalyticsPaneModel::openDataFastDashboard()
{
    // An invalid URL means there is no dashboard to open, and the press does nothing.
    const QUrl url = SettingsServices::shared().dataFastDashboard();
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

// ---- the OAuth client -----------------------------------------------------------------------

void AnalyticsPaneModel::setClientID(const QString& id)
{
    if (id == m_clientID)
        return;
    // An edit makes the last save's error out of date, so it goes at once; setClientSecret() does
    // the same.
    m_clientID = id;
    m_clientError.clear();
    emit fieldsChanged();
}

void AnalyticsPaneModel::setClientSecret(const QString& secret)
{
    if (secret == m_clientSecret)
        return;
    m_clientSecret = secret;
    m_clientError.clear();
    emit fieldsChanged();
}

QString AnalyticsPaneModel::clientIDPrompt() const
{
    if (stringValue(QStringLiteral("googleClientID")).isEmpty() &&
        !SettingsServices::shared().googleClientIDInUse().isEmpty())
        return QStringLiteral("Using built-in client");
    return QStringLiteral("\u2026") + kClientSuffix;
}

// Compared trimmed, so adding a space after the stored ID does not enable Save. The secret is
// compared with m_storedSecret, which saveClient() updates after a successful save so that Save
// turns off again.
bool AnalyticsPaneModel::clientChanged() const
{
    return m_clientID.trimmed() != stringValue(QStringLiteral("googleClientID")) ||
           m_clientSecret.trimmed() != m_storedSecret;
}

bool AnalyticsPaneModel::clientValid() const
{
    const QString id = m_clientID.trimmed();
    // An empty ID is valid because saving it is how a client is removed; the secret field does not
    // matter then.
    if (id.isEmpty())
        return true;
    // The secret is stored trimmed: one of white space alone would store nothing.
    return id.endsWith(kClientSuffix) && !m_clientSecret.trimmed().isEmpty();
}

// Saves in one of two ways: directly when the client is being removed or there is no keyring
// service, otherwise after a keyring write. Both end in the same saved step, which stores the
// client and shows "Saved" for kSavedFor seconds.
void AnalyticsPaneModel::saveClient()
{
    if (!canSaveClient())
        return;
    // Copied now, because the fields can be edited while the keyring write runs; what is stored is
    // what was there when Save was pressed.
    const QString id = m_clientID;
    const QString secret = m_clientSecret;
    m_clientError.clear();
    // Captures the bare this pointer, so it may run only directly from here or after the write
    // callback has checked self.
    auto saved = [this, id, secret] {
        SettingsServices::shared().setGoogleClient(id, secret);
        m_storedSecret = id.trimmed().isEmpty() ? QString() : secret.trimmed();
        m_saved = true;
        // Without this, the timer of a save one second ago would end the new "Saved" text after
        // half a second.
        m_savedReset.cancel();
        m_savedReset = Scheduler::shared().after(kSavedFor, this, [this] {
            m_saved = false;
            emit fieldsChanged();
        });
        emit fieldsChanged();
    };
    const QString service = secretService();
    if (id.trimmed().isEmpty() || service.isEmpty()) {
        saved();   // removing the client: its secret goes with it
        return;
    }
    // The new secret replaces the old item in place first; the client is stored only once the
    // keyring took it, so a refused write leaves the old client whole.
    m_saving = true;
    emit fieldsChanged();
    QPointer<AnalyticsPaneModel> self(this);
    SecretStore::shared().write(service, kSecretAccount, secret.trimmed(), [self, saved](bool ok) {
        if (!self)
            return;
        // Cleared on success and failure alike; left set, it would keep canSaveClient() false from
        // then on.
        self->m_saving = false;
        if (ok) {
            saved();
            return;
        }
        self->m_clientError = kSaveFailed;
        emit self->fieldsChanged();
    });
}

void AnalyticsPaneModel::useBuiltInClient()
{
    m_clientID.clear();
    m_clientSecret.clear();
    m_clientError.clear();
    SettingsServices::shared().setGoogleClient(QString(), QString());
    m_storedSecret.clear();
    emit fieldsChanged();
}

void AnalyticsPaneModel::openCloudConsole()
{
    QDesktopServices::openUrl(QUrl(kConsoleCredentials));
}

// ---- the account ----------------------------------------------------------------------------

int AnalyticsPaneModel::googleStatus() const
{
    return SettingsServices::shared().googleStatus();
}

bool AnalyticsPaneModel::canSignIn() const
{
    return !SettingsServices::shared().googleClientIDInUse().isEmpty();
}

QString AnalyticsPaneModel::accountText() const
{
    const QString email = stringValue(QStringLiteral("googleAccountEmail"));
    return email.isEmpty() ? QStringLiteral("Google account") : email;
}

QString AnalyticsPaneModel::signInError() const
{
    // An error left from an earlier attempt would be misleading while a new one is running.
    if (googleStatus() == kSigningIn)
        return {};
    return SettingsServices::shared().googleLastError().value_or(QString());
}

void AnalyticsPaneModel::signIn()
{
    // Starts only from signed out and with a client ID in use, so a repeated press cannot begin a
    // second sign-in.
    if (googleStatus() == kSignedOut && canSignIn())
        SettingsServices::shared().signInWithGoogle();
}

void AnalyticsPaneModel::cancelSignIn()
{
    if (googleStatus() == kSigningIn)
        SettingsServices::shared().cancelGoogleSignIn();
}

void AnalyticsPaneModel::signOut()
{
    SettingsServices::shared().signOutOfGoogle();
}

// ---- the site pickers -----------------------------------------------------------------------

QVariantMap AnalyticsPaneModel::picker(const QString& provider, const QString& key) const
{
    SettingsServices& services = SettingsServices::shared();
    // A list not loaded yet and a list loaded empty are treated alike here; the loading flag and
    // the error text tell them apart.
    const QList<SettingsAnalyticsSite> sites = services.analyticsSites(provider).value_or(QList<SettingsAnalyticsSite>());
    const bool loading = services.analyticsLoadingSites(provider);
    QVariantMap out;
    if (sites.isEmpty()) {
        out.insert(QStringLiteral("state"), loading ? QStringLiteral("loading") : QStringLiteral("message"));
        out.insert(QStringLiteral("message"),
                   services.analyticsError(provider).value_or(QStringLiteral("None found for this account")));
        out.insert(QStringLiteral("entries"), QVariantList());
        out.insert(QStringLiteral("index"), -1);
        return out;
    }
    const QString stored = stringValue(key);
    QVariantList entries;
    if (stored.isEmpty())
        entries.append(QVariantMap{{QStringLiteral("id"), QString()}, {QStringLiteral("text"), QStringLiteral("Choose\u2026")}});
    for (const SettingsAnalyticsSite& s : sites)
        entries.append(QVariantMap{{QStringLiteral("id"), s.id},
                                   {QStringLiteral("text"),
                                    s.detail.isEmpty() ? s.name : s.name + QStringLiteral(" \u2014 ") + s.detail}});
    // With sites a and b and b stored, the index is 1. With nothing stored, the leading entry's
    // empty ID matches and gives 0. A stored ID that is no longer listed leaves -1, so no entry is
    // marked.
    int index = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).toMap().value(QStringLiteral("id")).toString() == stored)
            index = i;
    out.insert(QStringLiteral("state"), QStringLiteral("picker"));
    out.insert(QStringLiteral("message"), QString());
    out.insert(QStringLiteral("entries"), entries);
    out.insert(QStringLiteral("index"), index);
    return out;
}

// The index counts the picker's entries, not the sites: with nothing stored, index 1 is the first
// site because "Choose…" takes 0. The entries are therefore built again and the ID looked up,
// rather than indexing the site list directly. Any provider other than "ga4" uses the Search
// Console picker.
void AnalyticsPaneModel::chooseSite(const QString& provider, int index)
{
    const QVariantMap p = provider == QLatin1String("ga4") ? ga4Picker() : searchConsolePicker();
    const QVariantList entries = p.value(QStringLiteral("entries")).toList();
    if (index < 0 || index >= entries.size())
        return;
    const QString id = entries.at(index).toMap().value(QStringLiteral("id")).toString();
    const auto sites = SettingsServices::shared().analyticsSites(provider).value_or(QList<SettingsAnalyticsSite>());
    for (const SettingsAnalyticsSite& s : sites)
        if (s.id == id) {
            SettingsServices::shared().selectAnalyticsSite(provider, s.id, s.name);
            emit stateChanged();
            return;
        }
    // "Choose…" matches no site: nothing changes.
}

void AnalyticsPaneModel::reloadSites()
{
    SettingsServices::shared().loadAnalyticsSites(QStringLiteral("ga4"));
    SettingsServices::shared().loadAnalyticsSites(QStringLiteral("searchConsole"));
}

} // namespace tindral
