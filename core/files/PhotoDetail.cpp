#include "files/PhotoDetail.h"

#include "files/ImageLibraries.h"
#include "files/PhotoThumbnail.h"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tidra::PhotoDetail {
namespace {

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

Image step(const Image& in, const std::function<int(VipsImage*, VipsImage**)>& operation) {
    if (!in) return nullptr;
    VipsImage* out = nullptr;
    if (operation(in.get(), &out) != 0) return nullptr;
    return Image(out);
}

// The spread of the Laplacian is taken in tiles of this side, and the busier tiles speak for
// the picture: sky and shadow hold no detail at any resolution.
constexpr int tile = 32;

// The photo as grey floats at full resolution, read top to bottom once, so that decoding
// stops below the last row asked for.
Image grey(const std::string& path) {
    if (PhotoThumbnail::isRawName(path)) return nullptr;
    Image image(vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    image = step(image, [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_B_W, nullptr);
    });
    image = step(image, [](VipsImage* in, VipsImage** out) { return vips_extract_band(in, out, 0, nullptr); });
    return step(image, [](VipsImage* in, VipsImage** out) { return vips_cast_float(in, out, nullptr); });
}

// The evaluated result of one more operation on a held image.
Image held(const Image& in, const std::function<int(VipsImage*, VipsImage**)>& operation) {
    const Image lazy = step(in, operation);
    return lazy ? Image(vips_image_copy_memory(lazy.get())) : nullptr;
}

// `side` square of the picture at `place` (decoding stops below it), held in memory; nothing
// when the picture is smaller.
Image window(const Image& image, int side, JpegWindow::Place place) {
    if (!image || side < 2 * tile || side > image->Xsize || side > image->Ysize) return nullptr;
    return held(image, [&](VipsImage* in, VipsImage** out) {
        return vips_crop(in, out, int(place.x * (in->Xsize - side)), int(place.y * (in->Ysize - side)), side, side,
                         nullptr);
    });
}

// The place in the stored picture of `upright`, a place in the picture turned upright by the
// EXIF orientation of `path`.
JpegWindow::Place stored(const std::string& path, JpegWindow::Place upright) {
    const Image header(vips_image_new_from_file(path.c_str(), nullptr));
    int orientation = 1;
    if (!header || vips_image_get_int(header.get(), VIPS_META_ORIENTATION, &orientation) != 0) orientation = 1;
    const double u = std::clamp(upright.x, 0.0, 1.0), v = std::clamp(upright.y, 0.0, 1.0);
    switch (orientation) {
    case 2: return {1 - u, v};
    case 3: return {1 - u, 1 - v};
    case 4: return {u, 1 - v};
    case 5: return {v, u};
    case 6: return {v, 1 - u};
    case 7: return {1 - v, 1 - u};
    case 8: return {1 - v, u};
    default: return {u, v};
    }
}

// The grey level the library's black-and-white conversion gives an sRGB pixel: its luminance
// in linear light (weights 0.2, 0.7, 0.1), encoded back as 8-bit sRGB. Tabled once from the
// library's own conversions, as calling them for each pixel of a window cost more than decoding
// it; the table and the library differ by a level on a few pixels in a million.
class GreyLevels {
public:
    GreyLevels() {
        for (int v = 0; v < 256; ++v) {
            float r = 0, g = 0, b = 0;
            vips_col_sRGB2scRGB_8(v, v, v, &r, &g, &b);
            linear[v] = r;
        }
        // The least luminance that reaches each level, found by halving.
        for (int level = 1; level < 256; ++level) {
            float low = 0, high = 1.5f;
            for (int step = 0; step < 40; ++step) {
                const float middle = (low + high) / 2;
                int reached = 0, unclipped = 0;
                vips_col_scRGB2BW_8(middle, middle, middle, &reached, &unclipped);
                (reached >= level ? high : low) = middle;
            }
            starts[level - 1] = high;
        }
        for (int b = 0; b < buckets; ++b)
            firsts[std::size_t(b)] = std::uint8_t(std::upper_bound(starts.begin(), starts.end(), float(b) / buckets) -
                                                  starts.begin());
    }
    // The levels whose start lies at or below the luminance: found from its bucket's first (a
    // bucket lower, as the product may round up to the next), as halving for each pixel cost as
    // much as decoding it.
    float of(const std::uint8_t* rgb) const {
        const float y = 0.2f * linear[rgb[0]] + 0.7f * linear[rgb[1]] + 0.1f * linear[rgb[2]];
        std::size_t level = firsts[std::size_t(std::clamp(int(y * buckets) - 1, 0, buckets - 1))];
        while (level < starts.size() && starts[level] <= y) ++level;
        return float(level);
    }

private:
    static constexpr int buckets = 4096;
    std::array<float, 256> linear{};
    std::array<float, 255> starts{};
    std::array<std::uint8_t, buckets> firsts{};
};

const GreyLevels& greyLevels() {
    static const GreyLevels levels;
    return levels;
}

// A held grey image `side` pixels square, its values not yet written.
Image squareOf(int side) {
    Image grey(vips_image_new_memory());
    vips_image_init_fields(grey.get(), side, side, 1, VIPS_FORMAT_FLOAT, VIPS_CODING_NONE,
                           VIPS_INTERPRETATION_B_W, 1.0, 1.0);
    return vips_image_write_prepare(grey.get()) == 0 ? std::move(grey) : nullptr;
}

float* rowOf(const Image& image, int y) { return static_cast<float*>(static_cast<void*>(VIPS_IMAGE_ADDR(image.get(), 0, y))); }

// A JPEG's window read straight from the file into a held image, in the grey the library
// path gives.
Image jpegWindow(const std::string& path, int side, JpegWindow::Place place) {
    Image grey = squareOf(side);
    if (!grey) return nullptr;
    const GreyLevels& levels = greyLevels();
    const bool read = JpegWindow::read(path, side, [&](int y, const std::uint8_t* rgb) {
        float* values = rowOf(grey, y);
        for (int x = 0; x < side; ++x, rgb += 3) values[x] = levels.of(rgb);
    }, place);
    return read ? std::move(grey) : nullptr;
}

// The pixels of a held one-band float image.
const float* valuesOf(VipsImage* band) {
    return static_cast<const float*>(static_cast<const void*>(VIPS_IMAGE_ADDR(band, 0, 0)));
}

// The Laplacian at one pixel, the edge repeated outward. Worked out here rather than by a
// library convolution: a window is small, and each library run would wake a pool of threads.
double laplacian(const float* values, int w, int h, int x, int y) {
    // Inside the edge no value is repeated: read straight, in the same order, for the same sum.
    if (x > 0 && y > 0 && x < w - 1 && y < h - 1) {
        const float* here = values + std::size_t(y) * std::size_t(w) + std::size_t(x);
        return double(here[-1]) + double(here[1]) + double(here[-w]) + double(here[w]) - 4 * double(here[0]);
    }
    const auto at = [&](int u, int v) {
        return double(values[std::size_t(std::clamp(v, 0, h - 1)) * w + std::clamp(u, 0, w - 1)]);
    };
    return at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) - 4 * at(x, y);
}

// The spread of a held window's Laplacian in its busier tiles: the third quartile of theirs.
std::optional<double> detailOf(const Image& picture) {
    if (!picture) return std::nullopt;
    const float* values = valuesOf(picture.get());
    const int w = picture->Xsize, h = picture->Ysize;
    std::vector<double> spreads;
    for (int ty = 0; ty + tile <= h; ty += tile)
        for (int tx = 0; tx + tile <= w; tx += tile) {
            double sum = 0, squares = 0;
            for (int y = ty; y < ty + tile; ++y)
                for (int x = tx; x < tx + tile; ++x) {
                    const double v = laplacian(values, w, h, x, y);
                    sum += v;
                    squares += v * v;
                }
            const double n = tile * tile, mean = sum / n;
            spreads.push_back(std::sqrt(std::max(0.0, squares / n - mean * mean)));
        }
    if (spreads.empty()) return std::nullopt;
    std::ranges::sort(spreads);
    return spreads[spreads.size() * 3 / 4];
}

// The place in the stored picture of a place in the upright one; the middle needs no header.
JpegWindow::Place storedUnlessMiddle(const std::string& path, JpegWindow::Place upright) {
    return upright.x != 0.5 || upright.y != 0.5 ? stored(path, upright) : upright;
}

} // namespace

struct Window::Held {
    Image grey;
    std::mutex guard;
    std::map<int, std::optional<double>> details;
};

Window::Window(VipsImage* grey) : held_(std::make_shared<Held>()) { held_->grey.reset(grey); }

std::optional<Window> Window::of(const std::string& path, int side, JpegWindow::Place place) {
    ImageLibraries::start();
    return ofStored(path, side, storedUnlessMiddle(path, place));
}

std::optional<Window> Window::ofStored(const std::string& path, int side, JpegWindow::Place place) {
    Image seen = side < 2 * tile ? nullptr : jpegWindow(path, side, place);
    if (!seen) seen = window(grey(path), side, place);
    vips_error_clear();
    if (!seen) return std::nullopt;
    return Window(seen.release());
}

int Window::side() const { return held_->grey->Xsize; }

double Window::contrast() const {
    const float* values = valuesOf(held_->grey.get());
    const std::size_t n = std::size_t(held_->grey->Xsize) * held_->grey->Ysize;
    double sum = 0, squares = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += values[i];
        squares += double(values[i]) * values[i];
    }
    const double mean = sum / double(n);
    return std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
}

// The keeper asks a smaller photo's window at the side of every larger photo it is compared
// with, and the copies of a shot mostly share their size; the library's resampling of a window
// cost more than decoding it.
std::optional<double> Window::detailAt(int side) const {
    const std::lock_guard lock(held_->guard);
    const auto [known, added] = held_->details.try_emplace(side);
    if (added) known->second = measuredAt(side);
    return known->second;
}

std::optional<double> Window::measuredAt(int side) const {
    const Image own(VIPS_IMAGE(g_object_ref(held_->grey.get())));
    if (side == own->Xsize) return detailOf(own);
    const auto detail = detailOf(held(own, [&](VipsImage* in, VipsImage** out) {
        return vips_resize(in, out, double(side) / in->Xsize, "vscale", double(side) / in->Ysize, nullptr);
    }));
    vips_error_clear();
    return detail;
}

Windows::Windows(std::string path, std::vector<Square> squares)
    : path_(std::move(path)), squares_(std::move(squares)), areas_(squares_.size()) {
    ImageLibraries::start();
    for (auto& square : squares_) square.place = storedUnlessMiddle(path_, square.place);
}

// Reads the squares from `first` on in one pass: as many as were read before it (one at
// first), as the comparisons asking for them may stop at any of them.
void Windows::read(std::size_t first) {
    first_ = first;
    end_ = std::min(squares_.size(), first + std::max<std::size_t>(1, first));
    areas_.assign(squares_.size(), std::nullopt);
    grey_ = {};
    const GreyLevels& levels = greyLevels();
    std::vector<std::pair<int, int>> spans;
    const bool read = JpegWindow::readArea(path_, [&](int width, int height) { return cover(width, height); },
                                           [&](int y, const std::uint8_t* rgb) {
        std::uint8_t* values = grey_.data() + std::size_t(y) * std::size_t(held_.width);
        // Only the pixels of the squares are turned grey, each once: those between them are
        // never cut.
        spans.clear();
        for (const auto& area : areas_)
            if (area && y >= area->top - held_.top && y < area->top - held_.top + area->height)
                spans.emplace_back(area->left - held_.left, area->left - held_.left + area->width);
        std::ranges::sort(spans);
        int done = 0;
        for (const auto& [from, to] : spans) {
            for (int x = std::max(from, done); x < to; ++x) values[x] = std::uint8_t(levels.of(rgb + std::size_t(x) * 3));
            done = std::max(done, to);
        }
    });
    // A photo the one pass cannot read has each window read on its own, as the library reads it.
    if (!read) {
        areas_.assign(areas_.size(), std::nullopt);
        grey_ = {};
    }
    vips_error_clear();
}

// The least area holding the squares of this pass, and where each lies in the picture.
std::optional<JpegWindow::Area> Windows::cover(int width, int height) {
    int left = width, top = height, right = 0, bottom = 0;
    for (std::size_t i = first_; i < end_; ++i) {
        if (squares_[i].side < 2 * tile) continue;
        areas_[i] = JpegWindow::areaOf(width, height, squares_[i].side, squares_[i].place);
        if (!areas_[i]) continue;
        left = std::min(left, areas_[i]->left);
        top = std::min(top, areas_[i]->top);
        right = std::max(right, areas_[i]->left + areas_[i]->width);
        bottom = std::max(bottom, areas_[i]->top + areas_[i]->height);
    }
    if (right <= left || bottom <= top) return std::nullopt;
    held_ = {left, top, right - left, bottom - top};
    grey_.resize(std::size_t(held_.width) * std::size_t(held_.height));
    return held_;
}

std::optional<Window> Windows::at(std::size_t index) {
    const Square& square = squares_.at(index);
    if (index >= end_) read(index);
    const auto& area = areas_[index];
    if (!area) return Window::ofStored(path_, square.side, square.place);
    Image grey = squareOf(square.side);
    if (!grey) return std::nullopt;
    for (int y = 0; y < square.side; ++y) {
        const std::uint8_t* values =
            grey_.data() + std::size_t(area->top - held_.top + y) * std::size_t(held_.width) + (area->left - held_.left);
        std::copy_n(values, square.side, rowOf(grey, y));
    }
    return Window(grey.release());
}

} // namespace tidra::PhotoDetail
