// What the data transfer computes on the game's side: the password's scrypt verifier (the published test vector, and
// the parameters the service takes), the strict base64 the save travels in, transfer IDs as players type them and
// passwords counted in characters.
#include "TransferCrypto.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace host::transfer;

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

TEST(TransferCrypto, ScryptGivesThePublishedVectorAndAFreshSaltEachTime) {
    // RFC 7914, section 12 (N = 1024, r = 8, p = 16), the first 32 bytes.
    const std::vector<uint8_t> salt = {'N', 'a', 'C', 'l'};
    const auto hash = scrypt("password", salt, 1024, 8, 16);
    ASSERT_TRUE(hash);
    EXPECT_EQ(hex(*hash), "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162");

    const auto a = makeVerifier("moyashi-2026");
    const auto b = makeVerifier("moyashi-2026");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->salt.size(), kSaltBytes);
    EXPECT_EQ(a->hash.size(), kHashBytes);
    EXPECT_NE(a->salt, b->salt);
    EXPECT_EQ(a->hash, scrypt("moyashi-2026", a->salt));
}

TEST(TransferCrypto, Base64IsReadStrictlyAndWithinItsLimit) {
    const std::vector<uint8_t> data = {0, 1, 2, 250, 251, 252, 253};
    EXPECT_EQ(base64Encode(data), "AAEC+vv8/Q==");
    EXPECT_EQ(base64Decode("AAEC+vv8/Q==", 100), data);
    EXPECT_EQ(base64Decode("", 100), std::vector<uint8_t>{});
    for (const char* bad : {"AAEC+vv8/Q=", "AAEC+vv8/Q", "AA=C", "AAEC\n+vv8", "AAEC+vv8/Q==AAAA", "AA-_", "A==="})
        EXPECT_FALSE(base64Decode(bad, 100)) << bad;
    EXPECT_FALSE(base64Decode("AAEC+vv8/Q==", 6));
}

TEST(TransferCrypto, AnIdIsReadAsAPlayerTypesItAndAPasswordCountsCharacters) {
    struct Case {
        const char* typed;
        const char* id;  // nullptr: not an ID
    };
    const Case cases[] = {
        {"ABCDEFGHJKMN", "ABCDEFGHJKMN"},
        {"abcd-efgh-jkmn", "ABCDEFGHJKMN"},
        {" ABCD EFGH JKMN ", "ABCDEFGHJKMN"},
        {"ABCDEFGHJKM", nullptr},
        {"ABCDEFGHJKMNP", nullptr},
        {"0BCDEFGHJKMN", nullptr},
        {"OBCDEFGHJKMN", nullptr},
        {"1BCDEFGHJKMN", nullptr},
        {"IBCDEFGHJKMN", nullptr},
        {"ABCD/EFGH/JK", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto id = normaliseId(c.typed);
        if (c.id) {
            EXPECT_EQ(id.value_or("<none>"), c.id) << c.typed;
        } else {
            EXPECT_FALSE(id) << c.typed;
        }
    }
    EXPECT_EQ(passwordLength("もやしもやし12"), 8u);
    EXPECT_EQ(passwordLength("\xff\xfe"), 0u);
}

}  // namespace
