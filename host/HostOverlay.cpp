#include "HostOverlay.h"

#include "SceneInspector.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/ui/EditBox.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kBoxWidth = 620.0f;
constexpr float kBoxRadius = 34.0f;
constexpr float kBoxRim = 6.0f;
constexpr float kFieldRadius = 14.0f;
constexpr float kFieldPadding = 14.0f;
// The labels wrap at this width; in a box of full width that leaves 30 points on each side.
constexpr float kTextWidth = 560.0f;
constexpr float kTextFontSize = 30.0f;
constexpr float kPadding = 44.0f;
constexpr float kOkWidth = 260.0f;
constexpr float kOkHeight = 88.0f;
constexpr float kFieldFontSize = 28.0f;
constexpr float kHeadingFontSize = 26.0f;
constexpr float kHeadingGap = 18.0f;
constexpr float kBannerFontSize = 26.0f;
constexpr float kBannerTagWidth = 54.0f;
constexpr float kBannerPadding = 14.0f;

// The game's own look: the cream popup frame with its green rim and soft shadow, the round green button with a
// white rim, brown text.
const Color4B kDimColour(40, 30, 20, 150);
const Color4B kBoxColour(255, 253, 245, 255);
const Color4B kBoxEdgeColour(140, 207, 99, 255);
const Color4B kBoxShadowColour(122, 82, 48, 52);
const Color4B kTextColour(90, 60, 42, 255);
const Color4B kOkColour(124, 200, 90, 255);
const Color4B kOkPressedColour(90, 168, 60, 255);
const Color4B kOkRimColour(255, 255, 255, 255);
const Color4B kOkShadowColour(63, 143, 46, 77);
const Color4B kFieldColour(255, 255, 255, 255);
const Color4B kFieldEdgeColour(201, 230, 247, 255);
const Color4B kFieldFocusColour(90, 184, 240, 255);
const Color3B kFieldTextColour(90, 74, 58);
const Color3B kFieldHintColour(168, 150, 130);
const Color4B kHeadingColour(90, 168, 60, 255);
const Color4B kBannerColour(246, 251, 236, 255);
const Color4B kBannerEdgeColour(86, 160, 58, 255);
const Color4B kBannerTagColour(86, 160, 58, 255);
const Color4B kBannerTextColour(52, 92, 36, 255);

bool isDismissKey(engine::EventKeyboard::KeyCode key) {
    using K = engine::EventKeyboard::KeyCode;
    return key == K::kEnter || key == K::kSpace || key == K::kEscape || key == K::kBack;
}

// A rectangle with round corners of `radius`, as one convex polygon.
std::vector<Vec2> roundedOutline(const Rect& r, float radius) {
    radius = std::max(0.0f, std::min({radius, r.size.width * 0.5f, r.size.height * 0.5f}));
    constexpr int kSteps = 8;
    const Vec2 centres[4] = {
        Vec2(r.getMaxX() - radius, r.getMaxY() - radius), Vec2(r.getMinX() + radius, r.getMaxY() - radius),
        Vec2(r.getMinX() + radius, r.getMinY() + radius), Vec2(r.getMaxX() - radius, r.getMinY() + radius)};
    std::vector<Vec2> points;
    points.reserve(4 * (kSteps + 1));
    for (int corner = 0; corner < 4; ++corner) {
        for (int k = 0; k <= kSteps; ++k) {
            const float a = float(M_PI) * 0.5f * (float(corner) + float(k) / kSteps);
            points.emplace_back(centres[corner].x + radius * std::cos(a), centres[corner].y + radius * std::sin(a));
        }
    }
    return points;
}

void drawRounded(engine::DrawNode* node, const Rect& r, float radius, const Color4B& colour) {
    node->drawSolidPoly(roundedOutline(r, radius), colour);
}

// A framed box in the game's style: a soft shadow below, a rim, the fill.
void drawFramedBox(engine::DrawNode* node, const Rect& r, float radius, float rim, const Color4B& fill,
                   const Color4B& edge, const Color4B& shadow) {
    node->clear();
    if (shadow.a > 0)
        drawRounded(node, Rect(r.origin.x, r.origin.y - 8.0f, r.size.width, r.size.height), radius, shadow);
    drawRounded(node, r, radius, edge);
    drawRounded(node, Rect(r.origin.x + rim, r.origin.y + rim, r.size.width - 2.0f * rim, r.size.height - 2.0f * rim),
                std::max(0.0f, radius - rim), fill);
}

}  // namespace

// Return on the keyboard ends the editing; the game reads the text when it wants it.
class HostOverlay::FieldDelegate : public engine::ui::EditBoxDelegate {
public:
    void editBoxReturn(engine::ui::EditBox*) override {}
};

HostOverlay::HostOverlay() : m_root(engine::Node::create()), m_fieldDelegate(std::make_unique<FieldDelegate>()) {
    m_root->setName("host_overlay");
    m_root->setAnchorPoint(Vec2::ZERO);
    // Box and banner nodes exist from here on, so layout() uses them without null checks. The text
    // field's nodes are made later, by the editor's create callback, and are tested before use.
    buildMessageBox();
    buildBanner();
}

HostOverlay::~HostOverlay() {
    // Members are destroyed after this body, so the delegate given to the field still exists while
    // the editing ends.
    if (m_field) m_field->closeKeyboard();
}

void HostOverlay::buildMessageBox() {
    m_messageLayer = engine::Node::create();
    m_messageLayer->setVisible(false);
    // The depths 10 for the box, 5 for the banner and 0 for the field match the order in which
    // handleTouch() tests them; change both together, or a touch lands on something drawn
    // underneath.
    m_root->addChild(m_messageLayer, 10);
    m_dim = engine::DrawNode::create();
    m_messageLayer->addChild(m_dim);
    m_box = engine::DrawNode::create();
    m_messageLayer->addChild(m_box);
    // The height passed is 0: layout() reads the label's height back once the text is set, and the
    // box grows with it.
    m_messageLabel = engine::Label::createWithTTF("", "", kTextFontSize, Size(kTextWidth, 0.0f),
                                                  engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    m_messageLabel->setName(kMessageTextName);
    m_messageLabel->setTextColor(kTextColour);
    m_messageLayer->addChild(m_messageLabel);
    m_headingLabel = engine::Label::createWithTTF("", "", kHeadingFontSize, Size(kTextWidth, 0.0f),
                                                  engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    m_headingLabel->setName(kMessageHeadingName);
    m_headingLabel->setTextColor(kHeadingColour);
    m_messageLayer->addChild(m_headingLabel);

    m_okButton = engine::Node::create();
    m_okButton->setName(kMessageOkName);
    // okRect() takes the button's position as its centre, so this anchor and that calculation
    // belong together.
    m_okButton->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_okButton->setContentSize(Size(kOkWidth, kOkHeight));
    m_messageLayer->addChild(m_okButton);
    m_okBackground = engine::DrawNode::create();
    m_okButton->addChild(m_okBackground);
    m_okLabel = engine::Label::createWithTTF("OK", "", 34.0f);
    m_okLabel->setTextColor(Color4B(255, 255, 255, 255));
    m_okLabel->setPosition(Vec2(kOkWidth * 0.5f, kOkHeight * 0.5f));
    m_okButton->addChild(m_okLabel);
}

void HostOverlay::buildBanner() {
    m_bannerLayer = engine::Node::create();
    m_bannerLayer->setName(kBannerName);
    m_bannerLayer->setVisible(false);
    m_root->addChild(m_bannerLayer, 5);
    m_bannerBackground = engine::DrawNode::create();
    m_bannerLayer->addChild(m_bannerBackground);
    m_bannerTag = engine::Label::createWithTTF("PR", "", 20.0f);
    m_bannerTag->setTextColor(Color4B(255, 255, 255, 255));
    m_bannerLayer->addChild(m_bannerTag);
    m_bannerLabel = engine::Label::createWithTTF("", "", kBannerFontSize);
    m_bannerLabel->setName(kBannerTextName);
    m_bannerLabel->setTextColor(kBannerTextColour);
    m_bannerLayer->addChild(m_bannerLabel);
}

void HostOverlay::showMessage(const std::string& text) {
    Modal modal;
    modal.text = text;
    showModal(std::move(modal));
}

// Only the front of the queue is on screen, so a box pushed behind another needs no layout. The
// observer runs just when the queue was empty; a box that comes up from the queue later replaces
// one that already covered the game.
void HostOverlay::showModal(Modal modal) {
    const bool appears = m_messages.empty();
    m_messages.push_back(std::move(modal));
    if (!appears) return;
    // A touch on the field or the banner (or a key into the field) under way belongs to nothing once the box
    // covers it.
    m_fieldTouchDown = false;
    m_bannerTouchDown = false;
    m_okTouchDown = m_okPressed = false;
    layout();
    if (m_modalObserver) m_modalObserver();
}

void HostOverlay::dismissMessage() {
    if (m_messages.empty()) return;
    // Taken out before pop_front() destroys the box, and run last, when the queue and the layout
    // are settled: a callback that calls showModal() then finds the queue without the closed box.
    auto onClose = std::move(m_messages.front().onClose);
    m_messages.pop_front();
    // Cleared so the next box does not start with a pressed button. If a key closed this box while
    // a finger was on OK, lifting that finger finds m_okTouchDown false and leaves the next box
    // open.
    m_okTouchDown = m_okPressed = false;
    layout();
    if (onClose) onClose();
}

void HostOverlay::showBanner(const BannerPlacement& placement, const std::string& text, std::function<void()> onTap) {
    // Kept to compare once the placement has changed: a first bottom banner of height 60 goes from
    // 0 to 60 and calls the observer, while replacing it with another of height 60 does not.
    const float stripBefore = getBottomStripHeight();
    m_bannerPlacement = placement;
    m_bannerTap = std::move(onTap);
    m_bannerShown = true;
    // A touch that began on the earlier banner must not run the new banner's tap when it ends.
    m_bannerTouchDown = false;
    // The game's frame changes first, so the banner is laid out for the visible size it will have.
    if (getBottomStripHeight() != stripBefore && m_stripObserver) m_stripObserver();
    setBannerText(text);
}

float HostOverlay::getBottomStripHeight() const {
    if (!m_bannerShown || m_bannerPlacement.vertical != BannerPlacement::kVertical::kBottom) return 0.0f;
    // A bottom banner takes at least 1 point, even when its height is zero or negative.
    return std::max(m_bannerPlacement.height, 1.0f);
}

void HostOverlay::setBannerText(const std::string& text) {
    m_bannerLabel->setString(text);
    // layoutBanner() skips its work while the visible size is unchanged; the reset makes it run
    // for a new text or placement at the same size.
    m_bannerLaidOutFor = Size::ZERO;
    layout();
}

std::string HostOverlay::getBannerText() const { return m_bannerShown ? m_bannerLabel->getString() : std::string(); }

// Computed afresh from the placement on each call, so hit tests don't depend on the nodes. With a
// visible area of 640 by 960 at origin 0, a centred banner of 320 by 60 gets x 160, and y 900 at
// the top, 450 in the middle or -60 at the bottom.
Rect HostOverlay::getBannerRect() const {
    if (!m_bannerShown) return Rect();
    using H = BannerPlacement::kHorizontal;
    using V = BannerPlacement::kVertical;
    auto* director = engine::Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const auto& p = m_bannerPlacement;
    // A width of zero or less means the whole visible width, and a larger one is cut to it. The
    // offset is added afterwards and is not limited.
    const float width = p.width > 0.0f ? std::min(p.width, visible.width) : visible.width;
    float x = origin.x;
    if (p.horizontal == H::kCenter) x += (visible.width - width) * 0.5f;
    if (p.horizontal == H::kRight) x += visible.width - width;
    if (p.vertical == V::kBottom) {
        const float strip = getBottomStripHeight();
        return Rect(x + p.offset.x, origin.y - strip, width, strip);
    }
    const float height = std::min(std::max(p.height, 1.0f), visible.height);
    float y = origin.y;
    if (p.vertical == V::kMiddle) y += (visible.height - height) * 0.5f;
    if (p.vertical == V::kTop) y += visible.height - height;
    return Rect(x + p.offset.x, y + p.offset.y, width, height);
}

void HostOverlay::layoutBanner() {
    m_bannerLayer->setVisible(m_bannerShown);
    if (!m_bannerShown) return;
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    if (visible == m_bannerLaidOutFor) return;
    m_bannerLaidOutFor = visible;

    // The layer covers the banner's rectangle (so a play script sees where it is); its parts are laid out inside.
    const Rect placed = getBannerRect();
    m_bannerLayer->setPosition(placed.origin);
    m_bannerLayer->setContentSize(placed.size);
    // The layer's position already carries the placement, so the parts are drawn from a zero
    // origin; using the placed rectangle here would shift them twice.
    const Rect r(Vec2::ZERO, placed.size);
    m_bannerBackground->clear();
    m_bannerBackground->drawSolidRect(Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMaxY()),
                                      kBannerEdgeColour);
    // Stopping 3 points short of the top leaves the edge colour as a line there. The 1.5 taken off
    // the middle below centres the tag and the text in the part that remains.
    m_bannerBackground->drawSolidRect(Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMaxY() - 3.0f),
                                      kBannerColour);
    const float tagHeight = std::min(30.0f, r.size.height - 8.0f);
    const Vec2 tagCentre(r.getMinX() + kBannerPadding + kBannerTagWidth * 0.5f, r.getMidY() - 1.5f);
    m_bannerBackground->drawSolidRect(Vec2(tagCentre.x - kBannerTagWidth * 0.5f, tagCentre.y - tagHeight * 0.5f),
                                      Vec2(tagCentre.x + kBannerTagWidth * 0.5f, tagCentre.y + tagHeight * 0.5f),
                                      kBannerTagColour);
    m_bannerTag->setPosition(tagCentre);

    // One line: a text longer than the strip is drawn smaller rather than cut.
    const float textLeft = tagCentre.x + kBannerTagWidth * 0.5f + kBannerPadding;
    // For a banner 640 wide the tag is centred at 41, the text starts at 82 and the room is 640 -
    // 14 - 82 = 544.
    const float room = std::max(r.getMaxX() - kBannerPadding - textLeft, 1.0f);
    const Size textSize = m_bannerLabel->getContentSize();
    const float fitWidth = textSize.width > 0.0f ? room / textSize.width : 1.0f;
    const float fitHeight = textSize.height > 0.0f ? (r.size.height - 10.0f) / textSize.height : 1.0f;
    // The smaller of the two fits wins, capped at 1 so short texts are not enlarged and held at
    // 0.1 or more. In a room of 544, a text 680 wide gets 0.8 unless its height asks for less.
    m_bannerLabel->setScale(std::max(0.1f, std::min({1.0f, fitWidth, fitHeight})));
    m_bannerLabel->setPosition(Vec2(textLeft + room * 0.5f, r.getMidY() - 1.5f));
}

TextFieldHost::Editor HostOverlay::makeTextFieldEditor() {
    TextFieldHost::Editor editor;
    editor.create = [this](const TextFieldHost::Frame& frame, const std::string& text) {
        if (!m_fieldLayer) {
            m_fieldLayer = engine::Node::create();
            m_fieldLayer->setName(kTextFieldName);
            m_root->addChild(m_fieldLayer, 0);
            m_fieldBackground = engine::DrawNode::create();
            m_fieldLayer->addChild(m_fieldBackground);
            m_field = engine::ui::EditBox::create(Size(100.0f, 40.0f));
            m_field->setAnchorPoint(Vec2::ZERO);
            // A message of several lines, as a phone's text view takes it.
            m_field->setInputMode(engine::ui::EditBox::kInputMode::kAny);
            m_field->setFontSize(kFieldFontSize);
            m_field->setFontColor(kFieldTextColour);
            m_field->setPlaceholderFontColor(kFieldHintColour);
            m_field->setPadding(kFieldPadding);
            m_field->setDelegate(m_fieldDelegate.get());
            m_fieldLayer->addChild(m_field);
        }
        m_field->closeKeyboard();
        m_fieldFrame = frame;
        // The game's first text is also the hint shown while the field is empty.
        m_field->setPlaceHolder(text);
        m_field->setText(text);
        m_fieldLayer->setVisible(false);
        m_fieldLaidOut = Rect();
        m_laidOutFor = Size::ZERO;
        layout();
    };
    editor.move = [this](const TextFieldHost::Frame& frame) {
        m_fieldFrame = frame;
        layout();
    };
    editor.setVisible = [this](bool visible) {
        if (!m_fieldLayer) return;
        m_fieldLayer->setVisible(visible);
        layout();
        // Shown, the field takes the keyboard as a phone's would; hidden, it lets it go.
        if (visible) {
            m_field->openKeyboard();
        } else {
            m_field->closeKeyboard();
            m_fieldTouchDown = false;
        }
    };
    editor.setText = [this](const std::string& text) {
        if (m_field) m_field->setText(text);
    };
    editor.getText = [this]() { return m_field ? m_field->getText() : std::string(); };
    editor.closeKeyboard = [this]() {
        if (m_field) m_field->closeKeyboard();
    };
    return editor;
}

bool HostOverlay::isTextFieldVisible() const { return m_fieldLayer && m_fieldLayer->isVisible(); }
bool HostOverlay::isTextFieldEditing() const { return m_field && m_field->isEditing(); }

void HostOverlay::endTextFieldEditing() {
    if (m_field) m_field->closeKeyboard();
}

// Both axes are scaled by the width alone, and y is turned over. For a visible area of 640 by 960
// the scale is 2, so a frame at x 20, y 100, sized 280 by 30, has its top at 760 and becomes x 40,
// y 700, 560 by 60.
Rect HostOverlay::textFieldRect(const TextFieldHost::Frame& frame, const Size& visible, const Vec2& origin) {
    const float scale = visible.width / kScreenPointsWide;
    const float width = std::max(frame.width, 1.0f) * scale;
    const float height = std::max(frame.height, 1.0f) * scale;
    const float left = origin.x + frame.x * scale;
    const float top = origin.y + visible.height - frame.y * scale;
    return Rect(left, top - height, width, height);
}

// Reads the position that layout() gave the button, so it is valid only after the box on screen
// has been laid out.
Rect HostOverlay::okRect() const {
    const Vec2 p = m_okButton->getPosition();
    return Rect(p.x - kOkWidth * 0.5f, p.y - kOkHeight * 0.5f, kOkWidth, kOkHeight);
}

Rect HostOverlay::fieldRect() const {
    auto* director = engine::Director::getInstance();
    return textFieldRect(m_fieldFrame, director->getVisibleSize(), director->getVisibleOrigin());
}

void HostOverlay::layout() {
    auto* director = engine::Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();

    if (m_fieldLayer && m_fieldLayer->isVisible()) {
        const Rect r = fieldRect();
        const bool editing = m_field->isEditing();
        if (!(r == m_fieldLaidOut && editing == m_fieldLaidOutEditing)) {
            m_fieldLaidOut = r;
            m_fieldLaidOutEditing = editing;
            m_fieldLayer->setPosition(r.origin);
            m_fieldLayer->setContentSize(r.size);
            // A white page with round corners, its rim blue while the player types.
            drawFramedBox(m_fieldBackground, Rect(Vec2::ZERO, r.size), kFieldRadius, editing ? 3.0f : 2.0f,
                          kFieldColour, editing ? kFieldFocusColour : kFieldEdgeColour, Color4B(0, 0, 0, 0));
            m_field->setPosition(Vec2::ZERO);
            m_field->setContentSize(r.size);
        }
    }

    layoutBanner();

    m_messageLayer->setVisible(!m_messages.empty());
    if (m_messages.empty()) return;
    const Modal& modal = m_messages.front();
    const std::string key = modal.heading + '\x1f' + modal.text + '\x1f' + modal.buttonText;
    if (visible == m_laidOutFor && key == m_laidOutText && m_okPressed == m_laidOutPressed) return;
    m_laidOutFor = visible;
    m_laidOutText = key;
    m_laidOutPressed = m_okPressed;

    m_dim->clear();
    // The strip below the game is dimmed too: the box is in front of everything.
    m_dim->drawSolidRect(Vec2(origin.x, origin.y - getBottomStripHeight()),
                         Vec2(origin.x + visible.width, origin.y + visible.height), kDimColour);

    m_messageLabel->setString(modal.text);
    m_headingLabel->setString(modal.heading);
    m_headingLabel->setVisible(!modal.heading.empty());
    m_okLabel->setString(modal.buttonText);
    m_okButton->setName(modal.buttonName);
    const float textHeight = m_messageLabel->getContentSize().height;
    const float headingHeight = modal.heading.empty() ? 0.0f : m_headingLabel->getContentSize().height + kHeadingGap;
    const float boxWidth = std::min(kBoxWidth, visible.width - 20.0f);
    const float boxHeight = kPadding + headingHeight + textHeight + kPadding + kOkHeight + kPadding * 0.75f;
    const float centreX = origin.x + visible.width * 0.5f;
    const float centreY = origin.y + visible.height * 0.5f;
    const Rect box(centreX - boxWidth * 0.5f, centreY - boxHeight * 0.5f, boxWidth, boxHeight);
    drawFramedBox(m_box, box, kBoxRadius, kBoxRim, kBoxColour, kBoxEdgeColour, kBoxShadowColour);

    if (!modal.heading.empty())
        m_headingLabel->setPosition(Vec2(centreX, box.getMaxY() - kPadding - (headingHeight - kHeadingGap) * 0.5f));
    m_messageLabel->setPosition(Vec2(centreX, box.getMaxY() - kPadding - headingHeight - textHeight * 0.5f));
    m_okButton->setPosition(Vec2(centreX, box.getMinY() + kPadding * 0.75f + kOkHeight * 0.5f));
    drawFramedBox(m_okBackground, Rect(0.0f, 0.0f, kOkWidth, kOkHeight), kOkHeight * 0.5f, 5.0f,
                  m_okPressed ? kOkPressedColour : kOkColour, kOkRimColour, kOkShadowColour);
}

void HostOverlay::setHouseVideo(HouseVideo::Clip clip) {
    if (m_video) m_root->removeChild(m_video->getRoot());
    m_video = std::make_unique<HouseVideo>(std::move(clip));
    m_root->addChild(m_video->getRoot(), 20);
}

void HostOverlay::playVideo(std::function<void()> onClose) {
    if (!m_video) return;
    m_videoClose = std::move(onClose);
    m_videoCloseDown = false;
    // A touch on the field or the banner under way belongs to nothing once the video covers it.
    m_fieldTouchDown = m_bannerTouchDown = false;
    m_okTouchDown = m_okPressed = false;
    if (isTextFieldEditing()) endTextFieldEditing();
    m_video->start(getScreenRect(), getWindowRect());
    if (m_modalObserver) m_modalObserver();
}

void HostOverlay::stopVideo() {
    if (!m_video) return;
    m_video->stop();
    m_videoClose = nullptr;
    m_videoCloseDown = false;
}

void HostOverlay::advance(double seconds) {
    if (!m_video) return;
    if (m_video->isPlaying()) m_video->advance(seconds, getScreenRect(), getWindowRect());
    else m_video->noteGameVolume();
}

bool HostOverlay::handleTouch(int id, kTouchPhase phase, const Vec2& point) {
    layout();
    if (isVideoPlaying() || (m_videoCloseDown && m_ownedTouches.count(id))) {
        // The video takes every touch; only its close button does something.
        if (phase == kTouchPhase::kBegan) {
            m_ownedTouches.insert(id);
            m_videoCloseDown = m_video->getCloseRect().containsPoint(point);
            return true;
        }
        if (m_ownedTouches.count(id) == 0) return false;
        if (phase == kTouchPhase::kMoved) return true;
        m_ownedTouches.erase(id);
        const bool close = phase == kTouchPhase::kEnded && m_videoCloseDown && isVideoPlaying() &&
                           m_video->getCloseRect().containsPoint(point);
        m_videoCloseDown = false;
        if (close && m_videoClose) {
            auto onClose = m_videoClose;
            onClose();
        }
        return true;
    }
    if (phase == kTouchPhase::kBegan) {
        if (isMessageShown()) {
            m_ownedTouches.insert(id);
            m_okTouchDown = okRect().containsPoint(point);
            m_okPressed = m_okTouchDown;
            layout();
            return true;
        }
        if (isBannerShown() && getBannerRect().containsPoint(point)) {
            m_ownedTouches.insert(id);
            m_bannerTouchDown = true;
            return true;
        }
        if (isTextFieldVisible() && fieldRect().containsPoint(point)) {
            m_ownedTouches.insert(id);
            m_fieldTouchDown = true;
            // The caret goes where the finger lands; dragging selects.
            m_field->openKeyboard();
            m_field->placeCaretAt(point, false);
            layout();
            return true;
        }
        // A touch beside the field is the game's, and ends the typing.
        if (isTextFieldEditing()) endTextFieldEditing();
        return false;
    }
    if (m_ownedTouches.count(id) == 0) return false;
    if (phase == kTouchPhase::kMoved) {
        if (m_okTouchDown) {
            m_okPressed = okRect().containsPoint(point);
            layout();
        }
        if (m_fieldTouchDown && isTextFieldVisible()) m_field->placeCaretAt(point, true);
        return true;
    }
    m_ownedTouches.erase(id);
    const bool released = phase == kTouchPhase::kEnded;
    if (isMessageShown()) {
        const bool onOk = released && m_okTouchDown && okRect().containsPoint(point);
        m_okTouchDown = m_okPressed = false;
        if (onOk) {
            dismissMessage();
        } else {
            layout();
        }
    } else if (m_bannerTouchDown) {
        m_bannerTouchDown = false;
        if (released && isBannerShown() && getBannerRect().containsPoint(point) && m_bannerTap) {
            auto tap = m_bannerTap;
            tap();
        }
    } else if (m_fieldTouchDown) {
        if (released && isTextFieldVisible() && fieldRect().containsPoint(point)) m_field->openKeyboard();
    }
    m_fieldTouchDown = false;
    return true;
}

bool HostOverlay::handleKey(engine::EventKeyboard::KeyCode key, bool pressed) {
    if (isVideoPlaying()) return true;
    if (!isMessageShown()) return false;
    if (pressed && isDismissKey(key)) dismissMessage();
    return true;
}

const engine::Node* HostOverlay::getRoot() const {
    // Layout touches only the overlay's own nodes and its record of what was laid out, so callers
    // may treat this as a read. The node returned stays owned by the overlay.
    const_cast<HostOverlay*>(this)->layout();
    return m_root.get();
}

// With a visible area of 640 by 960 at origin 0 and a strip of 60, this is x 0, y -60, 640 by
// 1020.
Rect HostOverlay::getWindowRect() const {
    auto* director = engine::Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 origin = director->getVisibleOrigin();
    const float strip = getBottomStripHeight();
    return Rect(origin.x, origin.y - strip, visible.width, visible.height + strip);
}

Rect HostOverlay::getScreenRect() const {
    const Rect window = getWindowRect();
    const engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer) return window;
    // The game's column is the renderer's viewport; the bars are the picture's pixels either side of it.
    const Rect viewport = renderer->getViewport();
    const float scale = renderer->getPointScale() > 0.0f ? renderer->getPointScale() : 1.0f;
    if (viewport.size.width <= 0.0f) return window;
    const float left = viewport.getMinX() / scale;
    const float right = (float(renderer->getPixelWidth()) - viewport.getMaxX()) / scale;
    return Rect(window.origin.x - left, window.origin.y, window.size.width + left + right, window.size.height);
}

std::optional<Vec2> HostOverlay::findNodeCentre(const std::string& path) const {
    // The search is given the whole window and not just the visible area, since a bottom banner
    // lies below the game's origin.
    const engine::Node* node = SceneInspector::findShown(getRoot(), path, getWindowRect());
    if (!node) return std::nullopt;
    return SceneInspector::worldCentre(node);
}

void HostOverlay::draw(engine::Renderer* renderer) {
    if (!renderer) return;
    layout();
    if (!isMessageShown() && !isTextFieldVisible() && !isBannerShown() && !isVideoPlaying()) return;
    // Unclipped, with the game's origin where the viewport put it: the whole picture, the strip included.
    const Rect viewport = renderer->getViewport();
    engine::AffineTransform toGame = engine::AffineTransform::IDENTITY;
    if (viewport.size.width > 0.0f && viewport.size.height > 0.0f) {
        const float scale = renderer->getPointScale();
        toGame.tx = viewport.getMinX() / scale;
        toGame.ty = (static_cast<float>(renderer->getPixelHeight()) - viewport.getMaxY()) / scale;
    }
    renderer->setViewport(Rect());
    m_root->visit(renderer, toGame, engine::DrawParams{});
    renderer->setViewport(viewport);
}

}  // namespace host
