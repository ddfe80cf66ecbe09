// The more-apps popup's link pictures as the build draws them: each app's icon is a drawing (outlined shapes in
// several colours), not one letter on a flat square, and no two icons are alike.
#include <gtest/gtest.h>

#include "SproutSettings.h"

#include "engine/Image.h"
#include "engine/Types.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The icon's square inside the 520 x 130 link picture.
constexpr int kLeft = 26, kTop = 23, kSide = 76;

TEST(MoreAppsIconsTest, EachAppHasADrawnIconOfItsOwn) {
    std::vector<std::vector<engine::Color4B>> icons;
    for (int app = 1; app <= 5; ++app) {
        SCOPED_TRACE("app " + std::to_string(app));
        char name[64];
        std::snprintf(name, sizeof name, "/material/setting/btn_app_%d.png", app);
        engine::Image image;
        ASSERT_TRUE(image.initWithImageFile(std::string(SPROUT_BUILD_RESOURCES_DIR) + name));
        ASSERT_EQ(image.getWidth(), 520);
        std::vector<engine::Color4B> square;
        int outline = 0;
        std::set<std::tuple<int, int, int>> colours;
        for (int y = kTop; y < kTop + kSide; ++y) {
            for (int x = kLeft; x < kLeft + kSide; ++x) {
                const engine::Color4B p = image.getPixel(x, y);
                square.push_back(p);
                outline += p.r + p.g + p.b < 3 * 130;
                colours.insert({p.r / 40, p.g / 40, p.b / 40});
            }
        }
        // A letter on a square has two colours and their blends, and no dark outline at all.
        EXPECT_GT(outline, kSide * kSide / 100) << "no outlined drawing in the icon";
        EXPECT_GE(colours.size(), 12u) << "the icon is hardly more than one colour";
        icons.push_back(std::move(square));
    }
    for (std::size_t a = 0; a < icons.size(); ++a) {
        for (std::size_t b = a + 1; b < icons.size(); ++b) {
            long difference = 0;
            for (std::size_t i = 0; i < icons[a].size(); ++i)
                difference += std::abs(icons[a][i].r - icons[b][i].r) + std::abs(icons[a][i].g - icons[b][i].g) +
                              std::abs(icons[a][i].b - icons[b][i].b);
            EXPECT_GT(difference / long(icons[a].size()), 30) << "apps " << a + 1 << " and " << b + 1;
        }
    }
}

}  // namespace
