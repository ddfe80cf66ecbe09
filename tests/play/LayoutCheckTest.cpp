// The layout check: every screen and popup a player meets, in the window shapes players have (a phone-shaped
// 450x800 window, a tall 450x980 one, a wide 900x600 one and full screen on a 1920x1080 display, both of which
// show the game as a portrait column), read from the running scene's tree and the labels' own text metrics:
//  - a visible text that does not fit its box (a word wider than the box, more lines than it holds), or that the
//    window cuts;
//  - a visible button that overlaps another visible button, or a text of another node that it partly covers;
//  - a button, a text or a badge a player needs that lies outside the window.
// Inside a clipping panel or a list only what the panel shows counts (a list scrolls its rows out of sight on
// purpose). It prints a table of what it looked at and fails on every finding.
#include "LaunchedGame.h"

#include "Manager/MedalManager.h"
#include "Manager/RankingManager.h"
#include "Manager/SceneFlags.h"
#include "popup/PopupRanking.h"
#include "popup/PopupRankingClass.h"
#include "popup/PopupRankingName.h"
#include "RemoteRankingService.h"
#include "popup/PopupSetting.h"
#include "popup/PopupTransfer.h"
#include "popup/PopupShare.h"
#include "popup/PopupSprout.h"
#include "popup/PopupTrophy.h"
#include "popup/PopupTutorial.h"
#include "popup/PopupVex.h"
#include "popup/PopupVideo.h"
#include "rules/Field.h"
#include "scene/LaboScene.h"
#include "scene/RankingScene.h"
#include "scene/RecordScene.h"
#include "scene/SceneVex.h"
#include "util/TimeUtil.h"
#include "Manager/TutorialUtil.h"

#include "SceneInspector.h"

#include "engine/ClippingRectangleNode.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float kTolerance = 1.0f;  // points: antialiasing, rounding of positions

struct Shape {
    const char* name;
    engine::Size frame;  // the pixels the game draws into (the column, for a wide window)
};
const Shape kShapes[] = {
    {"450x800", {450, 800}}, {"450x980", {450, 980}}, {"900x600", {360, 600}}, {"full screen 1920x1080", {648, 1080}}};

bool isAncestor(const engine::Node* a, const engine::Node* b) {
    for (const engine::Node* n = b ? b->getParent() : nullptr; n; n = n->getParent())
        if (n == a) return true;
    return false;
}

engine::Rect intersection(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    if (x1 <= x0 || y1 <= y0) return engine::Rect(x0, y0, 0, 0);
    return engine::Rect(x0, y0, x1 - x0, y1 - y0);
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kTolerance && inner.getMaxX() <= outer.getMaxX() + kTolerance &&
           inner.getMinY() >= outer.getMinY() - kTolerance && inner.getMaxY() <= outer.getMaxY() + kTolerance;
}

bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect i = intersection(a, b);
    return i.size.width > kTolerance && i.size.height > kTolerance;
}

// The rectangle of a node's content box in world points.
engine::Rect worldOf(const engine::Node* node, const engine::Rect& local) {
    const engine::Vec2 a = node->convertToWorldSpace(local.origin);
    const engine::Vec2 b = node->convertToWorldSpace(local.origin + engine::Vec2(local.size.width, local.size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Where a label's letters are, in its content space: its text block placed by its alignment, less the leading.
engine::Rect textBox(const engine::Label* label) {
    const engine::Size box = label->getContentSize();
    const engine::Size text = label->getTextSize();
    float x = 0, y = 0;
    switch (label->getHorizontalAlignment()) {
        case engine::TextHAlignment::Left: x = 0; break;
        case engine::TextHAlignment::Center: x = (box.width - text.width) / 2; break;
        case engine::TextHAlignment::Right: x = box.width - text.width; break;
    }
    switch (label->getVerticalAlignment()) {
        case engine::TextVAlignment::Top: y = box.height - text.height; break;
        case engine::TextVAlignment::Center: y = (box.height - text.height) / 2; break;
        case engine::TextVAlignment::Bottom: y = 0; break;
    }
    // A line's box has room above and below its letters (the font's leading): the letters take about the font's
    // size in the middle of each line.
    const int lines = std::max(1, label->getStringNumLines());
    const float inset = std::max(0.0f, (text.height / lines - label->getFontSize() * 0.9f) / 2);
    return engine::Rect(x, y + inset, text.width, std::max(0.0f, text.height - 2 * inset));
}

std::string pathOf(const engine::Node* node) {
    std::string path;
    for (const engine::Node* n = node; n && n->getParent(); n = n->getParent()) {
        if (n->getName().empty()) continue;
        path = "/" + n->getName() + path;
        // The screen's own layer names the rest well enough.
        if (dynamic_cast<const SceneVex*>(n)) break;
    }
    return path.empty() ? "(unnamed)" : path.substr(1);
}

std::string describe(const engine::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f..%.0f x %.0f..%.0f]", r.getMinX(), r.getMaxX(), r.getMinY(), r.getMaxY());
    return text;
}

// What one look at a screen found.
struct Look {
    int texts = 0, buttons = 0;
    std::vector<std::string> findings;
};

struct Item {
    const engine::Node* node;
    engine::Rect rect;  // world points: a label's letters, a widget's box
    engine::Rect clip;  // what the clipping panels above it let through
};

// A widget a player taps: buttons and check boxes, and any other touchable widget smaller than half the window
// (a cover that takes every touch of the screen is not something a player aims at).
bool isButton(const engine::Node* node, const engine::Size& window) {
    const auto* widget = dynamic_cast<const engine::ui::Widget*>(node);
    if (!widget) return false;
    if (dynamic_cast<const engine::ui::Button*>(node)) return true;
    if (!widget->isTouchEnabled()) return false;
    const engine::Rect r = host::SceneInspector::worldRect(node);
    return r.size.width * r.size.height < window.width * window.height / 2;
}

// A mark a player reads: the laboratory and record badges, a sprout's rank and fever marks, the icons of gauges and
// the words drawn as pictures (the moisture's).
bool isBadge(const engine::Node* node) {
    const std::string& name = node->getName();
    const auto ends = [&](const char* end) {
        return name.size() >= std::strlen(end) &&
               name.compare(name.size() - std::strlen(end), std::string::npos, end) == 0;
    };
    return dynamic_cast<const engine::Sprite*>(node) && (name.rfind("badge", 0) == 0 || name == "pirrin_rank" ||
                                                         name == "node_fever" || ends("_icon") || ends("_word"));
}

// A balloon: a hint that points at something and must not hide anything else.
bool isBalloon(const engine::Node* node) {
    const std::string& name = node->getName();
    if (dynamic_cast<const engine::Label*>(node) || dynamic_cast<const engine::Sprite*>(node)) return false;
    return name == "balloon" || (name.size() > 8 && name.compare(name.size() - 8, 8, "_balloon") == 0);
}

// The box a balloon's pictures and words take, in world points.
engine::Rect balloonBox(const engine::Node* node) {
    engine::Rect box = host::SceneInspector::worldRect(node);
    bool any = false;
    for (const engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const engine::Rect r = host::SceneInspector::worldRect(child);
        if (r.size.width <= 0 || r.size.height <= 0) continue;
        box = any ? engine::Rect(std::min(box.getMinX(), r.getMinX()), std::min(box.getMinY(), r.getMinY()),
                                 std::max(box.getMaxX(), r.getMaxX()) - std::min(box.getMinX(), r.getMinX()),
                                 std::max(box.getMaxY(), r.getMaxY()) - std::min(box.getMinY(), r.getMinY()))
                  : r;
        any = true;
    }
    return box;
}

// The popup a player faces: of the popups open (their layout showing), the one drawn last. What lies under it is
// out of the player's reach while it is open, and is looked at in the screen's own states.
const engine::Node* frontPopup(const engine::Node* root) {
    const engine::Node* front = nullptr;
    const std::function<void(const engine::Node*)> walk = [&](const engine::Node* node) {
        if (!node->isVisible()) return;
        std::vector<const engine::Node*> children(node->getChildren().begin(), node->getChildren().end());
        std::stable_sort(children.begin(), children.end(), [](const engine::Node* a, const engine::Node* b) {
            return a->getLocalZOrder() < b->getLocalZOrder();
        });
        for (const engine::Node* child : children) {
            if (const auto* popup = dynamic_cast<const PopupVex*>(child); popup && popup->isCsbVisible()) front = popup;
            walk(child);
        }
    };
    walk(root);
    return front;
}

Look lookAt(const engine::Node* scene, const engine::Size& window) {
    Look look;
    const engine::Node* root = frontPopup(scene);
    if (!root) root = scene;
    std::vector<Item> texts, buttons, badges, balloons;
    const engine::Rect screen(0, 0, window.width, window.height);
    const std::function<void(const engine::Node*, engine::Rect)> walk = [&](const engine::Node* node,
                                                                            engine::Rect clip) {
        if (!node->isVisible() || node->getOpacity() == 0) return;
        if (node->getScaleX() == 0.0f || node->getScaleY() == 0.0f) return;
        if (const auto* label = dynamic_cast<const engine::Label*>(node)) {
            std::string s = label->getString();
            s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\n'; }), s.end());
            if (!s.empty() && label->getTextColor().a > 0) texts.push_back({node, worldOf(node, textBox(label)), clip});
        }
        if (isButton(node, window)) buttons.push_back({node, host::SceneInspector::worldRect(node), clip});
        if (isBadge(node)) badges.push_back({node, host::SceneInspector::worldRect(node), clip});
        if (isBalloon(node)) balloons.push_back({node, balloonBox(node), clip});
        engine::Rect below = clip;
        const auto* widget = dynamic_cast<const engine::ui::Widget*>(node);
        const auto* clipper = dynamic_cast<const engine::ClippingRectangleNode*>(node);
        if (widget && widget->isClippingEnabled()) below = intersection(clip, host::SceneInspector::worldRect(node));
        if (clipper && clipper->isClippingEnabled())
            below = intersection(clip, worldOf(node, clipper->getClippingRegion()));
        for (const engine::Node* child : node->getChildren()) walk(child, below);
    };
    walk(root, engine::Rect(-1e6f, -1e6f, 2e6f, 2e6f));

    auto seen = [](const Item& item) { return overlaps(item.rect, item.clip) || item.rect.size.width <= 0; };
    auto wholly = [](const Item& item) { return inside(item.rect, item.clip); };
    for (const Item& t : texts) {
        if (!seen(t)) continue;
        ++look.texts;
        const auto* label = static_cast<const engine::Label*>(t.node);
        const engine::Size box = label->getContentSize(), text = label->getTextSize();
        if (text.width > box.width + kTolerance || text.height > box.height + kTolerance)
            look.findings.push_back("text overflows its box: " + pathOf(t.node) + " \"" + label->getString() + "\" " +
                                    std::to_string(int(text.width)) + "x" + std::to_string(int(text.height)) + " in " +
                                    std::to_string(int(box.width)) + "x" + std::to_string(int(box.height)));
        // Inside a clipping panel the panel decides what shows (a list, a ticker); elsewhere the window does.
        if (wholly(t) && !inside(t.rect, screen))
            look.findings.push_back("text cut by the window: " + pathOf(t.node) + " \"" + label->getString() + "\" " +
                                    describe(t.rect));
    }
    for (const Item& b : buttons) {
        if (!seen(b)) continue;
        ++look.buttons;
        if (wholly(b) && !inside(b.rect, screen))
            look.findings.push_back("button outside the window: " + pathOf(b.node) + " " + describe(b.rect));
    }
    for (const Item& b : badges) {
        if (seen(b) && wholly(b) && !inside(b.rect, screen))
            look.findings.push_back("badge cut by the window: " + pathOf(b.node) + " " + describe(b.rect));
    }
    // Two texts over each other: neither can be read.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Item& a = texts[i];
        if (!seen(a)) continue;
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const Item& b = texts[j];
            if (!seen(b) || isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) continue;
            if (overlaps(intersection(a.rect, a.clip), intersection(b.rect, b.clip)))
                look.findings.push_back("texts overlap: " + pathOf(a.node) + " \"" +
                                        static_cast<const engine::Label*>(a.node)->getString() + "\" and " +
                                        pathOf(b.node) + " \"" +
                                        static_cast<const engine::Label*>(b.node)->getString() + "\"");
        }
    }
    // A balloon over a text or a mark that is not its own (it points at a button, and may touch it).
    for (const Item& balloon : balloons) {
        if (!seen(balloon)) continue;
        for (const std::vector<Item>* others : {&texts, &badges}) {
            for (const Item& o : *others) {
                if (!seen(o) || isAncestor(balloon.node, o.node) || isAncestor(o.node, balloon.node)) continue;
                if (overlaps(balloon.rect, intersection(o.rect, o.clip)))
                    look.findings.push_back("balloon covers: " + pathOf(balloon.node) + " " + describe(balloon.rect) +
                                            " over " + pathOf(o.node) + " " + describe(o.rect));
            }
        }
    }
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const Item& a = buttons[i];
        if (!seen(a)) continue;
        const engine::Rect shownA = intersection(a.rect, a.clip);
        for (std::size_t j = i + 1; j < buttons.size(); ++j) {
            const Item& b = buttons[j];
            if (!seen(b) || isAncestor(a.node, b.node) || isAncestor(b.node, a.node)) continue;
            if (overlaps(shownA, intersection(b.rect, b.clip)))
                look.findings.push_back("buttons overlap: " + pathOf(a.node) + " " + describe(a.rect) + " and " +
                                        pathOf(b.node) + " " + describe(b.rect));
        }
        // A text of another node partly under the button: covered or covering, either way a player cannot read it
        // or hit the button cleanly. A caption wholly on the button is the button's own.
        for (const Item& t : texts) {
            if (!seen(t) || isAncestor(a.node, t.node) || isAncestor(t.node, a.node)) continue;
            const engine::Rect shownT = intersection(t.rect, t.clip);
            if (overlaps(shownA, shownT) && !inside(shownT, shownA))
                look.findings.push_back(
                    "button over a text: " + pathOf(a.node) + " " + describe(a.rect) + " and " + pathOf(t.node) +
                    " \"" + static_cast<const engine::Label*>(t.node)->getString() + "\" " + describe(t.rect));
        }
    }
    return look;
}

// One game in one window shape, driven to each screen in turn.
struct ShapedGame : playtest::LaunchedGame {
    explicit ShapedGame(engine::Size size) : frame(size) {}
    engine::Size frameSize() const override { return frame; }
    bool withDesktopHost() const override { return true; }
    void TestBody() override {}
    engine::Size frame;
};

struct Row {
    std::string shape, screen;
    Look look;
};

class LayoutCheck {
public:
    explicit LayoutCheck(const Shape& shape) : m_shape(shape) {}

    // Looks at what runs now under the name `screen`, after the frames of its opening.
    void look(ShapedGame& game, const std::string& screen, float settle = 1.2f) {
        game.seconds(settle);
        const engine::Size window = engine::Director::getInstance()->getVisibleSize();
        m_rows.push_back({m_shape.name, screen, lookAt(engine::Director::getInstance()->getRunningScene(), window)});
        // A person checking the screens gets the pictures too.
        if (const char* shots = std::getenv("SPROUT_SHOTS_DIR"); shots && *shots) {
            std::string file = std::string("layout_") + m_shape.name + "_" + screen + ".png";
            for (char& c : file)
                if (c == ' ' || c == ',') c = '_';
            game.picture(file);
        }
    }
    std::vector<Row>& rows() { return m_rows; }

private:
    const Shape& m_shape;
    std::vector<Row> m_rows;
};

long at(const char* text) { return VDUtil::TimeUtil::convertDate(VDUtil::TimeUtil::applyTimezone(text)); }

template <class T>
T* openOn(engine::Node* parent, T* popup) {
    if (popup) parent->addChild(popup, SceneVex::kTutorialPopupZOrder - 1);
    return popup;
}

void removeAll(std::vector<engine::Node*>& nodes) {
    for (engine::Node* n : nodes) n->removeFromParent();
    nodes.clear();
}

// Every screen and popup of one shape.
void visitEveryScreen(const Shape& shape, std::vector<Row>& table) {
    LayoutCheck check(shape);
    ShapedGame game(shape.frame);
    game.SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    GameManager* gm = game.gm;
    MainScene* field = game.scene;
    std::vector<engine::Node*> opened;

    // The field as a new player first sees it: the welcome page of the lessons.
    check.look(game, "field, first lesson page");
    if (engine::Node* page = field->getChildByName(field->getTutorialPopupName())) page->removeFromParent();
    gm->setTutorialStep(1000);
    field->updateCommonHeaderTutorialOpacity();
    // Past the lessons a start offers the day's share bonus in the camera's balloon.
    field->getFooterController()->updateCameraBalloon();
    check.look(game, "field", 0.5f);
    // The footer's other balloons, and every sprout ripe with its rank badge (the corner holes included).
    for (const char* name : {"movie_balloon", "recovery_balloon"})
        if (engine::Node* balloon = field->getFooter()->getChildByName(name)) balloon->setVisible(true);
    for (const auto& [id, base] : gm->getBaseMap()) {
        auto& found = gm->getUserSproutMap().edit(id);
        found.rank = 3;
    }
    for (size_t i = 0; i < field->getSprouts().size(); ++i) {
        field->getField()->getSprout(static_cast<int>(i)).setGrowth(2);
        field->getSprouts()[i]->updateImage();
    }
    check.look(game, "field, balloons and ripe ranked sprouts", 0.2f);
    for (const char* name : {"movie_balloon", "recovery_balloon"})
        if (engine::Node* balloon = field->getFooter()->getChildByName(name)) balloon->setVisible(false);

    // Every lesson's pages, one after the other.
    for (const char* key : {"start1", "spray1", "fever1", "researchLabo1"}) {
        if (auto* page = openOn(field, PopupTutorial::create())) {
            page->show(key);
            check.look(game, std::string("lesson page ") + key);
            page->removeFromParent();
        }
    }
    // The field's popups.
    field->getFooterController()->showPopupVideo();
    check.look(game, "field, video offer");
    for (engine::Node* child : field->getChildren())
        if (child->getName() == PopupVideo::kLayoutFile || dynamic_cast<PopupVideo*>(child)) opened.push_back(child);
    removeAll(opened);
    if (PopupSprout* card = field->getPopupSprout()) {
        card->show(gm->getBaseMap().begin()->first, PopupSprout::kModeNew, 0);
        check.look(game, "field, new sprout card");
        // A kind with a secret, the longest name among them, and a link of its own where one has it.
        int secret = 0;
        for (const auto& [id, base] : gm->getBaseMap()) {
            if (base.secretText.empty()) continue;
            const auto& best = gm->getBaseMap().at(secret ? secret : id);
            if (!secret || base.name.size() > best.name.size() || (!base.url.empty() && best.url.empty())) secret = id;
        }
        if (secret) {
            card->show(secret, PopupSprout::kModeNew, 0);
            check.look(game, "field, new sprout card with a secret");
        }
        // The card's share button opens the share popup over it.
        if (auto* share = openOn(field, PopupShare::create())) {
            share->show(PopupShare::kShareModeMain);
            check.look(game, "new sprout card, share");
            share->removeFromParent();
        }
        card->show(gm->getBaseMap().begin()->first, PopupSprout::kModeBook, 0);
        check.look(game, "field, sprout card from the book");
        card->hide(PopupSprout::kModeBook);
        game.seconds(1.0f);
    }
    // The camera button's share popup.
    if (auto* share = openOn(field, PopupShare::create())) {
        share->show(PopupShare::kShareModeMain);
        check.look(game, "field, share");
        share->removeFromParent();
    }
    if (auto* settings = openOn(field, PopupSetting::create())) {
        settings->show();
        check.look(game, "settings");
        settings->removeFromParent();
    }
    if (auto* trophy = openOn(field, PopupTrophy::create(PopupTrophy::kPlaceMain))) {
        if (trophy->show(gm->getRankingMap().begin()->first, 2, "もやし名人")) check.look(game, "trophy", 12.0f);
        trophy->removeFromParent();
    }
    // A dry field, and a running fever.
    gm->setMoistLevel(1);
    gm->setMoistPercent(5.0f);
    check.look(game, "field, dry");
    field->getFeverController()->startFeverMode();
    check.look(game, "field, fever", 3.0f);

    // The other screens, from the field's header.
    for (int tab : {0, 1}) {
        engine::Director::getInstance()->replaceScene(SceneVex::createScreen(SceneTypes::kSceneLabo));
        game.frames(2);
        if (auto* labo = game.running<LaboScene>()) {
            labo->switchTab(tab == 0 ? LaboScene::kStateLabo : LaboScene::kStateGrade);
            check.look(game, tab == 0 ? "laboratory, research" : "laboratory, grades");
            // The grade's picture, with what continues it, covers the panel down to the window's bottom: no bare
            // panel under the ground in a tall window.
            engine::Node* panel = labo->getChildByName("//panel_bg");
            if (const auto* base = panel ? panel->getChildByName<engine::Sprite>("//base") : nullptr) {
                float bottom = host::SceneInspector::worldRect(base).getMinY();
                for (const engine::Node* child : base->getChildren())
                    if (child->isVisible()) bottom = std::min(bottom, host::SceneInspector::worldRect(child).getMinY());
                if (bottom > 1.0f)
                    check.rows().back().look.findings.push_back("picture ends above the window's bottom: " +
                                                                pathOf(base) + " at " + std::to_string(int(bottom)));
            }
        }
    }
    engine::Director::getInstance()->replaceScene(SceneVex::createScreen(SceneTypes::kSceneBook));
    game.frames(2);
    check.look(game, "book");
    for (int tab : {0, 1}) {
        engine::Director::getInstance()->replaceScene(SceneVex::createScreen(SceneTypes::kSceneRecord));
        game.frames(2);
        if (auto* record = game.running<RecordScene>()) {
            if (tab == 1) record->switchTab(RecordScene::kStateTrophy);
            check.look(game, tab == 0 ? "record, medals" : "record, trophies");
            if (tab == 1) continue;
            // The settings open here: データ引き継ぎ over them, the password asked for, the longest refusal, and an issued ID with its expiry.
            if (auto* transfer = openOn(record, PopupTransfer::create(PopupTransfer::kMode::kIssue))) {
                transfer->show();
                check.look(game, "transfer, issue");
                transfer->showStatus(host::RemoteRankingService::kRevokedText);
                check.look(game, "transfer, issue refused");
                transfer->showIssued("ABCDEFGHJKMN", "2027-01-19");
                check.look(game, "transfer, issued");
                transfer->removeFromParent();
            }
            // The loading flow's offer (the same popup), with what a wrong password says.
            if (auto* transfer = openOn(record, PopupTransfer::create(PopupTransfer::kMode::kRestore))) {
                transfer->show();
                check.look(game, "transfer, restore");
                transfer->showStatus(
                    "パスワードが違います。\nあと9回まちがえると、\nこの引き継ぎIDは使えなくなります。");
                check.look(game, "transfer, restore refused");
                transfer->removeFromParent();
            }
        }
    }

    // A ranking event running: the field's ranking card beside its ad row, then its screen and popups.
    engine::WallClock::setFixed(static_cast<double>(at("2026-10-20 12:00:00")));
    engine::Director::getInstance()->replaceScene(SceneVex::createScreen(SceneTypes::kSceneMain));
    game.frames(2);
    if (auto* again = game.running<MainScene>()) {
        if (engine::Node* page = again->getChildByName(again->getTutorialPopupName())) page->removeFromParent();
        again->getRankingButton()->updateRankingButtonInformation(true);
        game.seconds(1.0f);
        if (again->getRankingButton()->getPopupRanking() &&
            again->getRankingButton()->getPopupRanking()->isCsbVisible()) {
            check.look(game, "field, ranking event introduction");
            again->getRankingButton()->getPopupRanking()->hide(nullptr);
            game.seconds(1.0f);
        }
        check.look(game, "field, ranking event");
        // The ranks of the field above earn research medals on the way back: their toasts slide over the ad row one
        // after another for a few seconds each, on top, as a toast does. The ad row is looked at once they have gone.
        for (int shown = 0; shown < 10 && MedalManager::getInstance()->hasQueuedMedal(); ++shown)
            game.seconds(SceneVex::kMedalShowSeconds + 1.5f);
        game.seconds(SceneVex::kMedalShowSeconds + 1.5f);
        // With the ad row filled, as it is once an ad has come.
        if (engine::Node* background = again->getBackground())
            if (engine::Node* ad = background->getChildByName("mask")) ad->setVisible(true);
        check.look(game, "field, ranking event and an ad", 0.2f);
    }
    engine::Director::getInstance()->replaceScene(SceneVex::createScreen(SceneTypes::kSceneRanking));
    game.frames(2);
    if (auto* ranking = game.running<RankingScene>()) {
        check.look(game, "ranking", 2.0f);
        if (ranking->getClassPopup()) {
            ranking->getClassPopup()->show();
            check.look(game, "ranking, trophy classes");
        }
    }
    table.insert(table.end(), check.rows().begin(), check.rows().end());
    game.TearDown();
}

}  // namespace

TEST(LayoutCheck, EveryScreenAndPopupFitsEveryWindowShape) {
    std::vector<Row> table;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        visitEveryScreen(shape, table);
    }
    std::printf("%-22s %-42s %6s %8s %9s\n", "window", "screen", "texts", "buttons", "findings");
    int findings = 0;
    for (const Row& row : table) {
        std::printf("%-22s %-42s %6d %8d %9zu\n", row.shape.c_str(), row.screen.c_str(), row.look.texts,
                    row.look.buttons, row.look.findings.size());
        for (const std::string& f : row.look.findings) {
            ADD_FAILURE() << row.shape << ", " << row.screen << ": " << f;
            ++findings;
        }
    }
    std::printf("%zu looks, %d findings\n", table.size(), findings);
    EXPECT_GE(table.size(), 4u * 20u) << "every screen of every shape was reached";
}
