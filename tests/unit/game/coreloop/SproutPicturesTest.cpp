// The built sprout pictures: every kind of the catalogue has its card, field and book pictures, no two kinds share
// a picture, and every laboratory grade has its card background.
#include <gtest/gtest.h>

#include "SproutSettings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SproutPicturesTest, EveryKindHasItsOwnPictures) {
    const fs::path material = fs::path(SPROUT_BUILD_RESOURCES_DIR) / "material";
    std::set<std::string> cards;
    for (int id = 1; id <= 70; ++id) {
        char n[8];
        std::snprintf(n, sizeof n, "%03d", id - 1);
        const fs::path card = material / "pirrin/original" / ("pirrin_" + std::string(n) + ".png");
        ASSERT_TRUE(fs::exists(card)) << card;
        EXPECT_TRUE(fs::exists(material / "pirrin/main" / ("pirrin_" + std::string(n) + ".png"))) << id;
        EXPECT_TRUE(fs::exists(material / "pirrin/book" / ("pirrin_" + std::string(n) + "_0.png"))) << id;
        EXPECT_TRUE(fs::exists(material / "pirrin/book" / ("pirrin_" + std::string(n) + "_1.png"))) << id;
        cards.insert(bytes(card));
    }
    EXPECT_EQ(cards.size(), 70u);
    for (int grade = 1; grade <= 14; ++grade) {
        char name[32];
        std::snprintf(name, sizeof name, "thumb/thumb_%02d_2.jpg", grade - 1);
        EXPECT_TRUE(fs::exists(material / name)) << name;
    }
}

}  // namespace
