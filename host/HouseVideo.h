// HouseVideo: the desktop's rewarded video, a short clip made from the game's own art that the window shows full
// screen over the game: scenes of a picture (the field, a laboratory grade) slowly zooming, sprouts popping up
// along the ground and a caption, with the clip's jingle, a countdown and a progress bar, and a close button that
// stops it early. What it plays comes from the house video's description (house_video.json beside the house ads):
//   {"title": TEXT, "music": FILE, "scenes": [{"seconds": S, "picture": FILE, "fit": "cover"|"card",
//    "zoom": [FROM, TO], "caption": TEXT, "sprouts": [FILE, ...]}, ...]}
// Files are found through the engine's search paths. The clip's length is the sum of its scenes' seconds.
//
// Sound follows the game's rules: the jingle plays only while the game's sound switch ("SOUND_SWITCH") is on, at
// the music volume the game had before it muted itself for the video (noteGameVolume, every frame the video is
// not playing), on the music channel; when the clip stops, the game's own track comes back as it was, muted as
// the game left it until the game restores its volumes.
//
// Owns its node tree (drawn by the host overlay, never part of a scene). Engine thread only.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class DrawNode;
class Label;
class Node;
class Sprite;
}  // namespace engine

namespace host {

class HouseVideo {
public:
    static constexpr const char* kRootName = "host_video";
    static constexpr const char* kCloseName = "host_video_close";
    static constexpr const char* kCaptionName = "host_video_caption";
    static constexpr const char* kTimeName = "host_video_time";
    static constexpr const char* kPictureName = "host_video_picture";
    static constexpr double kLongest = 60.0;
    // The stored setting the game's sound switch lives in.
    static constexpr const char* kSoundSwitchKey = "SOUND_SWITCH";

    struct Scene {
        double seconds = 0.0;
        std::string picture;
        bool card = false;  // the picture in a framed card in the middle, not covering the screen
        float zoomFrom = 1.0f, zoomTo = 1.0f;
        std::string caption;
        std::vector<std::string> sprouts;
    };
    struct Clip {
        std::string title;
        std::string music;
        std::vector<Scene> scenes;
        double seconds() const;
    };

    // Reads a clip description; nullopt (with a log line naming the fault) when it is missing or malformed.
    static std::optional<Clip> parse(const std::string& json, const std::string& source);
    static std::optional<Clip> load(const std::string& path);

    explicit HouseVideo(Clip clip);
    ~HouseVideo();
    HouseVideo(const HouseVideo&) = delete;
    HouseVideo& operator=(const HouseVideo&) = delete;

    const Clip& getClip() const { return m_clip; }
    // Starts the clip from its beginning. Its pictures cover `screen` (design points: all the window shows, the
    // bars beside the game's column included); its captions, countdown and close button stay inside `column`
    // (the game's part of the window, where a player's eyes and finger are).
    void start(const engine::Rect& screen, const engine::Rect& column);
    // Stops it (at its end or early) and gives the music back.
    void stop();
    bool isPlaying() const { return m_playing; }
    double getElapsed() const { return m_elapsed; }
    // The scene on screen (-1 when not playing).
    int getSceneIndex() const { return m_scene; }
    // Moves the clip on by a frame; `screen` and `column` as for start (a resize lays it out again).
    void advance(double seconds, const engine::Rect& screen, const engine::Rect& column);
    // Remembers the game's music volume while no clip plays.
    void noteGameVolume();
    float getPlayedVolume() const { return m_playedVolume; }

    engine::Node* getRoot() const { return m_root.get(); }
    // The close button's rectangle in design points.
    engine::Rect getCloseRect() const;

private:
    void build();
    void showScene(int index);
    void layout(const engine::Rect& screen, const engine::Rect& column);
    void animate();

    Clip m_clip;
    engine::RefPtr<engine::Node> m_root;
    engine::DrawNode* m_backdrop = nullptr;
    engine::Sprite* m_picture = nullptr;
    engine::DrawNode* m_cardFrame = nullptr;
    std::vector<engine::Sprite*> m_sprouts;
    engine::DrawNode* m_band = nullptr;
    engine::Label* m_caption = nullptr;
    engine::Label* m_title = nullptr;
    engine::Label* m_time = nullptr;
    engine::DrawNode* m_progress = nullptr;
    engine::Node* m_close = nullptr;
    engine::Rect m_window;  // the screen the pictures cover
    engine::Rect m_column;  // the game's column the captions and buttons stay in
    bool m_playing = false;
    double m_elapsed = 0.0;
    int m_scene = -1;
    float m_gameVolume = 1.0f;
    float m_playedVolume = 0.0f;
    // The game's track when the clip began, given back when it stops.
    std::string m_gameTrack;
    bool m_gameTrackLoops = false;
    bool m_gameTrackPlaying = false;
    float m_gameTrackVolume = 0.0f;
    bool m_musicTaken = false;
};

}  // namespace host
