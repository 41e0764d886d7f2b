#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tidra {

// Resamples 8-bit pixels (`bands` interleaved bytes a pixel, one to four) down by a factor along each side
// with the Lanczos-3 filter widened by that factor, the output grid centred on the input and
// the edge repeated outward: what libvips' resize does by default for factors under four (beyond, it averages
// blocks first; this stays with the filter). A side of n pixels becomes round(n / factor); a
// factor of one or less leaves the side as it is. Rows come in one at a time, top to bottom,
// and only as many as the filter spans are held.
class LanczosReducer {
public:
    LanczosReducer(int width, int height, int bands, double xFactor, double yFactor);

    int reducedWidth() const { return toWidth_; }
    int reducedHeight() const { return toHeight_; }

    // The next row: its first width x bands bytes. Rows past the height are passed over.
    void add(const std::uint8_t* row);
    // The reduced picture, rows top to bottom without padding, once every row was added.
    std::vector<std::uint8_t> take();

    // The whole picture at once.
    static std::vector<std::uint8_t> reduce(const std::uint8_t* pixels, int width, int height, int bands,
                                            double xFactor, double yFactor);

private:
    // For each output position along one side: the input positions it reads (`count` from its
    // first, the edge repeated outward) and their weights, which sum to one.
    struct Taps {
        int count = 1;
        std::vector<int> first;  // per output position, before the edge is repeated
        std::vector<float> weights;
    };

    // The taps of one side, worked out anew or as they were last worked out. Safe from many
    // threads.
    static Taps tapsFor(int from, int to, double factor);
    static Taps weightsFor(int from, int to, double factor);
    void blendRows(int y);
    void blendColumns();

    // Output rows are blended across in batches, so that each weight and each load of the
    // column pass serves a whole register of them.
    static constexpr std::size_t batchRows = 8;

    int width_, height_, bands_, toWidth_, toHeight_;
    Taps down_, across_;
    std::size_t rowLength_;
    // The last rows the filter spans, row r at r % slots_.
    std::size_t slots_;
    std::unique_ptr<float[]> ring_;
    // The rows the current output row draws on, tap by tap.
    std::vector<const float*> rows_;
    int added_ = 0;
    int done_ = 0;
    // The blended rows of the batch, one after the other.
    std::vector<float> blended_;
    // The same rows between their repeated edges, pixel by pixel: each pixel's bands of the
    // batch's first row, then of its second, and so on.
    std::vector<float> batch_;
    // Per output position, the first pixel it reads in the batch (edges included).
    std::vector<int> firsts_;
    std::vector<std::uint8_t> out_;
};

} // namespace tidra
