/*
 * Reads a photo's camera make, model, capture time and fraction of a second with exiv2 and joins
 * them into one text of three lines, either by opening the whole file (of) or from the EXIF block
 * that JpegRows hands over with a JPEG header (ofJpegHeader). Both readers call
 * ImageLibraries::start before using exiv2. takenAt reads the capture time back from the last line
 * of such a text, and whenMade compares two files' stamps and write times.
 */
#include "files/ShotStamp.h"

#include "files/ImageLibraries.h"
#include "files/JpegRows.h"
#include "files/SimilarPhotoFinder.h"

#include <exiv2/exiv2.hpp>

namespace tidra::ShotStamp {
namespace {

// A missing key gives nothing. A text of padding alone also gives nothing: find_last_not_of then
// returns npos, npos + 1 wraps to 0, and the whole text is erased.
std::optional<std::string> tag(const Exiv2::ExifData& exif, const char* key) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end()) return std::nullopt;
    auto text = it->toString();
    // Cameras pad their texts with spaces and NULs to a fixed length.
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> stampOf(const Exiv2::ExifData& exif) {
    const auto make = tag(exif, "Exif.Image.Make"), model = tag(exif, "Exif.Image.Model");
    const auto taken = tag(exif, "Exif.Photo.DateTimeOriginal");
    if (!make || !model || !taken) return std::nullopt;
    const auto fraction = tag(exif, "Exif.Photo.SubSecTimeOriginal");
    // The dot is written even where the camera gave no fraction, so takenAt always finds the end
    // of the capture time on the last line.
    return *make + '\n' + *model + '\n' + *taken + '.' + fraction.value_or("");
}

} // namespace

std::optional<std::chrono::system_clock::time_point> takenAt(const std::string& stamp) {
    // The stamp's last line is the capture time and its fraction, after a dot.
    const auto line = stamp.rfind('\n') + 1;
    const auto dot = stamp.rfind('.');
    // A dot only in the make or model, before the last line, must not be taken for the fraction's.
    if (dot == std::string::npos || dot < line) return std::nullopt;
    return SimilarPhotoFinder::cameraDate(std::string_view(stamp).substr(line, dot - line));
}

Made whenMade(const Written& a, const Written& b) {
    if (!a.stamp || a.stamp != b.stamp) return Made::unknown;
    // Files written exactly madeApart apart stay unknown: the gap must exceed it.
    if (a.at + madeApart < b.at) return Made::earlier;
    if (b.at + madeApart < a.at) return Made::later;
    return Made::unknown;
}

std::optional<std::string> of(const std::string& path) {
    ImageLibraries::start();
    try {
        auto image = Exiv2::ImageFactory::open(path);
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        return stampOf(image->exifData());
    } catch (...) {
        // A file exiv2 cannot parse tells no shot.
        return std::nullopt;
    }
}

std::optional<std::string> ofJpegHeader(const std::string& path) {
    ImageLibraries::start();
    std::optional<std::string> stamp;
    JpegRows::read(
        path,
        [&](const JpegRows::Header& header) -> std::optional<int> {
            if (header.exif.empty()) return std::nullopt;
            try {
                Exiv2::ExifData exif;
                // A block that exiv2 cannot decode throws and leaves the stamp empty.
                Exiv2::ExifParser::decode(exif, header.exif.data(), std::uint32_t(header.exif.size()));
                stamp = stampOf(exif);
            } catch (...) {
            }
            // Not a pixel is wanted.
            return std::nullopt;
        },
        [](const JpegRows::Size&) { return false; }, [](const std::uint8_t*) {});
    return stamp;
}

} // namespace tidra::ShotStamp
