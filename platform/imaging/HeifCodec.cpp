#include "Codecs.h"

#include <QFile>
#include <libheif/heif.h>

#include <malloc.h>
#include <memory>

namespace tindral::imaging {

namespace {

// libheif's reference counted start-up, once per process (it loads the codec plug-ins).
void ensureInit()
{
    static const bool done = [] {
        heif_init(nullptr);
        return true;
    }();
    (void)done;
}

struct Free {
    void operator()(heif_context* p) const { heif_context_free(p); }
    void operator()(heif_image_handle* p) const { heif_image_handle_release(p); }
    void operator()(heif_image* p) const { heif_image_release(p); }
    void operator()(heif_encoder* p) const { heif_encoder_release(p); }
};
using Context = std::unique_ptr<heif_context, Free>;
using Handle = std::unique_ptr<heif_image_handle, Free>;
using Image = std::unique_ptr<heif_image, Free>;
using Encoder = std::unique_ptr<heif_encoder, Free>;

QImage decode(heif_image_handle* handle)
{
    const bool alpha = heif_image_handle_has_alpha_channel(handle);
    heif_image* raw = nullptr;
    if (heif_decode_image(handle, &raw, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok)
        return {};
    Image image(raw);
    const int width = heif_image_get_width(raw, heif_channel_interleaved);
    const int height = heif_image_get_height(raw, heif_channel_interleaved);
    int stride = 0;
    const uint8_t* data = heif_image_get_plane_readonly(raw, heif_channel_interleaved, &stride);
    if (!data || width <= 0 || height <= 0)
        return {};
    // Copied out: the decoded planes go with `image`.
    return QImage(data, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
        .copy()
        .convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace

bool isHeif(const QByteArray& head)
{
    if (head.size() < 12)
        return false;
    heif_filetype_result kind = heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()),
                                                    int(head.size()));
    return kind == heif_filetype_yes_supported || kind == heif_filetype_maybe;
}

QImage readHeif(const QString& path, QSize fitting)
{
    ensureInit();
    Context context(heif_context_alloc());
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return {};
    Handle primary(rawHandle);
    heif_image_handle* chosen = primary.get();
    Handle thumbnail;
    if (fitting.isValid()) {
        // The smallest embedded thumbnail that still covers the wanted size.
        const int count = heif_image_handle_get_number_of_thumbnails(primary.get());
        std::vector<heif_item_id> ids(std::max(count, 0));
        heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), count);
        for (heif_item_id id : ids) {
            heif_image_handle* t = nullptr;
            if (heif_image_handle_get_thumbnail(primary.get(), id, &t).code != heif_error_Ok)
                continue;
            Handle candidate(t);
            const QSize size(heif_image_handle_get_width(t), heif_image_handle_get_height(t));
            const QSize needed = size.scaled(fitting, Qt::KeepAspectRatio);
            if (size.width() >= needed.width() && size.height() >= needed.height() &&
                (!thumbnail || size.width() < heif_image_handle_get_width(thumbnail.get())))
                thumbnail = std::move(candidate);
        }
        if (thumbnail)
            chosen = thumbnail.get();
    }
    QImage image = decode(chosen);
    if (image.isNull() && chosen != primary.get())
        image = decode(primary.get());
    if (!image.isNull() && fitting.isValid() &&
        (image.width() > fitting.width() || image.height() > fitting.height()))
        image = image.scaled(fitting, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool canEncodeHeif()
{
    ensureInit();
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

QByteArray encodeHeif(QImage source, double quality)
{
    return encodeHeifWithMetadata(std::move(source), quality, {}, {});
}

bool readHeifMetadata(const QString& path, QByteArray* exif, QByteArray* xmp)
{
    ensureInit();
    Context context(heif_context_alloc());
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return false;
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok)
        return false;
    Handle primary(rawHandle);
    const auto blocks = [&](const char* type) {
        const int count = heif_image_handle_get_number_of_metadata_blocks(primary.get(), type);
        std::vector<heif_item_id> ids(std::max(count, 0));
        if (count > 0)
            heif_image_handle_get_list_of_metadata_block_IDs(primary.get(), type, ids.data(), count);
        return ids;
    };
    const auto block = [&](heif_item_id id) {
        QByteArray data(qsizetype(heif_image_handle_get_metadata_size(primary.get(), id)), Qt::Uninitialized);
        if (data.isEmpty() || heif_image_handle_get_metadata(primary.get(), id, data.data()).code != heif_error_Ok)
            return QByteArray();
        return data;
    };
    if (exif) {
        exif->clear();
        for (heif_item_id id : blocks("Exif")) {
            const QByteArray data = block(id);
            // The block starts with the offset of the TIFF header past the word itself.
            if (data.size() < 4)
                continue;
            const quint32 offset = (quint32(uchar(data[0])) << 24) | (quint32(uchar(data[1])) << 16) |
                                   (quint32(uchar(data[2])) << 8) | quint32(uchar(data[3]));
            if (offset < quint32(data.size() - 4)) {
                *exif = data.mid(4 + offset);
                break;
            }
        }
    }
    if (xmp) {
        xmp->clear();
        for (heif_item_id id : blocks("mime")) {
            const char* contentType = heif_image_handle_get_metadata_content_type(primary.get(), id);
            if (contentType && qstrcmp(contentType, "application/rdf+xml") == 0) {
                *xmp = block(id);
                break;
            }
        }
    }
    return true;
}

namespace {

QByteArray encodeHevc(QImage source, double quality, const QByteArray& exif, const QByteArray& xmp)
{
    const bool alpha = source.hasAlphaChannel();
    QImage rgb = std::move(source).convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    source = QImage();
    Context context(heif_context_alloc());
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &rawEncoder).code != heif_error_Ok)
        return {};
    Encoder encoder(rawEncoder);
    heif_encoder_set_lossy_quality(encoder.get(), qBound(0, int(quality * 100), 100));
    heif_encoder_set_lossless(encoder.get(), 0);

    heif_image* rawImage = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawImage)
            .code != heif_error_Ok)
        return {};
    Image image(rawImage);
    if (heif_image_add_plane(rawImage, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code != heif_error_Ok)
        return {};
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    const int rowBytes = rgb.width() * (alpha ? 4 : 3);
    for (int y = 0; y < rgb.height(); ++y)
        memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), rowBytes);
    // The encoder works from its own copy: ours goes before x265 takes its frames.
    rgb = QImage();

    // sRGB: BT.709 primaries, the sRGB transfer curve, full range.
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    if (nclx) {
        nclx->color_primaries = heif_color_primaries_ITU_R_BT_709_5;
        nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
        nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        nclx->full_range_flag = 1;
        heif_image_set_nclx_color_profile(rawImage, nclx);
        heif_nclx_color_profile_free(nclx);
    }

    heif_image_handle* rawEncoded = nullptr;
    if (heif_context_encode_image(context.get(), rawImage, encoder.get(), nullptr, &rawEncoded).code != heif_error_Ok)
        return {};
    Handle encoded(rawEncoded);
    if (!exif.isEmpty())
        heif_context_add_exif_metadata(context.get(), encoded.get(), exif.constData(), int(exif.size()));
    if (!xmp.isEmpty())
        heif_context_add_XMP_metadata(context.get(), encoded.get(), xmp.constData(), int(xmp.size()));
    QByteArray out;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = [](heif_context*, const void* data, size_t size, void* userdata) {
        static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
    };
    if (heif_context_write(context.get(), &writer, &out).code != heif_error_Ok)
        return {};
    return out;
}

} // namespace

QByteArray encodeHeifWithMetadata(QImage source, double quality, const QByteArray& exif, const QByteArray& xmp)
{
    if (source.isNull() || !canEncodeHeif())
        return {};
    QByteArray out = encodeHevc(std::move(source), quality, exif, xmp);
    // x265 allocates a few hundred megabytes a photo from its worker threads' malloc arenas,
    // which keep what is freed: handed back here, or the resident size grows with every
    // photo of a batch converted several at once (past 1.7 GB over 50 photos of 12 MP).
    malloc_trim(0);
    return out;
}

} // namespace tindral::imaging
