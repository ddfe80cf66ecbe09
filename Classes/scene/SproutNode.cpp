#include "scene/SproutNode.h"

#include "Manager/GameManager.h"
#include "Manager/LayoutCache.h"
#include "Manager/SoundManager.h"
#include "util/CsbUtil.h"
#include "Manager/SproutUtil.h"
#include "util/StringUtil.h"

#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <string_view>

namespace {

engine::Timeline* timelineFromCache(const std::string& fileName) {
    const std::vector<uint8_t>& bytes = LayoutCache::getInstance()->getCachedCsbData(fileName);
    if (bytes.empty()) return nullptr;
    return engine::LayoutLoader::createTimelineFromData(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fileName);
}

std::string waitLabel(int growth) { return "wait_" + std::to_string(growth); }

std::optional<engine::Timeline::AnimationInfo> labelOf(const engine::Timeline* timeline, const std::string& name) {
    if (!timeline || !timeline->isAnimationInfoExists(name)) return std::nullopt;
    return timeline->getAnimationInfo(name);
}

}  // namespace

SproutNode::SproutNode() = default;
SproutNode::~SproutNode() = default;

SproutNode* SproutNode::create() { return engine::finishCreate(new SproutNode()); }

bool SproutNode::init() {
    if (!engine::Node::init()) return false;
    LayoutCache* layoutCache = LayoutCache::getInstance();
    m_layoutRoot = layoutCache->getNodeFromCachedCsbData(kLayoutFile);
    if (!m_layoutRoot) return false;
    m_body = m_layoutRoot->getChildByName("panel_mask");
    if (m_body) m_body = m_body->getChildByName("pirrin_body");
    if (!m_body) {
        engine::Log::error("%s: no panel_mask/pirrin_body", kLayoutFile);
        return false;
    }
    setContentSize(m_layoutRoot->getContentSize());
    setAnchorPoint(m_layoutRoot->getAnchorPoint());
    // The layout's own anchor places it in this node: its anchor point sits at the node's anchor point.
    m_layoutRoot->setPosition(engine::Vec2(m_layoutRoot->getContentSize().width * m_layoutRoot->getAnchorPoint().x,
                                           m_layoutRoot->getContentSize().height * m_layoutRoot->getAnchorPoint().y));
    addChild(m_layoutRoot);
    m_layoutRoot->setVisible(true);

    m_bodyTimeline = timelineFromCache(kBodyFile);
    m_borderTimeline = timelineFromCache(kLayoutFile);
    if (!m_bodyTimeline || !m_borderTimeline) return false;
    for (int growth = Sprout::kGrowthSeed; growth <= Sprout::kGrowthMature; ++growth) {
        m_labels.wait[growth] = labelOf(m_bodyTimeline, waitLabel(growth));
        m_labels.grow[growth] = labelOf(m_bodyTimeline, "grow_" + std::to_string(growth));
    }
    m_labels.tapRelease = labelOf(m_bodyTimeline, "tap_release");
    m_labels.tapPull = labelOf(m_bodyTimeline, "tap_pull");
    m_body->runAction(m_bodyTimeline);
    m_layoutRoot->runAction(m_borderTimeline);
    m_borderTimeline->play("border_wait", false);
    if (engine::Node* fever = pirrinNode() ? pirrinNode()->getChildByName("node_fever") : nullptr)
        fever->setVisible(false);
    return true;
}

engine::Node* SproutNode::pirrinNode() const { return m_body ? m_body->getChildByName("node_pirrin") : nullptr; }

engine::Node* SproutNode::getTouchPanel() const {
    return m_layoutRoot ? m_layoutRoot->getChildByName("panel_touch") : nullptr;
}

void SproutNode::updateImage() {
    engine::Node* pirrin = pirrinNode();
    if (!pirrin || !m_model) return;
    const std::string file = "pirrin/main/pirrin_" + VDUtil::StringUtil::zeroPadNumber(m_model->getSproutId() - 1, 3) +
                             ".png";
    VDUtil::CsbUtil::replaceImage(dynamic_cast<engine::Sprite*>(pirrin->getChildByName("pirrin_image")), file);
    auto* badge = dynamic_cast<engine::Sprite*>(pirrin->getChildByName("pirrin_rank"));
    if (!badge) return;
    const int rank = VDUtil::SproutUtil::getSproutRank(m_model->getSproutId());
    if (rank < 2) {
        badge->setVisible(false);
        return;
    }
    badge->setVisible(true);
    VDUtil::CsbUtil::replaceImage(badge, "pirrin/rank/rank_" + std::to_string(rank - 2) + ".png");
}

bool SproutNode::currentLabel(engine::Timeline* timeline, const std::string& name) {
    return currentLabel(timeline, labelOf(timeline, name));
}

bool SproutNode::currentLabelEnded(engine::Timeline* timeline, const std::string& name) {
    return currentLabelEnded(timeline, labelOf(timeline, name));
}

bool SproutNode::currentLabel(const engine::Timeline* timeline,
                              const std::optional<engine::Timeline::AnimationInfo>& label) {
    if (!timeline || !label) return false;
    const int frame = timeline->getCurrentFrame();
    return frame >= label->startFrame && frame <= label->endFrame + kLabelSlack;
}

bool SproutNode::currentLabelEnded(const engine::Timeline* timeline,
                                   const std::optional<engine::Timeline::AnimationInfo>& label) {
    if (!timeline || !label) return false;
    const int frame = timeline->getCurrentFrame();
    return frame >= label->endFrame && frame <= label->endFrame + kLabelSlack;
}

void SproutNode::playAnimation(bool force) {
    if (!m_bodyTimeline || !m_model) return;
    if (force) {
        m_shownGrowth = m_model->getGrowth();
        m_pendingSound.clear();
        if (m_shownGrowth == Sprout::kGrowthMature) updateImage();
        m_bodyTimeline->play(waitLabel(m_shownGrowth), true);
        return;
    }
    switch (m_shownGrowth) {
        case Sprout::kGrowthSprouted:
            if (currentLabelEnded(m_bodyTimeline, m_labels.grow[Sprout::kGrowthSprouted]))
                m_bodyTimeline->play("wait_1", true);
            break;
        case Sprout::kGrowthMature:
            if (currentLabelEnded(m_bodyTimeline, m_labels.grow[Sprout::kGrowthMature]))
                m_bodyTimeline->play("wait_2", true);
            if (m_model->getState() == Sprout::kStateIdle && currentLabelEnded(m_bodyTimeline, m_labels.tapRelease)) {
                m_bodyTimeline->play("wait_2", true);
            }
            break;
        default:
            if (currentLabelEnded(m_bodyTimeline, m_labels.grow[Sprout::kGrowthSeed]))
                m_bodyTimeline->play("wait_0", true);
            if (currentLabelEnded(m_bodyTimeline, m_labels.tapPull)) {
                m_bodyTimeline->play("grow_0", false);
                if (m_borderTimeline) m_borderTimeline->play("border_grow", false);
            }
            break;
    }
    showGrowthWhenIdle();
}

void SproutNode::showGrowthWhenIdle() {
    if (!m_bodyTimeline || !m_model || m_model->getGrowth() == m_shownGrowth) return;
    if (!(m_shownGrowth >= Sprout::kGrowthSeed && m_shownGrowth <= Sprout::kGrowthMature &&
          currentLabel(m_bodyTimeline, m_labels.wait[m_shownGrowth])))
        return;
    // A seed the model let grow twice while the body was busy goes straight to maturing, as in a fever.
    m_shownGrowth = m_model->getGrowth();
    playSound(m_pendingSound);
    m_pendingSound.clear();
    if (m_shownGrowth == Sprout::kGrowthMature) {
        updateImage();
        m_bodyTimeline->play("grow_2", false);
    } else if (m_shownGrowth == Sprout::kGrowthSprouted) {
        m_bodyTimeline->play("grow_1", false);
    } else {
        m_bodyTimeline->play(waitLabel(m_shownGrowth), true);
    }
}

void SproutNode::showGrowthNow() {
    if (!m_model || m_model->getGrowth() == m_shownGrowth) return;
    m_shownGrowth = m_model->getGrowth();
    m_pendingSound.clear();
    if (m_shownGrowth == Sprout::kGrowthMature) updateImage();
}

void SproutNode::onGerminated() {
    m_pendingSound = "se_pirrin_grow01";
    showGrowthWhenIdle();
}

void SproutNode::onMatured() {
    m_pendingSound = "se_pirrin_grow02";
    showGrowthWhenIdle();
}

void SproutNode::onGrownSkinny() {
    m_pendingSound.clear();
    showGrowthWhenIdle();
}

void SproutNode::onTouchBeginInScene() {
    showGrowthNow();
    if (m_bodyTimeline) m_bodyTimeline->play("tap_began", false);
}

void SproutNode::onTouchCancelledAndEndedInScene() {
    if (m_bodyTimeline) m_bodyTimeline->play("tap_release", false);
}

void SproutNode::onTouchMovedInScene(bool feverMark) {
    // The rules have made the hole a seed already; the body shows the pulled sprout leaving, then the seed.
    m_shownGrowth = Sprout::kGrowthSeed;
    m_pendingSound.clear();
    if (m_bodyTimeline) m_bodyTimeline->play("tap_pull", false);
    if (m_borderTimeline) m_borderTimeline->play("border_pull", false);
    if (engine::Node* pirrin = pirrinNode()) {
        if (engine::Node* fever = pirrin->getChildByName("node_fever")) fever->setVisible(feverMark);
    }
    if (!m_model) return;
    const auto& bases = GameManager::getInstance()->getBaseMap();
    const auto it = bases.find(m_model->getSproutId());
    if (it != bases.end()) playSound(it->second.sound);
}

void SproutNode::playSound(const std::string& name) {
    if (!name.empty()) SoundManager::getInstance()->playSE(name);
}
