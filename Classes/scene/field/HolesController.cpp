#include "scene/field/HolesController.h"

#include "scene/MainScene.h"
#include "scene/SproutNode.h"

#include "Manager/MedalManager.h"
#include "Manager/SoundManager.h"
#include "util/MasterValues.h"

#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListenerTouch.h"
#include "engine/Log.h"
#include "engine/Touch.h"

#include <algorithm>

using VDUtil::MasterValues;

const std::array<engine::Vec2, 17> HolesController::kHolePositions = {{
    {209, 412},
    {445, 412},
    {679, 412},
    {92, 390},
    {327, 390},
    {563, 390},
    {141, 306},
    {375, 306},
    {609, 306},
    {258, 286},
    {492, 286},
    {92, 175},
    {327, 175},
    {563, 175},
    {209, 154},
    {445, 154},
    {679, 154},
}};

HolesController::HolesController(MainScene& scene) : m_scene(scene) {
    m_pullThreshold = MasterValues::parameter("sproutPullValue");
    m_holeCount = std::clamp(MasterValues::parameterInt("maxFarmCount"), 0, static_cast<int>(kHolePositions.size()));
}

HolesController::~HolesController() {
    m_scene.unschedule(kHoldMedalTimer);
    releaseAll();
}

Field* HolesController::field() const { return m_scene.getField(); }

void HolesController::attach(engine::Node* fieldNode) {
    m_fieldNode = fieldNode;
    m_holes = fieldNode ? fieldNode->getChildByName("node_pirrin_field") : nullptr;
    if (!m_holes) {
        engine::Log::error("MainScene: the field has no node_pirrin_field");
        m_holes = fieldNode;
    }
    m_sprouts.clear();
}

Sprout::Observer* HolesController::makeHole(int hole) {
    if (hole > m_holeCount) return nullptr;
    SproutNode* node = SproutNode::create();
    if (!node) return nullptr;
    node->retain();
    const engine::Vec2& place = kHolePositions[static_cast<size_t>(hole - 1)];
    node->setPosition(place);
    // Lower holes stand in front of the upper ones.
    if (m_holes) m_holes->addChild(node, static_cast<int>(1000 - place.y));
    m_sprouts.push_back(node);
    return node;
}

void HolesController::playAnimations(bool first) {
    for (SproutNode* sprout : m_sprouts) sprout->playAnimation(first);
}

void HolesController::removeAll() {
    for (SproutNode* sprout : m_sprouts) sprout->removeFromParent();
}

void HolesController::releaseAll() {
    for (SproutNode* sprout : m_sprouts) sprout->release();
    m_sprouts.clear();
}

void HolesController::listen() {
    // Every finger on the field at once.
    auto* touches = engine::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesBegan(t, e); };
    touches->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesMoved(t, e); };
    touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) { onTouchesEnded(t, e); };
    touches->onTouchesCancelled = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
        onTouchesCancelled(t, e);
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, m_fieldNode);
}

int HolesController::findHoleAt(const engine::Vec2& point) const {
    for (int i = static_cast<int>(m_sprouts.size()) - 1; i >= 0; --i) {
        SproutNode* sprout = m_sprouts[static_cast<size_t>(i)];
        if (!sprout->getModel().isTouchable()) continue;
        engine::Node* panel = sprout->getTouchPanel();
        if (!panel) continue;
        // The touch area in world points, wherever the field and the hole sit.
        const engine::Size& size = panel->getContentSize();
        const engine::Vec2 a = panel->convertToWorldSpace(engine::Vec2(0, 0));
        const engine::Vec2 b = panel->convertToWorldSpace(engine::Vec2(size.width, size.height));
        const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
        if (point.x >= left && point.x <= right && point.y >= bottom && point.y <= top) return i;
    }
    return -1;
}

void HolesController::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!field()) return;
    for (engine::Touch* touch : touches) {
        const int hole = findHoleAt(touch->getLocation());
        if (hole < 0) continue;
        // The rules count the touch on the hole (medal) and mark the sprout held; the node shows it.
        if (!field()->touchHole(hole)) continue;
        m_sprouts[static_cast<size_t>(hole)]->onTouchBeginInScene();
        m_heldTouches[touch->getId()] = hole;
        SoundManager::getInstance()->playSE("se_pirrin_pinch");
        m_scene.scheduleOnce(
            [this](float) {
                MedalManager::getInstance()->updateMedalResult(MedalManager::kCheckHold, 0.0f, 0.0f, 0.0f);
                m_scene.noteMedalPending();
            },
            MedalManager::getInstance()->getIntervalToHolde(), kHoldMedalTimer);
        m_scene.noteMedalPending();
        // One began event grabs at most one sprout, however many fingers it carries.
        return;
    }
}

void HolesController::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!field()) return;
    for (engine::Touch* touch : touches) {
        const float dy = touch->getLocation().y - touch->getStartLocation().y;
        if (!(dy > m_pullThreshold)) continue;
        const auto held = m_heldTouches.find(touch->getId());
        if (held == m_heldTouches.end()) continue;
        const int hole = held->second;
        // The finger has to touch again to grab another sprout, pulled or not.
        m_heldTouches.erase(held);
        SproutNode* sprout = m_sprouts[static_cast<size_t>(hole)];
        if (sprout->getModel().isHeld()) pullSprout(hole);
    }
}

void HolesController::pullSprout(int holeIndex) {
    const Field::PullResult result = field()->pull(holeIndex);
    if (!result.pulled) return;

    // The pull is shown once, from what the rules did: the sprout flies out (with the fever mark when it won one).
    m_sprouts[static_cast<size_t>(result.holeIndex)]->onTouchMovedInScene(result.feverTriggered);
    // The medal rules ran with the pull; their toast waits half a second.
    if (MedalManager::getInstance()->hasQueuedMedal()) {
        m_scene.runAction(engine::Sequence::create(
            engine::DelayTime::create(0.5f), engine::CallFunc::create([this] { m_scene.setIsMedalPending(true); })));
    }
    // The money label follows the new amount from the next frame on (updateMoneyCounter).
    m_scene.updateNotificationLabo();
    m_scene.getTutorialGuide()->followPull();
}

void HolesController::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (field()) field()->resetPullsInThisTouch();
    for (engine::Touch* touch : touches) {
        const auto held = m_heldTouches.find(touch->getId());
        if (held == m_heldTouches.end()) continue;
        if (field() && field()->releaseHole(held->second))
            m_sprouts[static_cast<size_t>(held->second)]->onTouchCancelledAndEndedInScene();
        m_heldTouches.erase(held);
    }
    m_scene.unschedule(kHoldMedalTimer);
}

void HolesController::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    onTouchesEnded(touches, event);
}

void HolesController::playSproutRelease() {
    for (const auto& [touchId, hole] : m_heldTouches) {
        if (field()) field()->releaseHole(hole);
        m_sprouts[static_cast<size_t>(hole)]->onTouchCancelledAndEndedInScene();
    }
}
