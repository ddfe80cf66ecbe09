// The harvest: fingers on the field hold mature sprouts, an upward drag past the pull threshold pulls them.
// The rules of a pull (fever roll, counts, streak, medals, yen, ranking, the new-sprout announcement) are the
// Field's; this file decides which finger holds which hole and what the scene shows around a pull.
#include "scene/MainScene.h"

#include "Manager/MedalManager.h"
#include "Manager/SoundManager.h"
#include "util/MasterValues.h"
#include "util/TutorialUtil.h"

#include "engine/Actions.h"
#include "engine/Touch.h"

#include <algorithm>

using VDUtil::TutorialUtil;

int MainScene::findHoleAt(const engine::Vec2& point) const {
    for (int i = static_cast<int>(m_sprouts.size()) - 1; i >= 0; --i) {
        SproutNodeType* sprout = m_sprouts[static_cast<size_t>(i)];
        if (!sprout->isTouchable()) continue;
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

void MainScene::noteMedalPending() {
    if (m_medalManager->hasQueuedMedal()) m_isMedalPending = true;
}

void MainScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!m_field) return;
    for (engine::Touch* touch : touches) {
        const int hole = findHoleAt(touch->getLocation());
        if (hole < 0) continue;
        // The rules count the touch on the hole (medal) and mark the sprout held; the node shows it.
        if (!m_field->touchHole(hole)) continue;
        m_sprouts[static_cast<size_t>(hole)]->onTouchBeginInScene();
        m_heldTouches[touch->getId()] = hole;
        m_soundManager->playSE("se_pirrin_pinch");
        scheduleOnce(
            [this](float) {
                m_medalManager->updateMedalResult(MedalManager::kCheckHold, 0.0f, 0.0f, 0.0f);
                noteMedalPending();
            },
            m_medalManager->getIntervalToHolde(), kHoldMedalTimer);
        noteMedalPending();
        // One began event grabs at most one sprout, however many fingers it carries.
        return;
    }
}

void MainScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!m_field) return;
    for (engine::Touch* touch : touches) {
        const float dy = touch->getLocation().y - touch->getStartLocation().y;
        if (!(dy > m_pullThreshold)) continue;
        const auto held = m_heldTouches.find(touch->getId());
        if (held == m_heldTouches.end()) continue;
        const int hole = held->second;
        // The finger has to touch again to grab another sprout, pulled or not.
        m_heldTouches.erase(held);
        SproutNodeType* sprout = m_sprouts[static_cast<size_t>(hole)];
        if (sprout->isHeld()) pullSprout(hole);
    }
}

void MainScene::pullSprout(int holeIndex) {
    const Field::PullResult result = m_field->pull(holeIndex);
    if (!result.pulled) return;

    // The medal rules ran inside the pull; their toast waits half a second.
    if (m_medalManager->hasQueuedMedal()) {
        runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                           engine::CallFunc::create([this] { m_isMedalPending = true; })));
    }
    // The money label follows the new amount from the next frame on (updateMoneyCounter).
    updateNotificationLabo();
    m_tutorial->followPull();
}

void MainScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (m_field) m_field->resetPullsInThisTouch();
    for (engine::Touch* touch : touches) {
        const auto held = m_heldTouches.find(touch->getId());
        if (held == m_heldTouches.end()) continue;
        if (m_field && m_field->releaseHole(held->second))
            m_sprouts[static_cast<size_t>(held->second)]->onTouchCancelledAndEndedInScene();
        m_heldTouches.erase(held);
    }
    unschedule(kHoldMedalTimer);
}

void MainScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    onTouchesEnded(touches, event);
}

void MainScene::playSproutRelease() {
    for (const auto& [touchId, hole] : m_heldTouches) {
        if (m_field) m_field->releaseHole(hole);
        m_sprouts[static_cast<size_t>(hole)]->onTouchCancelledAndEndedInScene();
    }
}
