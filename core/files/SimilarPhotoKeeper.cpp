#include "files/SimilarPhotoKeeper.h"

#include "files/BlockGridTrace.h"
#include "files/JpegQuality.h"
#include "files/PhotoDetail.h"
#include "files/PhotoTraces.h"
#include "files/ResamplingTrace.h"
#include "files/ShotStamp.h"
#include "files/VectorRuns.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace tidra::SimilarPhotoKeeper {
namespace {

// The side of a look: fine enough for a watermark or a crop to show, coarse enough that
// resampling and compression do not.
constexpr int lookSide = 32;

// Adds each byte of a row to the sum of its column. Never inlined: inlined, the compiler lost
// sight of the two never overlapping, and summed the bytes one at a time.
__attribute__((noinline, target_clones("avx2", "default"))) void addRow(std::uint32_t* __restrict sums,
                                                                          const std::uint8_t* __restrict row,
                                                                          std::size_t length) {
    inRuns(length, [&](std::size_t k) { sums[k] += row[k]; });
}

std::vector<float> lookOf(const Thumbnail& t) {
    std::vector<float> look(lookSide * lookSide * 3, 0.0f);
    const std::size_t rowLength = std::size_t(t.width) * 3;
    // Whole numbers: the rows of each band of cells summed column by column first, then the
    // columns of each cell, to the sums a double would hold, at less cost.
    std::vector<std::uint32_t> columns(rowLength);
    for (int y = 0; y < lookSide; ++y) {
        const int y0 = y * t.height / lookSide, y1 = std::max(y0 + 1, (y + 1) * t.height / lookSide);
        std::ranges::fill(columns, 0);
        for (int v = y0; v < y1; ++v) addRow(columns.data(), &t.rgb[std::size_t(v) * rowLength], rowLength);
        for (int x = 0; x < lookSide; ++x) {
            const int x0 = x * t.width / lookSide, x1 = std::max(x0 + 1, (x + 1) * t.width / lookSide);
            std::int64_t sums[3] = {0, 0, 0};
            for (std::size_t k = std::size_t(x0) * 3; k < std::size_t(x1) * 3; k += 3)
                for (std::size_t c = 0; c < 3; ++c) sums[c] += columns[k + c];
            const double n = double(x1 - x0) * (y1 - y0);
            for (int c = 0; c < 3; ++c) look[(y * lookSide + x) * 3 + c] = float(double(sums[c]) / n);
        }
    }
    return look;
}

double distance(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return std::sqrt(sum / double(a.size()));
}

// The middle of `values` (reordered), the mean of the two middle ones for an even count: of two
// photos, neither is the group's look more than the other.
double middleOf(std::vector<double>& values) {
    const auto upper = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), upper, values.end());
    if (values.size() % 2 == 1) return *upper;
    return (*upper + *std::max_element(values.begin(), upper)) / 2;
}

using Looks = std::vector<std::vector<float>>;

Looks looksOf(const std::vector<Judged>& judged) {
    Looks looks;
    for (const auto& j : judged) looks.push_back(j.look);
    return looks;
}

// The group's look taken value by value at the median: as the copies are edited each its own
// way, it keeps the shot's values wherever most of them left it alone.
std::vector<float> medianLook(const Looks& looks) {
    const std::size_t size = looks.front().size();
    std::vector<float> median(size);
    std::vector<double> column;
    for (std::size_t k = 0; k < size; ++k) {
        column.clear();
        for (const auto& look : looks)
            if (look.size() == size) column.push_back(look[k]);
        median[k] = float(middleOf(column));
    }
    return median;
}

// For each photo, how far it lies from what most of its group shows. An edit moves a copy
// away from the shot where it changed it (a caption only in its corner).
std::vector<double> distancesTo(const std::vector<float>& median, const Looks& looks) {
    std::vector<double> result;
    for (const auto& look : looks) result.push_back(distance(look, median));
    return result;
}

struct Moments {
    double mean = 0;
    double spread = 0;
};

// The mean and spread of every `stride`th of `values`, from `first` on.
Moments momentsOf(const std::vector<float>& values, std::size_t first, std::size_t stride) {
    double sum = 0, squares = 0, n = 0;
    for (std::size_t k = first; k < values.size(); k += stride) {
        sum += values[k];
        squares += double(values[k]) * values[k];
        n += 1;
    }
    const double mean = sum / std::max(1.0, n);
    return {mean, std::sqrt(std::max(0.0, squares / std::max(1.0, n) - mean * mean))};
}

// A look's grey levels, cell by cell.
std::vector<float> greyOf(const std::vector<float>& look) {
    std::vector<float> grey;
    for (std::size_t k = 0; k + 2 < look.size(); k += 3)
        grey.push_back(float(0.299 * look[k] + 0.587 * look[k + 1] + 0.114 * look[k + 2]));
    return grey;
}

// The spread of a look's grey levels.
double spreadOf(const std::vector<float>& look) { return momentsOf(greyOf(look), 0, 1).spread; }

// The middle spread of a group's looks.
double groupSpreadOf(const Looks& looks) {
    std::vector<double> spreads;
    for (const auto& look : looks) spreads.push_back(spreadOf(look));
    return middleOf(spreads);
}

// A channel spread by less than this (grey levels) is flat: it has no shape to keep.
constexpr double flatChannel = 0.5;

// A look with each channel's mean and spread taken out and `spread` put back: where the
// picture is light and dark, whatever its exposure and tone. Of a shot and copies lightened,
// darkened or toned, each its own way, the median of these is the shot's, where the median of
// the looks themselves may lie nearer an edit than the shot.
std::vector<float> shapeOf(const std::vector<float>& look, double spread) {
    std::vector<float> shape(look.size(), 0.0f);
    for (std::size_t c = 0; c < 3; ++c) {
        const auto own = momentsOf(look, c, 3);
        if (own.spread < flatChannel) continue;
        for (std::size_t k = c; k < look.size(); k += 3)
            shape[k] = float((look[k] - own.mean) / own.spread * spread);
    }
    return shape;
}

Looks shapesOf(const Looks& looks, double spread) {
    Looks shapes;
    for (const auto& look : looks) shapes.push_back(shapeOf(look, spread));
    return shapes;
}

using SimilarPhotoFinder::sharpnessGrid;
using SimilarPhotoFinder::TileMask;
using SimilarPhotoFinder::tileCount;

// How far each tile of a look lies from the group's (RMS grey levels), tiles as the rating
// reads sharpness in, each look cell counted in the tile that holds its centre.
std::array<double, tileCount> departuresByTile(const std::vector<float>& look, const std::vector<float>& median) {
    std::array<double, tileCount> sums{}, counts{};
    for (int y = 0; y < lookSide; ++y)
        for (int x = 0; x < lookSide; ++x) {
            const int tile = (2 * y + 1) * sharpnessGrid / (2 * lookSide) * sharpnessGrid +
                             (2 * x + 1) * sharpnessGrid / (2 * lookSide);
            for (int c = 0; c < 3; ++c) {
                const std::size_t k = std::size_t((y * lookSide + x) * 3 + c);
                sums[tile] += (double(look[k]) - median[k]) * (double(look[k]) - median[k]);
                counts[tile] += 1;
            }
        }
    std::array<double, tileCount> result{};
    for (std::size_t t = 0; t < tileCount; ++t) result[t] = std::sqrt(sums[t] / std::max(1.0, counts[t]));
    return result;
}

// A tile departs from the group when it lies this many times farther from it than the
// photo's median tile, and by more than the grey levels that resampling and compression move
// a look by: an overlay laid over one region, not an edit of the whole picture.
constexpr double localDeparture = 3.0;
constexpr double leastDeparture = 4.0;

using TileReadings = std::array<double, tileCount>;

// For each tile, how far a photo departs from its group there against the bar a departure in
// a region of its own must pass: above 1 it departs there.
TileReadings localDepartures(const std::vector<float>& look, const std::vector<float>& median) {
    TileReadings readings{};
    if (look.size() != median.size()) return readings;
    const auto departures = departuresByTile(look, median);
    std::vector<double> sorted(departures.begin(), departures.end());
    const double bar = std::max(leastDeparture, localDeparture * middleOf(sorted));
    for (std::size_t t = 0; t < tileCount; ++t) readings[t] = departures[t] / bar;
    return readings;
}

// A photo more than this many times sharper (in Laplacian variance) than the rest of its group
// in a region where it departs from them holds marks laid over the shot, such as a caption.
// Copies of one shot, and a burst frame beside it, differ there by resampling and compression,
// by less than half that.
constexpr double overlaySharpness = 3.0;
// Score an overlay costs: a captioned copy is the copy, not the shot, as much as one saved at
// a clearly lower quality is.
constexpr double overlayPenalty = 0.5;

// The photo's reading against both bars an overlay must pass in some tile, its departure and
// its sharpness there: the larger, over the tiles, of the lesser of the two ratios (above 1
// holds an overlay).
double overlayReading(std::size_t i, const TileReadings& departing, const std::vector<Judged>& judged) {
    double reading = 0;
    std::vector<double> others;
    for (std::size_t t = 0; t < tileCount; ++t) {
        others.clear();
        for (std::size_t j = 0; j < judged.size(); ++j)
            if (j != i) others.push_back(judged[j].rating.tiles[t]);
        if (others.empty()) continue;
        const double bar = overlaySharpness * middleOf(others), sharpness = judged[i].rating.tiles[t];
        const double sharper = bar > 0 ? sharpness / bar : sharpness > 0 ? std::numeric_limits<double>::infinity() : 0;
        reading = std::max(reading, std::min(departing[t], sharper));
    }
    return reading;
}

bool nearTheOverlayBar(double reading) { return reading > 1 / (1 + overlayDrift) && reading < 1 + overlayDrift; }

// For each photo, how far it departs from the group's look in a region of its own, tile by tile.
std::vector<TileReadings> departuresOf(const Looks& looks, const std::vector<float>& median) {
    std::vector<TileReadings> departures;
    for (const auto& look : looks) departures.push_back(localDepartures(look, median));
    return departures;
}

// The tiles where some photo departs.
TileMask anyOf(const std::vector<TileReadings>& departures) {
    TileMask any{};
    for (const auto& departing : departures)
        for (std::size_t t = 0; t < tileCount; ++t) any[t] = any[t] || departing[t] > 1;
    return any;
}

// Score lost per grey level (RMS over a look) a photo lies farther from the rest than the
// nearest photo of its group does.
constexpr double apartWeight = 0.15;

// Scores are kept to a thousandth. Closer ones tell nothing: the two middle photos of a group
// lie equally far from its median look, and the last bits of their sums would choose between
// them where the larger file should.
constexpr double scoreStep = 0.001;

// JPEG quality points below the best of the group that cost nothing: encoders and their
// settings differ by that much without the picture changing.
constexpr int qualitySlack = 3;
// The points below that cost the whole penalty, and the penalty.
constexpr double qualitySpan = 35.0;
constexpr double qualityWeight = 0.5;

// A copy saved at a clearly lower quality than the best of its group loses score.
double qualityPenalty(const std::vector<Judged>& judged, std::size_t i) {
    if (!judged[i].quality) return 0.0;
    int best = *judged[i].quality;
    for (const auto& j : judged)
        if (j.quality) best = std::max(best, *j.quality);
    return qualityWeight * std::clamp((best - *judged[i].quality - qualitySlack) / qualitySpan, 0.0, 1.0);
}

// A larger photo goes after a smaller one of its frame only when it is shown to be an
// enlargement of it: at the smaller photo's scale it holds less of the smaller one's detail
// (resampled once more on the way, an enlargement loses some)...
constexpr double keptShare = 0.95;
// ...and at its own scale hardly more detail than the smaller photo enlarged to its size shows:
// it is that enlargement, but for the noise of its own encoding, which weighs the more the
// further the detail was spread. A camera original, soft as it may be, holds at least 15 % more
// than its export enlarged back, and its export made at half its size some 30 %.
constexpr double addedShare = 1.08;
constexpr double addedShareByFactor = 0.15;
// Grey levels of compression noise either photo's encoding adds or takes, beyond which both
// must hold.
constexpr double noiseLevels = 0.1;
// Shapes within this share of each other frame the same picture.
constexpr double sameShape = 0.01;
// Smaller photos this much farther from a photo than the likest one (plus half a grey level)
// are not compared with it: their colours or framing were changed.
constexpr double likeSlack = 1.5;

using Details = std::map<std::string, SimilarPhotoFinder::Detail>;

// Grey levels with their mean taken out and their spread made one: where a picture is light and
// dark, whatever its tones and colours. Nothing for grey levels too flat to have a shape.
std::optional<std::vector<float>> greyShapeOf(std::vector<float> grey) {
    const auto moments = momentsOf(grey, 0, 1);
    if (moments.spread < flatChannel) return std::nullopt;
    for (auto& g : grey) g = float((g - moments.mean) / moments.spread);
    return grey;
}

// The grey look of a crop of the frame `grey` shows, `share` of its width and height, whose
// left and top lie at `left` and `top` of the frame's: its cells interpolated between the
// frame's.
std::vector<float> cropOf(const std::vector<float>& grey, double share, double left, double top) {
    // The cell of the frame's look a share of the frame lies in, and how far into the next one.
    const auto cellAt = [](double at) {
        const double cell = std::clamp(at * lookSide - 0.5, 0.0, double(lookSide - 1));
        const int first = std::min(int(cell), lookSide - 2);
        return std::pair(first, cell - first);
    };
    std::vector<float> crop(grey.size());
    for (int y = 0; y < lookSide; ++y) {
        const auto [row, down] = cellAt(top + share * (y + 0.5) / lookSide);
        for (int x = 0; x < lookSide; ++x) {
            const auto [column, across] = cellAt(left + share * (x + 0.5) / lookSide);
            const auto at = [&](int r, int c) { return double(grey[std::size_t(r * lookSide + c)]); };
            const double upper = at(row, column) * (1 - across) + at(row, column + 1) * across;
            const double lower = at(row + 1, column) * (1 - across) + at(row + 1, column + 1) * across;
            crop[std::size_t(y * lookSide + x)] = float(upper * (1 - down) + lower * down);
        }
    }
    return crop;
}

// The crops a smaller photo is matched with to tell whether it shows the whole of a larger
// photo's frame: from 97 % of the frame's width to half of it, each at five places across and
// five down, from one edge to the other.
constexpr double cropShares[] = {0.97, 0.94, 0.9, 0.85, 0.8, 0.75, 0.7, 0.6, 0.5};
constexpr int cropPlaces = 5;
// The whole frame must match the smaller photo this many times closer than any of its crops:
// where a crop of it matches as well, the smaller photo may be that crop.
constexpr double coverMargin = 2.0;

// Whether the photo whose look is `smaller` shows the whole of the frame whose look is `larger`,
// as an export or the source of an enlargement does and a crop does not: in shape, whatever its
// tones, it matches the whole frame clearly better than any crop of it. A picture too flat to
// tell a crop by is not shown to be covered.
bool covers(const std::vector<float>& smaller, const std::vector<float>& larger) {
    if (smaller.size() != larger.size() || larger.size() != std::size_t(lookSide * lookSide * 3)) return false;
    const auto grey = greyOf(larger);
    const auto smallerShape = greyShapeOf(greyOf(smaller)), largerShape = greyShapeOf(grey);
    if (!smallerShape || !largerShape) return false;
    const double whole = distance(*smallerShape, *largerShape);
    for (const double share : cropShares)
        for (int down = 0; down < cropPlaces; ++down)
            for (int across = 0; across < cropPlaces; ++across) {
                const double step = (1 - share) / (cropPlaces - 1);
                const auto crop = greyShapeOf(cropOf(grey, share, across * step, down * step));
                if (!crop || distance(*smallerShape, *crop) <= coverMargin * whole) return false;
            }
    return true;
}

bool sameFrame(const SimilarPhoto& a, const SimilarPhoto& b) {
    const double ra = double(a.pixelWidth) / a.pixelHeight, rb = double(b.pixelWidth) / b.pixelHeight;
    return std::abs(ra - rb) < sameShape * ra;
}

using ShotStamp::Made;

// Whether photo `a` was made earlier or later than `b`, as far as their files tell.
Made whenMade(std::size_t a, std::size_t b, const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged) {
    return ShotStamp::whenMade({judged[a].shot, photos[a].modified}, {judged[b].shot, photos[b].modified});
}

// Whether a photo's file was written after that of a smaller photo of its shot: a copy is
// seldom made of a smaller one, but a camera original whose tags were edited in place after its
// exports were made is written that late, and its date tells nothing of when it was made.
bool rewrittenMaybe(std::size_t i, const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged) {
    for (std::size_t j = 0; j < photos.size(); ++j)
        if (photos[j].pixels() < photos[i].pixels() && whenMade(i, j, photos, judged) == Made::later) return true;
    return false;
}

// Whether `larger` may be an enlargement of photo `j`, before any of their pixels is read: `j`
// is smaller, of the same frame, not found enlarged itself, not made after `larger` (a photo is
// not enlarged from a file that did not exist yet, unless that file may be an original written
// again since), and shows the whole of `larger`'s frame (a crop has the frame's shape, but its
// enlargement would show a part of it).
bool maySource(std::size_t larger, std::size_t j, const std::vector<SimilarPhoto>& photos,
               const std::vector<Judged>& judged, const Details& found) {
    return photos[j].pixelWidth < photos[larger].pixelWidth && sameFrame(photos[j], photos[larger]) &&
           !found.contains(photos[j].path) &&
           (whenMade(larger, j, photos, judged) != Made::earlier || rewrittenMaybe(j, photos, judged)) &&
           covers(judged[j].look, judged[larger].look);
}

// The photos `larger` may be an enlargement of: every check that calls it one asks these alone.
std::vector<std::size_t> candidatesOf(std::size_t larger, const std::vector<SimilarPhoto>& photos,
                                      const std::vector<Judged>& judged, const Details& found) {
    std::vector<std::size_t> candidates;
    for (std::size_t j = 0; j < photos.size(); ++j)
        if (maySource(larger, j, photos, judged, found)) candidates.push_back(j);
    return candidates;
}

// Of `smaller`, the likest to `larger` of each size, largest first: copies of one size hold the
// same pixels, and each comparison decodes a window of both photos.
std::vector<std::size_t> oneOfEachSize(std::vector<std::size_t> smaller, std::size_t larger,
                                       const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged) {
    const auto apart = [&](std::size_t j) { return distance(judged[larger].look, judged[j].look); };
    std::ranges::stable_sort(smaller, {}, [&](std::size_t j) {
        return std::tuple(-photos[j].pixelWidth, -photos[j].pixelHeight, apart(j));
    });
    const auto repeated = std::ranges::unique(smaller, {}, [&](std::size_t j) {
        return std::pair(photos[j].pixelWidth, photos[j].pixelHeight);
    });
    smaller.erase(repeated.begin(), repeated.end());
    return smaller;
}

// The candidates whose detail `larger` is compared with: those that look much like it, one of
// each size. Each is asked, as the enlargement's source is not known: an enlargement compared
// with a sibling export made from the same shot looks sound.
std::vector<std::size_t> sourcesOf(std::size_t larger, std::vector<std::size_t> smaller,
                                   const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged) {
    if (smaller.empty()) return smaller;
    const auto apart = [&](std::size_t j) { return distance(judged[larger].look, judged[j].look); };
    const double likest = apart(*std::ranges::min_element(smaller, {}, apart));
    std::erase_if(smaller, [&](std::size_t j) { return apart(j) > likeSlack * likest + 0.5; });
    return oneOfEachSize(std::move(smaller), larger, photos, judged);
}

// Where the windows of a comparison lie: on the smaller photo's sharpest tile among those no
// photo of the group departs in (a caption there would be crisper than any photo), as a flat
// sky in the middle of a soft photo tells nothing.
JpegWindow::Place placeFor(const Judged& smaller, const TileMask& left) {
    std::optional<std::size_t> sharpest;
    for (std::size_t t = 0; t < tileCount; ++t)
        if (!left[t] && (!sharpest || smaller.rating.tiles[t] > smaller.rating.tiles[*sharpest])) sharpest = t;
    if (!sharpest) return {};
    const auto share = [](std::size_t index) { return (double(index) + 0.5) / sharpnessGrid; };
    return {share(*sharpest % sharpnessGrid), share(*sharpest / sharpnessGrid)};
}

// How many times as wide as `smaller` `larger` is.
double factorOf(const SimilarPhoto& larger, const SimilarPhoto& smaller) {
    return double(larger.pixelWidth) / smaller.pixelWidth;
}

// How many times as high as `smaller` `larger` is.
double heightFactorOf(const SimilarPhoto& larger, const SimilarPhoto& smaller) {
    return double(larger.pixelHeight) / smaller.pixelHeight;
}

// The window of a smaller photo, where it lies, and its detail at its own scale, read once
// however many larger photos are compared with it.
struct Base {
    JpegWindow::Place place;
    std::optional<PhotoDetail::Window> window;
    std::optional<double> detail;
    double contrast = 0;
};

Base baseOf(const std::string& path, JpegWindow::Place place) {
    auto window = PhotoDetail::Window::of(path, PhotoDetail::windowSide, place);
    if (!window) return {place, std::nullopt, std::nullopt, 0};
    const auto detail = window->detailAt(PhotoDetail::windowSide);
    const double contrast = window->contrast();
    return {place, std::move(window), detail, contrast};
}

// Whether a base can tell an enlargement from its photo: it was read, and holds detail enough.
bool tells(const Base& base) {
    return base.detail && *base.detail >= PhotoDetail::leastDetail && base.contrast > 0;
}

// Whether the larger photo whose `window` was read at the place of `base`, `factor` times as
// wide as the photo `base` was read from, shows the traces of an enlargement of it. Where it
// could not be read it was not shown to be one.
bool isEnlargement(const std::optional<PhotoDetail::Window>& window, double factor, const Base& base) {
    if (!window) return false;
    const auto atSmaller = window->detailAt(PhotoDetail::windowSide);
    // An edit that changed the contrast changed every detail by as much.
    const double contrast = window->contrast() / base.contrast;
    if (!atSmaller || *atSmaller + noiseLevels >= keptShare * contrast * *base.detail) return false;
    const auto atOwn = window->detailAt(window->side()), smallerEnlarged = base.window->detailAt(window->side());
    const double added = addedShare + addedShareByFactor * (factor - 1);
    return atOwn && smallerEnlarged && *atOwn < added * contrast * *smallerEnlarged + noiseLevels;
}

// Photos of one size hold the same pixels: where one of them was found enlarged and another
// was not, the most detail any of them holds counts for all. Whether each was found enlarged
// stays its own.
void shareAmongEqualSizes(const std::vector<SimilarPhoto>& photos, Details& found) {
    const auto counted = [&](const SimilarPhoto& p) {
        const auto known = found.find(p.path);
        return known == found.end() ? p.pixels() : known->second.pixels;
    };
    std::vector<std::int64_t> shared;
    for (const auto& p : photos) {
        std::int64_t most = 0;
        for (const auto& q : photos)
            if (q.pixelWidth == p.pixelWidth && q.pixelHeight == p.pixelHeight) most = std::max(most, counted(q));
        shared.push_back(most);
    }
    for (std::size_t i = 0; i < photos.size(); ++i)
        if (const auto known = found.find(photos[i].path); known != found.end()) known->second.pixels = shared[i];
}

// The traces of a larger photo, read in one decode however many smaller photos it is asked
// about and whichever trace they ask for; never where none is asked. Its bends are left out
// where no smaller photo's size could show in them.
struct LazyTraces {
    bool bends = true;
    std::optional<PhotoTraces::Traces> read;
};

const PhotoTraces::Traces& tracesOf(const SimilarPhoto& larger, LazyTraces& traces) {
    if (!traces.read) traces.read = PhotoTraces::of(larger.path, traces.bends);
    return *traces.read;
}

// Whether the bends of `larger` could show it enlarged from any of its candidates.
bool bendsMayShow(std::size_t larger, const std::vector<std::size_t>& candidates,
                  const std::vector<SimilarPhoto>& photos) {
    return std::ranges::any_of(candidates, [&](std::size_t j) {
        return ResamplingTrace::mayShow(factorOf(photos[larger], photos[j]), heightFactorOf(photos[larger], photos[j]));
    });
}

// How clearly `larger` bears the interpolation of an enlargement of `smaller`, where its bends
// can tell: nothing for a photo that is no JPEG, and at factors whose frequencies the block grid
// or the picture's shapes hide.
std::optional<double> traceBetween(const SimilarPhoto& larger, const SimilarPhoto& smaller, LazyTraces& traces) {
    const auto& read = tracesOf(larger, traces).bends;
    if (!read) return std::nullopt;
    return ResamplingTrace::strength(*read, factorOf(larger, smaller), heightFactorOf(larger, smaller));
}

// A soft original holds hardly more detail than its export enlarged back: where its bends keep
// clear of the trace of the enlargement its detail seemed to show, at a factor whose
// enlargements all show it, it was none.
bool traceDenies(const SimilarPhoto& larger, const SimilarPhoto& smaller, LazyTraces& traces) {
    const double factor = factorOf(larger, smaller);
    if (factor < ResamplingTrace::surestFrom || factor > ResamplingTrace::surestTo) return false;
    const auto trace = traceBetween(larger, smaller, traces);
    return trace && *trace < ResamplingTrace::absent;
}

// The smaller photo of `sources` whose detail shows `larger` to be an enlargement of it, if any:
// the sources that can tell are asked in turn, and the larger photo's windows read in few
// passes over it, as a photo with many smaller sizes would otherwise be decoded once for each.
std::optional<std::size_t> detailShows(std::size_t larger, const std::vector<std::size_t>& sources,
                                       const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged,
                                       const TileMask& left, std::map<std::size_t, Base>& bases,
                                       LazyTraces& traces) {
    std::vector<std::size_t> compared;
    std::vector<PhotoDetail::Windows::Square> squares;
    for (const auto other : sources) {
        if (!bases.contains(other)) bases[other] = baseOf(photos[other].path, placeFor(judged[other], left));
        if (!tells(bases[other])) continue;
        compared.push_back(other);
        squares.push_back({int(std::lround(PhotoDetail::windowSide * factorOf(photos[larger], photos[other]))),
                           bases[other].place});
    }
    PhotoDetail::Windows windows(photos[larger].path, std::move(squares));
    for (std::size_t k = 0; k < compared.size(); ++k)
        if (isEnlargement(windows.at(k), factorOf(photos[larger], photos[compared[k]]), bases[compared[k]]) &&
            !traceDenies(photos[larger], photos[compared[k]], traces))
            return compared[k];
    return std::nullopt;
}

// Whether photo `i`'s file was written when its camera says the shot was taken: the camera's own
// file, not written since. A copy is written when it is made, an original whose tags were edited
// in place when they were.
bool writtenWhenTaken(std::size_t i, const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged) {
    const auto& taken = judged[i].taken;
    return taken && photos[i].modified < *taken + ShotStamp::madeApart && *taken < photos[i].modified + ShotStamp::madeApart;
}

// A photo made later than the camera's own JPEG of its shot is shown to be its enlargement by a
// fainter grid than others: enlargements to twice the size of a soft photo mostly reach 2. The
// camera's file must be the smaller one: an original whose tags were edited after its exports
// were made is younger than they are too, and the texture of one photograph never enlarged
// reached 2.1 at one factor (1.236), where 95 other photos reduced from wallpapers, soft and
// sharp, stayed under 1.9 at every factor from 1.15 to 2.6.
constexpr double shownWhenMadeLater = 2.0;

double gridShownBetween(std::size_t larger, std::size_t smaller, const std::vector<SimilarPhoto>& photos,
                        const std::vector<Judged>& judged) {
    const bool enlargedLater =
        writtenWhenTaken(smaller, photos, judged) && whenMade(larger, smaller, photos, judged) == Made::later;
    return enlargedLater ? shownWhenMadeLater : BlockGridTrace::shown;
}

// The candidate JPEG whose block grid `larger` carries, if any: a soft photo enlarged adds too
// little detail to be told from a soft original by that, but keeps its source's grid. Every
// size is asked, however its look was edited since: the grid tells the factor alone. A soft
// photo enlarged by a little shows it faintly slower than the own blocks, but clearly across
// every harmonic.
std::optional<std::size_t> gridShows(std::size_t larger, std::vector<std::size_t> jpegs,
                                     const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged,
                                     LazyTraces& traces) {
    std::erase_if(jpegs, [&](std::size_t j) {
        return !judged[j].quality || factorOf(photos[larger], photos[j]) < BlockGridTrace::leastFactor;
    });
    for (const auto other : oneOfEachSize(std::move(jpegs), larger, photos, judged)) {
        const auto& steps = tracesOf(photos[larger], traces).steps;
        if (!steps) return std::nullopt;
        const double factor = factorOf(photos[larger], photos[other]);
        if (BlockGridTrace::strength(*steps, factor) >= gridShownBetween(larger, other, photos, judged) ||
            BlockGridTrace::wideStrength(*steps, factor) >= BlockGridTrace::wideShownAt(factor))
            return other;
    }
    return std::nullopt;
}

// The candidate whose pixels `larger` was interpolated from, as its bends show, if any: a soft
// photo enlarged adds too little detail to be told by that, and one enlarged from a picture
// never saved carries no block grid.
std::optional<std::size_t> traceShows(std::size_t larger, std::vector<std::size_t> smaller,
                                      const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged,
                                      LazyTraces& traces) {
    std::erase_if(smaller, [&](std::size_t j) { return factorOf(photos[larger], photos[j]) < BlockGridTrace::leastFactor; });
    for (const auto other : oneOfEachSize(std::move(smaller), larger, photos, judged)) {
        const auto trace = traceBetween(photos[larger], photos[other], traces);
        if (!tracesOf(photos[larger], traces).bends) return std::nullopt;
        if (trace && *trace >= ResamplingTrace::shown) return other;
    }
    return std::nullopt;
}

// The smaller photo `larger` was shown to be an enlargement of, if any.
std::optional<std::size_t> enlargedFrom(std::size_t larger, const std::vector<SimilarPhoto>& photos,
                                        const std::vector<Judged>& judged, const TileMask& left,
                                        const Details& found, std::map<std::size_t, Base>& bases) {
    const auto candidates = candidatesOf(larger, photos, judged, found);
    const auto sources = sourcesOf(larger, candidates, photos, judged);
    LazyTraces traces{bendsMayShow(larger, candidates, photos), std::nullopt};
    if (!sources.empty())
        if (const auto source = detailShows(larger, sources, photos, judged, left, bases, traces)) return source;
    if (const auto source = gridShows(larger, candidates, photos, judged, traces)) return source;
    return traceShows(larger, candidates, photos, judged, traces);
}

// Each photo that has smaller photos of the same frame is compared with them, smallest photo
// first, so that a photo is compared only with photos already judged. Its pixels count as its
// own unless it was shown to be an enlargement of one of them: then it counts as that one, and
// goes after it.
Details details(const std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged, const TileMask& left) {
    std::vector<std::size_t> bySize(photos.size());
    for (std::size_t i = 0; i < bySize.size(); ++i) bySize[i] = i;
    std::ranges::stable_sort(bySize, {}, [&](std::size_t i) { return photos[i].pixels(); });
    Details found;
    std::map<std::size_t, Base> bases;
    for (const auto i : bySize)
        if (const auto source = enlargedFrom(i, photos, judged, left, found, bases))
            found[photos[i].path] = {photos[*source].pixels(), true};
    shareAmongEqualSizes(photos, found);
    return found;
}

} // namespace

Judged judge(const std::string& path, const Thumbnail& thumbnail, const std::optional<std::string>& knownShot) {
    auto shot = knownShot ? knownShot : ShotStamp::of(path);
    const auto taken = shot ? ShotStamp::takenAt(*shot) : std::nullopt;
    // The decoding's tables spare a read of the file's header.
    const auto quality = thumbnail.quality ? thumbnail.quality : JpegQuality::of(path);
    return Judged{SimilarPhotoFinder::rating(thumbnail), quality, lookOf(thumbnail), std::move(shot), taken};
}

std::set<std::string> contenders(const std::vector<SimilarPhoto>& bestFirst, const Weighed& weighed,
                                 const std::vector<std::string>& downloads) {
    if (bestFirst.empty()) return {};
    const auto inDoubt = [&](const SimilarPhoto& p) {
        const auto found = weighed.overlays.find(p.path);
        return found != weighed.overlays.end() && nearTheOverlayBar(found->second);
    };
    const auto penalised = [&](const SimilarPhoto& p) { return weighed.overlays.at(p.path) > 1; };
    // The scores as far against the keeper as careful judging may move them.
    auto moved = bestFirst;
    moved.front().score -= closeScores;
    if (inDoubt(moved.front()) && !penalised(moved.front())) moved.front().score -= float(overlayPenalty);
    for (auto other = moved.begin() + 1; other != moved.end(); ++other)
        if (inDoubt(*other) && penalised(*other)) other->score += float(overlayPenalty);
    std::set<std::string> found;
    for (const auto& p : SimilarPhotoFinder::bestFirst(std::move(moved), weighed.details, downloads)) {
        found.insert(p.path);
        if (p.path == bestFirst.front().path) break;
    }
    return found;
}

Weighed weigh(std::vector<SimilarPhoto>& photos, const std::vector<Judged>& judged) {
    const auto looks = looksOf(judged);
    const auto median = medianLook(looks);
    const auto apart = distancesTo(median, looks);
    // Sharpness counts only where the whole group agrees in shape: crisp marks laid over a soft
    // photo are a caption, not focus. Read in tones, a shot departs wherever its copies were
    // lightened the same way, and would lose the regions that show its focus.
    const auto shapes = shapesOf(looks, groupSpreadOf(looks));
    const auto departures = departuresOf(shapes, medianLook(shapes));
    const TileMask left = anyOf(departures);
    const double nearest = *std::ranges::min_element(apart);
    Weighed weighed;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const double overlay = weighed.overlays[photos[i].path] = overlayReading(i, departures[i], judged);
        const double score = SimilarPhotoFinder::scoreOver(judged[i].rating, left) -
                             apartWeight * (apart[i] - nearest) - qualityPenalty(judged, i) -
                             (overlay > 1 ? overlayPenalty : 0.0);
        photos[i].score = float(std::round(score / scoreStep) * scoreStep);
    }
    // The windows of the detail comparison keep clear of every departure, in tone too.
    weighed.details = details(photos, judged, anyOf(departuresOf(looks, median)));
    return weighed;
}

} // namespace tidra::SimilarPhotoKeeper
