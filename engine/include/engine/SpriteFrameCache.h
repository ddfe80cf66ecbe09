// SpriteFrameCache: named sprite frames, usually loaded from sprite sheets. Retains every frame it holds.
// Singleton; engine thread only.
//
// Sprite sheet format (JSON, our own), e.g. "material/main.json":
//   {
//     "texture": "main.png",            // the sheet picture: first next to the JSON file, then the search paths
//     "frames": {
//       "btn_spray.png": { "x": 0, "y": 0, "w": 120, "h": 96 },                // region, pixels, origin top-left
//       "pirrin_001.png": { "x": 120, "y": 0, "w": 80, "h": 150,
//                           "sourceW": 100, "sourceH": 160,                     // optional untrimmed size
//                           "trimX": 10, "trimY": 4 }                           // optional place inside it
//     }
//   }
// Frame names are global: a later sheet replaces frames of the same name (with a log line).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class SpriteFrame;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads a sheet; false (and a log line naming the file and the fault) when the file, its picture or a frame is
    // bad. Frames that were read before a fault stay out: a sheet is added whole or not at all.
    bool addSpriteFramesWithFile(const std::string& sheetFile);
    // The same from the sheet's text; `sheetFile` names it in logs and locates a relative texture.
    bool addSpriteFramesWithData(const std::string& json, const std::string& sheetFile);
    bool isSpriteFramesWithFileLoaded(const std::string& sheetFile) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& sheetFile);
    void removeAllSpriteFrames();
    std::vector<std::string> getSpriteFrameNames() const;

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;

    std::map<std::string, SpriteFrame*> m_frames;
    std::map<std::string, std::set<std::string>> m_framesBySheet;
};

}  // namespace engine
