/*
 * Keeps sprite frames by name and fills itself from JSON sheets, each naming one texture and its
 * regions. Loading runs from file to text to checked frames to addSpriteFrame(). One map holds a
 * reference to each frame, a second remembers which names came from which sheet, so that a sheet
 * can be removed as a whole.
 */
#include "engine/SpriteFrameCache.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

#include <nlohmann/json.hpp>

namespace engine {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Allocated once and not deleted, so no destructor runs at exit while other static objects are
    // being torn down.
    static SpriteFrameCache* instance = new SpriteFrameCache();
    return instance;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetFile) {
    auto text = FileUtils::getInstance()->getStringFromFile(sheetFile);
    if (!text) {
        Log::error("SpriteFrameCache: cannot read the sheet \"%s\"", sheetFile.c_str());
        return false;
    }
    return addSpriteFramesWithData(*text, sheetFile);
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& text, const std::string& sheetFile) {
    // With exceptions turned off, broken JSON comes back as a discarded value, which the next
    // check catches.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::error("SpriteFrameCache: \"%s\" is not a JSON object", sheetFile.c_str());
        return false;
    }
    if (!doc.contains("texture") || !doc["texture"].is_string() || !doc.contains("frames") ||
        !doc["frames"].is_object()) {
        Log::error("SpriteFrameCache: \"%s\" needs a \"texture\" text and a \"frames\" object", sheetFile.c_str());
        return false;
    }
    const std::string textureName = doc["texture"].get<std::string>();
    Texture* texture = nullptr;
    const std::string sheetPath = FileUtils::getInstance()->fullPathForFilename(sheetFile);
    const auto slash = sheetPath.find_last_of('/');
    // A relative picture name is tried beside the sheet first: "menu.png" in "ui/menu.json" means
    // "ui/menu.png". If that gives nothing, the name is used as written.
    if (slash != std::string::npos && !textureName.empty() && textureName.front() != '/') {
        const std::string besideSheet = sheetPath.substr(0, slash + 1) + textureName;
        if (FileUtils::getInstance()->isFileExist(besideSheet))
            texture = TextureCache::getInstance()->addImage(besideSheet);
    }
    if (!texture) texture = TextureCache::getInstance()->addImage(textureName);
    if (!texture) {
        Log::error("SpriteFrameCache: the picture \"%s\" of \"%s\" cannot be loaded", textureName.c_str(),
                   sheetFile.c_str());
        return false;
    }
    // Frames are collected here and registered only after the whole sheet has passed, so one bad
    // entry leaves both maps unchanged.
    std::vector<std::pair<std::string, SpriteFrame*>> frames;
    // A missing key gives the fallback; a value of another type also clears ok, which rejects the
    // sheet after all fields are read.
    auto number = [](const nlohmann::json& o, const char* key, float fallback, bool* ok) -> float {
        if (!o.contains(key)) return fallback;
        if (!o[key].is_number()) {
            *ok = false;
            return fallback;
        }
        return o[key].get<float>();
    };
    for (auto it = doc["frames"].begin(); it != doc["frames"].end(); ++it) {
        const nlohmann::json& f = it.value();
        // Only w and h are required, as x and y fall back to 0.
        bool ok = f.is_object() && f.contains("w") && f.contains("h");
        if (!ok) {
            Log::error("SpriteFrameCache: frame \"%s\" of \"%s\" needs x, y, w and h", it.key().c_str(),
                       sheetFile.c_str());
            return false;
        }
        const Rect rect(number(f, "x", 0, &ok), number(f, "y", 0, &ok), number(f, "w", 0, &ok), number(f, "h", 0, &ok));
        // Without a source size the frame counts as untrimmed. A zero or negative one is replaced
        // by the region's size in SpriteFrame::create().
        const Size original(number(f, "sourceW", rect.size.width, &ok), number(f, "sourceH", rect.size.height, &ok));
        const Vec2 trim(number(f, "trimX", 0, &ok), number(f, "trimY", 0, &ok));
        // A region may touch the picture's edge but not cross it: in a picture 256 wide, x 200
        // with w 56 passes and w 57 fails.
        if (!ok || rect.size.width <= 0 || rect.size.height <= 0 || rect.origin.x < 0 || rect.origin.y < 0 ||
            rect.getMaxX() > float(texture->getPixelsWide()) || rect.getMaxY() > float(texture->getPixelsHigh())) {
            Log::error("SpriteFrameCache: frame \"%s\" of \"%s\" is not a region inside its %dx%d picture",
                       it.key().c_str(), sheetFile.c_str(), texture->getPixelsWide(), texture->getPixelsHigh());
            return false;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, original, trim);
        frame->setName(it.key());
        frames.emplace_back(it.key(), frame);
    }
    // The key is the name as passed in, not the resolved path, so later queries and removals need
    // the same spelling. A sheet with no frames still gets an entry and counts as loaded.
    auto& names = m_framesBySheet[sheetFile];
    for (auto& [name, frame] : frames) {
        addSpriteFrame(frame, name);
        names.insert(name);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& sheetFile) const {
    return m_framesBySheet.count(sheetFile) != 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Taken before the old entry is released, so adding the same frame again under its name cannot
    // destroy it.
    frame->retain();
    auto it = m_frames.find(name);
    if (it != m_frames.end()) {
        if (it->second != frame) Log::debug("SpriteFrameCache: frame \"%s\" replaced", name.c_str());
        it->second->release();
        it->second = frame;
    } else {
        m_frames.emplace(name, frame);
    }
    // A frame registered under a second name keeps its first one, which is also the name a sprite
    // reports as its resource.
    if (frame->getName().empty()) frame->setName(name);
}

// The pointer is borrowed: a caller that keeps it needs its own reference, as Sprite takes.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) return;
    it->second->release();
    m_frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetFile) {
    auto it = m_framesBySheet.find(sheetFile);
    if (it == m_framesBySheet.end()) return;
    // Names already removed one by one are still listed here; removeSpriteFrameByName() ignores
    // them.
    for (const auto& name : it->second) removeSpriteFrameByName(name);
    m_framesBySheet.erase(it);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    // Only the cache's references go; a sprite showing one of these frames still holds its own.
    for (auto& [name, frame] : m_frames) frame->release();
    m_frames.clear();
    m_framesBySheet.clear();
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    for (const auto& [name, frame] : m_frames) names.push_back(name);
    return names;
}

}  // namespace engine
