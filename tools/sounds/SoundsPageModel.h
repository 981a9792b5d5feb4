#pragma once

#include "tools/sounds/AmbientVoice.h"

#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <map>
#include <set>

namespace tindral {

class SoundStore;

// What the sounds page shows of each sound.
QString ambientSoundTitle(AmbientSound sound);
QString ambientSoundSymbol(AmbientSound sound);
QColor ambientSoundTint(AmbientSound sound);

// A level as a whole percentage, halves away from zero (0.375 gives 38); 0 for a value that
// is not finite.
long long soundPercent(double level);

// The status pill: "Off", "Muted", "No audio output" (the output could not start), else how
// many sounds play.
QString soundsStatusText(int activeCount, bool muted, bool engineError);

struct SoundPreset {
    QString name;
    QString icon;
    std::map<AmbientSound, double> mix;
};
// Focus, Cozy and Sleep.
const QList<SoundPreset>& soundPresets();
// A preset is current while exactly its sounds are on, whatever their levels.
bool soundPresetIsCurrent(const SoundPreset& preset, const std::set<AmbientSound>& active);

// Switches every sound off; levels, master and mute stay.
void stopAllSounds(SoundStore& store);
// Replaces the mix with the preset's sounds at its levels (stored as their own levels).
void applySoundPreset(SoundStore& store, const SoundPreset& preset);

// The eight tiles of the sounds page, in the sounds' order.
class SoundTilesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SoundRole = Qt::UserRole + 1,
        TitleRole,
        SymbolRole,
        TintRole,
        OnRole,
        PlayingRole,
        MeterFillRole,   // the level while on, else 0
        PercentRole,
        ValueTextRole,   // "60%" or "Off"
        AccessibleValueRole,
    };

    explicit SoundTilesModel(SoundStore& store, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void refresh();

private:
    SoundStore& m_store;
};

// The sounds page (SoundsView.qml): the status pill, the tiles, the presets, "Stop all" and
// the master level, all read from and changed through the one sound store.
class SoundsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    // The pill's dot is green while sounds are on, not muted and heard.
    Q_PROPERTY(bool statusLive READ statusLive NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool anyOn READ anyOn NOTIFY changed)
    Q_PROPERTY(double master READ master NOTIFY changed)
    Q_PROPERTY(QString masterText READ masterText NOTIFY changed)
    Q_PROPERTY(QString speakerSymbol READ speakerSymbol NOTIFY changed)
    // Each: name, icon, current.
    Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
    Q_PROPERTY(QAbstractListModel* tiles READ tiles CONSTANT)
public:
    explicit SoundsPageModel(QObject* parent = nullptr);
    // For tests: over a store of their own.
    explicit SoundsPageModel(SoundStore& store, QObject* parent = nullptr);

    QString statusText() const;
    bool statusLive() const;
    bool muted() const;
    bool anyOn() const;
    double master() const;
    QString masterText() const;
    QString speakerSymbol() const;
    QVariantList presets() const;
    QAbstractListModel* tiles() { return &m_tiles; }

    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void setLevel(int index, double value);
    // Accessibility: ±0.1 from the level while on, from 0 while off.
    Q_INVOKABLE void increase(int index);
    Q_INVOKABLE void decrease(int index);
    Q_INVOKABLE void setMaster(double value);
    Q_INVOKABLE void applyPreset(int index);
    Q_INVOKABLE void stopAll();

signals:
    void changed();

private:
    void step(int index, double delta);

    SoundStore& m_store;
    SoundTilesModel m_tiles;
};

} // namespace tindral
