// Small node helpers the field scene and its parts share: numbered file names and setting texts and pictures of named
// children, quietly doing nothing when a layout lacks the node. Engine thread only.
#pragma once

#include "util/CsbUtil.h"

#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

#include <cstdio>
#include <string>

namespace mainscene {

inline std::string numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

inline void setText(engine::Node* root, const std::string& name, const std::string& text) {
    if (auto* label = root ? root->getChildByName<engine::Label>(name) : nullptr) label->setString(text);
}

inline void setSpriteImage(engine::Node* root, const std::string& name, const std::string& file) {
    if (auto* sprite = root ? root->getChildByName<engine::Sprite>(name) : nullptr)
        VDUtil::CsbUtil::replaceImage(sprite, file);
}

// Adds a background picture to `scene` at the top of a screen `screenHeight` points tall; its ground ("base") stays
// where the layout put it on screen.
inline void layOutBackground(engine::Node* scene, engine::Node* node, float screenHeight) {
    const float dy = screenHeight - node->getContentSize().height;
    node->setPositionY(dy);
    if (engine::Node* base = node->getChildByName("base")) VDUtil::CsbUtil::updateTargetPositionYBy(base, -dy);
    scene->addChild(node);
}

}  // namespace mainscene
