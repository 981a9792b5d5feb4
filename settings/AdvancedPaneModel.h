#pragma once

#include "settings/PaneModel.h"

#include <QColor>
#include <QPointer>
#include <QVariantList>
#include <optional>
#include <QtQml/qqmlregistration.h>

class QColorDialog;
#include <QWindow>

namespace tindral {

// A colour's red, green, blue and alpha in sRGB, as doubles.
struct SrgbComponents {
    double red = 0, green = 0, blue = 0, alpha = 1;
    static SrgbComponents of(const QColor& color);
};

// The Advanced pane's rules: the system or a custom accent colour, the eight presets, any
// colour through the window's colour dialog, and the marked preset. A choice stores the
// colour in "customAccentColorData" (the "#AARRGGBB" form now playing reads) and announces
// "AccentColorChanged" on the next turn of the loop; the window rebuilds once per turn.
class AdvancedPaneModel : public PaneModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool useCustomAccentColor READ useCustomAccentColor WRITE setUseCustomAccentColor NOTIFY changed)
    Q_PROPERTY(QColor systemAccentColor READ systemAccentColor CONSTANT)
    Q_PROPERTY(QColor customColor READ customColor NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedPreset READ selectedPreset NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    Q_PROPERTY(QString lockScreenNote READ lockScreenNote CONSTANT)
    Q_PROPERTY(QString screenRecordingNote READ screenRecordingNote CONSTANT)
public:
    // Why "Show notch on lock screen" and "Hide from screen recording" are disabled here.
    static QString lockScreenNote();
    static QString screenRecordingNote();

    struct Preset {
        const char* name;
        double red, green, blue;
    };
    static const std::vector<Preset>& presetTable();
    // The preset of exactly that name (case-sensitive); none for any other text.
    static std::optional<QColor> presetColor(const QString& name);

    // Each of red, green and blue differs by less than 0.01 in sRGB; alpha is not compared.
    static bool colorsMatch(const SrgbComponents& a, const SrgbComponents& b);
    static bool colorsMatch(const QColor& a, const QColor& b);

    explicit AdvancedPaneModel(QObject* parent = nullptr);

    bool useCustomAccentColor() const { return boolValue(QStringLiteral("useCustomAccentColor")); }
    // Only the switch: no colour is stored; the window is told its accent changed.
    void setUseCustomAccentColor(bool on);
    static QColor systemAccentColor();
    QColor customColor() const { return m_customColor; }
    QString selectedPreset() const { return m_selectedPreset; }
    // {name, color} of the eight presets, in order.
    static QVariantList presets();

    // The stored colour into the colour well, and the first preset it matches marked.
    Q_INVOKABLE void loadCustomColor();
    // When the pane's accent section appears: loads while custom, else no preset is marked.
    Q_INVOKABLE void refreshPresetSelection();
    Q_INVOKABLE void selectPreset(const QString& name);
    Q_INVOKABLE void pickCustomColor(const QColor& color);
    // Opens the window's colour dialog on the colour in the well.
    Q_INVOKABLE void openColorDialog(QWindow* over = nullptr);

    // Stores a colour and announces it; false (nothing stored or announced) for an invalid one.
    static bool storeCustomColor(const QColor& color);

signals:
    void selectionChanged();

private:
    QColor m_customColor;
    QString m_selectedPreset;
};

// The colour dialog of the settings window: one for the window, not a pane's, so a rebuild
// of the panes (which every accent change causes) leaves it open. A colour is stored when
// the user chooses it, not while the pointer moves over the dialog. Released with the window.
class AccentColorDialog : public QObject {
    Q_OBJECT
public:
    static AccentColorDialog& shared();
    void open(const QColor& color, QWindow* over);
    bool isOpen() const;
    QColorDialog* dialog() const { return m_dialog; }
    // Closes and frees the dialog (the window was released).
    static void release();

private:
    AccentColorDialog() = default;
    ~AccentColorDialog() override;
    QColorDialog* m_dialog = nullptr;
};

} // namespace tindral
