/*
 * Holds the timer composer's state, keeping the amount and unit in the settings store and the
 * name, checkmark and preview text in members. A setter for the stored pair writes to the store;
 * the store's signal comes back through storeChanged(), which emits the model's own signals and
 * renews the end time. The unit sets the amount's upper limit, so code that changes both writes
 * the unit first.
 */
#include "TMComposerModel.h"

#include "platform/DateTemplates.h"
#include "platform/SettingsStore.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tindral {

namespace {

const int kPresets[] = {1, 5, 10, 25, 45};

} // namespace

TMComposerModel::TMComposerModel(QObject* parent) : QObject(parent)
{
    connect(&SettingsStore::shared(), &SettingsStore::valueChanged, this, &TMComposerModel::storeChanged);
    updateEnds();
}

TMComposerModel::~TMComposerModel()
{
    m_preview.cancel();
}

int TMComposerModel::value() const
{
    const QVariant v = SettingsStore::shared().object(valueKey);
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Double))
        return defaultValue;
    // A damaged or hand-edited entry must not start something other than the wheel shows.
    return int(std::clamp(std::round(d), 1.0, double(wheelCount(isSeconds()))));
}

void TMComposerModel::setValue(int value)
{
    const QVariant stored = SettingsStore::shared().storedObject(valueKey);
    // A stored Double equal to the amount is still rewritten, so that the entry ends up an
    // integer. The range is applied on reading, in value().
    if (stored.typeId() == QMetaType::LongLong && stored.toLongLong() == value)
        return;
    SettingsStore::shared().setObject(valueKey, qlonglong(value));
}

bool TMComposerModel::isSeconds() const
{
    return SettingsStore::shared().stringPreference(unitKey, QStringLiteral("minutes")) == QLatin1String("seconds");
}

void TMComposerModel::setUnitRaw(const QString& raw)
{
    SettingsStore::shared().setObject(unitKey, raw);
}

void TMComposerModel::storeChanged(const QString& name)
{
    if (name == valueKey) {
        emit valueChanged();
        updateEnds();
    } else if (name == unitKey) {
        emit unitChanged();
        emit valueChanged();   // the total, the chips and the button's name follow the unit
        updateEnds();
    }
}

void TMComposerModel::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

QVariantList TMComposerModel::presets() const
{
    QVariantList out;
    for (int p : kPresets)
        out << p;
    return out;
}

int TMComposerModel::selectedPreset() const
{
    // The presets are minutes, so 25 seconds selects none; 0 can mean no chip because the smallest
    // preset is 1.
    if (isSeconds())
        return 0;
    const int v = value();
    return std::find(std::begin(kPresets), std::end(kPresets), v) != std::end(kPresets) ? v : 0;
}

QString TMComposerModel::unitTooltip() const
{
    return QStringLiteral("Switch to ") + (isSeconds() ? QStringLiteral("minutes") : QStringLiteral("seconds"));
}

QString TMComposerModel::unitAccessibleName() const
{
    return QStringLiteral("Unit: ") + unitText() + QStringLiteral(". Switch unit");
}

QString TMComposerModel::startAccessibleName() const
{
    return QStringLiteral("Start ") + QString::number(value()) + u' ' + unitText() + QStringLiteral(" timer");
}

void TMComposerModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_preview.cancel();
    if (m_active) {
        updateEnds();
        m_preview = Scheduler::shared().every(previewInterval, 0.5, this, [this] { updateEnds(); });
    }
    emit activeChanged();
}

void TMComposerModel::updateEnds()
{
    // The amount is added to the instant before the change to local time, so a clock change in
    // between shows in the result. At 14:10, 25 minutes add 1500000 ms and give 14:35.
    const QDateTime ends = Scheduler::shared().wallNow().addMSecs(qint64(totalSeconds() * 1000));
    const QString text = datetemplates::shortTime(ends.toLocalTime().time());
    if (text == m_endsText)
        return;
    m_endsText = text;
    emit endsTextChanged();
}

void TMComposerModel::toggleUnit()
{
    const bool toSeconds = !isSeconds();
    setUnitRaw(toSeconds ? QStringLiteral("seconds") : QStringLiteral("minutes"));
    // value() already reads against the new unit here: 90 minutes becomes 60 on switching to
    // seconds, and 60 is stored, so switching back gives 60 minutes.
    setValue(std::min(value(), wheelCount(toSeconds)));
}

void TMComposerModel::pickPreset(int minutes)
{
    setUnitRaw(QStringLiteral("minutes"));
    setValue(minutes);
}

QString TMComposerModel::title(const QString& label, int value, bool seconds)
{
    const QString name = label.trimmed();
    if (!name.isEmpty())
        return name;
    return QString::number(value) + (seconds ? QStringLiteral(" sec timer") : QStringLiteral(" min timer"));
}

void TMComposerModel::startCountdown()
{
    // The title is built from the typed name, so the request goes out before the name is cleared.
    emit startRequested(totalSeconds(), title(m_label, value(), isSeconds()));
    setLabel(QString());
    ++m_confirmed;
    emit confirmedChanged();
    setShowingCheck(true);
    // Each start hides the checkmark 1.1 s later; none is cancelled.
    Scheduler::shared().after(checkSeconds, this, [this] { setShowingCheck(false); });
}

void TMComposerModel::setShowingCheck(bool on)
{
    if (on == m_showingCheck)
        return;
    m_showingCheck = on;
    emit showingCheckChanged();
}

} // namespace tindral
