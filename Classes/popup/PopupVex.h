// PopupVex: what every popup of the game shares — its layout root `csb` (built from one layout file, centred on
// the visible size, kept as a hidden child), its buttons (a ButtonVexAdapter keyed by int), the GameManager and a
// hide callback — and the steps of opening and closing over the layout's timeline.
//
// A popup derives from it, calls initWithLayout in its init, registers its buttons on getCsb(), and builds its
// show and hide from playOpening and playClosing; what is particular to one popup (modes, delays, pages, effects)
// stays in that popup. The popup owns `csb` through the node tree; timelines run as actions on `csb`, so
// stopping csb's actions (every opening and closing does) also drops the callbacks of the previous one.
// Engine thread only.
#pragma once

#include "ui/ButtonVexAdapter.h"

#include "engine/Node.h"

#include <functional>
#include <string>

class GameManager;

namespace engine {
class Timeline;
}

class PopupVex : public engine::Node, public ButtonVexAdapter<int> {
public:
    using Callback = std::function<void()>;
    // Runs when the opening animation has ended; it gets the timeline that played it (alive while csb runs it).
    using OpenedCallback = std::function<void(engine::Timeline* timeline)>;
    enum class kHideCBUse { kKeep, kOnce };

    PopupVex(const PopupVex&) = delete;
    PopupVex& operator=(const PopupVex&) = delete;

    virtual engine::Node* getCsb() const { return m_csb; }
    virtual Callback getHideCB() const { return m_hideCB; }
    virtual void setHideCB(Callback callback) { m_hideCB = std::move(callback); }
    // Whether the popup is open (or opening or closing): its layout root is on screen.
    bool isCsbVisible() const { return m_csb && m_csb->isVisible(); }
    const std::string& getLayoutFile() const { return m_layoutFile; }
    // Centres `csb` on the visible size now, as initWithLayout did (the scene calls it when the window changes).
    virtual void followVisibleSize();
    // However the popup leaves the screen (its own button, removed by the scene, replaced by another), a press begun
    // on one of its buttons no longer holds the screen's others, and a hold it kept on itself for its closing ends.
    void onExit() override;

protected:
    PopupVex();
    ~PopupVex() override;

    // Node init, a clean button press state, the GameManager, and `csb` from `layoutFile`: centred on the visible
    // size, giving the popup its content size, added hidden. False (with a log line) when the layout cannot be
    // built.
    bool initWithLayout(const std::string& layoutFile);

    // Touch on every registered button (off while the popup animates, so no press lands half-way).
    void setButtonsTouchEnabled(bool enabled);

    // Opens the popup: buttons off, csb visible, csb's actions stopped, a fresh timeline of the layout file run on
    // csb playing `name` once. When it ends, `loopName` (unless empty) plays repeating; then `onOpened` runs if
    // given — it then decides when the buttons take touches again — or else the buttons take touches at once.
    // Without a timeline or such an animation the popup still opens, with its buttons on. Returns the timeline,
    // or nullptr.
    engine::Timeline* playOpening(const std::string& name, const std::string& loopName,
                                  OpenedCallback onOpened = nullptr);

    // Closes the popup: csb's actions stopped, `name` played once on a fresh timeline; when it ends (at once
    // without a timeline or such an animation) csb is hidden and `onClosed` runs. `onClosed` may remove the popup:
    // nothing of it is touched afterwards.
    void playClosing(const std::string& name, Callback onClosed);

    // Runs the stored hide callback, if any, from a copy (it may remove this popup and with it the stored one).
    // kOnce clears the stored callback first, for a popup whose callers set one for each opening.
    void runHideCB(kHideCBUse use);

    // A popup that removes itself when its closing has played keeps itself alive until then. The hold ends when the
    // closing ends (releaseClosingHold) or when the popup leaves the screen first (the scene removed it while it
    // closed, and its closing will never end): it never outlives the popup's place on screen.
    void holdUntilClosed();
    void releaseClosingHold();

    GameManager* m_gameManager = nullptr;

private:
    engine::Node* m_csb = nullptr;
    std::string m_layoutFile;
    Callback m_hideCB;
    bool m_holdsItself = false;
};
