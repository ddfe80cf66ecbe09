// VDUtil::CsbUtil: colour texts, background file names by grade, and picture swaps that fail safely.
#include "SceneFixture.h"

#include "Manager/GameManager.h"
#include "util/CsbUtil.h"

#include "engine/Sprite.h"

using scenetest::SceneTest;
using VDUtil::CsbUtil;

// Plain calls check colour parsing and the background file name, while the picture swap runs on a
// real sprite and is judged by its content size. Colour text turns into three bytes, with leading
// hashes skipped and empty text giving black.
TEST(CsbUtil, ColourTextsWithOrWithoutHash) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    for (const Case& c : {Case{"#ED3800", 237, 56, 0}, Case{"ED3800", 237, 56, 0}, Case{"#00ff7f", 0, 255, 127},
                          Case{"##123456", 0x12, 0x34, 0x56}, Case{"", 0, 0, 0}}) {
        const engine::Color3B colour = CsbUtil::convertHexToColor3B(c.text);
        EXPECT_EQ(colour.r, c.r) << c.text;
        EXPECT_EQ(colour.g, c.g) << c.text;
        EXPECT_EQ(colour.b, c.b) << c.text;
    }
}

TEST(CsbUtil, BackgroundFileOfAGradeCountsFromZero) {
    EXPECT_EQ(CsbUtil::getBackgroundCsbFileName(1), "background/bg_00.csb");
    EXPECT_EQ(CsbUtil::getBackgroundCsbFileName(14), "background/bg_13.csb");
    GameManager::resetForTesting();
    GameManager::getInstance()->setLaboratoryGrade(3);
    EXPECT_EQ(CsbUtil::getBackgroundCsbFileName(GameManager::getInstance()->getLaboratoryGrade()),
              "background/bg_02.csb");
}

TEST_F(SceneTest, ReplaceImageShowsTheWholePictureOrLeavesTheSprite) {
    auto* sprite = engine::Sprite::create("medal/medal_00.png");
    ASSERT_NE(sprite, nullptr);
    const engine::Size before = sprite->getContentSize();
    EXPECT_FALSE(CsbUtil::replaceImage(sprite, "medal/no_such_medal.png"));
    // A failed swap must keep the old size. A successful one takes the new picture's full size,
    // not the old frame's.
    EXPECT_EQ(sprite->getContentSize().width, before.width);
    EXPECT_TRUE(CsbUtil::replaceImage(sprite, "ui/yen_bg.png"));
    EXPECT_EQ(sprite->getContentSize().width, 330.0f);
    EXPECT_EQ(sprite->getContentSize().height, 60.0f);
    EXPECT_FALSE(CsbUtil::replaceImage(nullptr, "ui/yen_bg.png"));
}
