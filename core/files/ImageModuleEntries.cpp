#include "files/ImageModule.h"

// What the module offers the program, found by this name once it is opened.
extern "C" const tidra::ImageModule::Entries tidra_image_entries{
    &tidra::PhotoThumbnail::make,
    &tidra::SimilarPhotoFinder::print,
    &tidra::SimilarPhotoFinder::printAndThumbnail,
    &tidra::ShotStamp::ofJpegHeader,
    &tidra::SimilarPhotoKeeper::judge,
    &tidra::SimilarPhotoKeeper::weigh,
};
