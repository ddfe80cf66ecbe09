// The built sprout pictures: every kind of the catalogue has its card, field and book pictures, no two kinds share
// a picture, the book's silhouettes are flat shapes of the card's size, and every laboratory grade has its card
// background.
#include <gtest/gtest.h>

#include "SproutSettings.h"

#include "engine/Image.h"
#include "engine/Types.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sprout ids of the catalogue the build draws (column sproutId of data/master/base.tsv).
std::vector<int> catalogueIds() {
    std::ifstream in(fs::path(SPROUT_TEST_FIXTURES_DIR) / "../../data/master/base.tsv");
    std::string line;
    std::getline(in, line);
    int column = -1;
    for (int i = 0, start = 0;; ++i) {
        const auto tab = line.find('\t', static_cast<size_t>(start));
        if (line.substr(static_cast<size_t>(start), tab - static_cast<size_t>(start)) == "sproutId") column = i;
        if (tab == std::string::npos) break;
        start = static_cast<int>(tab) + 1;
    }
    std::vector<int> ids;
    while (column >= 0 && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t start = 0;
        for (int i = 0; i < column; ++i) start = line.find('\t', start) + 1;
        ids.push_back(std::atoi(line.c_str() + start));
    }
    return ids;
}

TEST(SproutPicturesTest, EveryKindHasItsOwnPictures) {
    const fs::path material = fs::path(SPROUT_BUILD_RESOURCES_DIR) / "material";
    std::set<std::string> cards;
    const std::vector<int> ids = catalogueIds();
    ASSERT_GE(ids.size(), 81u);
    for (int id : ids) {
        char n[16];
        std::snprintf(n, sizeof n, "%03d", id - 1);
        const fs::path card = material / "pirrin/original" / ("pirrin_" + std::string(n) + ".png");
        ASSERT_TRUE(fs::exists(card)) << card;
        EXPECT_TRUE(fs::exists(material / "pirrin/main" / ("pirrin_" + std::string(n) + ".png"))) << id;
        EXPECT_TRUE(fs::exists(material / "pirrin/book" / ("pirrin_" + std::string(n) + "_0.png"))) << id;
        EXPECT_TRUE(fs::exists(material / "pirrin/book" / ("pirrin_" + std::string(n) + "_1.png"))) << id;
        cards.insert(bytes(card));
    }
    EXPECT_EQ(cards.size(), ids.size());
    for (int grade = 1; grade <= 14; ++grade) {
        char name[32];
        std::snprintf(name, sizeof name, "thumb/thumb_%02d_2.jpg", grade - 1);
        EXPECT_TRUE(fs::exists(material / name)) << name;
    }
}

// How many fully opaque pixels lie off the line between colours `a` and `b` (a flat fill and what its antialiased
// edges blend into), by more than a rounding's worth; and how many lie near `b`.
struct Fill {
    int off = 0;
    int nearB = 0;
    int opaque = 0;
};
Fill fill(const engine::Image& image, const engine::Color3B& a, const engine::Color3B& b) {
    Fill result;
    const double d[3] = {double(b.r) - a.r, double(b.g) - a.g, double(b.b) - a.b};
    const double length = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x) {
            const engine::Color4B c = image.getPixel(x, y);
            if (c.a < 255) continue;
            ++result.opaque;
            const double v[3] = {double(c.r) - a.r, double(c.g) - a.g, double(c.b) - a.b};
            double t = length > 0 ? (v[0] * d[0] + v[1] * d[1] + v[2] * d[2]) / length : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            double distance = 0;
            for (int k = 0; k < 3; ++k) distance += (v[k] - t * d[k]) * (v[k] - t * d[k]);
            if (distance > 36.0) ++result.off;
            if (t > 0.9) ++result.nearB;
        }
    return result;
}

TEST(SproutPicturesTest, EveryKindHasFlatBookSilhouettesOfTheCardsSize) {
    const fs::path book = fs::path(SPROUT_BUILD_RESOURCES_DIR) / "material/pirrin/book";
    const std::vector<int> ids = catalogueIds();
    ASSERT_GE(ids.size(), 70u);
    for (int id : ids) {
        char n[16];
        std::snprintf(n, sizeof n, "%03d", id - 1);
        SCOPED_TRACE(id);
        engine::Image notFound, locked;
        ASSERT_TRUE(notFound.initWithImageFile((book / ("pirrin_" + std::string(n) + "_1.png")).string()));
        ASSERT_TRUE(locked.initWithImageFile((book / ("pirrin_" + std::string(n) + "_0.png")).string()));
        // The card's size, so the book shows a silhouette exactly where the picture will stand.
        EXPECT_EQ(notFound.getWidth(), 360);
        EXPECT_EQ(notFound.getHeight(), 570);
        EXPECT_EQ(locked.getWidth(), 360);
        EXPECT_EQ(locked.getHeight(), 570);
        // One flat colour: nothing of the kind's own colours shows through; the locked one adds its white mark.
        const Fill plain = fill(notFound, {0xc9, 0xb9, 0x9a}, {0xc9, 0xb9, 0x9a});
        EXPECT_GT(plain.opaque, 5000);
        EXPECT_EQ(plain.off, 0);
        const Fill marked = fill(locked, {0x9a, 0x8f, 0x80}, {0xff, 0xff, 0xff});
        EXPECT_GT(marked.opaque, 5000);
        EXPECT_EQ(marked.off, 0);
        EXPECT_GT(marked.nearB, 200);
    }
}

}  // namespace
