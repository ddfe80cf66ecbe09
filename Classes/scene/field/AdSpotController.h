// AdSpotController: the field's ads. The ad spot in the background's "mask" (a touch area holding the picture "ad"
// and the scrolling title "bg_text"/"text_ad"), driven by an image-included InfeedAdNode: hidden until an ad with
// its picture has arrived, shown "infeedInitInterval" seconds after the field opens, closed ("bg_close") before each
// refresh and opened ("bg_open") when the next ad is ready, hidden during a fever. And the full-screen ads: the AMoAd
// interstitial when the field opens or comes back to the foreground (at most once per "interstitialAdInterval"
// seconds, from laboratory grade "minInterstitialAdLaboratoryGrade" on, never while the grade-up greeting is due or
// a rewarded video plays), and the i-mobile spot when the sprays run out (at most once per
// "sprayInterstititialAdInterval" seconds).
//
// Owned by the MainScene it serves. It holds a reference on its InfeedAdNode (a child of the scene) and runs the
// background's timeline; its timers run on the scene. Engine thread only.
#pragma once

#include <functional>

class InfeedAdNode;
class MainScene;

namespace engine {
class Node;
class Timeline;
}  // namespace engine

class AdSpotController {
public:
    static constexpr const char* kShowTimer = "showInfeedAdDelay";
    static constexpr const char* kSprayZeroTimer = "sprayZeroInterstitial";

    explicit AdSpotController(MainScene& scene) : m_scene(scene) {}
    ~AdSpotController();
    AdSpotController(const AdSpotController&) = delete;
    AdSpotController& operator=(const AdSpotController&) = delete;

    // The spot in `background`, the laboratory's picture; a background without it shows no ad.
    void initInfeedAd(engine::Node* background);
    void preRefreshInfeed(std::function<void()> done);
    void postRefreshInfeed(std::function<void()> done);
    // A fever began: the spot has no place over its background.
    void hideForFever();
    // A fever is over: a spot that had an ad opens again.
    void showAfterFever();
    InfeedAdNode* getInfeedAd() const { return m_infeedAd; }

    // The check when the field opens and on each return: with a running event the player takes part in, only once
    // its popup has been seen.
    void checkInterstitial();
    void showInterstitialIfPossible();
    void showInterstitial(long now);
    // The sprays ran out: the spot's ad after "delaySprayZeroInterstitial" seconds, once per stretch at zero.
    void scheduleSprayInterstitial();
    void showSprayInterstitialIfPossible();

private:
    MainScene& m_scene;
    engine::Node* m_background = nullptr;
    InfeedAdNode* m_infeedAd = nullptr;                // retained
    engine::Timeline* m_backgroundTimeline = nullptr;  // runs on m_background
};
