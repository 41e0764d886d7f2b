#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tidra {

// What the similar-photo search reads of an image file's own metadata before it decodes any
// pixels. Width and height are the stored dimensions, not swapped for the EXIF orientation;
// 0 when the file does not tell.
struct PhotoProperties {
    int width = 0;
    int height = 0;
    // Presence of the camera tags; their values do not matter.
    bool hasMake = false;
    bool hasModel = false;
    bool hasExposureTime = false;
    bool hasFNumber = false;
    // The EXIF user comment as text, without its character-set prefix.
    std::optional<std::string> userComment;
    // The EXIF capture date text exactly as stored.
    std::optional<std::string> dateTimeOriginal;
    // How the stored picture is turned and mirrored (EXIF orientation 1...8); 1 when absent or
    // out of range.
    int orientation = 1;

    // Reads the properties of the first image in the file: HEIC and HEIF through libheif,
    // everything else through exiv2. Nothing when the file cannot be opened or is no image
    // these libraries know. Safe to call from many threads at once.
    static std::optional<PhotoProperties> read(const std::string& path);
    // The properties of a JPEG whose header gave its stored size and its EXIF block (TIFF
    // header onwards, empty for none), as `read` gives them for the file. Nothing when exiv2
    // cannot parse the block. Safe to call from many threads at once.
    static std::optional<PhotoProperties> ofJpeg(int width, int height, std::span<const std::uint8_t> exif);

    bool operator==(const PhotoProperties&) const = default;
};

} // namespace tidra
