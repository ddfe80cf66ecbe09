#include "HostOverlay.h"

#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/ui/EditBox.h"

#include <algorithm>

namespace host {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kBoxWidth = 620.0f;
constexpr float kTextWidth = 560.0f;
constexpr float kTextFontSize = 30.0f;
constexpr float kPadding = 44.0f;
constexpr float kOkWidth = 260.0f;
constexpr float kOkHeight = 88.0f;
constexpr float kFieldFontSize = 28.0f;

const Color4B kDimColour(0, 0, 0, 150);
const Color4B kBoxColour(255, 255, 255, 255);
const Color4B kBoxEdgeColour(120, 120, 120, 255);
const Color4B kTextColour(50, 50, 50, 255);
const Color4B kOkColour(86, 160, 58, 255);
const Color4B kOkPressedColour(58, 118, 38, 255);
const Color4B kFieldColour(255, 255, 255, 255);
const Color4B kFieldEdgeColour(90, 140, 200, 255);

bool isDismissKey(engine::EventKeyboard::KeyCode key) {
    using K = engine::EventKeyboard::KeyCode;
    return key == K::kEnter || key == K::kSpace || key == K::kEscape || key == K::kBack;
}

void drawFramedRect(engine::DrawNode* node, const Rect& r, const Color4B& fill, const Color4B& edge) {
    node->clear();
    node->drawSolidRect(Vec2(r.getMinX() - 2.0f, r.getMinY() - 2.0f), Vec2(r.getMaxX() + 2.0f, r.getMaxY() + 2.0f),
                        edge);
    node->drawSolidRect(Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMaxY()), fill);
}

}  // namespace

// Return on the keyboard ends the editing; the game reads the text when it wants it.
class HostOverlay::FieldDelegate : public engine::ui::EditBoxDelegate {
public:
    void editBoxReturn(engine::ui::EditBox*) override {}
};

HostOverlay::HostOverlay() : m_root(engine::Node::create()), m_fieldDelegate(std::make_unique<FieldDelegate>()) {
    m_root->setAnchorPoint(Vec2::ZERO);
    buildMessageBox();
}

HostOverlay::~HostOverlay() {
    if (m_field) m_field->closeKeyboard();
}

void HostOverlay::buildMessageBox() {
    m_messageLayer = engine::Node::create();
    m_messageLayer->setVisible(false);
    m_root->addChild(m_messageLayer, 10);
    m_dim = engine::DrawNode::create();
    m_messageLayer->addChild(m_dim);
    m_box = engine::DrawNode::create();
    m_messageLayer->addChild(m_box);
    m_messageLabel = engine::Label::createWithTTF("", "", kTextFontSize, Size(kTextWidth, 0.0f),
                                                  engine::TextHAlignment::Center, engine::TextVAlignment::Top);
    m_messageLabel->setTextColor(kTextColour);
    m_messageLayer->addChild(m_messageLabel);

    m_okButton = engine::Node::create();
    m_okButton->setName(kMessageOkName);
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

void HostOverlay::showMessage(const std::string& text) {
    const bool appears = m_messages.empty();
    m_messages.push_back(text);
    if (!appears) return;
    // A touch on the field (or a key into it) under way belongs to nothing once the box covers it.
    m_fieldTouchDown = false;
    m_okTouchDown = m_okPressed = false;
    layout();
    if (m_modalObserver) m_modalObserver();
}

void HostOverlay::dismissMessage() {
    if (m_messages.empty()) return;
    m_messages.pop_front();
    m_okTouchDown = m_okPressed = false;
    layout();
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
            m_field->setFontSize(kFieldFontSize);
            m_field->setFontColor(Color3B(40, 40, 40));
            m_field->setDelegate(m_fieldDelegate.get());
            m_fieldLayer->addChild(m_field);
        }
        m_field->closeKeyboard();
        m_fieldFrame = frame;
        m_field->setText(text);
        m_fieldLayer->setVisible(false);
        m_laidOutFor = Size::ZERO;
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

Rect HostOverlay::textFieldRect(const TextFieldHost::Frame& frame, const Size& visible, const Vec2& origin) {
    const float scale = visible.width / kScreenPointsWide;
    const float width = std::max(frame.width, 1.0f) * scale;
    const float height = std::max(frame.height, 1.0f) * scale;
    const float left = origin.x + frame.x * scale;
    const float top = origin.y + visible.height - frame.y * scale;
    return Rect(left, top - height, width, height);
}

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
        drawFramedRect(m_fieldBackground, r, kFieldColour, kFieldEdgeColour);
        m_field->setPosition(r.origin);
        m_field->setContentSize(r.size);
    }

    m_messageLayer->setVisible(!m_messages.empty());
    if (m_messages.empty()) return;
    const std::string& text = m_messages.front();
    if (visible == m_laidOutFor && text == m_laidOutText && m_okPressed == m_laidOutPressed) return;
    m_laidOutFor = visible;
    m_laidOutText = text;
    m_laidOutPressed = m_okPressed;

    m_dim->clear();
    m_dim->drawSolidRect(origin, Vec2(origin.x + visible.width, origin.y + visible.height), kDimColour);

    m_messageLabel->setString(text);
    const float textHeight = m_messageLabel->getContentSize().height;
    const float boxWidth = std::min(kBoxWidth, visible.width - 20.0f);
    const float boxHeight = kPadding + textHeight + kPadding + kOkHeight + kPadding * 0.75f;
    const float centreX = origin.x + visible.width * 0.5f;
    const float centreY = origin.y + visible.height * 0.5f;
    const Rect box(centreX - boxWidth * 0.5f, centreY - boxHeight * 0.5f, boxWidth, boxHeight);
    drawFramedRect(m_box, box, kBoxColour, kBoxEdgeColour);

    m_messageLabel->setPosition(Vec2(centreX, box.getMaxY() - kPadding - textHeight * 0.5f));
    m_okButton->setPosition(Vec2(centreX, box.getMinY() + kPadding * 0.75f + kOkHeight * 0.5f));
    m_okBackground->clear();
    m_okBackground->drawSolidRect(Vec2::ZERO, Vec2(kOkWidth, kOkHeight), m_okPressed ? kOkPressedColour : kOkColour);
}

bool HostOverlay::handleTouch(int id, kTouchPhase phase, const Vec2& point) {
    layout();
    if (phase == kTouchPhase::kBegan) {
        if (isMessageShown()) {
            m_ownedTouches.insert(id);
            m_okTouchDown = okRect().containsPoint(point);
            m_okPressed = m_okTouchDown;
            layout();
            return true;
        }
        if (isTextFieldVisible() && fieldRect().containsPoint(point)) {
            m_ownedTouches.insert(id);
            m_fieldTouchDown = true;
            return true;
        }
        return false;
    }
    if (m_ownedTouches.count(id) == 0) return false;
    if (phase == kTouchPhase::kMoved) {
        if (m_okTouchDown) {
            m_okPressed = okRect().containsPoint(point);
            layout();
        }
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
    } else if (m_fieldTouchDown) {
        if (released && isTextFieldVisible() && fieldRect().containsPoint(point)) m_field->openKeyboard();
    }
    m_fieldTouchDown = false;
    return true;
}

bool HostOverlay::handleKey(engine::EventKeyboard::KeyCode key, bool pressed) {
    if (!isMessageShown()) return false;
    if (pressed && isDismissKey(key)) dismissMessage();
    return true;
}

std::optional<Vec2> HostOverlay::findNodeCentre(const std::string& name) const {
    const std::string bare = name.rfind("//", 0) == 0 ? name.substr(2) : name;
    const_cast<HostOverlay*>(this)->layout();
    if (bare == kMessageOkName && isMessageShown()) {
        const Rect r = okRect();
        return Vec2(r.getMidX(), r.getMidY());
    }
    if (bare == kTextFieldName && isTextFieldVisible()) {
        const Rect r = fieldRect();
        return Vec2(r.getMidX(), r.getMidY());
    }
    return std::nullopt;
}

void HostOverlay::draw(engine::Renderer* renderer) {
    if (!renderer) return;
    layout();
    if (!isMessageShown() && !isTextFieldVisible()) return;
    m_root->visit(renderer, engine::AffineTransform::IDENTITY, engine::DrawParams{});
}

}  // namespace host
