#pragma once

#include "files/BlockGridTrace.h"
#include "files/ResamplingTrace.h"

#include <optional>
#include <string>

// The steps and the bends of a JPEG, read in one decode: decoding a large photo costs far more
// than taking either from its lines, and the keeper may ask a photo for both.
namespace tidra::PhotoTraces {

struct Traces {
    std::optional<BlockGridTrace::Steps> steps;
    std::optional<ResamplingTrace::Bends> bends;
};

// Both traces of the stored picture of a JPEG (no orientation applied), read from its
// brightness alone, or its steps alone without `bends`: the bends cost more than the steps.
// Neither for a file that is no JPEG or cannot be decoded whole; no bends of a picture under 3
// pixels wide or high, no steps under 2. Safe from many threads.
Traces of(const std::string& path, bool bends = true);

} // namespace tidra::PhotoTraces
