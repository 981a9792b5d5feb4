#pragma once

#include "platform/SharedInstance.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tindral {

enum class ImageProcessingError {
    invalidImage,
    backgroundRemovalFailed,
    conversionFailed,
    pdfCreationFailed,
    noImagesProvided,
    saveFailed,
};
// "The file is not a valid image" and the like.
QString localizedDescription(ImageProcessingError error);

struct ImageConversionOptions {
    // In the order of the convert dialog's format menu.
    enum class ImageFormat { png, jpeg, heic, tiff, bmp };

    ImageFormat format = ImageFormat::png;
    double compressionQuality = 0.85;        // 0 to 1; JPEG and HEIC only
    std::optional<double> maxDimension;      // the longest side in pixels; none keeps the size
    bool removeMetadata = false;             // false carries the source's metadata over

    // "png", "jpg", "heic", "tiff", "bmp".
    static QString extension(ImageFormat format);
    bool operator==(const ImageConversionOptions&) const = default;
};

// The outcome of one operation: the new file's path, or an error with its description.
// `errorDescription` is the error's text, or the masker's own for failures it reports.
struct ImageProcessingResult {
    QString path;
    std::optional<ImageProcessingError> error;
    QString errorDescription;

    bool ok() const { return !path.isEmpty(); }
    static ImageProcessingResult success(const QString& path) { return {path, std::nullopt, {}}; }
    static ImageProcessingResult failure(ImageProcessingError e) { return {{}, e, localizedDescription(e)}; }
};

// Finds the foreground of a picture: an 8-bit mask (Format_Grayscale8, the picture's size;
// 255 foreground, 0 background). A null mask with no message means nothing was found; a
// message reports the masker's own failure and is passed on unchanged. Blocking; any thread.
class ForegroundMasker {
public:
    virtual ~ForegroundMasker() = default;
    struct Mask {
        QImage mask;
        QString error;
    };
    virtual Mask foregroundMask(const QImage& image) = 0;
};

// OpenCV's GrabCut (in the image module), seeded with a rectangle 5 % inside the border
// (the outside is taken as background), run on a copy at most 640 pixels long and the mask
// feathered when scaled back up.
class GrabCutForegroundMasker : public ForegroundMasker {
public:
    Mask foregroundMask(const QImage& image) override;
};

// The image work of the shelf's image actions: background removal, conversion and PDF
// making. Inputs are never changed; each result is a new file in the temporary storage
// (a folder of its own, under the result's name). The "…Now" operations block (pixel work:
// call them on a worker); the others run them through Scheduler::background and call
// back on the main thread. No state that changes: calls do not interfere.
class ImageProcessingService : public SharedInstance<ImageProcessingService> {
public:
    using Done = std::function<void(const ImageProcessingResult&)>;

    explicit ImageProcessingService(std::shared_ptr<ForegroundMasker> masker = {});

    // stem + "_no_bg.png", always PNG.
    ImageProcessingResult removeBackgroundNow(const QString& path) const;
    // stem + "_converted." + the format's extension.
    ImageProcessingResult convertImageNow(const QString& path, const ImageConversionOptions& options) const;
    // One page per picture that loads, in order; others are skipped. The name is `fileName`
    // (".pdf" added when missing) or "images_<seconds since 1970>.pdf" from the scheduler's
    // clock.
    ImageProcessingResult createPDFNow(const QStringList& paths,
                                       const std::optional<QString>& fileName = std::nullopt) const;

    void removeBackground(const QString& path, Done done) const;
    void convertImage(const QString& path, const ImageConversionOptions& options, Done done) const;
    void createPDF(const QStringList& paths, const std::optional<QString>& fileName, Done done) const;

    // Whether the existing regular file at `path` has a picture's type (by content and name).
    static bool isImageFile(const QString& path);

    // The parts, for tests and the thumbnails.
    // The picture as it should look (EXIF orientation applied; HEIC through libheif).
    static QImage loadImage(const QString& path);
    // Lanczos down to `maxDimension` on the longest side; never enlarges; unchanged for 0
    // or less.
    static QImage resizeImage(const QImage& image, double maxDimension);
    // Empty when the format cannot be written (HEIC without an encoder, say).
    static QByteArray encodeImage(const QImage& image, ImageConversionOptions::ImageFormat format, double quality);
    // photo.jpeg → photo; archive.tar.gz → archive.tar.
    static QString stem(const QString& path);
    // "images_" + the seconds in their shortest form (always with a fraction) + ".pdf".
    static QString pdfName(double secondsSince1970);

private:
    std::shared_ptr<ForegroundMasker> m_masker;
};

} // namespace tindral
