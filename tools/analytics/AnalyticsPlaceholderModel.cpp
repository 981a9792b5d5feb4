/*
 * Builds the texts of a plain analytics page from the shared store, for whichever provider and
 * range the settings now name. The getters keep no copy: each reads the store when called, and the
 * changed signal tells the view to read them again. The only state held here is m_viewing, which
 * pairs one beginViewing() with one endViewing() on the store.
 */
#include "AnalyticsPlaceholderModel.h"

#include "AnalyticsSettings.h"
#include "AnalyticsStore.h"
#include "GoogleAuth.h"

namespace tindral {

AnalyticsPlaceholderModel::AnalyticsPlaceholderModel(QObject* parent) : QObject(parent)
{
    connect(&AnalyticsStore::shared(), &AnalyticsStore::changed, this, &AnalyticsPlaceholderModel::changed);
    // A newly chosen provider or range may have no report yet, so the store is asked for one. When
    // a recent report is already cached, refresh(false) returns without a signal, so changed is
    // emitted here as well or the view would keep the former provider's texts.
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, [this](const QString& name) {
        if (name == keys::analyticsProvider.name || name == keys::analyticsRange.name) {
            AnalyticsStore::shared().refresh(false);
            emit changed();
        }
    });
}

// A page destroyed while still shown must give back its viewer count, or the store's timer would
// keep running. After an earlier disappear() this does nothing.
AnalyticsPlaceholderModel::~AnalyticsPlaceholderModel()
{
    disappear();
}

QString AnalyticsPlaceholderModel::title() const
{
    const AnalyticsProvider p = AnalyticsStore::currentProvider();
    const auto label = AnalyticsStore::shared().siteLabel(p);
    return analytics::displayName(p) + (label ? QStringLiteral(" · ") + *label : QString());
}

QString AnalyticsPlaceholderModel::setupText() const
{
    switch (AnalyticsStore::shared().setup(AnalyticsStore::currentProvider())) {
    case AnalyticsSetup::ready:
        return {};
    case AnalyticsSetup::needsAPIKey:
        return QStringLiteral("Connect DataFast in Analytics settings");
    case AnalyticsSetup::needsGoogleSignIn:
        return QStringLiteral("Sign in to Google in Analytics settings");
    case AnalyticsSetup::needsSite:
        return QStringLiteral("Choose a site in Analytics settings");
    }
    return {};
}

// Metric values come first, with six significant digits, so 12345.678 reads 12345.7. An error goes
// below them, because a failed fetch leaves an older report in place. The loading line appears
// only when there is neither a value nor an error to show.
QStringList AnalyticsPlaceholderModel::lines() const
{
    const AnalyticsStore& store = AnalyticsStore::shared();
    const AnalyticsProvider p = AnalyticsStore::currentProvider();
    QStringList out;
    if (const auto report = store.report(p, AnalyticsStore::currentRange()))
        for (const AnalyticsMetric& m : report->metrics)
            out.append(m.label + QStringLiteral(": ") + QString::number(m.value, 'g', 6));
    if (const auto error = store.error(p))
        out.append(*error);
    else if (store.isLoading(p) && out.isEmpty())
        out.append(QStringLiteral("Loading…"));
    return out;
}

QString AnalyticsPlaceholderModel::liveText() const
{
    const auto live = AnalyticsStore::shared().realtime(AnalyticsStore::currentProvider());
    // The optional is tested, not the number, so a count of zero still reads "0 live".
    return live ? QStringLiteral("%1 live").arg(*live) : QString();
}

void AnalyticsPlaceholderModel::appear()
{
    // Repeated calls count as one viewer, since the store counts each beginViewing() it gets.
    if (m_viewing)
        return;
    m_viewing = true;
    AnalyticsStore::shared().beginViewing();
}

void AnalyticsPlaceholderModel::disappear()
{
    if (!m_viewing)
        return;
    m_viewing = false;
    AnalyticsStore::shared().endViewing();
}

} // namespace tindral
