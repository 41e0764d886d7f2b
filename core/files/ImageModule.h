#pragma once

#include "files/PhotoThumbnail.h"
#include "files/ShotStamp.h"
#include "files/SimilarPhotoFinder.h"
#include "files/SimilarPhotoKeeper.h"

#include <string>

// The picture decoders (libvips, exiv2, libheif, libjpeg) and the code that reads a photo's
// pixels or metadata are loaded the first time a picture is decoded: with what they pull in they
// are some eighty shared objects, and loading them at exec took most of the time until the
// program's window showed. The program finds them in the module libtidra-images.so beside it
// (or in `installedFolder` from it); tests and benchmarks link the same code in.
namespace tidra::ImageModule {

// The module's way in; the engine reaches these functions only through here.
struct Entries {
    decltype(&PhotoThumbnail::make) thumbnail;
    decltype(&SimilarPhotoFinder::print) print;
    decltype(&SimilarPhotoFinder::printAndThumbnail) printAndThumbnail;
    decltype(&ShotStamp::ofJpegHeader) shot;
    decltype(&SimilarPhotoKeeper::judge) judge;
    decltype(&SimilarPhotoKeeper::weigh) weigh;
};

inline constexpr const char* fileName = "libtidra-images.so";
// Where an installed program keeps it, relative to the program's folder.
inline constexpr const char* installedFolder = "../lib/tidra";

struct Loaded {
    // Null when the module could not be opened.
    const Entries* entries = nullptr;
    // Why not, for people to read; empty when it was opened.
    std::string failure;
};

// The linked-in entries where the binary has them, else the module's, opened on the first call
// and kept; a failure is final too. Safe from many threads.
const Loaded& load();

// The module's entries from the folders to look in, in order: the first that opens; when none
// does, the failure of the first.
Loaded open(const std::vector<std::string>& folders);

} // namespace tidra::ImageModule
