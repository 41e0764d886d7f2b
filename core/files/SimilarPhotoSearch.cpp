#include "files/SimilarPhotoFinder.h"
#include "files/ImageModule.h"
#include "files/KeeperOrder.h"
#include "files/SearchMemory.h"
#include "files/SimilarPhotoKeeper.h"
#include "platform/FileAccess.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

namespace tidra::SimilarPhotoFinder {
namespace {

// Elements gathered by the workers of one parallel loop.
template <class T>
class Collected {
public:
    void append(T element) {
        std::lock_guard lock(mutex_);
        all_.push_back(std::move(element));
    }
    std::vector<T> take() {
        std::lock_guard lock(mutex_);
        return std::move(all_);
    }

private:
    std::mutex mutex_;
    std::vector<T> all_;
};

template <class Body>
void forEachIndex(std::size_t count, const Body& body) {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, 1), [&](const auto& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i) body(i);
    });
}

using Images = ImageModule::Entries;

using Judged = SimilarPhotoKeeper::Judged;
using JudgedByPath = std::map<std::string, Judged>;

using ShotByPath = std::map<std::string, std::string>;

struct Shots {
    // The stamp of a shot (ShotStamp) each file's JPEG header carries, if any.
    std::vector<std::optional<std::string>> of;
    // Which files carry one that another listed file carries too: copies of one shot, which
    // mostly end up in one group.
    std::vector<bool> shared;
};

Shots shotsOf(const Images& images, const std::vector<File>& files, const Cancelled& isCancelled) {
    Shots shots{std::vector<std::optional<std::string>>(files.size()), std::vector<bool>(files.size())};
    forEachIndex(files.size(), [&](std::size_t i) {
        if (!isCancelled()) shots.of[i] = images.shot(files[i].path);
    });
    std::map<std::string, int> counted;
    for (const auto& shot : shots.of)
        if (shot) ++counted[*shot];
    for (std::size_t i = 0; i < files.size(); ++i) shots.shared[i] = shots.of[i] && counted[*shots.of[i]] > 1;
    return shots;
}

struct Read {
    std::vector<Print> prints;
    // Photos judged from the decoding that made their prints.
    JudgedByPath judged;
    // The stamps the files' headers carry, which judging them later need not read again.
    ShotByPath shots;
};

// A photo's print; one that shares its shot with another is judged from the same decoding, as
// it will most likely be judged in its group, and a second decoding is spared.
Read readPrints(const Images& images, const std::vector<File>& files, const Progress& progress,
                const Cancelled& isCancelled) {
    const auto shots = shotsOf(images, files, isCancelled);
    Collected<Print> prints;
    Collected<std::pair<std::string, Judged>> judged;
    std::atomic<int> handled{0};
    const int total = static_cast<int>(files.size());
    forEachIndex(files.size(), [&](std::size_t i) {
        if (isCancelled()) return;
        const auto& path = files[i].path;
        if (!shots.shared[i]) {
            if (auto made = images.print(files[i])) prints.append(std::move(*made));
        } else if (auto made = images.printAndThumbnail(files[i])) {
            if (made->thumbnail) judged.append({path, images.judge(path, *made->thumbnail, shots.of[i])});
            prints.append(std::move(made->print));
        }
        const int done = ++handled;
        if (done % 8 == 0 || done == total) progress(Stage{Stage::Reading{done, total}});
    });
    Read read{prints.take(), {}, {}};
    // Workers finish in any order; the clusters must not depend on it.
    std::ranges::sort(read.prints, [](const Print& a, const Print& b) {
        return a.date != b.date ? a.date < b.date : a.file.path < b.file.path;
    });
    for (auto& [path, j] : judged.take()) read.judged.emplace(std::move(path), std::move(j));
    for (std::size_t i = 0; i < files.size(); ++i)
        if (shots.of[i]) read.shots.emplace(files[i].path, *shots.of[i]);
    return read;
}

std::optional<std::string> headerShot(const ShotByPath& shots, const std::string& path) {
    const auto found = shots.find(path);
    return found == shots.end() ? std::nullopt : std::optional(found->second);
}

// The clustered photos judged, those judged as they were read as they were.
JudgedByPath judgeClustered(const Images& images, const std::vector<std::vector<Print>>& clusters,
                            JudgedByPath alreadyJudged, const ShotByPath& shots) {
    std::vector<const Print*> clustered;
    for (const auto& cluster : clusters)
        for (const auto& p : cluster)
            if (!alreadyJudged.contains(p.file.path)) clustered.push_back(&p);
    Collected<std::pair<std::string, Judged>> rated;
    forEachIndex(clustered.size(), [&](std::size_t i) {
        const auto& path = clustered[i]->file.path;
        if (const auto thumbnail = images.thumbnail(path, PhotoThumbnail::maximumSide, PhotoThumbnail::Reduction::frugal, {}))
            rated.append({path, images.judge(path, *thumbnail, headerShot(shots, path))});
    });
    for (auto& [path, j] : rated.take()) alreadyJudged.emplace(std::move(path), std::move(j));
    return alreadyJudged;
}

struct Ordered {
    std::vector<SimilarPhoto> photos;
    SimilarPhotoKeeper::Weighed weighed;
};

Ordered ordered(const Images& images, std::vector<SimilarPhoto> photos, const std::vector<Judged>& theirs,
                const std::vector<std::string>& downloads) {
    auto weighed = images.weigh(photos, theirs);
    auto best = bestFirst(std::move(photos), weighed.details, downloads);
    return {std::move(best), std::move(weighed)};
}

// The `contenders` judged again from careful thumbnails, but for those small enough that the
// frugal reduction decoded them whole too and so was careful already. The other photos of the
// group keep their frugal judgement: it moves the contenders' scores by far less than their own.
void judgeCarefully(const Images& images, const std::vector<SimilarPhoto>& photos,
                    const std::set<std::string>& contenders, std::vector<Judged>& theirs) {
    using PhotoThumbnail::Reduction;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const int longer = std::max(photos[i].pixelWidth, photos[i].pixelHeight);
        if (!contenders.contains(photos[i].path) ||
            PhotoThumbnail::reducesAlike(longer, PhotoThumbnail::maximumSide, Reduction::frugal, Reduction::careful))
            continue;
        if (const auto careful = images.thumbnail(photos[i].path, PhotoThumbnail::maximumSide, Reduction::careful, {}))
            theirs[i] = images.judge(photos[i].path, *careful, theirs[i].shot);
    }
}

// The cluster's rated photos that are no utility pictures, best first. They were judged from
// frugal thumbnails; a close call is judged again from careful ones where those differ.
std::vector<SimilarPhoto> keptPhotos(const Images& images, const std::vector<Print>& cluster,
                                     const std::map<std::string, Judged>& judged, const CloneKeyProvider& cloneKeys,
                                     const std::vector<std::string>& downloads) {
    std::vector<SimilarPhoto> photos;
    std::vector<Judged> theirs;
    for (const auto& p : cluster) {
        const auto found = judged.find(p.file.path);
        if (found == judged.end() || found->second.rating.isUtility) continue;
        photos.push_back(SimilarPhoto{p.file.path, p.file.bytes, p.width, p.height, p.date, found->second.rating.score,
                                      resolvedCloneID(p.file.path, p.file.cloneID, cloneKeys), p.file.cloneID,
                                      p.file.modified, p.file.created, p.file.links > 1,
                                      sys::isDeletable(p.file.path)});
        theirs.push_back(found->second);
    }
    if (photos.size() < 2) return photos;
    auto best = ordered(images, photos, theirs, downloads);
    const auto contenders = SimilarPhotoKeeper::contenders(best.photos, best.weighed, downloads);
    if (contenders.size() < 2) return std::move(best.photos);
    judgeCarefully(images, photos, contenders, theirs);
    return ordered(images, std::move(photos), theirs, downloads).photos;
}

} // namespace

std::vector<SimilarPhotoGroup> find(const std::vector<std::string>& roots, float threshold, const Progress& progress,
                                    const Cancelled& isCancelled, const CloneKeyProvider& cloneKeys,
                                    const std::string& home) {
    SearchMemory::settle();
    auto groups = [&] {
        const auto files = UserFiles::list(
            roots, minimumBytes, isPhotoName,
            [&](std::int64_t seen) {
                if (progress) progress(Stage{Stage::Looking{seen}});
            },
            isCancelled);
        return findAmong(files, threshold, progress, isCancelled, cloneKeys, home);
    }();
    // Decoded thumbnails and windows of hundreds of photos went through the workers' heaps.
    SearchMemory::giveBack();
    return groups;
}

std::vector<SimilarPhotoGroup> findAmong(const std::vector<File>& files, float threshold, const Progress& given,
                                         const Cancelled& askedCancelled, const CloneKeyProvider& cloneKeys,
                                         const std::string& home) {
    // An empty callback reports nothing and never cancels, as in the other searches.
    const Progress progress = given ? given : [](const Stage&) {};
    const Cancelled isCancelled = askedCancelled ? askedCancelled : [] { return false; };
    const Images* images = ImageModule::load().entries;
    if (files.size() < 2 || images == nullptr || isCancelled()) return {};
    auto read = readPrints(*images, files, progress, isCancelled);
    if (isCancelled()) return {};
    progress(Stage{Stage::Grouping{}});

    const auto clusters = group(read.prints, threshold);
    const auto judged = judgeClustered(*images, clusters, std::move(read.judged), read.shots);
    std::vector<std::vector<SimilarPhoto>> kept(clusters.size());
    const auto downloads = DuplicateFinder::downloadFolders(home);
    forEachIndex(clusters.size(),
                 [&](std::size_t i) { kept[i] = keptPhotos(*images, clusters[i], judged, cloneKeys, downloads); });
    std::vector<SimilarPhotoGroup> groups;
    for (auto& photos : kept)
        if (photos.size() >= 2) groups.push_back(SimilarPhotoGroup{std::move(photos)});
    std::ranges::stable_sort(groups, [](const SimilarPhotoGroup& a, const SimilarPhotoGroup& b) {
        const auto ra = a.reclaimable(), rb = b.reclaimable();
        return ra != rb ? ra > rb : a.id() > b.id();
    });
    return groups;
}

std::vector<SimilarPhoto> bestFirst(std::vector<SimilarPhoto> photos, const std::map<std::string, Detail>& details,
                                    const std::vector<std::string>& downloads) {
    struct Ranked {
        SimilarPhoto photo;
        Detail detail;
        int rank = 0;
        std::ptrdiff_t sharingSize = 0;
    };
    std::vector<Ranked> ranked;
    for (auto& p : photos) {
        const auto found = details.find(p.path);
        const Detail detail = found == details.end()
                                  ? Detail{p.pixels(), false}
                                  : Detail{std::min(p.pixels(), found->second.pixels), found->second.enlarged};
        ranked.push_back({std::move(p), detail});
    }
    for (auto& r : ranked)
        r.sharingSize = std::ranges::count_if(ranked, [&](const Ranked& o) {
            return o.photo.pixelWidth == r.photo.pixelWidth && o.photo.pixelHeight == r.photo.pixelHeight;
        });
    // Ranks of detail: each opened by the most detailed photo not yet ranked and holding every
    // photo within sameDetail of it, so that no rank depends on the input order.
    std::ranges::stable_sort(ranked, std::greater<>(), [](const Ranked& r) { return r.detail.pixels; });
    double top = 0;
    int rank = -1;
    for (auto& r : ranked) {
        if (rank < 0 || double(r.detail.pixels) * sameDetail < top) {
            top = double(r.detail.pixels);
            ++rank;
        }
        r.rank = rank;
    }
    std::ranges::stable_sort(ranked, [&downloads](const Ranked& x, const Ranked& y) {
        const SimilarPhoto &a = x.photo, &b = y.photo;
        if (x.rank != y.rank) return x.rank < y.rank;
        if (x.detail.enlarged != y.detail.enlarged) return y.detail.enlarged;
        if (x.sharingSize != y.sharingSize) return x.sharingSize > y.sharingSize;
        // Pixels that hold nothing more than a smaller photo's are no reason to keep a photo.
        const bool xPadded = x.detail.pixels < a.pixels(), yPadded = y.detail.pixels < b.pixels();
        if (xPadded != yPadded) return yPadded;
        if (a.score != b.score) return a.score > b.score;
        if (a.pixels() != b.pixels()) return a.pixels() > b.pixels();
        if (a.bytes != b.bytes) return a.bytes > b.bytes;
        // Identical copies tie on all of the above: keep the one the duplicate search keeps.
        // Whether it may be taken away, where a copy lies, its name and whether another name
        // keeps its data come before the shot's date, the rest of that order after it.
        const auto keyA = DuplicateFinder::copyKey(a.path, a.otherLinks, a.removable, a.created, downloads),
                   keyB = DuplicateFinder::copyKey(b.path, b.otherLinks, b.removable, b.created, downloads);
        const auto placeA = std::tie(keyA.removable, keyA.inDownloads, keyA.copyLike, keyA.dataGoes),
                   placeB = std::tie(keyB.removable, keyB.inDownloads, keyB.copyLike, keyB.dataGoes);
        if (placeA != placeB) return placeA < placeB;
        if (a.date != b.date) return a.date < b.date;
        return keyA < keyB;
    });
    photos.clear();
    for (auto& r : ranked) photos.push_back(std::move(r.photo));
    return photos;
}

} // namespace tidra::SimilarPhotoFinder
