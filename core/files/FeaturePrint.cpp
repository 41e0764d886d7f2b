#include "files/FeatureVector.h"
#include "files/PhotoThumbnail.h"
#include "files/SimilarPhotoFinder.h"

#include <algorithm>

namespace tidra::SimilarPhotoFinder {

std::optional<Print> print(const File& file) {
    // The cheap tests on the metadata first: no pixel is decoded for a file that fails them.
    std::optional<PhotoProperties> properties;
    const auto candidate = [&](const PhotoProperties& read) {
        properties = read;
        return isCameraPhoto(read) && std::min(read.width, read.height) >= shortestSide;
    };
    const auto thumbnail =
        PhotoThumbnail::make(file.path, FeatureVector::thumbnailSide, PhotoThumbnail::Reduction::quick, candidate);
    if (!thumbnail) return std::nullopt;

    std::optional<Date> date;
    if (properties->dateTimeOriginal) date = cameraDate(*properties->dateTimeOriginal);
    return Print{file, FeatureVector::of(*thumbnail), properties->width, properties->height,
                 date.value_or(file.modified)};
}

} // namespace tidra::SimilarPhotoFinder
