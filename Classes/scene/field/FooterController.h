// FooterController: the field's footer. The spray press (mist, particles, the stock and the minutes until it is
// full), the moisture gauge and pictures with their animations (and the ground and hole borders that follow the
// moisture), the video offer ("btn_supply", the movie balloon below "sprayBalloonCount" sprays) and the recovery
// balloon after a video's reward, the camera button with the daily share balloon. The rules behind them (stock,
// moisture, video allowance) are the Field's and GameManager's; the footer shows what they did.
//
// Owned by the MainScene it serves; the footer node is the scene layout's ("main_footer"), the balloons' timelines
// run on their balloons, its timers run on the scene. Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <cstdint>
#include <string>

class Field;
class MainScene;

namespace engine {
class Node;
class Ref;
class Timeline;
namespace ui {
class LoadingBar;
}
}  // namespace engine

class FooterController {
public:
    static constexpr const char* kSprayFile = "main_spray.csb";
    static constexpr const char* kFieldTimelineFile = "main_base.csb";
    static constexpr const char* kTimelineFile = "main_footer.csb";
    static constexpr const char* kMoistTimelineFile = "main_footer_moist.csb";
    static constexpr const char* kMovieBalloonFile = "main_footer_balloon_movie.csb";
    static constexpr const char* kRecoveryBalloonFile = "main_footer_balloon_recovery.csb";
    static constexpr const char* kShareBalloonFile = "main_footer_balloon_share.csb";
    static constexpr const char* kShareBalloonTimer = "shareBalloonInterval";
    static constexpr const char* kRecoveryBalloonTimer = "recoveryBalloonHideInterval";
    enum kMoistChangeType { kMoistUp = 0, kMoistDown = 1 };

    explicit FooterController(MainScene& scene) : m_scene(scene) {}

    // The footer it draws in: the scene layout's "main_footer".
    void attach(engine::Node* footer) { m_node = footer; }
    // Its buttons; the balloons start hidden.
    void wire();

    // One frame: noteFrameStart before the rules run; followMoistRunDown outside a fever, after them; follow last.
    void noteFrameStart();
    void followMoistRunDown();
    void follow();

    void updateMoistImage();
    // "moist_bar_front" shows the moisture percent.
    void updateMoistGauge();
    void updateFooterSpray();
    // "text_spray_time": the minutes until the stock is full, with the word table's unit.
    std::string sprayTimeText(int minutes) const;
    void updateSprayButton(bool enable, bool touchOnly);
    void recoverVideoCountIfPossible();
    void playMoistAnimation(kMoistChangeType type);

    // Spray, moisture and the video offer.
    void fireSpray(engine::Ref* sender, engine::ui::Widget::kTouchEventType type);
    void recoverSpray();
    void noticeSprayRecovery();
    void showPopupVideo();
    void sprayRecoverPopupShow();
    void sprayRecoverPopupHide();

    // The camera button: one more press for the medal rules, then the share popup of the field.
    void pushCamera();
    // The daily share offer over the camera button, shown while the bonus is there, then tucked away.
    void updateCameraBalloon();

private:
    Field* field() const;
    engine::ui::Widget* footerButton(const std::string& name) const;

    MainScene& m_scene;
    engine::Node* m_node = nullptr;
    // The moisture gauge's bar, which follows every frame: found again only when the footer node changes or some tree
    // changed since (engine::Node::getTreeVersion).
    engine::ui::LoadingBar* moistBar();
    engine::ui::LoadingBar* m_moistBar = nullptr;
    engine::Node* m_moistBarFooter = nullptr;
    uint64_t m_moistBarTreeVersion = 0;
    bool m_moistBarFound = false;
    // What the footer last showed, so a frame redraws only what the rules changed.
    int m_shownMoistLevel = -1;
    int m_shownSprayCount = -1;
    int m_shownMinutesToFull = -1;
    bool m_fullAtFrameStart = false;
    // The balloons' timelines, made on first use and reused.
    engine::Timeline* m_movieBalloonTimeline = nullptr;
    engine::Timeline* m_recoveryBalloonTimeline = nullptr;
    bool m_movieBalloonPlaying = false;
    bool m_recoveryBalloonPlaying = false;
};
