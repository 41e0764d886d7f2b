#include "files/PhotoTraces.h"

#include "files/JpegDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tidra::PhotoTraces {
namespace {

// Steps past a few grey levels are the picture's own edges and texture, which change from line
// to line and would drown a grid that steps by one or two: counted up to this, it stands out.
constexpr int stepCounted = 3;

std::uint8_t step(std::uint8_t a, std::uint8_t b) {
    return std::min<std::uint8_t>(std::uint8_t(std::max(a, b) - std::min(a, b)), stepCounted);
}

// Pixels taken at a time: a count known in advance lets the compiler step through them in
// vector registers, and every pixel of a 12-megapixel photo is read several times over.
constexpr int lane = 32;

// Adds the steps between neighbours along `line` to `columns`.
void addColumnSteps(const JSAMPLE* __restrict line, int width, std::uint32_t* __restrict columns) {
    int x = 0;
    for (; x + lane < width; x += lane)
        for (int k = 0; k < lane; ++k) columns[x + k] += step(line[x + k + 1], line[x + k]);
    for (; x + 1 < width; ++x) columns[x] += step(line[x + 1], line[x]);
}

// The sum of the steps from `previous` to `line`.
std::uint32_t rowSteps(const JSAMPLE* line, const JSAMPLE* previous, int width) {
    std::uint32_t total = 0;
    int x = 0;
    for (; x + lane <= width; x += lane) {
        std::uint16_t part = 0;
        for (int k = 0; k < lane; ++k) part += step(line[x + k], previous[x + k]);
        total += part;
    }
    for (; x < width; ++x) total += step(line[x], previous[x]);
    return total;
}

int bend(int before, int at, int after) { return std::abs(before - 2 * at + after); }

// Adds the bends along `line` to `columns`.
void addColumnBends(const JSAMPLE* __restrict line, int width, std::uint32_t* __restrict columns) {
    int x = 1;
    for (; x + lane < width; x += lane)
        for (int k = 0; k < lane; ++k)
            columns[x + k - 1] += std::uint32_t(bend(line[x + k - 1], line[x + k], line[x + k + 1]));
    for (; x + 1 < width; ++x) columns[x - 1] += std::uint32_t(bend(line[x - 1], line[x], line[x + 1]));
}

// The sum of the bends down the columns at `line`, between `above` and `below`.
std::uint32_t rowBends(const JSAMPLE* above, const JSAMPLE* line, const JSAMPLE* below, int width) {
    std::uint32_t total = 0;
    int x = 0;
    for (; x + lane <= width; x += lane) {
        std::uint32_t part = 0;
        for (int k = 0; k < lane; ++k) part += std::uint32_t(bend(above[x + k], line[x + k], below[x + k]));
        total += part;
    }
    for (; x < width; ++x) total += std::uint32_t(bend(above[x], line[x], below[x]));
    return total;
}

// What a decode fills, made before its `setjmp`: a fatal error jumps back over anything made
// after it, which would never be freed. The bends need the two lines before the one read.
struct Buffers {
    std::vector<JSAMPLE> lines[3];
    std::vector<std::uint32_t> stepColumns;  // the steps along each column, summed down the rows
    std::vector<std::uint32_t> bendColumns;  // likewise the bends
    BlockGridTrace::Steps steps;
    ResamplingTrace::Bends bends;
};

std::vector<double> averaged(const std::vector<std::uint32_t>& sums, int count) {
    std::vector<double> result(sums.size());
    for (std::size_t x = 0; x < sums.size(); ++x) result[x] = double(sums[x]) / count;
    return result;
}

void prepare(Buffers& b, int width, int height, bool bent) {
    for (auto& line : b.lines) line.resize(std::size_t(width));
    b.stepColumns.assign(std::size_t(width - 1), 0);
    b.steps.rows.assign(std::size_t(height - 1), 0.0);
    if (!bent) return;
    b.bendColumns.assign(std::size_t(width - 2), 0);
    b.bends.rows.assign(std::size_t(height - 2), 0.0);
}

void addLine(Buffers& b, int y, int width, bool bent) {
    const JSAMPLE* line = b.lines[y % 3].data();
    addColumnSteps(line, width, b.stepColumns.data());
    if (y >= 1)
        b.steps.rows[std::size_t(y - 1)] = double(rowSteps(line, b.lines[(y + 2) % 3].data(), width)) / width;
    if (!bent) return;
    addColumnBends(line, width, b.bendColumns.data());
    if (y >= 2)
        b.bends.rows[std::size_t(y - 2)] =
            double(rowBends(b.lines[(y + 1) % 3].data(), b.lines[(y + 2) % 3].data(), line, width)) / width;
}

// Brightness as stored: colour upsampled from half size would step at twice the block side.
// Nothing on any fatal error; whether the picture is large enough for bends.
std::optional<bool> decode(JpegDecoder& d, Buffers& b, bool bends) {
    if (setjmp(d.fatal())) return std::nullopt;
    jpeg_decompress_struct& info = d.info();
    jpeg_read_header(&info, TRUE);
    if (!JpegDecoder::convertible(info.jpeg_color_space)) return std::nullopt;
    info.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width), height = int(info.output_height);
    if (width < 2 || height < 2 || info.output_components != 1) return std::nullopt;
    const bool bent = bends && width >= 3 && height >= 3;
    prepare(b, width, height, bent);
    for (int y = 0; y < height; ++y) {
        JSAMPROW into = b.lines[y % 3].data();
        if (jpeg_read_scanlines(&info, &into, 1) != 1) return std::nullopt;
        addLine(b, y, width, bent);
    }
    b.steps.columns = averaged(b.stepColumns, height);
    if (bent) b.bends.columns = averaged(b.bendColumns, height);
    return bent;
}

} // namespace

Traces of(const std::string& path, bool bends) {
    JpegDecoder decoder(path);
    if (!decoder.opened()) return {};
    Buffers buffers;
    const auto bent = decode(decoder, buffers, bends);
    if (!bent) return {};
    Traces traces;
    traces.steps = std::move(buffers.steps);
    if (*bent) traces.bends = std::move(buffers.bends);
    return traces;
}

} // namespace tidra::PhotoTraces
