// HostOverlay: what the desktop draws over the game in a window, the way a phone's system views sit above the
// game's own: the modal box (the message box with its OK button, and the full-screen ads with a heading and a
// close button: one box, one queue, shown one at a time in the order they came), the ad banner (a strip the ad
// service places, with the house ad of the moment) and the native text field (an edit box at the rectangle the
// game asks for). Its nodes are never part of a scene, so a scene change leaves them standing; the window view
// draws them after the scene and offers every touch and key to handleTouch/handleKey first. While a box shows, it
// takes every touch and key (the game sees none), and so does the rewarded video (the house video, full screen over
// everything, strip included, while it plays); otherwise only touches on the banner and on the visible text
// field are its own. The text field is a multi-line edit box in the game's look (a white page with round corners
// inside the composer's text area): a touch puts the caret, a drag selects, the keyboard edits at the caret.
//
// Coordinates are the scene's design points (origin bottom-left of the game). A banner placed at the bottom does not
// cover the game: it takes a strip of the window below it (getBottomStripHeight), the window view keeps that strip
// out of the game's frame, so the scene's visible height ends right above it, and the banner sits in it at y < 0.
// draw() lifts the renderer's viewport for the overlay so the strip can be drawn. Banners placed at the top or in
// the middle still sit over the game.
//
// The text field's rectangle comes in screen points as the game computes them for a phone: origin top-left, y
// down, the screen kScreenPointsWide points wide (so the rectangle keeps its place when the window is resized).
//
// Owns its node tree. Engine thread only; create it after the director's design resolution is set or not, it
// lays itself out from the visible size whenever it draws or handles input.
#pragma once

#include "HouseVideo.h"
#include "TextFieldHost.h"

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/Types.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace engine {
class DrawNode;
class Label;
class Node;
class Renderer;
namespace ui {
class EditBox;
}
}  // namespace engine

namespace host {

class HostOverlay {
public:
    enum class kTouchPhase { kBegan, kMoved, kEnded, kCancelled };
    static constexpr float kScreenPointsWide = 320.0f;
    // Node names a play script may tap (see findNodeCentre) or read in a scene dump.
    static constexpr const char* kMessageOkName = "host_message_ok";
    static constexpr const char* kAdCloseName = "host_ad_close";
    static constexpr const char* kBannerName = "host_ad_banner";
    static constexpr const char* kTextFieldName = "host_text_field";
    static constexpr const char* kMessageTextName = "host_message_text";
    static constexpr const char* kMessageHeadingName = "host_message_heading";
    static constexpr const char* kBannerTextName = "host_ad_banner_text";

    // One box of the modal queue. `onClose` runs once the box has gone (it may show another).
    struct Modal {
        std::string heading;  // a line above the text; empty: none
        std::string text;
        std::string buttonText = "OK";
        std::string buttonName = kMessageOkName;  // the name a play script taps
        std::function<void()> onClose;
    };
    // Where the banner sits, in design points: its size (width 0 = the visible width), its place along each axis
    // and an offset from that place. At the bottom it fills the strip below the game, so only the horizontal
    // offset applies.
    struct BannerPlacement {
        enum class kHorizontal { kLeft, kCenter, kRight };
        enum class kVertical { kTop, kMiddle, kBottom };
        float width = 0.0f;
        float height = 60.0f;
        kHorizontal horizontal = kHorizontal::kCenter;
        kVertical vertical = kVertical::kBottom;
        engine::Vec2 offset;
    };

    HostOverlay();
    ~HostOverlay();
    HostOverlay(const HostOverlay&) = delete;
    HostOverlay& operator=(const HostOverlay&) = delete;

    // ---- modal box: message box and full-screen ads ----
    // Shows `text` with an OK button now, or after the boxes already waiting are closed.
    void showMessage(const std::string& text);
    // Shows any box, queued the same way.
    void showModal(Modal modal);
    // Whether a box (message or ad) shows.
    bool isMessageShown() const { return !m_messages.empty(); }
    // The text and heading on screen ("" when none shows) and how many boxes wait behind it.
    std::string getShownMessage() const { return m_messages.empty() ? std::string() : m_messages.front().text; }
    std::string getShownHeading() const { return m_messages.empty() ? std::string() : m_messages.front().heading; }
    std::size_t getWaitingMessageCount() const { return m_messages.empty() ? 0 : m_messages.size() - 1; }
    // Closes the box on screen (its button, Enter, Space, Escape or Back do this), then runs its onClose.
    void dismissMessage();

    // ---- ad banner ----
    // Shows the banner (replacing an earlier one) with `text`; a tap on it runs `onTap`.
    void showBanner(const BannerPlacement& placement, const std::string& text, std::function<void()> onTap);
    void setBannerText(const std::string& text);
    bool isBannerShown() const { return m_bannerShown; }
    std::string getBannerText() const;
    // The banner's rectangle in design points (empty when none shows); a bottom banner's lies below y = 0.
    engine::Rect getBannerRect() const;
    // The height in design points of the strip the banner takes below the game (0 when none shows or it is not
    // at the bottom), and who to tell when it changes (the window view, which resizes the game's frame).
    float getBottomStripHeight() const;
    void setStripObserver(std::function<void()> observer) { m_stripObserver = std::move(observer); }
    // Called when a box appears over the game, so touches the game had under way can be cancelled.
    void setModalObserver(std::function<void()> observer) { m_modalObserver = std::move(observer); }

    // ---- text field ----
    // The window side of TextFieldHost: an edit box that keeps the text.
    TextFieldHost::Editor makeTextFieldEditor();
    bool isTextFieldVisible() const;
    bool isTextFieldEditing() const;
    // Ends the typing (the field keeps its text and stays shown; a touch on it types again).
    void endTextFieldEditing();
    engine::ui::EditBox* getTextField() const { return m_field; }
    // The field's rectangle in design points (origin bottom-left) for a visible area of `visible`.
    static engine::Rect textFieldRect(const TextFieldHost::Frame& frame, const engine::Size& visible,
                                      const engine::Vec2& origin = engine::Vec2::ZERO);

    // ---- the rewarded video ----
    // The clip the house video plays (without one, no video shows).
    void setHouseVideo(HouseVideo::Clip clip);
    HouseVideo* getHouseVideo() const { return m_video.get(); }
    // Shows the house video full screen over everything until stopVideo; a tap on its close button runs
    // `onClose` (which stops it early).
    void playVideo(std::function<void()> onClose);
    void stopVideo();
    bool isVideoPlaying() const { return m_video && m_video->isPlaying(); }
    // Each frame: moves the video on (and notes the game's music volume while none plays).
    void advance(double seconds);

    // ---- input (design points, origin bottom-left) ----
    // True when the overlay took the touch; every later phase of a touch it took is its own too.
    bool handleTouch(int id, kTouchPhase phase, const engine::Vec2& point);
    // True when the key was the overlay's (every key while a message box shows).
    bool handleKey(engine::EventKeyboard::KeyCode key, bool pressed);
    // Whether typed text and keys belong to the overlay and not to the game.
    bool isModal() const { return isMessageShown() || isVideoPlaying(); }

    // The centre of the overlay's node at `path` (a name, or "parent/name") while a player can see it, in design
    // points.
    std::optional<engine::Vec2> findNodeCentre(const std::string& path) const;
    // The overlay's node tree, laid out for the current visible size (for scene dumps; never part of a scene).
    const engine::Node* getRoot() const;
    // The whole window in design points: the game's visible part and the strip below it.
    engine::Rect getWindowRect() const;
    // All of the screen the window shows, in design points: the window and the dark bars beside the game's column
    // in a wide window or full screen (where the video plays).
    engine::Rect getScreenRect() const;

    // Draws the overlay into the frame being drawn (between the renderer's beginFrame and endFrame), over the
    // whole picture: the renderer's viewport (the game's part) is lifted while it draws and put back after.
    void draw(engine::Renderer* renderer);

private:
    class FieldDelegate;
    void buildMessageBox();
    void buildBanner();
    void layout();
    void layoutBanner();
    engine::Rect okRect() const;
    engine::Rect fieldRect() const;

    engine::RefPtr<engine::Node> m_root;
    // Message box nodes (children of m_root).
    engine::Node* m_messageLayer = nullptr;
    engine::DrawNode* m_dim = nullptr;
    engine::DrawNode* m_box = nullptr;
    engine::Label* m_messageLabel = nullptr;
    engine::Node* m_okButton = nullptr;
    engine::DrawNode* m_okBackground = nullptr;
    engine::Label* m_okLabel = nullptr;
    engine::Label* m_headingLabel = nullptr;
    // Banner nodes.
    engine::Node* m_bannerLayer = nullptr;
    engine::DrawNode* m_bannerBackground = nullptr;
    engine::Label* m_bannerTag = nullptr;
    engine::Label* m_bannerLabel = nullptr;
    BannerPlacement m_bannerPlacement;
    std::function<void()> m_bannerTap;
    bool m_bannerShown = false;
    bool m_bannerTouchDown = false;
    engine::Size m_bannerLaidOutFor;
    // Text field nodes.
    engine::Node* m_fieldLayer = nullptr;
    engine::DrawNode* m_fieldBackground = nullptr;
    engine::ui::EditBox* m_field = nullptr;
    std::unique_ptr<FieldDelegate> m_fieldDelegate;
    TextFieldHost::Frame m_fieldFrame;
    engine::Rect m_fieldLaidOut;  // the field's rectangle and look last drawn
    bool m_fieldLaidOutEditing = false;

    std::unique_ptr<HouseVideo> m_video;
    std::function<void()> m_videoClose;
    bool m_videoCloseDown = false;

    std::deque<Modal> m_messages;
    std::function<void()> m_modalObserver;
    std::function<void()> m_stripObserver;
    std::set<int> m_ownedTouches;
    bool m_okPressed = false;    // the touch that began on OK is still on it
    bool m_okTouchDown = false;  // a touch began on OK
    bool m_fieldTouchDown = false;
    engine::Size m_laidOutFor;
    std::string m_laidOutText;  // heading, text and button of the box laid out
    bool m_laidOutPressed = false;
};

}  // namespace host
