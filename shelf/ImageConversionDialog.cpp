/*
 * Asks the user how an image should be converted and turns the state of the controls into an
 * ImageConversionOptions. The form functions hold the rules and touch no widget: they map menu
 * positions, the slider fraction and the typed size to option values. The dialog builds the
 * controls, and its update slots use the same rules to show, hide and relabel them. `ask` runs the
 * dialog modally and reads the options after it is accepted. Menu positions are the sole link
 * between titles and values, so the title lists, the index switches and the visibility rules must
 * change together.
 */
#include "ImageConversionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace tindral {

// ---- the rules ------------------------------------------------------------------------

const QStringList& ImageConversionForm::formatTitles()
{
    // The position in this list is what `formatAt` and `compressionVisible` receive. A title
    // inserted in the middle would silently shift the formats after it.
    static const QStringList titles{QStringLiteral("PNG"), QStringLiteral("JPEG"), QStringLiteral("HEIC"),
                                    QStringLiteral("TIFF"), QStringLiteral("BMP")};
    return titles;
}

const QStringList& ImageConversionForm::sizeTitles()
{
    // Positions 1 to 3 have their pixel sizes in `maxDimensionAt`, and "Custom..." must stay at
    // kCustomSizeIndex, or the text field would show for the wrong entry.
    static const QStringList titles{QStringLiteral("Actual Size"), QStringLiteral("Large"), QStringLiteral("Medium"),
                                    QStringLiteral("Small"), QStringLiteral("Custom...")};
    return titles;
}

ImageConversionOptions::ImageFormat ImageConversionForm::formatAt(int index)
{
    using F = ImageConversionOptions::ImageFormat;
    // PNG has no case of its own: index 0 reaches the default, as does the -1 that a combo box
    // reports when nothing is selected.
    switch (index) {
    case 1:
        return F::jpeg;
    case 2:
        return F::heic;
    case 3:
        return F::tiff;
    case 4:
        return F::bmp;
    default:
        return F::png;
    }
}

std::optional<double> ImageConversionForm::customSize(const QString& text)
{
    // Trimming moves two indices inwards, so " 1920 " gives begin 1 and end 5, and `mid(1, 4)` is
    // "1920". Text of blanks alone leaves an empty string, which the pattern rejects.
    qsizetype begin = 0, end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    const QString number = text.mid(begin, end - begin);
    // Only the characters of a decimal number: QString::toDouble would also skip other
    // white space and take the locale's digits.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!decimal.match(number).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok);
    // The pattern checks the spelling alone. "0" and "-5" match it and are turned away by their
    // value, and "1e400" because it overflows a double.
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

std::optional<double> ImageConversionForm::maxDimensionAt(int index, const QString& customText)
{
    // The result is the limit for the longer side in pixels. None means no resizing, so a custom
    // text that is not a valid size converts at the actual size, without an error.
    switch (index) {
    case 1:
        return 1280;
    case 2:
        return 640;
    case 3:
        return 320;
    case kCustomSizeIndex:
        return customSize(customText);
    default:
        return std::nullopt;
    }
}

QString ImageConversionForm::percentText(double value)
{
    // The product is a binary fraction and can land just below the whole number: 0.57 * 100 is
    // 56.99..., which truncation takes down to 56.
    return QString::number(qint64(std::trunc(value * 100.0))) + QLatin1Char('%');
}

bool ImageConversionForm::compressionVisible(int formatIndex)
{
    // Positions 1 and 2 are JPEG and HEIC in `formatTitles`, the formats whose encoders take the
    // quality.
    return formatIndex == 1 || formatIndex == 2;
}

bool ImageConversionForm::customFieldVisible(int sizeIndex)
{
    return sizeIndex == kCustomSizeIndex;
}

ImageConversionOptions ImageConversionForm::options(int formatIndex, double quality, int sizeIndex,
                                                    const QString& customText, bool preserveMetadata)
{
    // The quality is passed on for every format, even where the slider is hidden, and the encoder
    // ignores it for PNG, TIFF and BMP. The checkbox says what to keep while the option says what
    // to remove, hence the negation.
    ImageConversionOptions o;
    o.format = formatAt(formatIndex);
    o.compressionQuality = quality;
    o.maxDimension = maxDimensionAt(sizeIndex, customText);
    o.removeMetadata = !preserveMetadata;
    return o;
}

// ---- the dialog -----------------------------------------------------------------------

namespace {

constexpr int kAccessoryWidth = 380;
constexpr int kAccessoryHeight = 180;

// Frames are given from the area's lower left corner, as the layout table reads; widgets
// count from the top.
void place(QWidget* w, int x, int y, int width, int height)
{
    // Turns a distance from the bottom into one from the top: y 145 with height 20 becomes 180 -
    // 145 - 20 = 15. This holds only for direct children of the accessory area, since its height
    // is built in.
    w->setGeometry(x, kAccessoryHeight - y - height, width, height);
}

QFont systemFont(bool medium)
{
    QFont f;
    // Sized in pixels, not points, so that the text keeps its proportion to the fixed pixel
    // frames.
    f.setPixelSize(12);
    if (medium)
        f.setWeight(QFont::Medium);
    return f;
}

QLabel* label(const QString& text, QWidget* parent, bool medium)
{
    auto* l = new QLabel(text, parent);
    // Keeps QLabel from guessing whether the text is rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(systemFont(medium));
    return l;
}

} // namespace

ImageConversionDialog::ImageConversionDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Convert Image"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(QStringLiteral("Convert Image"), this);
    QFont bold = systemFont(false);
    bold.setPixelSize(13);
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);

    m_accessory = new QWidget(this);
    // The children are placed by hand without a layout, so the area has no size hint of its own
    // and would collapse in the outer layout.
    m_accessory->setFixedSize(kAccessoryWidth, kAccessoryHeight);
    layout->addWidget(m_accessory);

    place(label(QStringLiteral("Format:"), m_accessory, true), 0, 145, 100, 20);
    m_format = new QComboBox(m_accessory);
    m_format->setObjectName(QStringLiteral("format"));
    m_format->addItems(ImageConversionForm::formatTitles());
    m_format->setFont(systemFont(false));
    place(m_format, 120, 140, 250, 28);

    place(label(QStringLiteral("Image Size:"), m_accessory, true), 0, 105, 100, 20);
    m_size = new QComboBox(m_accessory);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->addItems(ImageConversionForm::sizeTitles());
    m_size->setFont(systemFont(false));
    place(m_size, 120, 100, 160, 28);

    m_custom = new QLineEdit(m_accessory);
    m_custom->setObjectName(QStringLiteral("customSize"));
    m_custom->setPlaceholderText(QStringLiteral("e.g., 1920"));
    m_custom->setFont(systemFont(false));
    place(m_custom, 285, 103, 85, 22);

    m_preserve = new QCheckBox(QStringLiteral("Preserve Metadata"), m_accessory);
    m_preserve->setObjectName(QStringLiteral("preserveMetadata"));
    m_preserve->setChecked(true);
    m_preserve->setFont(systemFont(false));
    place(m_preserve, 120, 65, 200, 20);

    auto* separator = new QFrame(m_accessory);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    separator->setForegroundRole(QPalette::Mid);
    place(separator, 0, 50, 380, 1);

    auto* compressionRow = new QWidget(m_accessory);
    place(compressionRow, 0, 15, 380, 30);
    m_compressionLabel = label(QStringLiteral("Compression:"), compressionRow, true);
    m_compressionLabel->setObjectName(QStringLiteral("compressionLabel"));
    // Relative to the row, not the area, so `place` does not fit here: 7 up from the bottom of a
    // row 30 high gives a top of 3.
    m_compressionLabel->setGeometry(0, 30 - 7 - 20, 100, 20);

    // Beside the row, not inside it.
    m_quality = new QSlider(Qt::Horizontal, m_accessory);
    m_quality->setObjectName(QStringLiteral("quality"));
    m_quality->setRange(0, kSliderSteps);
    // The slider holds whole steps, so 0.85 becomes step 85, and dividing by kSliderSteps restores
    // the fraction.
    m_quality->setValue(qRound(ImageConversionForm::kDefaultQuality * kSliderSteps));
    // With tracking on, `valueChanged` fires during a drag and the percentage follows the handle.
    m_quality->setTracking(true);
    place(m_quality, 120, 12, 200, 20);
    m_percent = label(QString(), m_accessory, false);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(m_percent, 325, 7, 55, 20);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* convert = buttons->addButton(QStringLiteral("Convert"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    convert->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_quality, &QSlider::valueChanged, this, &ImageConversionDialog::updateLabel);
    connect(m_format, &QComboBox::currentIndexChanged, this, &ImageConversionDialog::updateVisibility);
    connect(m_size, &QComboBox::currentIndexChanged, this, &ImageConversionDialog::updateCustomSize);
    // The menus were filled and the slider set before the signals were connected, so the slots
    // have not run yet. These calls set the opening state: PNG hides the compression controls,
    // "Actual Size" hides the custom field, and the label reads "85%".
    updateVisibility();
    updateLabel();
    updateCustomSize();
}

void ImageConversionDialog::updateLabel()
{
    m_percent->setText(ImageConversionForm::percentText(double(m_quality->value()) / kSliderSteps));
}

void ImageConversionDialog::updateVisibility()
{
    // The slider and the percentage are not children of the compression row, so hiding the row
    // would leave them on screen; each is switched by itself. A hidden slider keeps its value for
    // a later return to JPEG or HEIC.
    const bool visible = ImageConversionForm::compressionVisible(m_format->currentIndex());
    m_quality->setVisible(visible);
    m_percent->setVisible(visible);
    m_compressionLabel->setVisible(visible);
}

void ImageConversionDialog::updateCustomSize()
{
    // Hiding keeps the typed text, which `maxDimensionAt` ignores while another size is selected.
    m_custom->setVisible(ImageConversionForm::customFieldVisible(m_size->currentIndex()));
}

ImageConversionOptions ImageConversionDialog::options() const
{
    return ImageConversionForm::options(m_format->currentIndex(), double(m_quality->value()) / kSliderSteps,
                                        m_size->currentIndex(), m_custom->text(), m_preserve->isChecked());
}

std::optional<ImageConversionOptions> ImageConversionDialog::ask(QWindow* transientParent)
{
    ImageConversionDialog dialog;
    // Asking for the id forces the native window into being. Without it `windowHandle()` is still
    // null before `exec`, and the transient parent could not be set before the window is shown.
    dialog.winId();
    if (transientParent && dialog.windowHandle())
        dialog.windowHandle()->setTransientParent(transientParent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // `exec` has hidden the dialog, but the object lives until this function returns, so its
    // controls can still be read.
    return dialog.options();
}

} // namespace tindral
