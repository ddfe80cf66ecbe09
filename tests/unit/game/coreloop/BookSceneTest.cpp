// The pictorial book over its real layouts and a small catalogue built in code: which kinds it lists and how, the
// completion rate, the detail panel by status, stepping through the catalogue at both ends, row taps and the card.
#include "CoreLoopFixture.h"

#include "Manager/GameManager.h"
#include "ad/InfeedAdNode.h"
#include "popup/PopupSprout.h"
#include "scene/BookScene.h"

#include "HttpTestServer.h"

#include "engine/HostBridge.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "engine/ui/ListView.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using coreloop::CoreLoopTest;
using coreloop::text;

namespace {

using Touch = engine::ui::Widget::kTouchEventType;

// A missing node counts as hidden, so a false result covers both a hidden element and an absent
// one. The root itself is used without a check, so a row passed in from row() must exist.
bool visible(engine::Node* root, const std::string& name) {
    engine::Node* node = root->getChildByName("//" + name);
    return node && node->isVisible();
}

std::string picture(engine::Node* root, const std::string& name) {
    auto* sprite = dynamic_cast<engine::Sprite*>(root->getChildByName("//" + name));
    return sprite && sprite->getTexture() ? sprite->getTexture()->getPath() : "<none>";
}

// A press and release at the widget's centre, the finger moved by `dy` points in between.
void tap(engine::ui::Widget* widget, float dy = 0.0f) {
    // The assertions here end this helper, not the test that called it, so a failed tap is
    // reported and the caller's next lines still run.
    ASSERT_NE(widget, nullptr);
    const engine::Size size = widget->getContentSize();
    // Touch positions are world coordinates, so the widget's local centre is converted first.
    const engine::Vec2 start = widget->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    engine::Touch* touch = engine::Touch::create(1, start);
    ASSERT_TRUE(widget->onTouchBegan(touch));
    // No move event is sent: the widget learns of the shift only from the location at release, and
    // that has to be enough for it to tell a drag from a tap.
    touch->setLocation(engine::Vec2(start.x, start.y + dy));
    widget->onTouchEnded(touch);
}

class BookSceneTest : public CoreLoopTest {
public:
    void SetUp() override {
        CoreLoopTest::SetUp();
        auto& bases = gm->getBaseMap();
        bases.clear();
        gm->getUserSproutMap().clear();
        // id, displayOrder, outside the rate, android version, minimum grade.
        struct Kind {
            int id;
            int order;
            int outside;
            const char* version;
            int grade;
        };
        for (const Kind& k : {Kind{1, 1, 0, "1.0.0", 1}, Kind{2, 2, 0, "1.0.0", 1}, Kind{3, 3, 0, "1.0.0", 1},
                              Kind{4, 4, 1, "1.0.0", 1}, Kind{5, 5, 1, "1.0.0", 1}, Kind{6, 6, 0, "9.0.0", 1},
                              Kind{7, 7, 0, "1.0.0", 5}}) {
            MasterRecords::Base base;
            base.id = base.sproutId = k.id;
            base.name = "もやし" + std::to_string(k.id);
            base.displayOrder = k.order;
            base.notIncludeCompRate = k.outside;
            base.androidVersion = k.version;
            base.minLaboratoryGrade = k.grade;
            base.unpickHint = "見つけるヒント" + std::to_string(k.id);
            base.unlockHint = "ロックのヒント" + std::to_string(k.id);
            bases[k.id] = base;
        }
        for (int found : {1, 2, 5}) pull(found, 3);
        gm->setLaboratoryGrade(1);
        gm->setLastBookSproutId(1);
        // No ad service: the ad row goes, as it does when the network is down.
        InfeedAdNode::setServiceUrl("http://127.0.0.1:" + std::to_string(sprout::test::HttpTestServer::closedPort()));
    }
    void TearDown() override {
        book = nullptr;
        InfeedAdNode::setServiceUrl("");
        CoreLoopTest::TearDown();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            engine::HttpClient::getInstance()->waitForTransfers(5.0);
            frames(1);
        }
    }
    void pull(int sproutId, int count) {
        auto& user = gm->getUserSproutMap().edit(sproutId);
        user.id = user.sproutId = sproutId;
        user.count = count;
        user.firstPickDate = now;
    }
    void open() {
        engine::Director::getInstance()->replaceScene(BookScene::createScene());
        frames(3);
        auto* running = engine::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        for (auto* child : running->getChildren())
            if (auto* found = dynamic_cast<BookScene*>(child)) book = found;
        ASSERT_NE(book, nullptr);
        detail = book->getDetailPanel();
    }
    std::vector<int> listedIds() {
        std::vector<int> ids;
        for (const auto& [order, id] : book->getDisplayList()) ids.push_back(id);
        return ids;
    }
    engine::Node* row(int sproutId) {
        for (auto* item : book->getListView()->getItems())
            if (item->getTag() == BookScene::kItemTagBase + sproutId && item != book->getAdRow()) return item;
        return nullptr;
    }
    engine::ui::Widget* widget(const std::string& name) { return detail->getChildByName<engine::ui::Widget>(name); }
    void pressBegan(const std::string& name) {
        auto* button = widget(name);
        ASSERT_NE(button, nullptr);
        const engine::Size size = button->getContentSize();
        engine::Touch* touch = engine::Touch::create(
            2, button->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        button->onTouchBegan(touch);
        button->onTouchEnded(touch);
    }
    size_t buttonSounds() {
        const auto& history = audio->getEffectHistory();
        return static_cast<size_t>(std::count_if(history.begin(), history.end(), [](const std::string& e) {
            return e.find("se_button") != std::string::npos;
        }));
    }

    // Both pointers belong to the running scene and hold until the next open() or the teardown.
    BookScene* book = nullptr;
    engine::Node* detail = nullptr;
};

TEST(BookCompletionRate, FoundTimesHundredOverCountedRoundedDown) {
    struct Case {
        int counted;
        int found;
        int rate;
    };
    for (const Case& c : {Case{3, 2, 66}, Case{3, 3, 100}, Case{3, 0, 0}, Case{7, 1, 14}, Case{0, 0, 0}}) {
        GameManager::resetForTesting();
        auto* gm = GameManager::getInstance();
        gm->setAppVersion("2.1.0.0");
        for (int id = 1; id <= c.counted; ++id) {
            auto& base = gm->getBaseMap()[id];
            base.id = base.sproutId = id;
            base.androidVersion = "1.0.0";
            if (id <= c.found) gm->getUserSproutMap().edit(id).count = 1;
        }
        // A found kind outside the rate changes nothing.
        auto& outside = gm->getBaseMap()[99];
        outside.sproutId = 99;
        outside.notIncludeCompRate = 1;
        gm->getUserSproutMap().edit(99).count = 5;
        EXPECT_EQ(BookScene::computeCompletionRate(), c.rate) << c.found << " of " << c.counted;
    }
}

TEST_F(BookSceneTest, ListsWhatThePlayerMaySeeAndRatesOnlyWhatCounts) {
    open();
    // Kind 4 stays out until found, kind 6 needs a newer app; kind 5 is listed once found, without a number.
    EXPECT_EQ(listedIds(), (std::vector<int>{1, 2, 3, 5, 7}));
    EXPECT_EQ(text(detail, "text_per"), "50%");  // 2 of the counted 1, 2, 3, 7
    EXPECT_EQ(text(row(1), "text_num"), "001");
    EXPECT_EQ(text(row(1), "text_name"), "もやし1");
    // Number and name are masked separately. Kind 3 is not found, so its name is hidden; kind 5 is
    // found but outside the rate, so its name shows while its number does not.
    EXPECT_EQ(text(row(3), "text_name"), "???");
    EXPECT_EQ(text(row(5), "text_num"), "???");
    EXPECT_EQ(text(row(5), "text_name"), "もやし5");
    EXPECT_TRUE(visible(row(1), "selected"));
    EXPECT_FALSE(visible(row(2), "selected"));

    // The found kind: its picture, date and count, and the card button.
    EXPECT_TRUE(visible(detail, "info_0"));
    EXPECT_EQ(text(detail, "info_0_text_name"), "もやし1");
    EXPECT_EQ(text(detail, "info_0_text_date"), "2024/05/10");
    EXPECT_EQ(text(detail, "info_0_text_get"), "3本");
    EXPECT_TRUE(visible(detail, "btn_detail"));
    // Picture numbers start at zero, so kind 1 uses pirrin_000. A found kind takes its picture
    // from the "original" folder, the other two states from "book". The search looks for a part of
    // the path because the resource root stands before it.
    EXPECT_NE(picture(detail, "pirrin_main").find("pirrin/original/pirrin_000.png"), std::string::npos);
}

// The three statuses have a panel each: info_0 for found, info_1 for not found and info_2 for
// locked. Reaching the grade moves kind 7 from the last to the middle one, and its hint changes
// from how to unlock it to how to find it.
TEST_F(BookSceneTest, ALockedKindShowsItsUnlockHintUntilTheGradeRises) {
    gm->setLastBookSproutId(7);
    open();
    EXPECT_EQ(book->getSproutStatus(7), BookScene::kStatusLocked);
    EXPECT_TRUE(visible(detail, "info_2"));
    EXPECT_FALSE(visible(detail, "info_1"));
    EXPECT_EQ(text(detail, "info_2_text_num"), "007");
    EXPECT_EQ(text(detail, "info_2_text_name"), "???");
    EXPECT_EQ(text(detail, "info_2_text_description"), "ロックのヒント7");
    EXPECT_FALSE(visible(detail, "btn_detail"));
    // Kind 7 gives 006; the ending _0 stands for locked and _1 for not found.
    EXPECT_NE(picture(detail, "pirrin_main").find("pirrin/book/pirrin_006_0.png"), std::string::npos);

    // The grade is changed while the book is open, and the book is then opened again, so the test
    // promises nothing about a live update.
    gm->setLaboratoryGrade(5);
    open();
    EXPECT_EQ(book->getSproutStatus(7), BookScene::kStatusNotFound);
    EXPECT_TRUE(visible(detail, "info_1"));
    EXPECT_EQ(text(detail, "info_1_text_description"), "見つけるヒント7");
    EXPECT_NE(picture(detail, "pirrin_main").find("pirrin/book/pirrin_006_1.png"), std::string::npos);
}

// The list holds kinds 1, 2, 3, 5 and 7 at positions 0 to 4. In the strip pirrin_0 to pirrin_4
// show the five entries before the selection, and pirrin_5 to pirrin_7 the three after it.
TEST_F(BookSceneTest, StepsStopAtBothEndsOfTheList) {
    open();
    EXPECT_FALSE(visible(detail, "btn_left"));
    EXPECT_TRUE(visible(detail, "btn_right"));
    // Nothing before the first entry: the strip's five left pictures are empty.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(visible(detail, "pirrin_" + std::to_string(i))) << i;
    EXPECT_TRUE(visible(detail, "pirrin_5"));
    const size_t soundsBefore = buttonSounds();
    // A press on the hidden arrow must do nothing at all: neither the selection nor the sound
    // count may change.
    pressBegan("btn_left");
    EXPECT_EQ(gm->getLastBookSproutId(), 1);
    EXPECT_EQ(buttonSounds(), soundsBefore);

    std::vector<int> visited;
    for (int i = 0; i < 6; ++i) {
        pressBegan("btn_right");
        visited.push_back(gm->getLastBookSproutId());
    }
    // Steps follow the list and not the ids, so 4 and 6 are jumped over. Four presses move from 1
    // to 7 and the last two find no further entry.
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 5, 7, 7, 7}));
    // The two presses past the end stay silent, so six presses make four sounds.
    EXPECT_EQ(buttonSounds(), soundsBefore + 4);
    EXPECT_FALSE(visible(detail, "btn_right"));
    EXPECT_TRUE(visible(detail, "btn_left"));
    EXPECT_TRUE(visible(row(7), "selected"));
    // p-5 .. p-1 around the last entry (position 4): only p-4 .. p-1 exist; nothing after it.
    EXPECT_FALSE(visible(detail, "pirrin_0"));
    // The picture at index i shows position 4 - 5 + i: index 1 is position 0, index 4 is position
    // 3, and index 0 would be position -1.
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(visible(detail, "pirrin_" + std::to_string(i))) << i;
    for (int i = 5; i < 8; ++i) EXPECT_FALSE(visible(detail, "pirrin_" + std::to_string(i))) << i;

    pressBegan("btn_left");
    EXPECT_EQ(gm->getLastBookSproutId(), 5);
    EXPECT_TRUE(visible(detail, "btn_right"));
}

TEST_F(BookSceneTest, ARowTapSelectsButNotTheSelectedOneNorADrag) {
    open();
    const size_t soundsBefore = buttonSounds();
    // Row 1 is selected already, so this tap passes as no change and makes no sound.
    tap(row(1)->getChildByName<engine::ui::Widget>("//btn"));
    EXPECT_EQ(buttonSounds(), soundsBefore);
    // The finger ends 12 points away from where it came down, which counts as scrolling the list.
    // The same row is tapped without movement next, so the shift is the one difference between the
    // two.
    tap(row(3)->getChildByName<engine::ui::Widget>("//btn"), 12.0f);
    EXPECT_EQ(gm->getLastBookSproutId(), 1);
    tap(row(3)->getChildByName<engine::ui::Widget>("//btn"));
    EXPECT_EQ(gm->getLastBookSproutId(), 3);
    EXPECT_EQ(buttonSounds(), soundsBefore + 1);
    EXPECT_TRUE(visible(row(3), "selected"));
    EXPECT_FALSE(visible(row(1), "selected"));
    EXPECT_TRUE(visible(detail, "info_1"));
    EXPECT_EQ(text(detail, "info_1_text_description"), "見つけるヒント3");
}

TEST_F(BookSceneTest, TheDetailButtonOpensAFoundKindsCardInBookMode) {
    gm->getUserSproutMap().edit(2).lastDateConditionId = 0;
    gm->setLastBookSproutId(2);
    open();
    tap(widget("btn_detail"));
    frames(2);
    PopupSprout* card = book->getSproutPopup();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isCsbVisible());
    EXPECT_EQ(card->getMode(), PopupSprout::kModeBook);
    EXPECT_EQ(card->getSproutId(), 2);
}

TEST_F(BookSceneTest, ASelectionTheBookNoLongerListsStartsAtTheTop) {
    gm->setLastBookSproutId(4);  // outside the rate and not found: not listed
    open();
    // The fallback is written back to the game manager and not merely displayed, so the stored
    // selection is again one that the list contains.
    EXPECT_EQ(gm->getLastBookSproutId(), 1);
    EXPECT_TRUE(visible(row(1), "selected"));
}

TEST_F(BookSceneTest, TheAdRowStandsTwoBelowTheSelectionShowsAHouseAdAndOpensItsPage) {
    sprout::test::HttpTestServer server;
    // The inner braces make "ads" an array with one ad object. It has no picture entry, since the
    // row takes just the texts, the link and the impression address.
    const nlohmann::json answer = {{"ads",
                                    {{{"NATIVE_TITLE_SHORT", "ぜんぶのもやしを集めよう"},
                                      {"NATIVE_SERVICE_NAME", "もやし図鑑"},
                                      {"NATIVE_LINK", "https://sprout.example.jp/book"},
                                      {"NATIVE_IMP_URL", server.url("/imp")}}}}};
    server.setResponse("/n/v1/", sprout::test::HttpTestServer::Response::ok(answer.dump(), "application/json"));
    server.setResponse("/imp", sprout::test::HttpTestServer::Response::withStatus(204));
    // Replaces the closed port from SetUp and has to come before open(), as the book asks for its
    // ad while it is being opened.
    InfeedAdNode::setServiceUrl(server.baseUrl());
    std::vector<std::string> opened;
    // A recorder takes the place of the browser launch, so the tap at the end can be checked by
    // the address handed over.
    engine::HostBridge::getInstance().registerMethod(SPROUT_HOST_CLASS, "onLaunchBrowser", "(Ljava/lang/String;)V",
                                                     [&](const engine::HostArgs& args) {
                                                         opened.push_back(engine::HostBridge::asString(args.at(0)));
                                                         return engine::HostValue{};
                                                     });
    open();
    settle();
    engine::Node* ad = book->getAdRow();
    ASSERT_NE(ad, nullptr);
    // Selection 1 (order 1): the ad comes before the row of order 3.
    const auto& items = book->getListView()->getItems();
    EXPECT_EQ(book->getListView()->getIndex(ad), 2);
    EXPECT_EQ(items.at(3)->getTag(), BookScene::kItemTagBase + 3);
    // Row 3 lies below rows 1 and 2 and the ad, and the ad has a height of its own. Counting it as
    // an ordinary row would put the offset wrong.
    EXPECT_FLOAT_EQ(book->getRowOffsets().at(3), 2 * book->getRowHeight() + book->getAdRowHeight());
    EXPECT_EQ(text(ad, "text_description"), "ぜんぶのもやしを集めよう");
    EXPECT_EQ(text(ad, "text_name"), "もやし図鑑");
    EXPECT_EQ(server.requestCount("/imp"), 1u);
    tap(ad->getChildByName<engine::ui::Widget>("//btn"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://sprout.example.jp/book"}));
}

TEST_F(BookSceneTest, WithTheLastKindSelectedTheAdRowStandsAboveTheRowBeforeIt) {
    sprout::test::HttpTestServer server;
    // An answer without ads removes the row. The delay of a second keeps the request open while
    // the expectations run, because open() steps frames without waiting for the network.
    server.setResponse("/n/v1/", sprout::test::HttpTestServer::Response::ok("{}").delayedBy(std::chrono::seconds(1)));
    InfeedAdNode::setServiceUrl(server.baseUrl());
    gm->setLastBookSproutId(7);  // the last listed (kind 6 is not listed)
    open();
    ASSERT_NE(book->getAdRow(), nullptr);
    // The list reads 1, 2, 3, ad, 5, 7, so the ad has index 3. It carries the tag of kind 5, the
    // row it stands above, which is the case row() has to exclude.
    EXPECT_EQ(book->getAdRow()->getTag(), BookScene::kItemTagBase + 5);
    EXPECT_EQ(book->getListView()->getIndex(book->getAdRow()), 3);
}

TEST_F(BookSceneTest, WithoutAnAdTheRowGoesAndTheRowsBelowMoveUp) {
    open();
    // The refused connection is reported through a frame, so the row is still waiting for its
    // answer until this has run.
    settle();
    EXPECT_EQ(book->getAdRow(), nullptr);
    EXPECT_EQ(book->getListView()->getItems().size(), 5u);
    EXPECT_FLOAT_EQ(book->getRowOffsets().at(3), 2 * book->getRowHeight());
    // Kind 7 is the fifth row and has four rows above it. A leftover ad height would show in this
    // offset and in that of kind 3.
    EXPECT_FLOAT_EQ(book->getRowOffsets().at(7), 4 * book->getRowHeight());
}

}  // namespace
