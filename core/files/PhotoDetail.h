#pragma once

#include "files/JpegWindow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _VipsImage VipsImage;

namespace tidra::PhotoDetail {

// A square of a photo, held in grey as decoded, so that its detail can be read at more than one
// scale without decoding the photo again. Windows of `side` and `side` times f taken at one
// place from two photos of one frame, f times as wide as each other, show the same part of the
// picture.
class Window {
public:
    // The window of `path`, `side` pixels square at the photo's own size, at `place` of the
    // upright picture (turned by the photo's EXIF orientation). Decodes the photo only down to
    // the window. Nothing when it cannot be decoded, is raw, or is smaller than the window.
    // Safe from many threads.
    static std::optional<Window> of(const std::string& path, int side, JpegWindow::Place place = {});

    int side() const;
    // The detail of the window resampled to `side` pixels square (its own side: as it is):
    // the spread of its Laplacian in its busier tiles, so that neither contrast nor brightness
    // counts. Nothing when the window is too small to hold a tile. Read once a side, for this
    // window and its copies: asked again, the same answer without resampling it again.
    //
    // A photo reduced from a larger one holds no more detail than the larger one shows at its
    // scale; an enlargement shows no more detail at its own scale than its source enlarged
    // the same way, and less of its source's detail at the source's scale than the source.
    std::optional<double> detailAt(int side) const;
    // The spread of the window's grey levels: how much contrast its detail is seen through.
    double contrast() const;

private:
    friend class Windows;
    // The grey pixels and the details read from them so far, shared by the window's copies.
    struct Held;
    explicit Window(VipsImage* grey);
    // As `of`, at a place of the stored picture.
    static std::optional<Window> ofStored(const std::string& path, int side, JpegWindow::Place place);
    std::optional<double> measuredAt(int side) const;
    std::shared_ptr<Held> held_;
};

// Windows of one photo at several sides and places, each as `Window::of` gives it, but a JPEG
// read in few passes over the rows they cover: the first window alone, then, as more are asked
// for in turn, as many again as were read before in one pass, so that a photo compared at many
// scales is decoded a few times, not once a window, and one compared once no more than before.
// A pass holds a byte of grey a pixel of the area it covers (at most the photo's pixels in
// bytes, 12 MB for 12 megapixels), given back at the next pass or with this. One thread at a
// time.
class Windows {
public:
    struct Square {
        int side = 0;
        JpegWindow::Place place;
    };
    Windows(std::string path, std::vector<Square> squares);

    // The window of the square at `index` of those given; asked in turn, each is cut from a pass.
    std::optional<Window> at(std::size_t index);

private:
    void read(std::size_t first);
    std::optional<JpegWindow::Area> cover(int width, int height);

    std::string path_;
    std::vector<Square> squares_;
    // The squares of the last pass, [first_, end_), and where each read in it lies.
    std::size_t first_ = 0;
    std::size_t end_ = 0;
    std::vector<std::optional<JpegWindow::Area>> areas_;
    JpegWindow::Area held_;
    std::vector<std::uint8_t> grey_;
};

// The side of the window taken from the smaller of two photos compared.
inline constexpr int windowSide = 384;

// Below this (grey levels) a window's detail is too little to stand out of compression noise.
inline constexpr double leastDetail = 4.0;

} // namespace tidra::PhotoDetail
