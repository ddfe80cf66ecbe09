/*
 * Draws a two-state box from a background and a cross, each with an optional disabled picture,
 * plus a background for the highlighted state. A release inside flips m_selected and then tells
 * the callback; draw reads that flag to decide whether the cross appears. The content size comes
 * from the background, or from the cross when there is no background, so the background should be
 * loaded first.
 */
#include "engine/ui/CheckBox.h"

#include "ui/Picture.h"

namespace engine::ui {

CheckBox::CheckBox()
    : m_background(std::make_unique<Picture>()),
      m_backgroundSelected(std::make_unique<Picture>()),
      m_cross(std::make_unique<Picture>()),
      m_backgroundDisabled(std::make_unique<Picture>()),
      m_crossDisabled(std::make_unique<Picture>()) {}
CheckBox::~CheckBox() = default;

CheckBox* CheckBox::create() { return engine::finishCreate(new CheckBox()); }

CheckBox* CheckBox::create(const std::string& background, const std::string& cross) {
    CheckBox* c = create();
    c->loadTextures(background, "", cross, "", "");
    return c;
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled) {
    bool ok = loadTextureBackGround(background);
    // Each load runs before "&& ok" is evaluated, so one failure does not skip the remaining
    // pictures.
    ok = m_backgroundSelected->load(backgroundSelected) && ok;
    ok = loadTextureFrontCross(cross) && ok;
    ok = m_backgroundDisabled->load(backgroundDisabled) && ok;
    ok = m_crossDisabled->load(crossDisabled) && ok;
    return ok;
}

bool CheckBox::loadTextureBackGround(const std::string& name) {
    if (!m_background->load(name)) return false;
    if (!m_background->empty()) setContentSize(m_background->getSize());
    return true;
}

bool CheckBox::loadTextureFrontCross(const std::string& name) {
    if (!m_cross->load(name)) return false;
    // The cross sets the size only when no background has done so; otherwise a small cross would
    // shrink the box.
    if (m_background->empty() && !m_cross->empty()) setContentSize(m_cross->getSize());
    return true;
}

void CheckBox::onReleasedInside() {
    m_selected = !m_selected;
    if (m_callback) {
        // The callback may drop the last outside reference, so the box holds itself until the call
        // returns. m_selected has already changed, so the callback reads the new state.
        retain();
        m_callback(this, m_selected ? kEventType::kSelected : kEventType::kUnselected);
        release();
    }
}

void CheckBox::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    const Rect dest(Vec2::ZERO, getContentSize());
    const Color4B tint(params.color, params.opacity);
    const bool disabledLook = !isBright();
    const Picture* bg = m_background.get();
    // m_backgroundSelected belongs to the highlighted state, not to m_selected. A missing picture
    // falls back to the normal background.
    if (disabledLook && !m_backgroundDisabled->empty()) bg = m_backgroundDisabled.get();
    else if (isHighlighted() && !m_backgroundSelected->empty()) bg = m_backgroundSelected.get();
    bg->draw(renderer, transform, dest, tint);
    if (m_selected) {
        const Picture* cross = disabledLook && !m_crossDisabled->empty() ? m_crossDisabled.get() : m_cross.get();
        const Size cs = cross->getSize();
        // The cross sits centred on the background at its own size.
        const Rect crossRect((dest.size.width - cs.width) * 0.5f, (dest.size.height - cs.height) * 0.5f, cs.width,
                             cs.height);
        // With a 40 by 40 box and a 24 by 20 cross, the cross starts at (8, 10).
        cross->draw(renderer, transform, crossRect, tint);
    }
}

}  // namespace engine::ui
