/*
 * Checks UnicodeText::composed on paths: decomposed sequences, after ASCII or at the very start,
 * come back composed. Plain ASCII, empty text, already composed text and bytes that are not UTF-8
 * come back unchanged.
 */
#include "files/UnicodeText.h"

#include <gtest/gtest.h>

#include <string>

namespace tidra {
namespace {

TEST(UnicodeTextTest, ComposedFormOfPaths) {
    struct Case {
        const char* what;
        std::string text;
        std::string composed;
    };
    const Case cases[] = {
        {"plain ASCII", "/home/a/Downloads/f-1.iso", "/home/a/Downloads/f-1.iso"},
        {"empty", "", ""},
        {"decomposed after ASCII", "/h/e\xcc\x81", "/h/\xc3\xa9"},
        {"decomposed first", "e\xcc\x81/x", "\xc3\xa9/x"},
        {"composed already", "/h/\xc3\xa9", "/h/\xc3\xa9"},
        {"not UTF-8", "/h/\xff\xfe", "/h/\xff\xfe"},
    };
    // Each case's label rides on the failure message, so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(UnicodeText::composed(c.text), c.composed) << c.what;
}

} // namespace
} // namespace tidra
