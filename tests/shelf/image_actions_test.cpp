/*
 * Checks the image actions from the selected shelf items to what comes out: a new item on the
 * shelf, an alert or nothing. The dialog's rules are tested first as plain functions, then through
 * the real widgets, and the actions last. The fixture makes its own shelf and selection the shared
 * ones, and a recording UI takes the place of alerts and dialog. An action only queues its
 * outcome, so a test calls clock.runPending() before it looks; converting needs two runs, one for
 * the dialog and one for the result.
 */
#include "shelf/ShelfFixture.h"

#include "shelf/ImageConversionDialog.h"
#include "shelf/ShelfImageActions.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>

using namespace tindral;
using tindral::test::ShelfFixture;
using Format = ImageConversionOptions::ImageFormat;

namespace {

// Records the alerts and answers the dialog as told.
class RecordingUi : public ShelfImageActionsUi {
public:
    void showErrorAlert(const QString& title, const QString& message) override { alerts.append({title, message}); }
    // An empty answer, the default, stands for a cancelled dialog.
    std::optional<ImageConversionOptions> askConversionOptions() override
    {
        ++dialogs;
        return answer;
    }
    QList<std::pair<QString, QString>> alerts;
    int dialogs = 0;
    std::optional<ImageConversionOptions> answer;
};

// Wires the actions to a shelf and a selection of its own. The members are declared so that the
// actions are destroyed before the UI, the selection and the shelf they work with.
class ImageActionsTest : public ShelfFixture {
protected:
    ImageActionsTest()
    {
        ShelfStateViewModel::setShared(&state);
        ShelfSelectionModel::setShared(&selection);
        actions.setUi(ui);
    }
    ~ImageActionsTest() override
    {
        // This body runs before the members are destroyed, so the shared pointers are cleared
        // while the objects still exist and no later test finds a dangling one.
        ShelfStateViewModel::setShared(nullptr);
        ShelfSelectionModel::setShared(nullptr);
    }
    // The format follows the suffix of the name. The single flat colour matters to the background
    // test, which needs a picture without a foreground.
    QString picture(const QString& name, QSize size = {60, 40})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString p = path(name);
        EXPECT_TRUE(image.save(p));
        return p;
    }
    // Puts the items on the shelf and selects them all.
    void shelve(const QList<ShelfItem>& items)
    {
        state.append(items);
        for (const ShelfItem& item : items)
            selection.toggle(item.id);
    }
    // What the actions appended behind the items a test started with. It holds only once
    // shelvedCount has been set to state.count() after shelving; left at 0, it would return the
    // whole shelf.
    QList<ShelfItem> added() const { return state.items().mid(shelvedCount); }
    QString path(const QString& name) const { return ShelfFixture::path(name); }
    static QString fileName(const ShelfItem& item) { return QFileInfo(item.fileURL().toLocalFile()).fileName(); }

    ShelfStateViewModel state;
    ShelfSelectionModel selection;
    std::shared_ptr<RecordingUi> ui = std::make_shared<RecordingUi>();
    ShelfImageActions actions;
    qsizetype shelvedCount = 0;
};

} // namespace

// ---- the convert dialog's rules --------------------------------------------------------

TEST(ImageConversionForm, MenusMapToOptions)
{
    // Indexes outside the menu fall back to PNG. A combo box reports -1 when nothing is selected.
    const std::pair<int, Format> formats[] = {{0, Format::png},  {1, Format::jpeg}, {2, Format::heic},
                                              {3, Format::tiff}, {4, Format::bmp},  {-1, Format::png},
                                              {5, Format::png}};
    for (const auto& [index, format] : formats)
        EXPECT_EQ(ImageConversionForm::formatAt(index), format) << index;
    EXPECT_EQ(ImageConversionForm::formatTitles(), QStringList({"PNG", "JPEG", "HEIC", "TIFF", "BMP"}));
    EXPECT_EQ(ImageConversionForm::sizeTitles(),
              QStringList({"Actual Size", "Large", "Medium", "Small", "Custom..."}));

    struct Size {
        int index;
        const char* custom;
        std::optional<double> expected;
    };
    // Only index 4 reads the text. Spaces and tabs around the number are dropped, but a line
    // break, an inner space, a unit or a value that is not positive gives no limit. No limit means
    // the actual size, as does an index the menu does not have.
    const Size sizes[] = {
        {0, "", std::nullopt},    {1, "", 1280},          {2, "", 640},          {3, "", 320},
        {4, " 1920\t", 1920},     {4, "1920.5", 1920.5},  {4, "1920px", std::nullopt},
        {4, "abc", std::nullopt}, {4, "0", std::nullopt}, {4, "-5", std::nullopt}, {4, "", std::nullopt},
        {4, "1 920", std::nullopt}, {4, "\n1920", std::nullopt}, {7, "1920", std::nullopt}, {-1, "", std::nullopt},
        {1, "99", 1280},   // the field only counts for "Custom..."
    };
    for (const Size& s : sizes)
        EXPECT_EQ(ImageConversionForm::maxDimensionAt(s.index, QString::fromUtf8(s.custom)), s.expected)
            << s.index << " '" << s.custom << "'";

    // The percentage is cut to a whole number, not rounded; rounding would turn 0.57 into 57%.
    EXPECT_EQ(ImageConversionForm::percentText(0.85), "85%");
    EXPECT_EQ(ImageConversionForm::percentText(0.57), "56%");   // 0.57 × 100 is just below 57
    EXPECT_EQ(ImageConversionForm::percentText(1), "100%");
    EXPECT_EQ(ImageConversionForm::percentText(0), "0%");

    // Only JPEG (1) and HEIC (2) use the quality, so only they show its controls.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ImageConversionForm::compressionVisible(i), i == 1 || i == 2) << i;
        EXPECT_EQ(ImageConversionForm::customFieldVisible(i), i == 4) << i;
    }

    // The last argument says whether to preserve the metadata, while the option says whether to
    // remove it, so false here comes out as true. Size index 4 reads the text, and " 800 " becomes
    // 800.
    const ImageConversionOptions o = ImageConversionForm::options(1, 0.4, 4, QStringLiteral(" 800 "), false);
    EXPECT_EQ(o.format, Format::jpeg);
    EXPECT_DOUBLE_EQ(o.compressionQuality, 0.4);
    EXPECT_EQ(o.maxDimension, 800);
    EXPECT_TRUE(o.removeMetadata);
    EXPECT_FALSE(ImageConversionForm::options(0, 0.85, 0, {}, true).removeMetadata);
}

TEST(ImageConversionDialog, ControlsSitWhereTheLayoutPutsThemAndFollowTheRules)
{
    ImageConversionDialog dialog;
    QWidget* area = dialog.accessory();
    EXPECT_EQ(area->size(), QSize(380, 180));
    auto* format = area->findChild<QComboBox*>(QStringLiteral("format"));
    auto* size = area->findChild<QComboBox*>(QStringLiteral("size"));
    auto* custom = area->findChild<QLineEdit*>(QStringLiteral("customSize"));
    auto* preserve = area->findChild<QCheckBox*>(QStringLiteral("preserveMetadata"));
    auto* quality = area->findChild<QSlider*>(QStringLiteral("quality"));
    auto* percent = area->findChild<QLabel*>(QStringLiteral("percent"));
    auto* compression = area->findChild<QLabel*>(QStringLiteral("compressionLabel"));
    // Everything below goes through these pointers, so a renamed control has to stop the test
    // here.
    ASSERT_TRUE(format && size && custom && preserve && quality && percent && compression);

    // Frames from the lower left corner: top = 180 − y − height.
    EXPECT_EQ(format->geometry(), QRect(120, 180 - 140 - 28, 250, 28));
    // The top is 180 − 100 − 28 = 52. The menu's middle is then at 66, the same as that of the
    // custom field, which starts at 55 and is 22 high.
    EXPECT_EQ(size->geometry(), QRect(120, 180 - 100 - 28, 160, 28));
    EXPECT_EQ(custom->geometry(), QRect(285, 180 - 103 - 22, 85, 22));
    EXPECT_EQ(preserve->geometry(), QRect(120, 180 - 65 - 20, 200, 20));
    EXPECT_EQ(quality->geometry(), QRect(120, 180 - 12 - 20, 200, 20));
    EXPECT_EQ(percent->geometry(), QRect(325, 180 - 7 - 20, 55, 20));
    // Mapped to the area because the expected place is worked out through a row 30 high: the row's
    // top is 180 − 15 − 30 = 135, the label sits 30 − 7 − 20 = 3 below it, so the label starts at
    // 138.
    EXPECT_EQ(compression->mapTo(area, QPoint(0, 0)), QPoint(0, 180 - 15 - 30 + (30 - 7 - 20)));
    EXPECT_EQ(custom->placeholderText(), "e.g., 1920");

    // First state: PNG, actual size, metadata kept, 85 %.
    EXPECT_EQ(format->currentText(), "PNG");
    EXPECT_EQ(size->currentText(), "Actual Size");
    EXPECT_TRUE(preserve->isChecked());
    EXPECT_EQ(percent->text(), "85%");
    // The dialog is never shown here, so isVisible() would be false for every control.
    // isVisibleTo() tells whether a control would appear together with the area.
    EXPECT_FALSE(quality->isVisibleTo(area));
    EXPECT_FALSE(percent->isVisibleTo(area));
    EXPECT_FALSE(compression->isVisibleTo(area));
    EXPECT_FALSE(custom->isVisibleTo(area));
    EXPECT_EQ(dialog.options(), ImageConversionForm::options(0, 0.85, 0, {}, true));

    for (int i = 0; i < 5; ++i) {
        format->setCurrentIndex(i);
        EXPECT_EQ(quality->isVisibleTo(area), i == 1 || i == 2) << i;
        EXPECT_EQ(percent->isVisibleTo(area), i == 1 || i == 2) << i;
        EXPECT_EQ(compression->isVisibleTo(area), i == 1 || i == 2) << i;
    }
    format->setCurrentIndex(1);
    size->setCurrentIndex(4);
    EXPECT_TRUE(custom->isVisibleTo(area));
    custom->setText(QStringLiteral(" 1920 "));
    // The slider counts in hundredths: 57 gives a quality of 0.57, while the label shows 56%
    // because of the cut.
    quality->setValue(57);
    EXPECT_EQ(percent->text(), "56%");
    preserve->setChecked(false);
    const ImageConversionOptions chosen = dialog.options();
    EXPECT_EQ(chosen.format, Format::jpeg);
    EXPECT_DOUBLE_EQ(chosen.compressionQuality, 0.57);
    EXPECT_EQ(chosen.maxDimension, 1920);
    EXPECT_TRUE(chosen.removeMetadata);
    size->setCurrentIndex(1);
    EXPECT_FALSE(custom->isVisibleTo(area));

    // For people working on the dialog: TINDRAL_RENDER_DIR=<folder> keeps pictures of it.
    if (const QString out = qEnvironmentVariable("TINDRAL_RENDER_DIR"); !out.isEmpty()) {
        // The controls still stand at JPEG with the quality row visible, which is the first
        // picture wanted. The menus then go back to PNG for the second. An unshown dialog has not
        // been laid out yet, hence adjustSize().
        dialog.adjustSize();
        dialog.grab().save(out + QStringLiteral("/convert-dialog-jpeg.png"));
        format->setCurrentIndex(0);
        size->setCurrentIndex(0);
        dialog.grab().save(out + QStringLiteral("/convert-dialog-png.png"));
        QMessageBox box(QMessageBox::Warning, QString(), QStringLiteral("Image Conversion Failed"), QMessageBox::Ok);
        box.setInformativeText(QStringLiteral("The file is not a valid image"));
        box.adjustSize();
        box.grab().save(out + QStringLiteral("/alert.png"));
    }
}

// ---- the actions --------------------------------------------------------------------------

TEST_F(ImageActionsTest, RemoveBackgroundWorksOnTheFirstPictureInShelfOrder)
{
    // The note comes first, so the first picture is not the first item on the shelf.
    const ShelfItem text = ShelfItem::ofText(QStringLiteral("a note"));
    const ShelfItem first = fileItem(picture(QStringLiteral("photo.jpg")));
    const ShelfItem second = fileItem(picture(QStringLiteral("other.png")));
    shelve({text, first, second});
    shelvedCount = state.count();

    EXPECT_TRUE(actions.hasPictures());
    EXPECT_EQ(actions.pictures(), QStringList({path(QStringLiteral("photo.jpg")), path(QStringLiteral("other.png"))}));
    actions.removeBackgroundForSelection();
    // The outcome is delivered here and not inside the action, so the alert list is filled only
    // after this call.
    clock.runPending();
    // A flat picture has no foreground: the failure is printed and shown.
    ASSERT_EQ(ui->alerts.size(), 1);
    EXPECT_EQ(ui->alerts[0], std::make_pair(QStringLiteral("Background Removal Failed"),
                                            QStringLiteral("Failed to remove background from image")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("❌ Failed to remove background: Failed to remove background from image")));
    EXPECT_TRUE(added().isEmpty());

    // A picture with something in it.
    QImage disc(120, 100, QImage::Format_RGB32);
    // The disc covers x 30 to 90 and y 20 to 80, well clear of the edges, so all of the border is
    // background.
    disc.fill(QColor(230, 230, 225));
    QPainter p(&disc);
    p.setBrush(QColor(160, 20, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(60, 50), 30, 30);
    // Painting has to end before the image is saved and read elsewhere.
    p.end();
    // Written over the same file, so the shelved item now leads to the new picture. The data is
    // PNG under a .jpg name, which works because pictures are recognised by content; the result
    // still takes its stem from the name.
    ASSERT_TRUE(disc.save(path(QStringLiteral("photo.jpg")), "png"));
    actions.removeBackgroundForSelection();
    clock.runPending();
    ASSERT_EQ(added().size(), 1);
    EXPECT_TRUE(added()[0].isTemporary);
    EXPECT_EQ(fileName(added()[0]), "photo_no_bg.png");
    // Still the one alert from the flat picture, so the success raised none.
    EXPECT_EQ(ui->alerts.size(), 1);
}

TEST_F(ImageActionsTest, CreatePdfTakesEveryPictureInShelfOrder)
{
    // Upright here and lying in a.png, so the page size tells which picture a page holds.
    const ShelfItem second = fileItem(picture(QStringLiteral("b.png"), {40, 120}));
    const ShelfItem link = ShelfItem::link(QUrl(QStringLiteral("https://example.org")));
    const ShelfItem notes = fileItem(writeFile(QStringLiteral("notes.txt"), "hello"));
    const ShelfItem first = fileItem(picture(QStringLiteral("a.png"), {120, 40}));
    // On the shelf b.png stands before a.png, while both the selection below and the alphabet
    // would put a.png first.
    state.append({second, link, notes, first});
    shelvedCount = state.count();
    for (const ShelfItem& item : {first, notes, link, second})   // selection order does not matter
        selection.toggle(item.id);

    actions.createPDFFromSelection();
    clock.runPending();
    ASSERT_EQ(added().size(), 1);
    const ShelfItem pdf = added()[0];
    EXPECT_TRUE(pdf.isTemporary);
    // The middle of the name is the time of creation, which this test does not set, so only the
    // two ends are compared.
    EXPECT_TRUE(fileName(pdf).startsWith(QStringLiteral("images_")));
    EXPECT_TRUE(fileName(pdf).endsWith(QStringLiteral(".pdf")));
    // With a page range pdfinfo prints a size for each page. At 96 pixels per inch the 40 × 120
    // picture becomes 40 × 72 / 96 = 30 by 90 points. The link and the text file add no page,
    // which leaves two.
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                            QStringLiteral("-l"), QStringLiteral("2"),
                                                                            pdf.fileURL().toLocalFile()}));
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // b.png comes first on the shelf, so on the first page (Qt writes 96 per inch).
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page +1 size: +30 x 90 pts")))) << info.toStdString();
    EXPECT_TRUE(ui->alerts.isEmpty());
}

TEST_F(ImageActionsTest, WithoutPicturesNothingHappens)
{
    shelve({ShelfItem::ofText(QStringLiteral("a")), ShelfItem::link(QUrl(QStringLiteral("https://example.org"))),
            fileItem(writeFile(QStringLiteral("notes.txt"), "hello"))});
    shelvedCount = state.count();
    EXPECT_FALSE(actions.hasPictures());
    actions.removeBackgroundForSelection();
    actions.showConvertImageDialog();
    actions.createPDFFromSelection();
    // Anything queued by mistake would show only after this run; without it the zero counts below
    // would prove nothing.
    clock.runPending();
    EXPECT_EQ(ui->dialogs, 0);
    EXPECT_TRUE(ui->alerts.isEmpty());
    EXPECT_TRUE(added().isEmpty());
}

TEST_F(ImageActionsTest, ConvertAsksThenConvertsTheFirstPicture)
{
    const ShelfItem photo = fileItem(picture(QStringLiteral("photo.png"), {1000, 500}));
    const ShelfItem other = fileItem(picture(QStringLiteral("other.png")));
    shelve({photo, other});
    shelvedCount = state.count();

    // Cancelled: nothing.
    actions.showConvertImageDialog();
    EXPECT_EQ(ui->dialogs, 0);   // once the menu has closed
    // This run opens the dialog, which was put off when the action was called. The next one would
    // deliver a conversion, and after a cancelled dialog it has nothing to add.
    clock.runPending();
    EXPECT_EQ(ui->dialogs, 1);
    clock.runPending();
    EXPECT_TRUE(added().isEmpty());

    // "Large" never enlarges a picture 1000 pixels long.
    ui->answer = ImageConversionForm::options(1, 0.85, 1, {}, true);
    actions.showConvertImageDialog();
    // With an answer ready, the first run opens the dialog and starts the conversion, and the
    // second puts the result on the shelf.
    clock.runPending();
    clock.runPending();
    ASSERT_EQ(added().size(), 1);
    EXPECT_EQ(fileName(added()[0]), "photo_converted.jpg");
    // "Large" allows 1280 pixels and the longest side has 1000, so the size stays as it was.
    EXPECT_EQ(QImage(added()[0].fileURL().toLocalFile()).size(), QSize(1000, 500));
    EXPECT_TRUE(ui->alerts.isEmpty());
}

TEST_F(ImageActionsTest, APictureThatCannotBeReadIsReported)
{
    // A PNG signature and nothing readable after it.
    const ShelfItem broken =
        fileItem(writeFile(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x')));
    // The signature is enough for the file to count as a picture, so the actions accept it and the
    // failure comes from decoding. Without the signature they would do nothing, as with a text
    // file.
    shelve({broken});
    shelvedCount = state.count();
    // Default options are enough; an empty optional would count as cancelled and no conversion
    // would run.
    ui->answer = ImageConversionOptions{};
    actions.showConvertImageDialog();
    clock.runPending();
    clock.runPending();
    ASSERT_EQ(ui->alerts.size(), 1);
    EXPECT_EQ(ui->alerts[0], std::make_pair(QStringLiteral("Image Conversion Failed"),
                                            QStringLiteral("The file is not a valid image")));
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("❌ Failed to convert image: The file is not a valid image")));
    EXPECT_TRUE(added().isEmpty());

    actions.createPDFFromSelection();
    clock.runPending();
    // The alerts add up over the test: the first is from the conversion, the second from the PDF,
    // which had no readable picture to make a page of.
    ASSERT_EQ(ui->alerts.size(), 2);
    EXPECT_EQ(ui->alerts[1], std::make_pair(QStringLiteral("PDF Creation Failed"),
                                            QStringLiteral("Failed to create PDF from images")));
}

TEST_F(ImageActionsTest, NamedItemsTakeThePlaceOfTheSelection)
{
    const ShelfItem a = fileItem(picture(QStringLiteral("a.png")));
    const ShelfItem b = fileItem(picture(QStringLiteral("b.png")));
    state.append({a, b});
    selection.toggle(a.id);
    EXPECT_EQ(actions.pictures(), QStringList({path(QStringLiteral("a.png"))}));
    // The selection still holds a.png, but ids that were set take precedence over it.
    actions.setItemIds({b.id.toString()});
    EXPECT_EQ(actions.pictures(), QStringList({path(QStringLiteral("b.png"))}));
    // An id that is not on the shelf gives no pictures; it does not bring the selection back.
    actions.setItemIds({QUuid::createUuid().toString()});
    EXPECT_FALSE(actions.hasPictures());
}
