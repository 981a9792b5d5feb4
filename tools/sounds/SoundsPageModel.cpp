/*
 * Turns the sound store's state into texts, colours and list rows for the sounds page, and passes
 * the page's actions back to the store. The page model keeps no copy of that state: a getter reads
 * the store at the time of the call. Signals from the store refresh the tile rows and then emit
 * one shared changed signal, so QML reads the properties again. Presets are applied by free
 * functions that work on the store directly.
 */
#include "SoundsPageModel.h"

#include "SoundStore.h"

#include <cmath>
#include <limits>

namespace tindral {

QString ambientSoundTitle(AmbientSound sound)
{
    // With no default case, a compiler that warns about unhandled enumerators points out a sound
    // added without a title.
    switch (sound) {
    case AmbientSound::rain: return QStringLiteral("Rain");
    case AmbientSound::waves: return QStringLiteral("Waves");
    case AmbientSound::wind: return QStringLiteral("Wind");
    case AmbientSound::fire: return QStringLiteral("Fireplace");
    case AmbientSound::fan: return QStringLiteral("Fan");
    case AmbientSound::white: return QStringLiteral("White");
    case AmbientSound::pink: return QStringLiteral("Pink");
    case AmbientSound::brown: return QStringLiteral("Brown");
    }
    return {};
}

QString ambientSoundSymbol(AmbientSound sound)
{
    switch (sound) {
    case AmbientSound::rain: return QStringLiteral("cloud.rain.fill");
    case AmbientSound::waves: return QStringLiteral("water.waves");
    case AmbientSound::wind: return QStringLiteral("wind");
    case AmbientSound::fire: return QStringLiteral("flame.fill");
    case AmbientSound::fan: return QStringLiteral("fan.desk.fill");
    case AmbientSound::white: return QStringLiteral("aqi.high");
    case AmbientSound::pink: return QStringLiteral("aqi.medium");
    case AmbientSound::brown: return QStringLiteral("aqi.low");
    }
    return {};
}

QColor ambientSoundTint(AmbientSound sound)
{
    switch (sound) {
    case AmbientSound::rain: return QColor::fromRgbF(0.4f, 0.65f, 1.0f);
    case AmbientSound::waves: return QColor::fromRgbF(0.25f, 0.78f, 0.85f);
    case AmbientSound::wind: return QColor::fromRgbF(0.65f, 0.75f, 0.85f);
    case AmbientSound::fire: return QColor::fromRgbF(1.0f, 0.55f, 0.25f);
    case AmbientSound::fan: return QColor::fromRgbF(0.6f, 0.8f, 0.7f);
    case AmbientSound::white: return QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    case AmbientSound::pink: return QColor::fromRgbF(1.0f, 0.55f, 0.75f);
    case AmbientSound::brown: return QColor::fromRgbF(0.78f, 0.6f, 0.45f);
    }
    return Qt::white;
}

long long soundPercent(double level)
{
    const double p = level * 100;
    // NaN, the infinities and values beyond the bound become 0, so llround only sees numbers that
    // fit a long long.
    if (!std::isfinite(p) || std::abs(p) > 1e15)
        return 0;
    return std::llround(p);
}

// The tests run in order of precedence: two sounds on while muted with a failed output give Muted,
// and no sounds on gives Off whatever the other flags are.
QString soundsStatusText(int activeCount, bool muted, bool engineError)
{
    if (activeCount == 0)
        return QStringLiteral("Off");
    if (muted)
        return QStringLiteral("Muted");
    if (engineError)
        return QStringLiteral("No audio output");
    return QString::number(activeCount) + QStringLiteral(" playing");
}

const QList<SoundPreset>& soundPresets()
{
    static const QList<SoundPreset> presets{
        {QStringLiteral("Focus"), QStringLiteral("brain.head.profile"),
         {{AmbientSound::brown, 0.55}, {AmbientSound::rain, 0.35}}},
        {QStringLiteral("Cozy"), QStringLiteral("cup.and.saucer.fill"),
         {{AmbientSound::fire, 0.6}, {AmbientSound::rain, 0.45}}},
        {QStringLiteral("Sleep"), QStringLiteral("moon.fill"), {{AmbientSound::waves, 0.55}, {AmbientSound::fan, 0.35}}},
    };
    return presets;
}

bool soundPresetIsCurrent(const SoundPreset& preset, const std::set<AmbientSound>& active)
{
    // Only the keys are compared, so Focus is current for exactly brown and rain; adding fan ends
    // that.
    std::set<AmbientSound> sounds;
    for (const auto& [sound, level] : preset.mix)
        sounds.insert(sound);
    return sounds == active;
}

void stopAllSounds(SoundStore& store)
{
    store.setActive({});
    store.sync();
}

void applySoundPreset(SoundStore& store, const SoundPreset& preset)
{
    // The loop below touches only the preset's own sounds, so the others must be switched off
    // first.
    store.setActive({});
    store.sync();
    for (const auto& [sound, level] : preset.mix) {
        // NaN is tested first because clamp would hand it back unchanged.
        const double v = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
        std::set<AmbientSound> active = store.active();
        // A level under the threshold counts as off: the sound leaves the set and its stored level
        // is not overwritten.
        if (v < SoundStore::kOffThreshold) {
            active.erase(sound);
        } else {
            // The level is stored before the sound joins the set, so it is not switched on at its
            // old level.
            store.storeLevel(sound, v);
            active.insert(sound);
        }
        store.setActive(active);
        store.sync();
    }
}

// ---- tiles --------------------------------------------------------------------------

SoundTilesModel::SoundTilesModel(SoundStore& store, QObject* parent) : QAbstractListModel(parent), m_store(store) {}

int SoundTilesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : kAmbientSoundCount;
}

// An off sound reports 0 or Off, whatever level the store returns for it. At level 0.6 and on, the
// percent is 60, the value text 60% and the meter 0.6. Mute clears only the playing role; the
// meter and the texts stay.
QVariant SoundTilesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= kAmbientSoundCount)
        return {};
    const AmbientSound sound = kAmbientSounds[std::size_t(index.row())];
    const bool on = m_store.isOn(sound);
    const long long percent = soundPercent(m_store.level(sound));
    switch (role) {
    case SoundRole: return ambientSoundRawValue(sound);
    case TitleRole: return ambientSoundTitle(sound);
    case SymbolRole: return ambientSoundSymbol(sound);
    case TintRole: return ambientSoundTint(sound);
    case OnRole: return on;
    case PlayingRole: return on && !m_store.muted();
    case MeterFillRole: return on ? m_store.level(sound) : 0.0;
    case PercentRole: return on ? double(percent) : 0.0;
    case ValueTextRole: return on ? QString::number(percent) + QLatin1Char('%') : QStringLiteral("Off");
    case AccessibleValueRole:
        return on ? QStringLiteral("On, ") + QString::number(percent) + QStringLiteral(" percent") : QStringLiteral("Off");
    default: return {};
    }
}

QHash<int, QByteArray> SoundTilesModel::roleNames() const
{
    return {
        {SoundRole, "sound"},
        {TitleRole, "title"},
        {SymbolRole, "symbol"},
        {TintRole, "tint"},
        {OnRole, "on"},
        {PlayingRole, "playing"},
        {MeterFillRole, "meterFill"},
        {PercentRole, "percent"},
        {ValueTextRole, "valueText"},
        {AccessibleValueRole, "accessibleValue"},
    };
}

void SoundTilesModel::refresh()
{
    // Without a role list the signal covers all roles. The row count is fixed, so no insert or
    // remove signals are needed.
    emit dataChanged(index(0), index(kAmbientSoundCount - 1));
}

// ---- page ---------------------------------------------------------------------------

SoundsPageModel::SoundsPageModel(QObject* parent) : SoundsPageModel(SoundStore::shared(), parent) {}

// The tiles are both a member and a child of the page. The member is destroyed before the QObject
// base deletes its children, so it is not deleted twice.
SoundsPageModel::SoundsPageModel(SoundStore& store, QObject* parent)
    : QObject(parent), m_store(store), m_tiles(store, this)
{
    // One handler serves all the signals because the outputs overlap: the mute, for example,
    // affects the status, the speaker symbol and the tiles' playing role.
    const auto refresh = [this] {
        m_tiles.refresh();
        emit changed();
    };
    connect(&m_store, &SoundStore::mutedChanged, this, refresh);
    connect(&m_store, &SoundStore::masterChanged, this, refresh);
    connect(&m_store, &SoundStore::activeChanged, this, refresh);
    connect(&m_store, &SoundStore::levelsChanged, this, refresh);
    connect(&m_store, &SoundStore::engineErrorChanged, this, refresh);
}

QString SoundsPageModel::statusText() const
{
    return soundsStatusText(int(m_store.active().size()), m_store.muted(), m_store.engineError());
}

bool SoundsPageModel::statusLive() const
{
    // The same condition under which soundsStatusText reports a number of playing sounds.
    return !m_store.active().empty() && !m_store.muted() && !m_store.engineError();
}

bool SoundsPageModel::muted() const
{
    return m_store.muted();
}

bool SoundsPageModel::anyOn() const
{
    return !m_store.active().empty();
}

double SoundsPageModel::master() const
{
    return m_store.master();
}

QString SoundsPageModel::masterText() const
{
    return QString::number(soundPercent(m_store.master())) + QLatin1Char('%');
}

QString SoundsPageModel::speakerSymbol() const
{
    return m_store.muted() ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QVariantList SoundsPageModel::presets() const
{
    QVariantList out;
    for (const SoundPreset& p : soundPresets())
        out.append(QVariantMap{{QStringLiteral("name"), p.name},
                               {QStringLiteral("icon"), p.icon},
                               {QStringLiteral("current"), soundPresetIsCurrent(p, m_store.active())}});
    return out;
}

void SoundsPageModel::toggle(int index)
{
    // The index comes from the caller unchecked, so one outside the tiles is ignored here instead
    // of reading past the array.
    if (index >= 0 && index < kAmbientSoundCount)
        m_store.toggle(kAmbientSounds[std::size_t(index)]);
}

void SoundsPageModel::setLevel(int index, double value)
{
    if (index >= 0 && index < kAmbientSoundCount)
        m_store.setLevel(kAmbientSounds[std::size_t(index)], value);
}

// A sound that is on at 0.35 is asked to go to 0.45 by increase; one that is off goes to 0.1, even
// if its stored level is 0.7.
void SoundsPageModel::step(int index, double delta)
{
    if (index < 0 || index >= kAmbientSoundCount)
        return;
    const AmbientSound sound = kAmbientSounds[std::size_t(index)];
    const double from = m_store.isOn(sound) ? m_store.level(sound) : 0.0;
    m_store.setLevel(sound, from + delta);
}

void SoundsPageModel::increase(int index)
{
    step(index, 0.1);
}

void SoundsPageModel::decrease(int index)
{
    step(index, -0.1);
}

void SoundsPageModel::setMaster(double value)
{
    m_store.setMaster(value);
}

void SoundsPageModel::applyPreset(int index)
{
    // The index is a position in soundPresets, the same order in which presets lists them.
    if (index >= 0 && index < soundPresets().size())
        applySoundPreset(m_store, soundPresets()[index]);
}

void SoundsPageModel::stopAll()
{
    stopAllSounds(m_store);
}

} // namespace tindral
