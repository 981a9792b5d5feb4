/*
 * Translates between the Appearance pane's controls and the values behind them. The pickers work
 * with indexes while the settings hold raw strings, so each getter looks the stored string up and
 * each setter writes the string at the chosen index. Tabs and camera state live in shared objects,
 * whose change signals are passed on. The visualizer rows are worked out from two stored keys, and
 * keyChanged() announces them when either changes.
 */
#include "AppearancePaneModel.h"

#include "settings/SettingsWindowSettings.h"
#include "shell/DuvivStates.h"
#include "shell/VessaViewCoordinator.h"
#include "shell/WebcamManager.h"

namespace tindral {

namespace {
QStringList watchedKeys()
{
    return {QStringLiteral("sliderUseAlbumArtColor"), QStringLiteral("mirrorShape"),
            QStringLiteral("useMusicVisualizer"), QStringLiteral("customVisualizers")};
}

// The mirror shapes as the picker lists them.
const MirrorShapeEnum kShapes[] = {MirrorShapeEnum::circle, MirrorShapeEnum::rectangle};
} // namespace

AppearancePaneModel::AppearancePaneModel(QObject* parent) : PaneModel(watchedKeys(), parent)
{
    connect(&VessaViewCoordinator::shared(), &VessaViewCoordinator::alwaysShowTabsChanged, this,
            &AppearancePaneModel::alwaysShowTabsChanged);
    connect(&WebcamManager::shared(), &WebcamManager::cameraAvailableChanged, this,
            &AppearancePaneModel::cameraAvailableChanged);
}

bool AppearancePaneModel::alwaysShowTabs() const
{
    return VessaViewCoordinator::shared().alwaysShowTabs();
}

void AppearancePaneModel::setAlwaysShowTabs(bool on)
{
    // Nothing is emitted here; the coordinator's signal, connected in the constructor, tells the
    // pane.
    VessaViewCoordinator::shared().setAlwaysShowTabs(on);
}

QStringList AppearancePaneModel::sliderColorChoices()
{
    QStringList out;
    for (const auto& [value, raw] : EnumInfo<SliderColorEnum>::cases())
        out.append(raw);
    return out;
}

int AppearancePaneModel::sliderColorIndex() const
{
    // A stored text that is not among the choices gives -1, so nothing is selected.
    return int(sliderColorChoices().indexOf(stringValue(QStringLiteral("sliderUseAlbumArtColor"))));
}

void AppearancePaneModel::setSliderColorIndex(int index)
{
    const QStringList choices = sliderColorChoices();
    if (index >= 0 && index < choices.size())
        setValue(QStringLiteral("sliderUseAlbumArtColor"), choices.at(index));
}

QStringList AppearancePaneModel::mirrorShapeChoices()
{
    return {QStringLiteral("Circle"), QStringLiteral("Square")};
}

int AppearancePaneModel::mirrorShapeIndex() const
{
    const QString stored = stringValue(QStringLiteral("mirrorShape"));
    for (int i = 0; i < 2; ++i)
        if (rawValue(kShapes[i]) == stored)
            return i;
    return -1;
}

void AppearancePaneModel::setMirrorShapeIndex(int index)
{
    // The picker's -1 for no selection is dropped here, which also keeps the array access in
    // range.
    if (index >= 0 && index < 2)
        setValue(QStringLiteral("mirrorShape"), rawValue(kShapes[index]));
}

// At most one of this and noAnimationRowShown() is true. With the switch off, 3 animations show
// the picker and 0 the row; with it on, both are hidden.
bool AppearancePaneModel::animationPickerShown(bool useMusicVisualizer, int customCount)
{
    return !useMusicVisualizer && customCount > 0;
}

bool AppearancePaneModel::noAnimationRowShown(bool useMusicVisualizer, int customCount)
{
    return !useMusicVisualizer && customCount == 0;
}

int AppearancePaneModel::customCount() const
{
    return int(read(keys::customVisualizers).size());
}

bool AppearancePaneModel::animationPickerShown() const
{
    return animationPickerShown(boolValue(QStringLiteral("useMusicVisualizer")), customCount());
}

bool AppearancePaneModel::noAnimationRowShown() const
{
    return noAnimationRowShown(boolValue(QStringLiteral("useMusicVisualizer")), customCount());
}

bool AppearancePaneModel::cameraAvailable() const
{
    return WebcamManager::shared().cameraAvailable();
}

// Both row properties depend on these two keys, so one signal covers them; other keys leave the
// rows alone.
void AppearancePaneModel::keyChanged(const QString& key, const QVariant&)
{
    if (key == QLatin1String("useMusicVisualizer") || key == QLatin1String("customVisualizers"))
        emit visualizerRowsChanged();
}

} // namespace tindral
