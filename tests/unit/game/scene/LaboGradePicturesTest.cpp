// The laboratory's grade pictures as the build draws them: each grade has its own drawing of the laboratory (the
// card's thumb_GG_1 and the grade tab's thumb_GG_0, the same place at two shapes), no two grades look alike, and
// each shows a drawn building in its middle, not the bare sky and hills of the new-sprout card's background.
#include <gtest/gtest.h>

#include "SproutSettings.h"

#include "engine/Image.h"
#include "engine/Types.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kGrades = 14;

fs::path thumb(int grade, int kind) {
    char name[32];
    std::snprintf(name, sizeof name, "thumb_%02d_%d.jpg", grade - 1, kind);
    return fs::path(SPROUT_BUILD_RESOURCES_DIR) / "material/thumb" / name;
}

engine::Image load(const fs::path& file) {
    engine::Image image;
    EXPECT_TRUE(image.initWithImageFile(file.string())) << file;
    return image;
}

// The mean difference per channel between two pictures, `b` sampled at `a`'s size.
double difference(const engine::Image& a, const engine::Image& b) {
    if (a.getWidth() == 0 || b.getWidth() == 0) return 0.0;
    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y) {
        for (int x = 0; x < a.getWidth(); ++x) {
            const engine::Color4B p = a.getPixel(x, y);
            const engine::Color4B q = b.getPixel(x * b.getWidth() / a.getWidth(), y * b.getHeight() / a.getHeight());
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    }
    return sum / (3.0 * a.getWidth() * a.getHeight());
}

// The share of the middle third's pixels that are the drawings' dark outline: a building, a desk or a station drawn
// in the game's style has many; sky, hills and a soft sun have none.
double outlineShare(const engine::Image& image) {
    const int x0 = image.getWidth() / 3, x1 = image.getWidth() * 2 / 3;
    const int y0 = image.getHeight() / 4, y1 = image.getHeight() * 3 / 4;
    int dark = 0, all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const engine::Color4B p = image.getPixel(x, y);
            dark += p.r + p.g + p.b < 3 * 120;
            ++all;
        }
    }
    return all ? double(dark) / all : 0.0;
}

TEST(LaboGradePicturesTest, EachGradeHasItsOwnDrawingOfTheLaboratory) {
    std::vector<engine::Image> cards;
    for (int grade = 1; grade <= kGrades; ++grade) {
        SCOPED_TRACE("grade " + std::to_string(grade));
        engine::Image card = load(thumb(grade, 1));
        const engine::Image tab = load(thumb(grade, 0));
        EXPECT_EQ(card.getWidth(), 320);
        EXPECT_EQ(card.getHeight(), 240);
        EXPECT_EQ(tab.getWidth(), 480);
        EXPECT_EQ(tab.getHeight(), 300);
        // The card is the sprout card's landscape no more, and the tab shows the same place as the card.
        EXPECT_GT(difference(card, load(thumb(grade, 2))), 15.0);
        EXPECT_GT(outlineShare(card), 0.01) << "no drawn laboratory in the middle of the card";
        EXPECT_GT(outlineShare(tab), 0.01) << "no drawn laboratory in the middle of the tab's picture";
        cards.push_back(std::move(card));
    }
    for (int a = 0; a < kGrades; ++a)
        for (int b = a + 1; b < kGrades; ++b)
            EXPECT_GT(difference(cards[a], cards[b]), 12.0) << "grades " << a + 1 << " and " << b + 1 << " look alike";
}

}  // namespace
