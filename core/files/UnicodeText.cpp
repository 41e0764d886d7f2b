/*
 * Brings UTF-8 text to composed normal form and counts its user-perceived characters (grapheme
 * clusters), both through utf8proc.
 */
#include "files/UnicodeText.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>

namespace tidra::UnicodeText {

std::string composed(std::string_view text) {
    // Plain ASCII, most paths, is composed already: no trip through the tables.
    if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; })) return std::string(text);
    utf8proc_uint8_t* result = nullptr;
    const auto length = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                                     utf8proc_ssize_t(text.size()), &result,
                                     utf8proc_option_t(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // A negative length is utf8proc's error code, as for invalid UTF-8; the text then comes back
    // as it was rather than empty.
    if (length < 0) return std::string(text);
    std::string out(reinterpret_cast<const char*>(result), std::size_t(length));
    // utf8proc_map allocates its result with malloc, so it is released with free once copied into
    // the string.
    std::free(result);
    return out;
}

std::int64_t characterCount(std::string_view text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = utf8proc_ssize_t(text.size());
    std::int64_t count = 0;
    utf8proc_int32_t previous = -1;
    utf8proc_int32_t state = 0;
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t codePoint = 0;
        const auto used = utf8proc_iterate(bytes + at, size - at, &codePoint);
        if (used <= 0) {
            // A stray byte stands alone and breaks any cluster around it.
            ++count;
            ++at;
            previous = -1;
            state = 0;
            continue;
        }
        // The first code point, and the first after a stray byte, always opens a character;
        // otherwise the stateful break check decides, and the state it carries keeps
        // multi-code-point sequences such as joined emoji counting as one.
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, codePoint, &state)) ++count;
        previous = codePoint;
        at += used;
    }
    return count;
}

} // namespace tidra::UnicodeText
