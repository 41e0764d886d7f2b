#pragma once

#include "files/PhotoThumbnail.h"
#include "files/SimilarPhotoFinder.h"

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tidra::SimilarPhotoKeeper {

// What the search reads of one grouped photo to choose the one to keep.
struct Judged {
    SimilarPhotoFinder::Rating rating;
    // The JPEG quality it was saved at, from its quantization table; nothing for other formats.
    std::optional<int> quality;
    // The whole picture at a few hundred pixels, to tell how far it lies from the others.
    std::vector<float> look;
    // The camera and capture time it carries (ShotStamp), if any.
    std::optional<std::string> shot;
    // That capture time, where it reads as a time.
    std::optional<std::chrono::system_clock::time_point> taken;
};

// The judgement of a photo's decoded thumbnail, with the quality its decoding read (else read
// from its file) and the stamp of its shot: `knownShot` where one was read already (from its JPEG
// header by ShotStamp::ofJpegHeader, which reads the same tags as ShotStamp::of), else read from
// its file.
Judged judge(const std::string& path, const Thumbnail& thumbnail,
             const std::optional<std::string>& knownShot = std::nullopt);

// What weigh tells of a group beyond its scores.
struct Weighed {
    // The photos shown to be enlargements of a smaller photo of the group, for bestFirst.
    std::map<std::string, SimilarPhotoFinder::Detail> details;
    // For each photo's path, its reading against the two bars an overlay must pass in one
    // region: departing from the group's look there, and being far crisper there than the
    // rest of the group. Above 1 it holds one and is penalised; 0 where it departs nowhere.
    std::map<std::string, double> overlays;
};

// The photos of one group, made ready for bestFirst: each score becomes the photo's quality,
// its sharpness read only in the tiles where no photo departs from the group's look in a region
// of its own, less how far it lies from the rest of its group (the other photos of a group are
// mostly copies of one shot, each edited its own way, so the shot is the one they all
// resemble), less a penalty for marks laid over the shot (a region where it departs from the
// others and is far crisper than they are there, as a caption is) and less a penalty for being
// saved at a clearly lower JPEG quality than the best of the group.
// The details name the photos shown to be enlargements of a smaller photo of the group: a
// larger photo keeps its own pixels unless its detail, its block grid or the rhythm of its
// interpolation bears the traces of that enlargement. Only a smaller photo that shows the whole
// of its frame is asked (a crop has the frame's shape, but not its whole picture; where the
// picture is too flat to tell, none is). Where photos carry one shot's camera and capture time,
// their files' dates count too: no check takes a photo for an enlargement of one written well
// after it (unless that one was written after a smaller photo of the shot too, as an original
// whose tags were edited in place is), and one written well after a smaller JPEG that is the
// camera's own file (written when the shot was taken) needs a fainter grid. Dates alone never
// show an enlargement: an original whose tags were edited in place is as much younger than its
// exports.
Weighed weigh(std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged);

// The paths of the keeper of a group ordered best first (bestFirst, with the weighed details
// and `downloads`) and of every photo that would come before it were the scores moved as far
// against the keeper as careful judging may move them: the photos careful judging may put first.
// Judged from frugal thumbnails (PhotoThumbnail::Reduction) two ratings move apart or together by
// up to some 0.09 against careful ones, so the keeper is lowered by `closeScores`; an overlay
// reading moves by a ratio of up to some 1.37, so where a photo's lies within `overlayDrift` of
// its bar (by ratio, either way) the penalty is taken as falling against the keeper: on the
// keeper if it has none, off another photo that has it. More than one is a close call, judged
// again from careful thumbnails so that its keeper is the one they choose. Where detail or size
// chooses the keeper, no score does.
inline constexpr float closeScores = 0.1f;
inline constexpr double overlayDrift = 0.5;
std::set<std::string> contenders(const std::vector<SimilarPhoto>& bestFirst, const Weighed& weighed,
                                 const std::vector<std::string>& downloads);

} // namespace tidra::SimilarPhotoKeeper
