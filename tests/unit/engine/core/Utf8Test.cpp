// The one UTF-8 decoder every layer uses (labels, edit boxes, the game's name and length rules, the host's text
// field and ranking names, the master-data tool): well-formed text round-trips, and each malformed byte becomes one
// U+FFFD, reported as invalid, with decoding going on at the next byte.
#include "engine/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

TEST(Utf8, WellFormedTextDecodesAndEncodesBack) {
    const std::string text = "aé€🌱もやし";
    const std::u32string codepoints = utf8::decode(text);
    EXPECT_EQ(codepoints, U"aé€🌱もやし");
    EXPECT_EQ(utf8::encode(codepoints), text);
    EXPECT_TRUE(utf8::isValid(text));
    EXPECT_TRUE(utf8::isValid(""));
}

TEST(Utf8, EachMalformedByteIsOneReplacementAndInvalid) {
    struct Case {
        const char* what;
        std::string bytes;
        std::u32string decoded;
    };
    const Case cases[] = {
        {"stray continuation",
         "a\x80"
         "b",
         U"a\uFFFD"
         "b"},
        {"lead without its continuation",
         "\xE3"
         "a",
         U"\uFFFD"
         "a"},
        {"truncated at the end", "a\xE3\x81", U"a\uFFFD\uFFFD"},
        {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"no lead byte at all", "\xFF\xFE", U"\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8::decode(c.bytes), c.decoded) << c.what;
        EXPECT_FALSE(utf8::isValid(c.bytes)) << c.what;
    }
    std::size_t i = 0;
    bool valid = false;
    EXPECT_EQ(utf8::decodeNext("🌱x", i, &valid), U'🌱');
    EXPECT_TRUE(valid);
    EXPECT_EQ(i, 4u);
}

TEST(Utf8, LastCodepointStartFindsTheWholeLastCharacter) {
    EXPECT_EQ(utf8::lastCodepointStart(""), 0u);
    EXPECT_EQ(utf8::lastCodepointStart("ab"), 1u);
    EXPECT_EQ(utf8::lastCodepointStart("aも"), 1u);
    EXPECT_EQ(utf8::lastCodepointStart("a🌱"), 1u);
}
