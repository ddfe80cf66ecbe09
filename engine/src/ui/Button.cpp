/*
 * Draws a button from up to three pictures, for the normal, pressed and disabled states, with an
 * optional title on top. When a state has no picture of its own, draw reuses the normal one with a
 * darker tint. The normal picture can also set the content size, through adaptSize, and each size
 * change puts the title back in the centre. The title label is created on first use, retained by
 * the button and visited by draw itself.
 */
#include "engine/ui/Button.h"

#include "engine/Label.h"
#include "ui/Picture.h"

namespace engine::ui {

namespace {
Color4B scaled(const DrawParams& p, float k) {
    // Only the colour is darkened, opacity stays as it is. Fractions are cut off, so 255 at 0.5
    // gives 127; k must not exceed 1 or a channel could pass 255.
    return Color4B(uint8_t(p.color.r * k), uint8_t(p.color.g * k), uint8_t(p.color.b * k), p.opacity);
}
}  // namespace

Button::Button()
    : m_normal(std::make_unique<Picture>()),
      m_pressed(std::make_unique<Picture>()),
      m_disabled(std::make_unique<Picture>()) {}

Button::~Button() {
    if (m_title) m_title->release();
}

Button* Button::create() { return engine::finishCreate(new Button()); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    bool ok = loadTextureNormal(normal);
    // The load stands before "&& ok" so that it runs even when an earlier picture failed.
    ok = loadTexturePressed(pressed) && ok;
    ok = loadTextureDisabled(disabled) && ok;
    return ok;
}

bool Button::loadTextureNormal(const std::string& name) {
    Picture p;
    // Loading into a local picture first means a failure keeps both the current picture and the
    // current size.
    if (!p.load(name)) return false;
    *m_normal = std::move(p);
    adaptSize();
    return true;
}

bool Button::loadTexturePressed(const std::string& name) {
    Picture p;
    if (!p.load(name)) return false;
    *m_pressed = std::move(p);
    return true;
}

bool Button::loadTextureDisabled(const std::string& name) {
    Picture p;
    if (!p.load(name)) return false;
    *m_disabled = std::move(p);
    return true;
}

const std::string& Button::getNormalTextureName() const { return m_normal->getName(); }
Size Button::getNormalTextureSize() const { return m_normal->getSize(); }

void Button::setScale9Enabled(bool enabled) {
    m_scale9 = enabled;
    // Stretching needs a size of its own, so the picture stops dictating it. Switching stretching
    // off does not restore this; ignoreContentAdaptWithSize(true) does.
    if (enabled) m_adaptToPicture = false;
    adaptSize();
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    m_adaptToPicture = ignore;
    adaptSize();
}

void Button::adaptSize() {
    if (m_adaptToPicture && !m_normal->empty()) setContentSize(m_normal->getSize());
}

void Button::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (m_title) m_title->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Creates the label when first asked for, which the title setters rely on. The title getters check
// m_title instead and return defaults, so reading a title never creates a label.
Label* Button::getTitleLabel() {
    if (!m_title) {
        m_title = Label::create();
        m_title->retain();
        m_title->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        m_title->setAlignment(TextHAlignment::Center, TextVAlignment::Center);
        m_title->setPosition(Vec2(getContentSize().width * 0.5f, getContentSize().height * 0.5f));
    }
    return m_title;
}

void Button::setTitleText(const std::string& text) { getTitleLabel()->setString(text); }
std::string Button::getTitleText() const { return m_title ? m_title->getString() : std::string(); }
void Button::setTitleColor(const Color3B& color) { getTitleLabel()->setTextColor(Color4B(color, 255)); }
Color3B Button::getTitleColor() const {
    if (!m_title) return Color3B::WHITE;
    const Color4B& c = m_title->getTextColor();
    return Color3B(c.r, c.g, c.b);
}
void Button::setTitleFontSize(float size) { getTitleLabel()->setFontSize(size); }
float Button::getTitleFontSize() const { return m_title ? m_title->getFontSize() : 24.0f; }
void Button::setTitleFontName(const std::string& fontName) { getTitleLabel()->setFontFile(fontName); }

void Button::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    const Size& size = getContentSize();
    AffineTransform t = transform;
    const Picture* picture = m_normal.get();
    Color4B tint(params.color, params.opacity);
    // The disabled look is tested first, so a button that is both disabled and highlighted shows
    // as disabled and does not zoom.
    if (!isBright()) {
        if (!m_disabled->empty()) picture = m_disabled.get();
        else tint = scaled(params, 0.5f);
    } else if (isHighlighted()) {
        if (!m_pressed->empty()) {
            picture = m_pressed.get();
        } else {
            tint = scaled(params, 0.8f);
        }
        // The zoom stands in for a missing pressed picture and comes on top of the darker tint.
        if (m_pressedAction && m_pressed->empty()) {
            // Zoom about the centre.
            const float k = 1.0f + m_zoomScale;
            const float cx = size.width * 0.5f, cy = size.height * 0.5f;
            AffineTransform zoom;
            zoom.a = k;
            zoom.d = k;
            // The shift keeps the centre still: with width 100 and m_zoomScale 0.1, k is 1.1 and
            // tx is 50 - 55 = -5, so x = 50 maps to 55 - 5 = 50.
            zoom.tx = cx - cx * k;
            zoom.ty = cy - cy * k;
            t = transform.concat(zoom);
        }
    }
    picture->draw(renderer, t, Rect(Vec2::ZERO, size), tint, m_scale9, m_capInsets);
    if (m_title && !m_title->getString().empty() && m_title->isVisible()) {
        DrawParams titleParams = params;
        // The title uses t and so zooms with the picture, but it gets the plain params, so the
        // darker tint does not reach it.
        m_title->visit(renderer, t, titleParams);
    }
}

}  // namespace engine::ui
