// A window that changes shape lays the running screen out again exactly as a screen built at the new shape: the
// field (with the video offer open over it), the laboratory, the book and the record book, each resized while it
// runs (the laboratory also with its ad wall open) and compared node by node with the same screen of a game started fresh at that size.
#include "LaunchedGame.h"

#include "Manager/SceneFlags.h"
#include "ad/HouseWall.h"
#include "scene/LaboScene.h"
#include "scene/SceneVex.h"

#include "SceneInspector.h"

#include "engine/Director.h"
#include "engine/HttpClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// One game of the test, started headless in a window of `frame` pixels.
struct ShapedGame : playtest::LaunchedGame {
    explicit ShapedGame(engine::Size size) : frame(size) {}
    engine::Size frameSize() const override { return frame; }
    void TestBody() override {}

    // The screen `type` running, past every lesson, with `frames` frames behind it (the laboratory with its ad wall
    // slid in when `adWall`).
    bool open(int type, bool adWall = false) {
        gm->setTutorialStep(1000);
        if (type != SceneTypes::kSceneMain) {
            engine::Director::getInstance()->replaceScene(SceneVex::createScreen(type));
            frames(2);
            SceneVex* now = running();
            if (!now || SceneFlags::getInstance()->getCurrentSceneType() != type) return false;
            if (adWall) {
                auto* labo = dynamic_cast<LaboScene*>(now);
                if (!labo || !labo->getHouseWall()) return false;
                labo->getHouseWall()->show();
                frames(30);
            }
        } else {
            scene->getFooterController()->showPopupVideo();
        }
        frames(3);
        settle();
        return true;
    }
    // Every request the screen made answered and presented (the book's native ad, refused here, takes its row
    // away): how soon an answer lands must not make the two games of a case differ.
    void settle() {
        auto* http = engine::HttpClient::getInstance();
        for (int i = 0; i < 50 && http->getPendingCount() > 0; ++i) {
            http->waitForTransfers(1.0);
            frames(1);
        }
    }
    engine::Size frame;
};

// Where every named node a player can see is, by its path of names (a repeated name gets its place among its
// siblings), in design points.
using Geometry = std::map<std::string, engine::Rect>;
void collect(const engine::Node* node, const std::string& path, Geometry& out) {
    std::map<std::string, int> seen;
    for (const engine::Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        const std::string& name = child->getName();
        const std::string key = path + "/" + (name.empty() ? "-" : name) + "#" + std::to_string(seen[name]++);
        if (!name.empty()) out[key] = host::SceneInspector::worldRect(child);
        collect(child, key, out);
    }
}
Geometry geometryOf() {
    Geometry out;
    collect(engine::Director::getInstance()->getRunningScene(), "", out);
    return out;
}

std::string describe(const engine::Rect& r) {
    return std::to_string(int(std::lround(r.origin.x))) + "," + std::to_string(int(std::lround(r.origin.y))) + " " +
           std::to_string(int(std::lround(r.size.width))) + "x" + std::to_string(int(std::lround(r.size.height)));
}

}  // namespace

TEST(ResizePlay, EveryScreenResizedWhileItRunsIsLaidOutAsOneStartedAtThatSize) {
    const engine::Size start(750, 1334);
    struct Case {
        const char* what;
        int screen;
        bool adWall;
    };
    const Case screens[] = {{"field", SceneTypes::kSceneMain, false},
                            {"laboratory", SceneTypes::kSceneLabo, false},
                            {"laboratory's ad wall", SceneTypes::kSceneLabo, true},
                            {"book", SceneTypes::kSceneBook, false},
                            {"record", SceneTypes::kSceneRecord, false}};
    // Taller (a 450x980 window) and wider (900x600: a column 360 pixels wide between bars).
    for (const engine::Size& shape : {engine::Size(450, 980), engine::Size(360, 600)}) {
        for (const Case& c : screens) {
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(int(shape.width)) + "x" +
                         std::to_string(int(shape.height)));
            Geometry resized, fresh;
            {
                ShapedGame game(start);
                game.SetUp();
                ASSERT_TRUE(game.open(c.screen, c.adWall));
                engine::Director::getInstance()->setFrameSize(shape.width, shape.height);
                game.frames(1);
                game.settle();
                resized = geometryOf();
                game.TearDown();
            }
            {
                ShapedGame game(shape);
                game.SetUp();
                ASSERT_TRUE(game.open(c.screen, c.adWall));
                game.frames(1);
                game.settle();
                fresh = geometryOf();
                game.TearDown();
            }
            ASSERT_GT(fresh.size(), 20u);
            int wrong = 0;
            for (const auto& [path, rect] : fresh) {
                const auto it = resized.find(path);
                if (it == resized.end()) {
                    ADD_FAILURE() << path << " shows at the new size but not after the resize";
                } else if (std::fabs(it->second.origin.x - rect.origin.x) > 1.0f ||
                           std::fabs(it->second.origin.y - rect.origin.y) > 1.0f ||
                           std::fabs(it->second.size.width - rect.size.width) > 1.0f ||
                           std::fabs(it->second.size.height - rect.size.height) > 1.0f) {
                    ADD_FAILURE() << path << ": " << describe(it->second) << " after the resize, " << describe(rect)
                                  << " when started at that size";
                } else {
                    continue;
                }
                if (++wrong >= 12) break;
            }
        }
    }
}
