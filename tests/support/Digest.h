#pragma once

#include <string>

namespace tidra::test {

// The SHA-256 of `data` as 64 lower-case hexadecimal digits, computed apart from the engine's
// own hashing, for expectations on the digests it hands out.
std::string sha256(const std::string& data);

} // namespace tidra::test
