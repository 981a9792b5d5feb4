#pragma once

#include "settings/PaneModel.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The Appearance pane's rules: "Always show tabs" through the coordinator (off also turns
// "open last tab" off), the two pickers (slider colour, mirror shape) with their stored
// values, the visualizer section's rows (the spectrogram switch alone while it is on; the
// animation picker, or the "No custom animation available" row for an empty list, while it
// is off), and the mirror switch, usable only while a camera is attached.
class AppearancePaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool alwaysShowTabs READ alwaysShowTabs WRITE setAlwaysShowTabs NOTIFY alwaysShowTabsChanged)
    Q_PROPERTY(QStringList sliderColorChoices READ sliderColorChoices CONSTANT)
    Q_PROPERTY(int sliderColorIndex READ sliderColorIndex WRITE setSliderColorIndex NOTIFY changed)
    Q_PROPERTY(QStringList mirrorShapeChoices READ mirrorShapeChoices CONSTANT)
    Q_PROPERTY(int mirrorShapeIndex READ mirrorShapeIndex WRITE setMirrorShapeIndex NOTIFY changed)
    Q_PROPERTY(bool animationPickerShown READ animationPickerShown NOTIFY visualizerRowsChanged)
    Q_PROPERTY(bool noAnimationRowShown READ noAnimationRowShown NOTIFY visualizerRowsChanged)
    Q_PROPERTY(bool cameraAvailable READ cameraAvailable NOTIFY cameraAvailableChanged)
public:
    explicit AppearancePaneModel(QObject* parent = nullptr);

    bool alwaysShowTabs() const;
    void setAlwaysShowTabs(bool on);

    // "White", "Match album art", "Accent color": the stored values themselves.
    static QStringList sliderColorChoices();
    int sliderColorIndex() const;
    void setSliderColorIndex(int index);
    // "Circle", "Square", in that order.
    static QStringList mirrorShapeChoices();
    int mirrorShapeIndex() const;
    void setMirrorShapeIndex(int index);

    // The visualizer section's rows from the spectrogram switch and the list's size.
    static bool animationPickerShown(bool useMusicVisualizer, int customCount);
    static bool noAnimationRowShown(bool useMusicVisualizer, int customCount);
    bool animationPickerShown() const;
    bool noAnimationRowShown() const;

    bool cameraAvailable() const;

signals:
    void alwaysShowTabsChanged();
    void visualizerRowsChanged();
    void cameraAvailableChanged();

protected:
    void keyChanged(const QString& key, const QVariant& value) override;

private:
    int customCount() const;
};

} // namespace tindral
