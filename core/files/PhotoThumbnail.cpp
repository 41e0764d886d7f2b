#include "files/PhotoThumbnail.h"

#include "files/FileExtension.h"
#include "files/ImageLibraries.h"
#include "files/JpegRows.h"
#include "files/LanczosReducer.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>

namespace tidra::PhotoThumbnail {
namespace {

struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// Runs one libvips operation that writes its output image; the input is released either way.
Image step(Image in, const std::function<int(VipsImage*, VipsImage**)>& operation) {
    if (!in) return nullptr;
    VipsImage* out = nullptr;
    if (operation(in.get(), &out) != 0) return nullptr;
    return Image(out);
}

Image toRgb8(Image image) {
    if (image && vips_image_hasalpha(image.get())) {
        image = step(std::move(image), [](VipsImage* in, VipsImage** out) {
            VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
            const int status = vips_flatten(in, out, "background", white, nullptr);
            vips_area_unref(VIPS_AREA(white));
            return status;
        });
    }
    image = step(std::move(image), [](VipsImage* in, VipsImage** out) {
        return vips_colourspace(in, out, VIPS_INTERPRETATION_sRGB, nullptr);
    });
    image = step(std::move(image), [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); });
    if (image && image->Bands > 3)
        image = step(std::move(image), [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, "n", 3, nullptr);
        });
    return image && image->Bands == 3 ? std::move(image) : nullptr;
}

std::optional<Thumbnail> toThumbnail(Image decoded) {
    Image image = toRgb8(std::move(decoded));
    if (!image) return std::nullopt;
    std::size_t size = 0;
    void* pixels = vips_image_write_to_memory(image.get(), &size);
    if (!pixels) return std::nullopt;
    Thumbnail thumbnail{image->Xsize, image->Ysize, {}, std::nullopt};
    const std::size_t expected = std::size_t(thumbnail.width) * std::size_t(thumbnail.height) * 3;
    if (size == expected) {
        const auto* bytes = static_cast<const std::uint8_t*>(pixels);
        thumbnail.rgb.assign(bytes, bytes + size);
    }
    g_free(pixels);
    if (thumbnail.rgb.empty()) return std::nullopt;
    return thumbnail;
}

std::optional<Thumbnail> finish(Image decoded) {
    auto thumbnail = toThumbnail(std::move(decoded));
    // The error text is of no use to anyone and would only pile up.
    if (!thumbnail) vips_error_clear();
    return thumbnail;
}

int rawOrientation(const Exiv2::ExifData& exif) {
    auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    const long value = it == exif.end() ? 1 : it->toLong();
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

std::optional<Thumbnail> fromRawPreview(const std::string& path, int side) {
    try {
        auto raw = Exiv2::ImageFactory::open(path);
        if (!raw.get()) return std::nullopt;
        raw->readMetadata();
        Exiv2::PreviewManager previews(*raw);
        const auto list = previews.getPreviewProperties();
        if (list.empty()) return std::nullopt;
        // The list runs from the smallest preview to the largest.
        const Exiv2::PreviewImage preview = previews.getPreviewImage(list.back());
        VipsImage* out = nullptr;
        if (vips_thumbnail_buffer(const_cast<Exiv2::byte*>(preview.pData()), preview.size(), &out,
                                  side, "size", VIPS_SIZE_DOWN, nullptr) != 0) {
            vips_error_clear();
            return std::nullopt;
        }
        Image image(out);
        vips_image_set_int(image.get(), VIPS_META_ORIENTATION, rawOrientation(raw->exifData()));
        image = step(std::move(image), [](VipsImage* in, VipsImage** rotated) { return vips_autorot(in, rotated, nullptr); });
        // Decoding happens here, while the preview's bytes are still alive.
        return finish(std::move(image));
    } catch (...) {
        return std::nullopt;
    }
}

// Where output pixel (x, y) of a picture turned upright by `orientation` lies in the stored
// picture of `width` by `height`, as libvips' autorot turns it.
std::pair<int, int> storedAt(int x, int y, int width, int height, int orientation) {
    switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {y, height - 1 - x};
    case 7: return {width - 1 - y, height - 1 - x};
    case 8: return {width - 1 - y, x};
    default: return {x, y};
    }
}

// The reduced picture as a thumbnail: turned upright and grey spread over three bands in one
// pass, the copy either needs.
Thumbnail upright(std::vector<std::uint8_t> pixels, int width, int height, int bands, int orientation) {
    // Colour already upright, as most photos are, is the thumbnail itself.
    if (bands == 3 && orientation == 1) return {width, height, std::move(pixels), std::nullopt};
    const bool turned = orientation >= 5;
    Thumbnail t{turned ? height : width, turned ? width : height, {}, std::nullopt};
    t.rgb.resize(std::size_t(t.width) * std::size_t(t.height) * 3);
    std::uint8_t* out = t.rgb.data();
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x, out += 3) {
            const auto [sx, sy] = storedAt(x, y, width, height, orientation);
            const std::uint8_t* in = pixels.data() + (std::size_t(sy) * std::size_t(width) + std::size_t(sx)) * std::size_t(bands);
            out[0] = in[0];
            out[1] = in[bands == 3 ? 1 : 0];
            out[2] = in[bands == 3 ? 2 : 0];
        }
    return t;
}

// A thumbnail reduced from the rows of a JPEG as they are decoded.
class Reduced {
public:
    Reduced(int side, Reduction reduction) : side_(side), reduction_(reduction) {}

    int shrinkFor(const JpegRows::Header& header) {
        storedWidth_ = header.width;
        storedHeight_ = header.height;
        return shrink_ = PhotoThumbnail::shrinkFor(std::max(storedWidth_, storedHeight_), side_, reduction_);
    }
    bool start(const JpegRows::Size& size) {
        // libjpeg rounds a scaled side up, libvips down: the last, partial pixel is left out.
        const int width = std::min(size.width, storedWidth_ / shrink_);
        const int height = std::min(size.height, storedHeight_ / shrink_);
        if (width < 1 || height < 1) return false;
        const double factor = double(std::max(width, height)) / side_;
        bands_ = size.bands;
        reducer_.emplace(width, height, size.bands, factor, factor);
        return true;
    }
    void add(const std::uint8_t* row) { reducer_->add(row); }
    Thumbnail take(int orientation, std::optional<int> quality) {
        auto made = upright(reducer_->take(), reducer_->reducedWidth(), reducer_->reducedHeight(), bands_, orientation);
        made.quality = quality;
        return made;
    }

private:
    int side_;
    Reduction reduction_;
    int storedWidth_ = 0, storedHeight_ = 0, shrink_ = 1, bands_ = 0;
    std::optional<LanczosReducer> reducer_;
};

struct FromJpeg {
    std::optional<Thumbnail> thumbnail;
    // The larger one of a pair, from the same decoding, where it was asked for.
    std::optional<Thumbnail> larger;
    // The photo's properties were read and refused: no other decoder is to try it.
    bool refused = false;
};

// A JPEG decoded by libjpeg at a reduced scale a row at a time, each row resampled as it comes
// with libvips' default filter, then turned upright: the library's own resampling (without its
// vector path, see ImageLibraries) cost three times the decoding, and its whole decoded picture
// as much again in page faults and copies; its header and EXIF are read from the same opening.
// No thumbnail for what libjpeg does not turn into RGB or grey (CMYK), which the library then
// reduces. Where `larger` is given, the decoding is at the larger thumbnail's scale, and the
// other thumbnail is made from the same decoding where the file allows it, else from a decoding
// of its own.
struct Larger {
    int side;
    Reduction reduction;
};
FromJpeg reducedJpeg(const std::string& path, int side, Reduction reduction, const Wanted& wanted,
                     std::optional<Larger> larger = std::nullopt) {
    FromJpeg result;
    int orientation = 1;
    std::optional<int> quality;
    Reduced asked(side, reduction),
        big(larger ? larger->side : side, larger ? larger->reduction : Reduction::careful);
    Reduced& decoded = larger ? big : asked;
    const JpegRows::Scale scale = [&](const JpegRows::Header& header) -> std::optional<int> {
        const auto properties = PhotoProperties::ofJpeg(header.width, header.height, header.exif);
        if (wanted && (!properties || !wanted(*properties))) {
            result.refused = true;
            return std::nullopt;
        }
        if (properties) orientation = properties->orientation;
        quality = header.quality;
        return decoded.shrinkFor(header);
    };
    const JpegRows::Smaller beside{[&](const JpegRows::Header& header) -> std::optional<int> { return asked.shrinkFor(header); },
                                   [&](const JpegRows::Size& size) { return asked.start(size); },
                                   [&](const std::uint8_t* row) { asked.add(row); }};
    bool besideRead = false;
    const bool read = JpegRows::read(
        path, scale, [&](const JpegRows::Size& size) { return decoded.start(size); },
        [&](const std::uint8_t* row) { decoded.add(row); }, larger ? &beside : nullptr, besideRead);
    if (!read) return result;
    if (!larger) {
        result.thumbnail = asked.take(orientation, quality);
        return result;
    }
    result.larger = big.take(orientation, quality);
    result.thumbnail = besideRead ? asked.take(orientation, quality) : reducedJpeg(path, side, reduction, {}).thumbnail;
    return result;
}

std::optional<Thumbnail> fromLibrary(const std::string& path, int side) {
    if (isRawName(path)) return fromRawPreview(path, side);
    VipsImage* out = nullptr;
    if (vips_thumbnail(path.c_str(), &out, side, "size", VIPS_SIZE_DOWN, nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    return finish(Image(out));
}

} // namespace

// libvips' own thumbnail leaves at least a factor of two to its filter, which evens out the
// decoder's block shrink, so that detail compares across photos of any size; the careful one
// does the same. The frugal one leaves its filter no less than the side itself (libvips rounds a
// scaled side down, as Reduced does). The quick one decodes at the smallest scale that covers
// the side: libjpeg's scaled decoding already filters, in the frequency domain, and a 12 MP photo
// is decoded at 1/8, not 1/4.
int shrinkFor(int longer, int side, Reduction reduction) {
    const auto leaves = [&](int shrink) {
        switch (reduction) {
        case Reduction::careful: return longer / shrink >= 2 * side;
        case Reduction::frugal: return longer / shrink >= side;
        case Reduction::quick: break;
        }
        return (longer + shrink - 1) / shrink >= side;
    };
    int shrink = 8;
    while (shrink > 1 && !leaves(shrink)) shrink /= 2;
    return shrink;
}

bool reducesAlike(int longer, int side, Reduction a, Reduction b) {
    return shrinkFor(longer, side, a) == shrinkFor(longer, side, b);
}

bool isRawName(const std::string& name) {
    static const std::set<std::string> raws = {"dng", "cr2", "cr3", "nef", "arw", "raf", "orf", "rw2"};
    return raws.contains(FileExtension::lowered(name));
}

std::optional<Thumbnail> make(const std::string& path, int side, Reduction reduction, const Wanted& wanted) {
    ImageLibraries::start();
    side = std::clamp(side, 1, maximumSide);
    if (!isRawName(path)) {
        // Any other file fails at the JPEG header, and is left to the library.
        auto jpeg = reducedJpeg(path, side, reduction, wanted);
        if (jpeg.thumbnail || jpeg.refused) return std::move(jpeg.thumbnail);
    }
    if (wanted) {
        const auto properties = PhotoProperties::read(path);
        if (!properties || !wanted(*properties)) return std::nullopt;
    }
    return fromLibrary(path, side);
}

std::optional<Pair> makePair(const std::string& path, int side, int largerSide, Reduction larger,
                             const Wanted& wanted) {
    ImageLibraries::start();
    side = std::clamp(side, 1, maximumSide);
    largerSide = std::clamp(largerSide, 1, maximumSide);
    if (!isRawName(path)) {
        auto jpeg = reducedJpeg(path, side, Reduction::quick, wanted, Larger{largerSide, larger});
        if (jpeg.refused) return std::nullopt;
        if (jpeg.thumbnail) return Pair{std::move(*jpeg.thumbnail), std::move(jpeg.larger)};
    }
    auto quick = make(path, side, Reduction::quick, wanted);
    if (!quick) return std::nullopt;
    return Pair{std::move(*quick), std::nullopt};
}

} // namespace tidra::PhotoThumbnail
