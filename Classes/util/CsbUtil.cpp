#include "util/CsbUtil.h"

#include "util/StringUtil.h"

#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <algorithm>
#include <cstdlib>

namespace VDUtil {

void CsbUtil::extendSkyToTop(engine::Sprite* picture, float screenTop) {
    if (!picture || !picture->getTexture()) return;
    if (engine::Node* old = picture->getChildByName("sky")) old->removeFromParent();
    const engine::Size& size = picture->getContentSize();
    const float top = picture->convertToWorldSpace(engine::Vec2(0.0f, size.height)).y;
    const float scale = picture->getScaleY() > 0.0f ? picture->getScaleY() : 1.0f;
    const float gap = (screenTop - top) / scale;
    if (gap <= 0.0f) return;
    // Two rows of sky: enough for a plain continuation, and the sprite stretches them over the gap. It overlaps
    // the picture by a point so no seam shows.
    engine::Texture* texture = picture->getTexture();
    engine::Sprite* sky = engine::Sprite::createWithTexture(
        texture, engine::Rect(0.0f, 0.0f, static_cast<float>(texture->getPixelsWide()), 2.0f));
    if (!sky) return;
    sky->setName("sky");
    sky->setAnchorPoint(engine::Vec2::ZERO);
    sky->setPosition(engine::Vec2(0.0f, size.height - 1.0f));
    sky->setContentSize(engine::Size(size.width, gap + 1.0f));
    picture->addChild(sky);
}

void CsbUtil::extendGroundDown(engine::Sprite* picture, float depth) {
    if (!picture || !picture->getTexture()) return;
    if (engine::Node* old = picture->getChildByName("ground")) old->removeFromParent();
    const float scale = picture->getScaleY() > 0.0f ? picture->getScaleY() : 1.0f;
    const float gap = depth / scale;
    if (gap <= 0.0f) return;
    // As the sky: two rows of ground stretched over the gap, overlapping the picture by a point.
    engine::Texture* texture = picture->getTexture();
    const float rows = static_cast<float>(texture->getPixelsHigh());
    engine::Sprite* ground = engine::Sprite::createWithTexture(
        texture, engine::Rect(0.0f, std::max(0.0f, rows - 2.0f), static_cast<float>(texture->getPixelsWide()), 2.0f));
    if (!ground) return;
    ground->setName("ground");
    ground->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    ground->setPosition(engine::Vec2(0.0f, 1.0f));
    ground->setContentSize(engine::Size(picture->getContentSize().width, gap + 1.0f));
    picture->addChild(ground);
}

void CsbUtil::printChildNames(engine::Node* node) {
    if (!node) return;
    for (engine::Node* child : node->getChildren()) engine::Log::info("child: %s", child->getName().c_str());
}

void CsbUtil::updateTargetPositionYBy(engine::Node* node, float dy) {
    if (node) node->setPositionY(node->getPositionY() + dy);
}

bool CsbUtil::replaceImage(engine::Sprite* sprite, const std::string& fileName) {
    if (!sprite) return false;
    // By name, so the sprite keeps the file it shows (a scene dump reports it); the whole picture is shown.
    if (!sprite->setTexture(fileName)) {
        engine::Log::warning("CsbUtil: no picture %s for %s", fileName.c_str(), sprite->getName().c_str());
        return false;
    }
    return true;
}

bool CsbUtil::replaceImageFitting(engine::Sprite* sprite, const std::string& fileName, const engine::Size& box) {
    if (!replaceImage(sprite, fileName)) return false;
    const engine::Size size = sprite->getContentSize();
    // The smaller ratio wins: a 200x100 picture in a 100x100 box gets min(0.5, 1) = 0.5 and shows
    // as 100x50. A picture smaller than the box is enlarged; one without a size keeps its scale.
    if (size.width > 0 && size.height > 0) sprite->setScale(std::min(box.width / size.width, box.height / size.height));
    return true;
}

engine::Color3B CsbUtil::convertHexToColor3B(const std::string& text) {
    std::string digits = text;
    digits.erase(std::remove(digits.begin(), digits.end(), '#'), digits.end());
    // Only the low 24 bits are used, so "FFED3800" gives the colour of "ED3800". Short forms are
    // not expanded: "F00" reads as 0x000F00, which is (0, 15, 0).
    const unsigned long value = std::strtoul(digits.c_str(), nullptr, 16);
    return engine::Color3B(static_cast<uint8_t>((value >> 16) & 0xff), static_cast<uint8_t>((value >> 8) & 0xff),
                           static_cast<uint8_t>(value & 0xff));
}

std::string CsbUtil::getBackgroundCsbFileName(int laboratoryGrade) {
    return "background/bg_" + StringUtil::zeroPadNumber(laboratoryGrade - 1, 2) + ".csb";
}

}  // namespace VDUtil
