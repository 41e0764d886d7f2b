#pragma once

#include "cleanup/FreedSpace.h"

#include <QString>

#include <cstdint>
#include <optional>

// How the banner after a clean and the overview's history card say where the bytes Tidra took
// lie now: the figures of FreedSpace, in the same words in both places.
namespace tidra::FreedTexts {

// "Another 111.1 MB is in the Trash. Empty it to get that space back."; nothing for 0.
std::optional<QString> anotherInTrash(std::int64_t bytes);

}  // namespace tidra::FreedTexts
