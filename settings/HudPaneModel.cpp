/*
 * Keeps the state behind the HUD settings: whether accessibility trust is granted, and the choices
 * that depend on it. Showing the pane starts repeated questions to the helper and listens for its
 * announcements; hiding it ends both. The helper's reply, the time limit and the notification all
 * end in setAuthorized(), which signals only a real change. A generation number and a pending flag
 * together decide whether a reply still counts.
 */
#include "HudPaneModel.h"

#include "hud/XPCHelperClient.h"
#include "shell/SettingsEnums.h"

#include <QPointer>

namespace tindral {

namespace {
// A key that a property here reads must be listed, because the base class ignores store changes of
// keys outside this list and changed() would not be emitted.
QStringList watchedKeys()
{
    return {QStringLiteral("hudReplacement"), QStringLiteral("inlineHUD"), QStringLiteral("enableGradient"),
            QStringLiteral("systemEventIndicatorShadow"), QStringLiteral("systemEventIndicatorUseAccent"),
            QStringLiteral("showOpenDuvivHUD"), QStringLiteral("showOpenDuvivHUDPercentage"),
            QStringLiteral("showClosedDuvivHUDPercentage"), QStringLiteral("optionKeyAction")};
}
} // namespace

HudPaneModel::HudPaneModel(QObject* parent) : PaneModel(watchedKeys(), parent) {}

HudPaneModel::~HudPaneModel()
{
    setShown(false);
}

void HudPaneModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // A reply still on its way from the previous showing carries an older number and is dropped,
    // so it cannot alter the new state.
    ++m_generation;
    m_pending = false;
    m_callLimit.cancel();
    m_monitor.cancel();
    NotificationCenter::shared().removeObserver(m_token);
    m_token = {};
    if (shown) {
        setAuthorized(false);   // every showing starts from no trust until the helper answers
        m_token = NotificationCenter::shared().addObserver(
            QStringLiteral("accessibilityAuthorizationChanged"), this, [this](const Notification& n) {
                const QVariant granted = n.userInfo.value(QStringLiteral("granted"));
                if (granted.typeId() == QMetaType::Bool)
                    setAuthorized(granted.toBool());
            });
        query();
        m_monitor = Scheduler::shared().every(kInterval, 0, this, [this] { query(); });
    }
    emit shownChanged();
}

void HudPaneModel::query()
{
    if (!m_shown || m_pending)
        return;   // a question is still out: this tick is skipped
    m_pending = true;
    // For example, a question numbered 2 that times out moves the counter to 3, so a late reply
    // carrying 2 no longer matches.
    const quint64 generation = ++m_generation;
    QPointer<HudPaneModel> self(this);
    // A helper that does not answer in time counts as no trust.
    m_callLimit = Scheduler::shared().after(kCallLimit, this, [this, generation] {
        if (generation != m_generation || !m_pending)
            return;
        m_pending = false;
        ++m_generation;
        setAuthorized(false);
    });
    // The flag and the time limit are set before the call, so a reply finds both in place however
    // soon it comes. The guarded pointer covers a reply that outlives the model.
    XPCHelperClient::shared().isAccessibilityAuthorized([self, generation](bool trusted) {
        if (!self || generation != self->m_generation || !self->m_pending)
            return;
        self->m_pending = false;
        self->m_callLimit.cancel();
        self->setAuthorized(trusted);
    });
}

void HudPaneModel::setAuthorized(bool authorized)
{
    if (authorized == m_authorized)
        return;
    m_authorized = authorized;
    emit authorizationChanged();
}

void HudPaneModel::setHudReplacement(bool on)
{
    if (!m_authorized)
        return;
    setValue(QStringLiteral("hudReplacement"), on);
}

bool HudPaneModel::openPercentageEnabled() const
{
    return hudReplacement() && boolValue(QStringLiteral("showOpenDuvivHUD"));
}

void HudPaneModel::requestAccessibility()
{
    XPCHelperClient::shared().requestAccessibilityAuthorization();
}

QStringList HudPaneModel::optionKeyChoices()
{
    // In the order of the stored cases; the stored raw value of the first keeps its old words.
    return {QStringLiteral("Open Desktop Settings"), QStringLiteral("Show HUD"), QStringLiteral("No Action")};
}

int HudPaneModel::optionKeyIndex() const
{
    const auto& cases = EnumInfo<OptionKeyAction>::cases();
    const QString raw = stringValue(QStringLiteral("optionKeyAction"));
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].second == raw)
            return int(i);
    // The stored text matches no known case, so the picker has no selection.
    return -1;
}

void HudPaneModel::setOptionKeyIndex(int index)
{
    const auto& cases = EnumInfo<OptionKeyAction>::cases();
    if (index >= 0 && std::size_t(index) < cases.size())
        setValue(QStringLiteral("optionKeyAction"), cases[std::size_t(index)].second);
}

void HudPaneModel::keyChanged(const QString& key, const QVariant& value)
{
    if (key == QLatin1String("inlineHUD") && value.toBool()) {
        // Both are watched keys too, so a real change of either comes back through keyChanged().
        // Leaving the inline style does not turn them on again.
        setValue(QStringLiteral("systemEventIndicatorShadow"), false);
        setValue(QStringLiteral("enableGradient"), false);
    }
}

} // namespace tindral
