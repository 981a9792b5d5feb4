#pragma once

#include "shelf/ImageProcessingService.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWindow;

namespace tindral {

// The rules of the convert dialog, without a window.
struct ImageConversionForm {
    // The format menu's titles, in the order of ImageConversionOptions::ImageFormat.
    static const QStringList& formatTitles();
    // "Actual Size", "Large" (1280), "Medium" (640), "Small" (320), "Custom...".
    static const QStringList& sizeTitles();
    static constexpr int kCustomSizeIndex = 4;
    static constexpr double kDefaultQuality = 0.85;

    // Any index outside the menu counts as PNG.
    static ImageConversionOptions::ImageFormat formatAt(int index);
    // None for "Actual Size" and any index outside the menu; the custom text for "Custom...".
    static std::optional<double> maxDimensionAt(int index, const QString& customText);
    // The text trimmed of spaces and tabs must be a whole number ("1920", "1920.5"; not
    // "1920px" or ""); only a number above 0 is a size.
    static std::optional<double> customSize(const QString& text);
    // The whole percent, truncated: 0.85 → "85%", 0.57 → "56%".
    static QString percentText(double value);
    // The compression row shows for JPEG and HEIC only.
    static bool compressionVisible(int formatIndex);
    static bool customFieldVisible(int sizeIndex);

    static ImageConversionOptions options(int formatIndex, double quality, int sizeIndex, const QString& customText,
                                          bool preserveMetadata);
};

// The modal "Convert Image" dialog: the form's controls at their places in a 380 × 180 area
// below the message, and the buttons "Convert" and "Cancel". Controls are named for tests
// ("format", "size", "customSize", "preserveMetadata", "quality", "percent", "compressionLabel").
class ImageConversionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImageConversionDialog(QWidget* parent = nullptr);

    // The options chosen, or none when cancelled. The dialog stays above `transientParent`.
    static std::optional<ImageConversionOptions> ask(QWindow* transientParent);

    ImageConversionOptions options() const;
    QWidget* accessory() const { return m_accessory; }

    // The slider runs from 0 to this many steps.
    static constexpr int kSliderSteps = 100;

private:
    void updateLabel();
    void updateVisibility();
    void updateCustomSize();

    QWidget* m_accessory = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_size = nullptr;
    QLineEdit* m_custom = nullptr;
    QCheckBox* m_preserve = nullptr;
    QSlider* m_quality = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_compressionLabel = nullptr;
};

} // namespace tindral
