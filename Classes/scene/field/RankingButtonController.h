// RankingButtonController: the field's part of the ranking events. The header's event button ("ranking" with
// "btn_ranking"), filled from the ranking service's answers; the introduction popup on the first sight of an
// event; the result of a finished event with its trophy; the timer that takes the button away when the event ends;
// the refresh every "rankingInterval" seconds outside a fever; and the tap that sends the scores under a loading
// cover and opens the ranking screen.
//
// The service answers on the engine thread; every answer's work is queued for a later frame and done only while
// this field is still the current scene (an answer for a field that has been left finds its token expired). The
// trophy of an event is awarded once: the award is checked again when the queued work runs, and saved before the
// trophy shows, so a second answer, a restart or a clock moved back never award it twice.
//
// Owned by the MainScene it serves; the button is the common header's, the popups and the cover are the scene's
// children, its timers run on the scene. Engine thread only.
#pragma once

#include "engine/Types.h"

#include <memory>
#include <string>

class MainScene;
class PopupRanking;

namespace engine {
class Node;
}

class RankingButtonController {
public:
    static constexpr const char* kRankingFile = "main_ranking.csb";
    static constexpr const char* kEndTimer = "rankingEndTimer";
    static constexpr const char* kCoverTimer = "rankingCoverTimeout";
    // Seconds the loading cover waits for the service after a tap on the button before going on anyway.
    static constexpr float kCoverSeconds = 10.0f;

    explicit RankingButtonController(MainScene& scene) : m_scene(scene) {}

    // The button in the header, hidden until the service has answered; a tap outside a fever opens the ranking.
    void wire();
    // The button of the running event (rank and time left, from the service's answer) or of the one in its
    // after-event period (its result); `animate` lets a button that appears play "ranking_show".
    void updateRankingButtonInformation(bool animate);
    // Asks for the result of the event in its after-event period when its trophy is still to be given.
    bool updateRankingResult();
    void hideRankingButton();
    void setPopupTrophy(int rankingId, int rank, const std::string& name);
    // One frame of the refresh clock.
    void step(float dt);
    void layOutForHeightChange(const engine::Size& visible);
    PopupRanking* getPopupRanking() const { return m_popupRanking; }

private:
    engine::Node* button() const;
    void push();
    void showRankingResult(int rankingId, int rank, const std::string& name);
    void fillRankingButton(int rankingId);

    MainScene& m_scene;
    // The introduction popup of the event shown, the refresh clock, the loading cover while a tap sends the
    // scores, and a token the service's answers hold weakly.
    PopupRanking* m_popupRanking = nullptr;
    float m_refreshClock = 0.0f;
    engine::Node* m_cover = nullptr;
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
};
