#pragma once

#include "files/CloneID.h"
#include "files/PhotoProperties.h"
#include "files/PhotoThumbnail.h"
#include "files/SimilarPhotoGroup.h"
#include "files/UserFiles.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tidra::SimilarPhotoFinder {

using Date = std::chrono::system_clock::time_point;

// One listed file; the search uses its path, allocated bytes, clone id and modification time.
using File = UserFiles::File;

// The feature print of one candidate photo. Vectors of one build all have the same length;
// see FeatureVector.h for what their distances mean.
struct Print {
    File file;
    std::vector<float> vector;
    int width = 0;
    int height = 0;
    // Capture date from EXIF, else the file's modification time.
    Date date;
};

// A picture's sharpness is read in the tiles of a grid this many tiles across and down.
inline constexpr int sharpnessGrid = 6;
inline constexpr std::size_t tileCount = std::size_t(sharpnessGrid) * sharpnessGrid;
// The variance of the Laplacian in each tile, row by row.
using TileSharpness = std::array<float, tileCount>;
// Tiles left out of a judgement, row by row.
using TileMask = std::array<bool, tileCount>;

// The quality judgement of one photo: `score` in -1...1, higher is better; `isUtility` marks
// a picture of text or a chart rather than a photo worth keeping. The score is made of the
// sharpness of the median tile and the other terms (contrast and clipping), kept so that the
// score can be given again over part of the picture.
struct Rating {
    float score = 0;
    bool isUtility = false;
    TileSharpness tiles{};
    float otherTerms = 0;
};

// Progress of one search: file entries seen while listing, files read so far out of all
// listed ones, then one report when clustering, rating and ordering begin.
struct Stage {
    struct Looking {
        std::int64_t files;
        bool operator==(const Looking&) const = default;
    };
    struct Reading {
        int done;
        int of;
        bool operator==(const Reading&) const = default;
    };
    struct Grouping {
        bool operator==(const Grouping&) const = default;
    };
    std::variant<Looking, Reading, Grouping> value;
    bool operator==(const Stage&) const = default;
};

// The largest Euclidean distance between two prints that still counts as similar.
inline constexpr float threshold = 0.35f;
// Files smaller than this (allocated bytes, decimal) are not worth comparing.
inline constexpr std::int64_t minimumBytes = 100'000;
// A photo whose width or height is below this is no candidate.
inline constexpr int shortestSide = 400;
// The longest time from a cluster's first photo to any photo that joins it.
inline constexpr std::chrono::seconds dateWindow{604'800};

// --- candidates ---

// The name filter handed to the lister: true when the text after the last dot, lower-cased,
// is one of the photo extensions (IMG_1.JPG passes; archive.jpg.zip and README do not).
bool isPhotoName(std::string_view name);
// False when the user comment mentions a screenshot (any case); otherwise true when any of
// make, model, exposure time or f-number is present.
bool isCameraPhoto(const PhotoProperties& properties);
// Reads "yyyy:MM:dd HH:mm:ss" as local wall-clock time; nothing for any other text or an
// impossible date (the "0000:00:00 00:00:00" some cameras write).
std::optional<Date> cameraDate(std::string_view text);

// --- prints, ratings, clustering ---

// Nothing when the file is no candidate (unreadable, no camera photo, a side below 400
// pixels, no thumbnail). Safe to call from many threads at once.
std::optional<Print> print(const File& file);
// A print as `print` makes it, and the photo's thumbnail as the rating first reads it
// (PhotoThumbnail::make at its largest side, frugally reduced), where the same decoding gave
// it (PhotoThumbnail::makePair): for photos likely to be grouped, decoded once instead of twice.
struct Printed {
    Print print;
    std::optional<Thumbnail> thumbnail;
};
std::optional<Printed> printAndThumbnail(const File& file);
// The judgement of a decoded thumbnail: sharpness (variance of the Laplacian in the median
// tile), too little contrast (more than usual earns nothing: it is an edit) and clipped shadows
// or highlights. Utility only for mostly flat pictures of very few colours with crisp marks,
// such as a photographed page; a blank picture is no utility picture.
Rating rating(const Thumbnail& thumbnail);
// The score of `rating` with its sharpness read only in the tiles `left` does not mark (in all of
// them when it marks every one): a caption laid over a region must not count as focus.
float scoreOver(const Rating& rating, const TileMask& left);
// Clusters of two or more prints, oldest representative first. `prints` must be sorted by
// date, then path. A print joins the nearest cluster whose first print lies within the week
// before it and within `threshold` of it (ties to the older cluster); vectors of different
// lengths never compare.
std::vector<std::vector<Print>> group(const std::vector<Print>& prints, float threshold);

// --- search ---

using Progress = std::function<void(const Stage&)>;
using Cancelled = std::function<bool()>;

// The similar photos under `roots`: lists the files UserFiles::list gives for the photo
// extensions and at least `minimumBytes` allocated (each hard-linked file once), reporting
// Looking as the lister counts file entries, then runs findAmong over them. Cancelled while
// listing, the search returns no groups. `home` gives bestFirst its download folders
// (DuplicateFinder::downloadFolders).
std::vector<SimilarPhotoGroup> find(const std::vector<std::string>& roots, float threshold,
                                    const Progress& progress, const Cancelled& isCancelled,
                                    const CloneKeyProvider& cloneKeys = sharedDataKey, const std::string& home = {});
// Reads the listed files in parallel, clusters their prints, rates the clustered photos and
// returns the groups, best photo first, the groups that free most first. Photos that share a
// shot (ShotStamp) with another listed file are rated from the decoding that made their prints;
// which photos are, changes nothing found. Photos of a group
// carry their own identity as clone id unless `cloneKeys` (asked only for grouped photos)
// names shared copy-on-write data. `progress` and `isCancelled` are called from worker
// threads too and must be safe for that; empty ones report nothing and never cancel.
// Cancelled before grouping, or without the picture decoders (ImageModule::load tells why), the
// search returns no groups. `home` gives bestFirst its download folders
// (DuplicateFinder::downloadFolders).
std::vector<SimilarPhotoGroup> findAmong(const std::vector<File>& files, float threshold,
                                         const Progress& progress, const Cancelled& isCancelled,
                                         const CloneKeyProvider& cloneKeys = sharedDataKey,
                                         const std::string& home = {});
// What the search learnt of a photo's detail beyond its size: the pixels its detail counts as
// (those of a smaller photo of its group when it was shown to be an enlargement of it) and
// whether it was.
struct Detail {
    std::int64_t pixels = 0;
    bool enlarged = false;
};

// Photos whose detail differs by less than this factor (in pixels; about 5 % across) count as
// equally detailed: a few percent of size decide nothing.
inline constexpr double sameDetail = 1.1;

// Best first: more detail first, where detail is a photo's pixels unless `details` names fewer
// (an enlargement counts as the photo it was enlarged from) and photos within `sameDetail` of
// the most detailed photo of their rank share it; among equals, photos found enlarged after the
// others, then the photo whose size (width and height) more photos of the group share (the
// copies of a shot mostly keep its size, so where detail cannot tell, the group's agreement
// does), then photos whose detail counts as all their pixels, then higher score, more pixels,
// more bytes, then whether a copy may be taken away, where it lies, how it is named and whether
// another name keeps its data as the duplicate keeper weighs them (DuplicateFinder::copyKey: one
// that must stay first, then outside the `downloads` folders, then a name that is no copy's,
// then one whose data another name keeps), then older
// date, then the rest of the duplicate keeper's order (earlier birth, shorter path, path), so
// that both searches keep the same one of identical copies.
std::vector<SimilarPhoto> bestFirst(std::vector<SimilarPhoto> photos,
                                    const std::map<std::string, Detail>& details = {},
                                    const std::vector<std::string>& downloads = {});

} // namespace tidra::SimilarPhotoFinder
