#include "HouseVideo.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace host {

using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kSproutHeight = 230.0f;
constexpr float kPopSeconds = 0.35f;
constexpr float kCardWidth = 600.0f;
constexpr float kBandHeight = 116.0f;
constexpr float kCloseRadius = 34.0f;
constexpr float kProgressHeight = 10.0f;
constexpr std::size_t kMostSprouts = 6;

const Color4B kBackdrop(24, 20, 16, 255);
const Color4B kCardBackdrop(255, 248, 230, 255);
const Color4B kBand(58, 40, 26, 170);
const Color4B kCardRim(140, 207, 99, 255);
const Color4B kCardPage(255, 253, 245, 255);
const Color4B kProgress(124, 200, 90, 255);
const Color4B kProgressBack(255, 255, 255, 90);
const Color4B kCloseFill(58, 40, 26, 190);

float backOut(float x) {
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float t = x - 1.0f;
    return 1.0f + c3 * t * t * t + c1 * t * t;
}

std::optional<std::string> text(const nlohmann::json& object, const char* key, bool required) {
    const auto it = object.find(key);
    if (it == object.end()) return required ? std::nullopt : std::optional<std::string>(std::string());
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

double HouseVideo::Clip::seconds() const {
    double total = 0.0;
    for (const Scene& scene : scenes) total += scene.seconds;
    return total;
}

std::optional<HouseVideo::Clip> HouseVideo::parse(const std::string& json, const std::string& source) {
    const auto fail = [&](const std::string& why) -> std::optional<Clip> {
        engine::Log::error("house video %s: %s", source.c_str(), why.c_str());
        return std::nullopt;
    };
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return fail("not a JSON object");
    Clip clip;
    const auto title = text(document, "title", false);
    const auto music = text(document, "music", false);
    if (!title || !music) return fail("\"title\" and \"music\" must be texts");
    clip.title = *title;
    clip.music = *music;
    const auto scenes = document.find("scenes");
    if (scenes == document.end() || !scenes->is_array() || scenes->empty()) return fail("no \"scenes\"");
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const nlohmann::json& item = (*scenes)[i];
        const std::string where = "scene " + std::to_string(i + 1);
        if (!item.is_object()) return fail(where + " is not an object");
        Scene scene;
        const auto seconds = item.find("seconds");
        if (seconds == item.end() || !seconds->is_number() || !(seconds->get<double>() > 0.0))
            return fail(where + ": \"seconds\" must be a number above 0");
        scene.seconds = seconds->get<double>();
        const auto picture = text(item, "picture", true);
        const auto caption = text(item, "caption", false);
        const auto fit = text(item, "fit", false);
        if (!picture || picture->empty()) return fail(where + ": no \"picture\"");
        if (!caption || !fit || (!fit->empty() && *fit != "cover" && *fit != "card"))
            return fail(where + ": \"caption\" must be a text and \"fit\" \"cover\" or \"card\"");
        scene.picture = *picture;
        scene.caption = *caption;
        scene.card = *fit == "card";
        if (const auto zoom = item.find("zoom"); zoom != item.end()) {
            if (!zoom->is_array() || zoom->size() != 2 || !(*zoom)[0].is_number() || !(*zoom)[1].is_number())
                return fail(where + ": \"zoom\" must be [from, to]");
            scene.zoomFrom = std::clamp((*zoom)[0].get<float>(), 0.25f, 4.0f);
            scene.zoomTo = std::clamp((*zoom)[1].get<float>(), 0.25f, 4.0f);
        }
        if (const auto sprouts = item.find("sprouts"); sprouts != item.end()) {
            if (!sprouts->is_array() || sprouts->size() > kMostSprouts)
                return fail(where + ": \"sprouts\" must be a list of at most 6 pictures");
            for (const auto& sprout : *sprouts) {
                if (!sprout.is_string() || sprout.get<std::string>().empty())
                    return fail(where + ": a sprout is not a picture file");
                scene.sprouts.push_back(sprout.get<std::string>());
            }
        }
        clip.scenes.push_back(std::move(scene));
    }
    if (clip.seconds() > kLongest) return fail("longer than a minute");
    return clip;
}

std::optional<HouseVideo::Clip> HouseVideo::load(const std::string& path) {
    const auto bytes = engine::FileUtils::getInstance()->getStringFromFile(path);
    if (!bytes) {
        engine::Log::error("house video %s: cannot be read", path.c_str());
        return std::nullopt;
    }
    return parse(*bytes, path);
}

HouseVideo::HouseVideo(Clip clip) : m_clip(std::move(clip)), m_root(engine::Node::create()) {
    m_root->setName(kRootName);
    m_root->setAnchorPoint(Vec2::ZERO);
    m_root->setVisible(false);
    build();
}

HouseVideo::~HouseVideo() {
    if (m_playing) stop();
}

void HouseVideo::build() {
    m_backdrop = engine::DrawNode::create();
    m_root->addChild(m_backdrop);
    m_cardFrame = engine::DrawNode::create();
    m_root->addChild(m_cardFrame);
    m_picture = engine::Sprite::create();
    m_picture->setName(kPictureName);
    m_root->addChild(m_picture);
    for (std::size_t i = 0; i < kMostSprouts; ++i) {
        engine::Sprite* sprout = engine::Sprite::create();
        sprout->setAnchorPoint(Vec2(0.5f, 0.0f));
        sprout->setName("host_video_sprout_" + std::to_string(i));
        m_root->addChild(sprout);
        m_sprouts.push_back(sprout);
    }
    m_band = engine::DrawNode::create();
    m_root->addChild(m_band);
    m_caption = engine::Label::createWithTTF("", "", 46.0f, Size(700.0f, 0.0f), engine::TextHAlignment::Center,
                                             engine::TextVAlignment::Center);
    m_caption->setName(kCaptionName);
    m_caption->setTextColor(Color4B(255, 255, 255, 255));
    m_caption->enableOutline(Color4B(90, 60, 42, 255), 3);
    m_root->addChild(m_caption);
    m_title = engine::Label::createWithTTF("PR  " + m_clip.title, "", 26.0f);
    m_title->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_title->setTextColor(Color4B(255, 255, 255, 255));
    m_title->enableOutline(Color4B(58, 40, 26, 255), 2);
    m_root->addChild(m_title);
    m_time = engine::Label::createWithTTF("", "", 26.0f);
    m_time->setName(kTimeName);
    m_time->setAnchorPoint(Vec2(0.0f, 0.5f));
    m_time->setTextColor(Color4B(255, 255, 255, 255));
    m_time->enableOutline(Color4B(58, 40, 26, 255), 2);
    m_root->addChild(m_time);
    m_progress = engine::DrawNode::create();
    m_root->addChild(m_progress);
    m_close = engine::Node::create();
    m_close->setName(kCloseName);
    m_close->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_close->setContentSize(Size(2.0f * kCloseRadius, 2.0f * kCloseRadius));
    auto* disc = engine::DrawNode::create();
    disc->drawDot(Vec2(kCloseRadius, kCloseRadius), kCloseRadius, kCloseFill);
    disc->drawSegment(Vec2(kCloseRadius - 13.0f, kCloseRadius - 13.0f),
                      Vec2(kCloseRadius + 13.0f, kCloseRadius + 13.0f), 3.0f, Color4B(255, 255, 255, 255));
    disc->drawSegment(Vec2(kCloseRadius - 13.0f, kCloseRadius + 13.0f),
                      Vec2(kCloseRadius + 13.0f, kCloseRadius - 13.0f), 3.0f, Color4B(255, 255, 255, 255));
    m_close->addChild(disc);
    m_root->addChild(m_close);
}

void HouseVideo::noteGameVolume() {
    if (!m_playing) m_gameVolume = engine::AudioEngine::getInstance()->getBackgroundMusicVolume();
}

void HouseVideo::start(const Rect& screen, const Rect& column) {
    if (m_playing) stop();
    m_playing = true;
    m_elapsed = 0.0;
    m_scene = -1;
    m_root->setVisible(true);
    m_musicTaken = false;
    m_playedVolume = 0.0f;
    auto* audio = engine::AudioEngine::getInstance();
    if (!m_clip.music.empty() && engine::UserDefault::getInstance()->getBoolForKey(kSoundSwitchKey, true)) {
        const engine::AudioEngine::MusicState state = audio->getMusicState();
        m_gameTrack = state.file;
        m_gameTrackLoops = state.loop;
        m_gameTrackPlaying = state.playing || state.paused;
        m_gameTrackVolume = audio->getBackgroundMusicVolume();
        audio->playBackgroundMusic(m_clip.music, false);
        audio->setBackgroundMusicVolume(m_gameVolume);
        m_playedVolume = m_gameVolume;
        m_musicTaken = true;
    }
    engine::Log::info("video: the house video plays (%.1f s, sound %s)", m_clip.seconds(), m_musicTaken ? "on" : "off");
    layout(screen, column);
    showScene(0);
    animate();
    engine::Director::getInstance()->requestDraw();
}

void HouseVideo::stop() {
    if (!m_playing) return;
    m_playing = false;
    m_scene = -1;
    m_root->setVisible(false);
    if (m_musicTaken) {
        auto* audio = engine::AudioEngine::getInstance();
        audio->stopBackgroundMusic();
        if (m_gameTrackPlaying && !m_gameTrack.empty()) audio->playBackgroundMusic(m_gameTrack, m_gameTrackLoops);
        audio->setBackgroundMusicVolume(m_gameTrackVolume);
        m_musicTaken = false;
    }
    engine::Director::getInstance()->requestDraw();
}

void HouseVideo::advance(double seconds, const Rect& screen, const Rect& column) {
    if (!m_playing) return;
    m_elapsed = std::min(m_elapsed + std::max(0.0, seconds), m_clip.seconds());
    if (!(screen == m_window && column == m_column)) layout(screen, column);
    double begin = 0.0;
    int index = 0;
    for (std::size_t i = 0; i < m_clip.scenes.size(); ++i) {
        if (m_elapsed < begin + m_clip.scenes[i].seconds || i + 1 == m_clip.scenes.size()) {
            index = int(i);
            break;
        }
        begin += m_clip.scenes[i].seconds;
    }
    if (index != m_scene) showScene(index);
    animate();
    engine::Director::getInstance()->requestDraw();
}

void HouseVideo::showScene(int index) {
    m_scene = index;
    const Scene& scene = m_clip.scenes[std::size_t(index)];
    if (!m_picture->setTexture(scene.picture))
        engine::Log::warning("house video: no picture %s", scene.picture.c_str());
    for (std::size_t i = 0; i < m_sprouts.size(); ++i) {
        engine::Sprite* sprout = m_sprouts[i];
        const bool used = i < scene.sprouts.size() && sprout->setTexture(scene.sprouts[i]);
        sprout->setVisible(used);
    }
    m_caption->setString(scene.caption);
    m_backdrop->clear();
    m_backdrop->drawSolidRect(m_window.origin, Vec2(m_window.getMaxX(), m_window.getMaxY()),
                              scene.card ? kCardBackdrop : kBackdrop);
}

void HouseVideo::layout(const Rect& screen, const Rect& column) {
    m_window = screen;
    m_column = column;
    m_root->setContentSize(screen.size);
    m_backdrop->clear();
    const bool card = m_scene >= 0 && m_clip.scenes[std::size_t(m_scene)].card;
    m_backdrop->drawSolidRect(screen.origin, Vec2(screen.getMaxX(), screen.getMaxY()),
                              card ? kCardBackdrop : kBackdrop);
    const float top = column.getMaxY();
    m_title->setPosition(Vec2(column.getMinX() + 24.0f, top - 40.0f));
    m_time->setPosition(Vec2(column.getMinX() + 24.0f, top - 78.0f));
    m_close->setPosition(Vec2(column.getMaxX() - kCloseRadius - 22.0f, top - kCloseRadius - 22.0f));
}

engine::Rect HouseVideo::getCloseRect() const {
    const Vec2 p = m_close->getPosition();
    return Rect(p.x - kCloseRadius, p.y - kCloseRadius, 2.0f * kCloseRadius, 2.0f * kCloseRadius);
}

void HouseVideo::animate() {
    if (m_scene < 0) return;
    const Scene& scene = m_clip.scenes[std::size_t(m_scene)];
    double begin = 0.0;
    for (int i = 0; i < m_scene; ++i) begin += m_clip.scenes[std::size_t(i)].seconds;
    const float local = float(m_elapsed - begin);
    const float part = std::clamp(local / float(scene.seconds), 0.0f, 1.0f);
    const Rect& w = m_window;
    const Rect& c = m_column;
    const Vec2 centre(w.getMidX(), w.getMidY());

    // The picture: covering the window, or a framed card in the middle; slowly zooming either way.
    const Size picture = m_picture->getContentSize();
    const float zoom = scene.zoomFrom + (scene.zoomTo - scene.zoomFrom) * part;
    m_cardFrame->clear();
    if (picture.width > 0.0f && picture.height > 0.0f) {
        float scale = std::max(w.size.width / picture.width, w.size.height / picture.height);
        if (scene.card) scale = kCardWidth / picture.width;
        scale *= zoom;
        m_picture->setScale(scale);
        const Vec2 at = scene.card ? Vec2(centre.x, centre.y + w.size.height * 0.08f) : centre;
        m_picture->setPosition(at);
        if (scene.card) {
            const float halfW = picture.width * scale * 0.5f + 14.0f, halfH = picture.height * scale * 0.5f + 14.0f;
            m_cardFrame->drawSolidRect(Vec2(at.x - halfW - 6.0f, at.y - halfH - 6.0f),
                                       Vec2(at.x + halfW + 6.0f, at.y + halfH + 6.0f), kCardRim);
            m_cardFrame->drawSolidRect(Vec2(at.x - halfW, at.y - halfH), Vec2(at.x + halfW, at.y + halfH), kCardPage);
        }
    }

    // The sprouts pop up one after another along the ground and sway.
    const std::size_t count = std::min(scene.sprouts.size(), m_sprouts.size());
    const float ground = w.getMinY() + w.size.height * 0.16f;
    for (std::size_t i = 0; i < count; ++i) {
        engine::Sprite* sprout = m_sprouts[i];
        const Size size = sprout->getContentSize();
        if (size.height <= 0.0f) continue;
        const float x = c.getMinX() + c.size.width * (float(i) + 1.0f) / (float(count) + 1.0f);
        const float appear = 0.2f + 0.28f * float(i);
        const float grown = std::clamp((local - appear) / kPopSeconds, 0.0f, 1.0f);
        const float scale = kSproutHeight / size.height * (grown > 0.0f ? backOut(grown) : 0.0f);
        sprout->setScale(std::max(scale, 0.0f));
        sprout->setRotation(grown >= 1.0f ? 4.0f * std::sin((local - appear) * 5.0f + float(i)) : 0.0f);
        sprout->setPosition(Vec2(x, ground + (i % 2 == 0 ? 0.0f : 26.0f)));
    }

    // The caption in a band, fading in at the scene's start.
    const float bandY = w.getMinY() + w.size.height * 0.64f;
    const auto fade = static_cast<uint8_t>(255.0f * std::clamp(local / 0.3f, 0.0f, 1.0f));
    m_band->clear();
    if (!scene.caption.empty()) {
        m_band->drawSolidRect(Vec2(w.getMinX(), bandY - kBandHeight * 0.5f),
                              Vec2(w.getMaxX(), bandY + kBandHeight * 0.5f),
                              Color4B(kBand.r, kBand.g, kBand.b, static_cast<uint8_t>(kBand.a * fade / 255)));
    }
    m_caption->setPosition(Vec2(centre.x, bandY));
    m_caption->setOpacity(fade);

    // How long is left, and a bar along the bottom edge.
    const double left = std::max(0.0, m_clip.seconds() - m_elapsed);
    m_time->setString("あと" + std::to_string(int(std::ceil(left - 1e-6))) + "秒");
    m_progress->clear();
    const float done = m_clip.seconds() > 0.0 ? float(m_elapsed / m_clip.seconds()) : 1.0f;
    m_progress->drawSolidRect(w.origin, Vec2(w.getMaxX(), w.getMinY() + kProgressHeight), kProgressBack);
    m_progress->drawSolidRect(w.origin, Vec2(w.getMinX() + w.size.width * done, w.getMinY() + kProgressHeight),
                              kProgress);
}

}  // namespace host
