#include "util/CsbUtil.h"

#include "Manager/GameManager.h"
#include "util/StringUtil.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cstdlib>

namespace VDUtil {

void CsbUtil::printChildNames(engine::Node* node) {
    if (!node) return;
    for (engine::Node* child : node->getChildren()) engine::Log::info("child: %s", child->getName().c_str());
}

void CsbUtil::updateTargetPositionYBy(engine::Node* node, float dy) {
    if (node) node->setPositionY(node->getPositionY() + dy);
}

bool CsbUtil::replaceImage(engine::Sprite* sprite, const std::string& fileName) {
    if (!sprite) return false;
    engine::Texture* texture = engine::TextureCache::getInstance()->addImage(fileName);
    if (!texture) return false;
    sprite->setTexture(texture);
    sprite->setTextureRect(engine::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                        static_cast<float>(texture->getPixelsHigh())));
    return true;
}

bool CsbUtil::replaceImageFitting(engine::Sprite* sprite, const std::string& fileName, const engine::Size& box) {
    if (!replaceImage(sprite, fileName)) return false;
    const engine::Size size = sprite->getContentSize();
    if (size.width > 0 && size.height > 0) sprite->setScale(std::min(box.width / size.width, box.height / size.height));
    return true;
}

engine::Color3B CsbUtil::convertHexToColor3B(const std::string& text) {
    std::string digits = text;
    digits.erase(std::remove(digits.begin(), digits.end(), '#'), digits.end());
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    return engine::Color3B(static_cast<uint8_t>((value >> 16) & 0xff), static_cast<uint8_t>((value >> 8) & 0xff),
                           static_cast<uint8_t>(value & 0xff));
}

std::string CsbUtil::getBackgroundCsbFileName(int laboratoryGrade) {
    return "background/bg_" + StringUtil::zeroPadNumber(laboratoryGrade - 1, 2) + ".csb";
}

std::string CsbUtil::getBackgroundCsbFileName() {
    return getBackgroundCsbFileName(GameManager::getInstance()->getLaboratoryGrade());
}

}  // namespace VDUtil
