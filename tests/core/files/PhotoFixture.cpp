/*
 * Builds synthetic test photographs with libvips and stamps EXIF tags on them with Exiv2. Each
 * content generator composes Perlin noise, blurs, crops and drawn rectangles into an image held by
 * the Image smart pointer. apply then layers a Variant's edits on top in a fixed order, and draw
 * saves the result and writes its EXIF. The public write, resave and shoot functions start the
 * image libraries and build a text key from every input plus maker(). They hand that key, the
 * target path and a drawing callback to MadeFiles::put. The static_asserts tie the key builders to
 * the sizes of Exif and Variant.
 */
#include "core/files/PhotoFixture.h"
#include "files/ImageLibraries.h"
#include "support/MadeFiles.h"
#include "PhotoFixtureSource.h"

#include <exiv2/exiv2.hpp>
#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace tidra::test::PhotoFixture {
namespace {

// Deleter for the unique_ptr: it drops the GObject reference a vips call returned, so every
// intermediate image is released when its Image goes out of scope or is reassigned.
struct Unref {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, Unref>;

// Takes the output by address: it is read only after the operation has filled it in.
Image check(int status, VipsImage** out) {
    // A non-zero status or a null output both throw runtime_error carrying the vips error text;
    // ownership of *out is taken only when neither happens.
    if (status != 0 || !*out) throw std::runtime_error(std::string("vips: ") + vips_error_buffer());
    return Image(*out);
}

// One band of uchar noise, fixed by its size, cell size and seed, which is what lets the same
// arguments draw the same picture again.
Image perlin(int width, int height, int cellSize, int seed) {
    VipsImage* out = nullptr;
    return check(vips_perlin(&out, width, height, "cell_size", cellSize, "uchar", TRUE, "seed", seed, nullptr), &out);
}

// Random colour fields with large shapes, like a landscape, and fine texture on top, so that a
// softened copy loses detail; nothing alike between seeds.
Image scene(int width, int height, int seed) {
    Image bands[3];
    for (int b = 0; b < 3; ++b) {
        // Each band gets seeds of its own, seed*3+b for the shapes and 1000 more for the texture:
        // seed 3, band 1 uses 10 and 1010, so the bands differ.
        Image shapes = perlin(width, height, std::max(width, height) / 4, seed * 3 + b);
        Image texture = perlin(width, height, 4, seed * 3 + b + 1000);
        VipsImage* out = nullptr;
        Image sum = check(vips_add(shapes.get(), texture.get(), &out, nullptr), &out);
        // The add widens the format so sums can reach 510; halving brings them back into uchar
        // range, e.g. 200+100=300 becomes 150.
        bands[b] = check(vips_linear1(sum.get(), &out, 0.5, 0.0, "uchar", TRUE, nullptr), &out);
    }
    // The bands array keeps the three images alive until return, so these raw pointers stay valid
    // through the join.
    VipsImage* in[3] = {bands[0].get(), bands[1].get(), bands[2].get()};
    VipsImage* out = nullptr;
    Image joined = check(vips_bandjoin(in, &out, 3, nullptr), &out);
    // Tags the joined bands as sRGB so that later colour operations and savers treat the image as
    // colour.
    return check(vips_copy(joined.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), &out);
}

// The scene as a lens out of focus gives it: hardly any of its fine texture is left.
Image soft(int width, int height, int seed) {
    Image sharp = scene(width, height, seed);
    VipsImage* out = nullptr;
    // The blur grows with the width: a 1200-pixel scene is blurred with sigma 3.
    return check(vips_gaussblur(sharp.get(), &out, width / 400.0, nullptr), &out);
}

// Broad fields of strong colour, like a sunset over a meadow: what a greyscale copy loses.
Image vivid(int width, int height, int seed) {
    Image bands[3];
    for (int b = 0; b < 3; ++b) {
        // A cell size of half the longer side gives only a few broad fields per band.
        Image fields = perlin(width, height, std::max(width, height) / 2, seed * 3 + b);
        VipsImage* out = nullptr;
        // Stretched so that the bands part ways: each cell has a colour of its own.
        bands[b] = check(vips_linear1(fields.get(), &out, 2.0, -128.0, "uchar", TRUE, nullptr), &out);
    }
    // One texture, seeded from seed+1000, is shared by all three bands, unlike in scene.
    Image texture = perlin(width, height, 4, seed + 1000);
    VipsImage* in[3] = {bands[0].get(), bands[1].get(), bands[2].get()};
    VipsImage* out = nullptr;
    Image joined = check(vips_bandjoin(in, &out, 3, nullptr), &out);
    Image textured = check(vips_add(joined.get(), texture.get(), &out, nullptr), &out);
    // Scaling by 0.8 pulls down the sum of fields and texture; the uchar option brings what is
    // left above 255 back into range.
    Image scaled = check(vips_linear1(textured.get(), &out, 0.8, 0.0, "uchar", TRUE, nullptr), &out);
    return check(vips_copy(scaled.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), &out);
}

// Black lines of "text" on white: a photographed page.
Image page(int width, int height, int seed) {
    VipsImage* out = nullptr;
    Image white = check(vips_black(&out, width, height, "bands", 3, nullptr), &out);
    // Adding 255 to the black canvas gives a uniformly white page.
    white = check(vips_linear1(white.get(), &out, 1.0, 255.0, "uchar", TRUE, nullptr), &out);
    Image drawn = check(vips_copy(white.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), &out);
    double black[3] = {0, 0, 0};
    // Rows every 24 pixels across the middle 80% of the height, with 8x12 marks every 14 pixels;
    // the start shifts by (seed+y)%7, so for seed 3 and a 1200x900 page the first row is at y 90
    // and begins at x 122.
    for (int y = height / 10; y < height * 9 / 10; y += 24)
        for (int x = width / 10 + (seed + y) % 7; x < width * 9 / 10; x += 14)
            if (vips_draw_rect(drawn.get(), black, 3, x, y, 8, 12, "fill", TRUE, nullptr) != 0)
                throw std::runtime_error("vips_draw_rect");
    return drawn;
}

Image blurred(const Image& image, double sigma) {
    VipsImage* out = nullptr;
    return check(vips_gaussblur(image.get(), &out, sigma, nullptr), &out);
}

// The scene seen through fog: pale, of low contrast, its texture half gone.
Image fog(int width, int height, int seed) {
    // For a 1200-pixel width the haze blur has sigma 1.5.
    Image hazy = blurred(scene(width, height, seed), width / 800.0);
    VipsImage* out = nullptr;
    // Maps 0..255 onto 130..244.75, which makes the picture pale and low in contrast.
    return check(vips_linear1(hazy.get(), &out, 0.45, 130.0, "uchar", TRUE, nullptr), &out);
}

// A sky: broad blue gradients, faint clouds, and the sensor's faint grain.
Image sky(int width, int height, int seed) {
    Image bands[3];
    // Band b becomes clouds*gains[b]*0.5+offsets[b]; the last band has the largest gain and
    // offset, so blue dominates.
    const double gains[3] = {0.5, 0.7, 0.9}, offsets[3] = {60, 100, 150};
    // A single grain image with 2-pixel cells is shared by all bands.
    Image grain = perlin(width, height, 2, seed + 2000);
    for (int b = 0; b < 3; ++b) {
        Image clouds = perlin(width, height, std::max(width, height) / 3, seed * 3 + b);
        VipsImage* out = nullptr;
        Image lit = check(vips_linear1(clouds.get(), &out, gains[b] * 0.5, offsets[b], nullptr), &out);
        // Without the uchar option the result stays in a float format, so the grain spans about -5
        // to +5.2 and can darken as well as lighten.
        Image grained = check(vips_linear1(grain.get(), &out, 0.04, -5.0, nullptr), &out);
        Image sum = check(vips_add(lit.get(), grained.get(), &out, nullptr), &out);
        bands[b] = check(vips_cast_uchar(sum.get(), &out, nullptr), &out);
    }
    VipsImage* in[3] = {bands[0].get(), bands[1].get(), bands[2].get()};
    VipsImage* out = nullptr;
    Image joined = check(vips_bandjoin(in, &out, 3, nullptr), &out);
    return check(vips_copy(joined.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), &out);
}

// A shallow depth of field: a sharp band across the middle third, the rest well out of focus.
Image shallowFocus(int width, int height, int seed) {
    Image sharp = scene(width, height, seed);
    Image background = blurred(sharp, width / 250.0);
    VipsImage* out = nullptr;
    // The middle third is cut from the sharp scene and pasted back over the blurred copy: at 900
    // pixels high, rows 300 to 599 stay sharp.
    Image band = check(vips_crop(sharp.get(), &out, 0, height / 3, width, height / 3, nullptr), &out);
    return check(vips_insert(background.get(), band.get(), &out, 0, height / 3, nullptr), &out);
}

// A phone's noise reduction: the fine texture smeared into flat patches, the edges kept.
Image noiseReduced(int width, int height, int seed) {
    // A light blur followed by a 5x5 median flattens the fine texture while keeping strong edges.
    Image smeared = blurred(scene(width, height, seed), 1.2);
    VipsImage* out = nullptr;
    return check(vips_median(smeared.get(), &out, 5, nullptr), &out);
}

Image flat(int width, int height) {
    VipsImage* out = nullptr;
    Image black = check(vips_black(&out, width, height, "bands", 3, nullptr), &out);
    // Every pixel is 128 in every band, so the picture has no detail at all.
    Image grey = check(vips_linear1(black.get(), &out, 1.0, 128.0, "uchar", TRUE, nullptr), &out);
    return check(vips_copy(grey.get(), &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr), &out);
}

Image sepia(const Image& image) {
    // Each row of three weights gives one output band as a weighted sum of the three input bands;
    // the first row sums to 1.351, so a white pixel reaches about 344 in that band before the
    // cast.
    const double weights[] = {0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131};
    // Wrapping the matrix in Image releases it after the recombination.
    Image matrix(vips_image_new_matrix_from_array(3, 3, weights, 9));
    VipsImage* out = nullptr;
    Image toned = check(vips_recomb(image.get(), &out, matrix.get(), nullptr), &out);
    return check(vips_cast_uchar(toned.get(), &out, nullptr), &out);
}

// Glyph-sized marks, white edged in black, along the lower right corner.
Image watermark(Image image) {
    // The glyph size follows the height with a floor of 6: at 900 pixels high it is 22.
    const int w = image->Xsize, h = image->Ysize, glyph = std::max(6, h / 40);
    VipsImage* out = nullptr;
    Image drawn = check(vips_copy(image.get(), &out, nullptr), &out);
    // vips_draw_rect paints in place, so the pixels are first copied into memory; the caller's
    // image pixels are not drawn on.
    drawn = Image(vips_image_copy_memory(drawn.get()));
    double black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
    for (int i = 0; i < 14; ++i) {
        // Fourteen marks start at two thirds of the width, 1.5 glyphs apart, each raised by a
        // quarter glyph per step of i%3 so the row is uneven.
        const int x = w - w / 3 + i * glyph * 3 / 2, y = h - 2 * glyph - (i % 3) * glyph / 4;
        // A black rectangle one pixel larger on every side, with the white one drawn inside it,
        // leaves a black edge round each mark.
        if (vips_draw_rect(drawn.get(), black, 3, x - 1, y - 1, glyph + 2, 2 * glyph / 3 + 2, "fill", TRUE, nullptr) ||
            vips_draw_rect(drawn.get(), white, 3, x, y, glyph, 2 * glyph / 3, "fill", TRUE, nullptr))
            throw std::runtime_error("vips_draw_rect");
    }
    return drawn;
}

// The same noise added to every band, as a sensor's grain mostly is.
Image grained(const Image& image, double sigma) {
    VipsImage* out = nullptr;
    // Single-band noise with a fixed seed of 1, so the same image always gets the same grain; the
    // add spreads it over every band.
    Image noise = check(
        vips_gaussnoise(&out, image->Xsize, image->Ysize, "sigma", sigma, "mean", 0.0, "seed", 1, nullptr), &out);
    Image sum = check(vips_add(image.get(), noise.get(), &out, nullptr), &out);
    Image cast = check(vips_cast_uchar(sum.get(), &out, nullptr), &out);
    // Carries the input's interpretation over to the result.
    return check(vips_copy(cast.get(), &out, "interpretation", image->Type, nullptr), &out);
}

// Edits run in a fixed order: grain, exposure and lift, contrast, sepia, watermark, greyscale,
// blur, rotation, crop, resize. Each is skipped at its neutral value, and width and height are
// taken before any of them.
Image apply(Image image, const Variant& v) {
    VipsImage* out = nullptr;
    const int width = image->Xsize, height = image->Ysize;
    if (v.grain > 0) image = grained(image, v.grain);
    if (v.exposure != 1.0 || v.lift != 0.0)
        image = check(vips_linear1(image.get(), &out, v.exposure, v.lift, "uchar", TRUE, nullptr), &out);
    // The offset 128*(1-c) keeps 128 fixed: with c=1.5, 200 becomes 300-64=236 and 128 stays 128.
    if (v.contrast != 1.0)
        image = check(vips_linear1(image.get(), &out, v.contrast, 128 * (1 - v.contrast), "uchar", TRUE, nullptr),
                      &out);
    if (v.sepia) image = sepia(image);
    if (v.watermark) image = watermark(std::move(image));
    // After this step the image has a single band.
    if (v.greyscale) image = check(vips_colourspace(image.get(), &out, VIPS_INTERPRETATION_B_W, nullptr), &out);
    if (v.blur > 0) image = check(vips_gaussblur(image.get(), &out, v.blur, nullptr), &out);
    if (v.angle != 0) {
        // Cut back inside the turned picture, as a camera turned by hand would frame it.
        const int margin = int(std::ceil(std::max(width, height) * std::sin(std::abs(v.angle) * M_PI / 180)));
        image = check(vips_rotate(image.get(), &out, v.angle, nullptr), &out);
        // The rotation enlarges the canvas, so the offsets first re-centre on the original size
        // and then move in by the margin; the result is width-2*margin by height-2*margin.
        image = check(vips_crop(image.get(), &out, (image->Xsize - width) / 2 + margin,
                                (image->Ysize - height) / 2 + margin, width - 2 * margin, height - 2 * margin, nullptr),
                      &out);
    }
    if (v.crop > 0) {
        // The crop fraction is split between both sides: 0.1 on a 1200-pixel width removes 60
        // pixels from each side.
        const int dx = int(width * v.crop / 2), dy = int(height * v.crop / 2);
        image = check(vips_crop(image.get(), &out, dx, dy, width - 2 * dx, height - 2 * dy, nullptr), &out);
    }
    if (v.size != 1.0) image = check(vips_resize(image.get(), &out, v.size, nullptr), &out);
    return image;
}

// Parses text in Exiv2's numerator/denominator form into an unsigned rational.
Exiv2::URationalValue rational(const std::string& text) {
    Exiv2::URationalValue value;
    value.read(text);
    return value;
}

void writeExif(const std::string& path, const Exif& exif) {
    auto image = Exiv2::ImageFactory::open(path);
    // The existing metadata is read first so that tags already in the file survive the write; only
    // the fields that are set are changed.
    image->readMetadata();
    auto& data = image->exifData();
    if (exif.make) data["Exif.Image.Make"] = *exif.make;
    if (exif.model) data["Exif.Image.Model"] = *exif.model;
    if (exif.exposureTime) data["Exif.Photo.ExposureTime"] = rational(*exif.exposureTime);
    if (exif.fNumber) data["Exif.Photo.FNumber"] = rational(*exif.fNumber);
    // The charset prefix tells Exiv2 how to encode the comment.
    if (exif.userComment) data["Exif.Photo.UserComment"] = "charset=Ascii " + *exif.userComment;
    if (exif.dateTimeOriginal) data["Exif.Photo.DateTimeOriginal"] = *exif.dateTimeOriginal;
    // Stored as a 16-bit value, the type the orientation tag takes.
    if (exif.orientation) data["Exif.Image.Orientation"] = std::uint16_t(*exif.orientation);
    image->writeMetadata();
}

// Every field of the structs goes into the keys below: a new one must join them.
static_assert(sizeof(Exif) == 248, "a new Exif field must join keyOf");
// Compilation fails whenever either struct changes size, which is the point at which keyOf must be
// updated.
static_assert(sizeof(Variant) == 88, "a new Variant field must join keyOf");

// Exact, so that no two numbers share a key.
std::string keyOf(double value) {
    char text[32];
    // Hexadecimal float output round-trips exactly, so 0.1 and its nearest neighbours print
    // differently.
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

// The quotes keep a present empty string apart from a missing value, which prints as "-".
std::string keyOf(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "-"; }

std::string keyOf(const Exif& e) {
    return keyOf(e.make) + keyOf(e.model) + keyOf(e.exposureTime) + keyOf(e.fNumber) + keyOf(e.userComment) +
           keyOf(e.dateTimeOriginal) + (e.orientation ? std::to_string(*e.orientation) : "-");
}

std::string keyOf(const Variant& v) {
    return keyOf(v.exposure) + " " + keyOf(v.crop) + " " + keyOf(v.angle) + " " + std::to_string(v.quality) + " " +
           keyOf(v.blur) + " " + keyOf(v.lift) + " " + keyOf(v.size) + " " + std::to_string(v.greyscale) + " " +
           keyOf(v.contrast) + " " + std::to_string(v.sepia) + std::to_string(v.watermark) + " " + keyOf(v.grain);
}

// What makes every picture: this code and the libraries it calls.
std::string maker() {
    // Adding this file's source text and both library versions to the maker changes it whenever
    // any of them changes.
    return std::string(photoFixtureSource) + " vips " + vips_version_string() + " exiv2 " + Exiv2::versionString();
}

// The extension with a trailing space, such as ".jpg ", keeps the same inputs saved in different
// formats under different keys.
std::string formatOf(const std::string& path) { return std::filesystem::path(path).extension().string() + " "; }

void draw(const std::string& path, int width, int height, int seed, const Exif& exif, const Variant& variant,
          Content content) {
    // Any content value not listed falls through to the flat grey picture.
    Image image = content == Content::scene   ? scene(width, height, seed)
                  : content == Content::soft  ? soft(width, height, seed)
                  : content == Content::vivid ? vivid(width, height, seed)
                  : content == Content::page  ? page(width, height, seed)
                  : content == Content::fog   ? fog(width, height, seed)
                  : content == Content::sky   ? sky(width, height, seed)
                  : content == Content::shallowFocus ? shallowFocus(width, height, seed)
                  : content == Content::noiseReduced ? noiseReduced(width, height, seed)
                                              : flat(width, height);
    image = apply(std::move(image), variant);
    // Only .jpg targets get the quality option; other formats are saved with the library defaults.
    const std::string target = path.ends_with(".jpg") ? path + "[Q=" + std::to_string(variant.quality) + "]" : path;
    if (vips_image_write_to_file(image.get(), target.c_str(), nullptr) != 0)
        throw std::runtime_error(std::string("vips save: ") + vips_error_buffer());
    // Exiv2 is opened only when at least one field is set, so a picture with an empty Exif gets no
    // metadata pass.
    if (exif.make || exif.model || exif.exposureTime || exif.fNumber || exif.userComment || exif.dateTimeOriginal ||
        exif.orientation)
        writeExif(path, exif);
}

} // namespace

Exif camera() {
    // Only make and model are set; every other field stays empty.
    Exif exif;
    exif.make = "Fixture";
    exif.model = "Camera 1";
    return exif;
}

void write(const std::string& path, int width, int height, int seed, const Exif& exif, const Variant& variant,
           Content content) {
    ImageLibraries::start();
    const std::string key = formatOf(path) + "write " + std::to_string(width) + "x" + std::to_string(height) + " " +
                            std::to_string(seed) + " " + std::to_string(int(content)) + " " + keyOf(exif) + " " +
                            keyOf(variant);
    // The key joins format, size, seed, content number and the keys of exif and variant; the
    // callback captures by reference, so it may run only while put is running.
    MadeFiles::put(maker(), key, path, [&] { draw(path, width, height, seed, exif, variant, content); });
}

void resave(const std::string& from, const std::string& to, double size, int quality) {
    ImageLibraries::start();
    // The source enters the key through MadeFiles::contentKey rather than its path.
    const std::string key = formatOf(to) + "resave " + MadeFiles::contentKey(from) + " " + keyOf(size) + " " +
                            std::to_string(quality);
    MadeFiles::put(maker(), key, to, [&] {
        VipsImage* loaded = vips_image_new_from_file(from.c_str(), nullptr);
        // A failed load leaves loaded null, which check turns into a throw carrying the vips error
        // text.
        Image image = check(loaded ? 0 : -1, &loaded);
        VipsImage* out = nullptr;
        image = check(vips_resize(image.get(), &out, size, nullptr), &out);
        // The quality option is added whatever the target's extension.
        const std::string target = to + "[Q=" + std::to_string(quality) + "]";
        if (vips_image_write_to_file(image.get(), target.c_str(), nullptr) != 0)
            throw std::runtime_error(std::string("vips save: ") + vips_error_buffer());
    });
}

void shoot(const std::string& photograph, const std::string& path, double megapixels, double blur, const Exif& exif) {
    ImageLibraries::start();
    const std::string key = formatOf(path) + "shoot " + MadeFiles::contentKey(photograph) + " " + keyOf(megapixels) +
                            " " + keyOf(blur) + " " + keyOf(exif);
    MadeFiles::put(maker(), key, path, [&] {
        VipsImage* loaded = vips_image_new_from_file(photograph.c_str(), nullptr);
        Image image = check(loaded ? 0 : -1, &loaded);
        const double pixels = double(vips_image_get_width(image.get())) * vips_image_get_height(image.get());
        VipsImage* out = nullptr;
        // The factor sqrt(megapixels*1e6/pixels) is capped at 1, so pictures are shrunk but never
        // enlarged: a 12 MP source asked for 3 MP is halved on each side.
        image = check(vips_resize(image.get(), &out, std::min(1.0, std::sqrt(megapixels * 1e6 / pixels)), nullptr),
                      &out);
        if (blur > 0) image = blurred(image, blur);
        // Saving with strip drops the source's metadata, and EXIF is written afterwards even when
        // every field is empty.
        if (vips_image_write_to_file(image.get(), (path + "[Q=92,strip]").c_str(), nullptr) != 0)
            throw std::runtime_error(std::string("vips save: ") + vips_error_buffer());
        writeExif(path, exif);
    });
}

} // namespace tidra::test::PhotoFixture
