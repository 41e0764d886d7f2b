/*
 * Makes a photo's print. The thumbnail maker hands the photo's metadata to a Candidate, whose
 * answer decides whether decoding goes on; a returned thumbnail is then turned into a feature
 * vector, sized and dated by that metadata.
 */
#include "files/FeatureVector.h"
#include "files/PhotoThumbnail.h"
#include "files/SimilarPhotoFinder.h"

#include <algorithm>
#include <functional>

namespace tidra::SimilarPhotoFinder {

namespace {

// The cheap tests on the metadata first: no pixel is decoded for a file that fails them.
struct Candidate {
    std::optional<PhotoProperties> properties;
    // Records the properties before testing them, so printOf can read them once a thumbnail came
    // back.
    bool operator()(const PhotoProperties& read) {
        properties = read;
        return isCameraPhoto(read) && std::min(read.width, read.height) >= shortestSide;
    }
};

Print printOf(const File& file, const PhotoProperties& properties, const Thumbnail& thumbnail) {
    std::optional<Date> date;
    // Without a camera date in the metadata, the file's modification time dates the print.
    if (properties.dateTimeOriginal) date = cameraDate(*properties.dateTimeOriginal);
    return Print{file, FeatureVector::of(thumbnail), properties.width, properties.height, date.value_or(file.modified)};
}

} // namespace

std::optional<Print> print(const File& file) {
    Candidate candidate;
    // std::ref passes this candidate itself, not a copy, so the properties it records are seen
    // here.
    const auto thumbnail = PhotoThumbnail::make(file.path, FeatureVector::thumbnailSide, PhotoThumbnail::Reduction::quick,
                                                std::ref(candidate));
    if (!thumbnail) return std::nullopt;
    return printOf(file, *candidate.properties, *thumbnail);
}

std::optional<Printed> printAndThumbnail(const File& file) {
    Candidate candidate;
    // One call yields both the small thumbnail for the print and a larger one, up to maximumSide,
    // returned with it.
    auto both = PhotoThumbnail::makePair(file.path, FeatureVector::thumbnailSide, PhotoThumbnail::maximumSide,
                                         PhotoThumbnail::Reduction::frugal, std::ref(candidate));
    if (!both) return std::nullopt;
    return Printed{printOf(file, *candidate.properties, both->quick), std::move(both->larger)};
}

} // namespace tidra::SimilarPhotoFinder
