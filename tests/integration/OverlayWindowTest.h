// A fixture for the desktop host's window overlays: an offscreen SDL view wrapped in the host's WindowView with a
// HostOverlay, a scene that is one solid ground colour, and recorders for the touches and keys the game receives.
// Synthetic SDL events go in through the window view exactly as the window's own would.
#pragma once

#include "HostOverlay.h"
#include "WindowView.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerKeyboard.h"
#include "engine/EventListenerTouch.h"
#include "engine/Image.h"
#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SdlView.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace sprout::test {

class OverlayWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 750;
    static constexpr int kHeight = 1334;
    static constexpr engine::Color4B kGround{200, 100, 50, 255};

    void SetUp() override {
        auto* director = engine::Director::getInstance();
        director->reset();
        auto inner = engine::SdlView::createOffscreen(kWidth, kHeight);
        ASSERT_NE(inner, nullptr);
        overlay = std::make_unique<host::HostOverlay>();
        view = std::make_unique<host::WindowView>(std::move(inner), *overlay);
        view->attach();
        director->setDesignResolutionSize(750.0f, 1334.0f, engine::ResolutionPolicy::FixedWidth);

        auto* scene = engine::Scene::create();
        auto* ground = engine::DrawNode::create();
        ground->drawSolidRect(engine::Vec2::ZERO, engine::Vec2(750.0f, 1334.0f), kGround);
        scene->addChild(ground);
        director->runWithScene(scene);

        auto* touches = engine::EventListenerTouchAllAtOnce::create();
        auto record = [this](const char* what) {
            return [this, what](const std::vector<engine::Touch*>& list, engine::Event*) {
                for (std::size_t i = 0; i < list.size(); ++i) gameTouches.push_back(what);
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        touches->onTouchesCancelled = record("cancelled");
        director->getEventDispatcher()->addEventListenerWithFixedPriority(touches, 1);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::EventKeyboard::KeyCode, engine::Event*) { ++gameKeys; };
        director->getEventDispatcher()->addEventListenerWithFixedPriority(keys, 1);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        view.reset();
        overlay.reset();
        engine::AutoreleasePool::getInstance().clear();
    }

    // Scene points (y up) to the window's pixels (one per point, y down); the scene ends where a strip the
    // banner keeps below it begins.
    static int px(float x) { return static_cast<int>(x); }
    int py(float y) const {
        return kHeight - view->getSdlView().getBottomInset() - 1 - static_cast<int>(std::floor(y));
    }

    void mouse(Uint32 type, const engine::Vec2& p) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = px(p.x);
            e.motion.y = py(p.y);
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = px(p.x);
            e.button.y = py(p.y);
        }
        view->handleSdlEvent(e);
    }
    void click(const engine::Vec2& p) {
        mouse(SDL_MOUSEBUTTONDOWN, p);
        mouse(SDL_MOUSEBUTTONUP, p);
    }
    void key(SDL_Keycode code, Uint16 mod = KMOD_NONE) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        view->handleSdlEvent(e);
        e.type = SDL_KEYUP;
        view->handleSdlEvent(e);
    }
    void text(const std::string& utf8) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
        view->handleSdlEvent(e);
    }
    // The input method's composition in progress.
    void composing(const std::string& utf8) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, utf8.c_str(), sizeof e.edit.text - 1);
        view->handleSdlEvent(e);
    }
    void windowEvent(Uint8 what) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        view->handleSdlEvent(e);
    }
    // One director frame; returns the picture (the overlay is drawn above the scene).
    engine::Image frame() {
        engine::Director::getInstance()->mainLoop(1.0f / 30.0f);
        return view->getRenderer()->readPixels();
    }
    engine::Color4B at(const engine::Image& image, const engine::Vec2& p) const {
        return image.getPixel(px(p.x), py(p.y));
    }

    std::unique_ptr<host::HostOverlay> overlay;
    std::unique_ptr<host::WindowView> view;
    std::vector<std::string> gameTouches;
    int gameKeys = 0;
};

}  // namespace sprout::test
