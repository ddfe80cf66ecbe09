/*
 * Draws a Sprout model as a layout whose body plays a looping idle animation. init builds the
 * layout and attaches one body timeline; playAnimation then switches that timeline as the growth
 * changes, and updateImage swaps the picture.
 */
#include "scene/FieldHoleNode.h"

#include "Manager/GameManager.h"
#include "util/CsbUtil.h"

#include "engine/LayoutLoader.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Timeline.h"

#include <cstdio>

FieldHoleNode* FieldHoleNode::create() {
    auto* node = new FieldHoleNode();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool FieldHoleNode::init() {
    if (!engine::Node::init()) return false;
    m_layoutRoot = GameManager::getInstance()->getNodeFromCachedCsbData(kLayoutFile);
    if (!m_layoutRoot) return false;
    setContentSize(m_layoutRoot->getContentSize());
    setAnchorPoint(m_layoutRoot->getAnchorPoint());
    // Puts the layout's anchor at the same fraction of this node's area, so the two cover each
    // other: 100 x 80 with anchor (0.5, 0.5) gives (50, 40).
    m_layoutRoot->setPosition(engine::Vec2(m_layoutRoot->getContentSize().width * m_layoutRoot->getAnchorPoint().x,
                                           m_layoutRoot->getContentSize().height * m_layoutRoot->getAnchorPoint().y));
    addChild(m_layoutRoot);
    if (engine::Node* body = m_layoutRoot->getChildByName("//pirrin_body")) {
        m_bodyTimeline = engine::LayoutLoader::createTimeline(kBodyFile);
        if (m_bodyTimeline) body->runAction(m_bodyTimeline);
    }
    return true;
}

void FieldHoleNode::updateImage() {
    auto* image = m_layoutRoot ? m_layoutRoot->getChildByName<engine::Sprite>("//pirrin_image") : nullptr;
    if (!image) return;
    char file[48];
    std::snprintf(file, sizeof file, "pirrin/main/pirrin_%03d.png", getSproutId());
    if (!VDUtil::CsbUtil::replaceImage(image, file)) engine::Log::warning("no picture %s", file);
}

void FieldHoleNode::playAnimation(bool force) {
    // m_shownGrowth starts at -1, so the first call for a growth of 0 or more plays; later calls
    // with the same growth leave the loop running instead of restarting it.
    if (!force && m_shownGrowth == getGrowth()) return;
    m_shownGrowth = getGrowth();
    if (getGrowth() == 2) updateImage();
    if (m_bodyTimeline) m_bodyTimeline->play("wait_" + std::to_string(m_shownGrowth), true);
}
