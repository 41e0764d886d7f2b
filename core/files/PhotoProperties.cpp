/*
 * Reads an image file's size and a handful of EXIF facts without decoding pixels, filling one
 * PhotoProperties. HEIC and HEIF names go through libheif, which gives the stored size and hands
 * the raw Exif block to exiv2's parser; other files go through exiv2 alone. Both paths, and the
 * JPEG path that already holds a header's size and Exif block, end in readExif, so one Exif block
 * fills the same fields whichever way it arrived. Each public entry starts the image libraries
 * first and turns any exiv2 exception into no result.
 */
#include "files/PhotoProperties.h"

#include "files/FileExtension.h"
#include "files/ImageLibraries.h"

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tidra {
namespace {

// Chosen by extension alone, lowered so "IMG.HEIC" counts; a HEIF file with another extension goes
// to exiv2.
bool isHeifName(const std::string& path) {
    const auto extension = FileExtension::lowered(path);
    return extension == "heic" || extension == "heif";
}

// The presence flags are always set; the comment, date and orientation are written only when
// found, otherwise keeping what the caller's object already holds.
void readExif(const Exiv2::ExifData& exif, PhotoProperties& properties) {
    const auto has = [&](const char* key) { return exif.findKey(Exiv2::ExifKey(key)) != exif.end(); };
    properties.hasMake = has("Exif.Image.Make");
    properties.hasModel = has("Exif.Image.Model");
    properties.hasExposureTime = has("Exif.Photo.ExposureTime");
    properties.hasFNumber = has("Exif.Photo.FNumber");
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.UserComment")); it != exif.end()) {
        const auto* comment = dynamic_cast<const Exiv2::CommentValue*>(&it->value());
        // A CommentValue gives the text without its character-set prefix; any other value type
        // falls back to its plain text.
        properties.userComment = comment ? comment->comment() : it->toString();
    }
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal")); it != exif.end())
        properties.dateTimeOriginal = it->toString();
    if (auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end()) {
        const long value = it->toLong();
        // Out-of-range values such as 0 or 9 read as 1, the same as an absent tag.
        properties.orientation = value >= 1 && value <= 8 ? int(value) : 1;
    }
}

// Raw formats keep their sensor size in EXIF where the container reports a preview's size.
int exifDimension(const Exiv2::ExifData& exif, const char* key) {
    auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() ? 0 : static_cast<int>(it->toLong());
}

std::optional<PhotoProperties> readWithExiv2(const std::string& path) {
    auto image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return std::nullopt;
    image->readMetadata();
    PhotoProperties properties;
    const auto& exif = image->exifData();
    properties.width = image->pixelWidth();
    properties.height = image->pixelHeight();
    // When the container reports no size, the EXIF pixel dimensions are read instead; either stays
    // 0 when its tag is absent.
    if (properties.width <= 0 || properties.height <= 0) {
        properties.width = exifDimension(exif, "Exif.Photo.PixelXDimension");
        properties.height = exifDimension(exif, "Exif.Photo.PixelYDimension");
    }
    readExif(exif, properties);
    return properties;
}

// A HEIF Exif block starts with a 4-byte big-endian offset to the TIFF header.
void readHeifExif(heif_image_handle* handle, PhotoProperties& properties) {
    heif_item_id id = 0;
    // Only the first Exif block is asked for; none leaves the properties with their size alone.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) < 1) return;
    std::vector<std::uint8_t> block(heif_image_handle_get_metadata_size(handle, id));
    if (block.size() < 4 || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok)
        return;
    // The big-endian offset counts from the end of its own four bytes: bytes 00 00 00 06 put the
    // TIFF header at 4 + 6 = 10.
    const std::size_t offset = 4 + ((std::size_t{block[0]} << 24) | (std::size_t{block[1]} << 16) |
                                    (std::size_t{block[2]} << 8) | block[3]);
    // An offset at or past the end leaves no TIFF data to parse, so the block is ignored.
    if (offset >= block.size()) return;
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, block.data() + offset, static_cast<std::uint32_t>(block.size() - offset));
    readExif(exif, properties);
}

std::optional<PhotoProperties> readWithLibheif(const std::string& path) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (heif_context_read_from_file(context.get(), path.c_str(), nullptr).code != heif_error_Ok)
        return std::nullopt;
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code != heif_error_Ok) return std::nullopt;
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(raw, heif_image_handle_release);
    PhotoProperties properties;
    // The ispe box gives the stored size, before any rotation the file asks for.
    properties.width = heif_image_handle_get_ispe_width(handle.get());
    properties.height = heif_image_handle_get_ispe_height(handle.get());
    readHeifExif(handle.get(), properties);
    return properties;
}

} // namespace

std::optional<PhotoProperties> PhotoProperties::read(const std::string& path) {
    ImageLibraries::start();
    try {
        // Exceptions from either path, including exiv2's on unreadable files, land in the catch
        // below.
        return isHeifName(path) ? readWithLibheif(path) : readWithExiv2(path);
    } catch (...) {
        // exiv2 throws on anything it cannot parse; to us that is simply no photo.
        return std::nullopt;
    }
}

std::optional<PhotoProperties> PhotoProperties::ofJpeg(int width, int height, std::span<const std::uint8_t> exif) {
    ImageLibraries::start();
    PhotoProperties properties;
    properties.width = width;
    properties.height = height;
    // With no Exif block the result holds the size alone, every tag at its default.
    if (exif.empty()) return properties;
    try {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, exif.data(), static_cast<std::uint32_t>(exif.size()));
        readExif(data, properties);
        return properties;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tidra
