// What a play script sees of a node tree: which node `tap NAME` and `tap PARENT/NAME` reach, and the JSON of
// `dump-scene`.
#include "SceneInspector.h"

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/ui/Button.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using host::SceneInspector;

// Builds one tree with three nodes called btn_ok: one under a hidden parent, one nested in a
// popup, and one directly under the root. `root` holds the tree; the raw pointers are borrowed
// from it and are not valid after TearDown.
class SceneInspectorTest : public ::testing::Test {
protected:
    // root
    //   popup_hidden (invisible)  > btn_ok at (100, 100)
    //   popup_setting at (0, 500) > panel > btn_ok at (200, 100), label "設定" at (50, 50)
    //   far at (2000, 0)          > btn_far
    //   btn_ok at (300, 300)
    void SetUp() override {
        root = engine::Node::create();
        // Returns the child so that it can serve as the parent of the next call. Children are
        // searched and dumped in the order they are added here, so that order matters to the
        // tests.
        auto add = [](engine::Node* parent, engine::Node* child, const char* name, engine::Vec2 at) {
            child->setName(name);
            child->setPosition(at);
            parent->addChild(child);
            return child;
        };
        auto button = [] {
            auto* b = engine::ui::Button::create();
            // With the anchor in the middle, a button's position is also its centre, which keeps
            // the expected coordinates simple.
            b->setContentSize(engine::Size(80.0f, 40.0f));
            b->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            return b;
        };
        hidden = add(root.get(), engine::Node::create(), "popup_hidden", engine::Vec2::ZERO);
        // Only the popup is hidden; its button keeps its own visible flag, so the inspector has to
        // look at the parents too.
        hidden->setVisible(false);
        add(hidden, button(), "btn_ok", engine::Vec2(100.0f, 100.0f));
        auto* setting = add(root.get(), engine::Node::create(), "popup_setting", engine::Vec2(0.0f, 500.0f));
        auto* panel = add(setting, engine::Node::create(), "panel", engine::Vec2::ZERO);
        settingOk = add(panel, button(), "btn_ok", engine::Vec2(200.0f, 100.0f));
        settingOk->setScale(2.0f);
        // Disabled and still expected as the result of a tap search: the search goes by what can
        // be seen, not by what reacts.
        static_cast<engine::ui::Button*>(settingOk)->setEnabled(false);
        add(panel, engine::Label::createWithTTF("設定", "", 20.0f), "label", engine::Vec2(50.0f, 50.0f));
        auto* far = add(root.get(), engine::Node::create(), "far", engine::Vec2(2000.0f, 0.0f));
        add(far, button(), "btn_far", engine::Vec2::ZERO);
        plainOk = add(root.get(), button(), "btn_ok", engine::Vec2(300.0f, 300.0f));
    }
    void TearDown() override {
        // Lets go of the tree first and then empties the pool, so that no node lives on into the
        // next test.
        root = nullptr;
        engine::AutoreleasePool::getInstance().clear();
    }

    // btn_far stands at x = 2000, far right of the 750 wide window.
    const engine::Rect window{0.0f, 0.0f, 750.0f, 1334.0f};
    engine::RefPtr<engine::Node> root;
    engine::Node* hidden = nullptr;
    engine::Node* settingOk = nullptr;
    engine::Node* plainOk = nullptr;
};

TEST_F(SceneInspectorTest, TapFindsTheFirstNodeAPlayerCanSeeByNameOrPath) {
    // The btn_ok inside the hidden popup comes first in the tree, but nobody can see it.
    EXPECT_EQ(SceneInspector::findShown(root.get(), "btn_ok", window), settingOk);
    // Leading slashes make no difference to the search.
    EXPECT_EQ(SceneInspector::findShown(root.get(), "//btn_ok", window), settingOk);
    // A path may leave out levels: "panel" lies between these two names. The next line names it
    // and finds the same node.
    EXPECT_EQ(SceneInspector::findShown(root.get(), "popup_setting/btn_ok", window), settingOk);
    EXPECT_EQ(SceneInspector::findShown(root.get(), "popup_setting/panel/btn_ok", window), settingOk);
    EXPECT_EQ(SceneInspector::findShown(root.get(), "popup_hidden/btn_ok", window), nullptr);
    EXPECT_EQ(SceneInspector::findShown(root.get(), "popup_setting/btn_nothing", window), nullptr);
    EXPECT_EQ(SceneInspector::findShown(root.get(), "far/btn_far", window), nullptr);  // outside the window
    // The names must run from the outside in; the same ones in the wrong order find nothing.
    EXPECT_EQ(SceneInspector::findShown(root.get(), "panel/popup_setting/btn_ok", window), nullptr);
    // A path of slashes alone holds no name, and the answer is null rather than the root.
    EXPECT_EQ(SceneInspector::findShown(root.get(), "/", window), nullptr);
    // Positions add up through the parents: (0, 500) + (0, 0) + (200, 100) = (200, 600). The
    // button's scale of 2 does not move its centre.
    EXPECT_EQ(SceneInspector::worldCentre(settingOk), engine::Vec2(200.0f, 600.0f));

    // Once the setting popup hides, the plain button is the first one seen.
    settingOk->getParent()->getParent()->setVisible(false);
    EXPECT_EQ(SceneInspector::findShown(root.get(), "btn_ok", window), plainOk);
}

TEST_F(SceneInspectorTest, DumpGivesEveryNodeWithItsClassWorldGeometryAndState) {
    // Takes a list of roots and puts them under one object that stands for the window.
    const auto dump = nlohmann::json::parse(SceneInspector::dumpJson("window", {root.get()}, window));
    EXPECT_EQ(dump["name"], "window");
    EXPECT_EQ(dump["width"], 750.0);
    ASSERT_EQ(dump["children"].size(), 1u);
    const auto& tree = dump["children"][0];
    // Unlike the tap search, the dump leaves nothing out: the hidden popup and the node outside
    // the window are among the four.
    ASSERT_EQ(tree["children"].size(), 4u);

    const auto& hiddenOk = tree["children"][0]["children"][0];
    EXPECT_EQ(hiddenOk["name"], "btn_ok");
    EXPECT_EQ(hiddenOk["type"], "Button");
    EXPECT_EQ(hiddenOk["visible"], false);  // its parent is hidden
    // `enabled` is the button's own flag and does not follow the hidden parent, as `visible` does.
    EXPECT_EQ(hiddenOk["enabled"], true);

    const auto& panel = tree["children"][1]["children"][0];
    const auto& ok = panel["children"][0];
    EXPECT_EQ(ok["visible"], true);
    EXPECT_EQ(ok["enabled"], false);
    EXPECT_DOUBLE_EQ(ok["x"].get<double>(), 200.0);
    // x and y are the centre in the window's coordinates, the same point that worldCentre gives
    // for this button.
    EXPECT_DOUBLE_EQ(ok["y"].get<double>(), 600.0);
    EXPECT_DOUBLE_EQ(ok["width"].get<double>(), 160.0);  // scaled twice
    EXPECT_DOUBLE_EQ(ok["height"].get<double>(), 80.0);
    const auto& label = panel["children"][1];
    EXPECT_EQ(label["type"], "Label");
    EXPECT_EQ(label["text"], "設定");
    // The key is left out for nodes that cannot be enabled, so readers of the dump must not expect
    // it everywhere.
    EXPECT_FALSE(label.contains("enabled"));
    // The width depends on the font, so no exact value is expected.
    EXPECT_GT(label["width"].get<double>(), 0.0);
    // A node without children still has an array, so a reader can walk the tree without checking
    // for the key.
    EXPECT_TRUE(label["children"].is_array());
}

}  // namespace
