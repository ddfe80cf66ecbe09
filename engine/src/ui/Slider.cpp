/*
 * Turns a finger's position along a bar into a whole number from 0 to the maximum, and draws the
 * bar, the filled part and a ball at that value. The base widget decides when a touch starts,
 * moves and ends, and calls the hooks here. These update the value and report events to the
 * callback; setting the value from code reports nothing.
 */
#include "engine/ui/Slider.h"

#include "engine/Touch.h"
#include "ui/Picture.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

Slider::Slider()
    : m_bar(std::make_unique<Picture>()),
      m_progress(std::make_unique<Picture>()),
      m_ballNormal(std::make_unique<Picture>()),
      m_ballPressed(std::make_unique<Picture>()),
      m_ballDisabled(std::make_unique<Picture>()) {}
Slider::~Slider() = default;

Slider* Slider::create() { return engine::finishCreate(new Slider()); }

bool Slider::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool Slider::loadBarTexture(const std::string& name) {
    if (!m_bar->load(name)) return false;
    // Only the bar picture sets the slider's size; the progress picture is stretched to it and the
    // ball keeps its own.
    if (!m_bar->empty()) setContentSize(m_bar->getSize());
    return true;
}

bool Slider::loadProgressBarTexture(const std::string& name) { return m_progress->load(name); }

bool Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    bool ok = m_ballNormal->load(normal);
    // The load stands before "&& ok" so that it runs even after an earlier one failed.
    ok = m_ballPressed->load(pressed) && ok;
    ok = m_ballDisabled->load(disabled) && ok;
    return ok;
}

void Slider::setPercent(int percent) { m_percent = std::clamp(percent, 0, m_maxPercent); }

void Slider::setMaxPercent(int maxPercent) {
    // A maximum of at least 1 keeps the division in draw() valid and the clamp bounds in order.
    m_maxPercent = std::max(1, maxPercent);
    m_percent = std::min(m_percent, m_maxPercent);
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    // The ball may stand out of the bar: count its height around the bar and half its width past the ends.
    const Vec2 p = convertToNodeSpace(worldPoint);
    const Size& s = getContentSize();
    const Size ball = m_ballNormal->getSize();
    // A 40x40 ball on a 200x20 bar accepts x from -20 to 220 and y from -10 to 30.
    const float padX = ball.width * 0.5f;
    const float padY = std::max(0.0f, (ball.height - s.height) * 0.5f);
    return p.x >= -padX && p.x <= s.width + padX && p.y >= -padY && p.y <= s.height + padY;
}

void Slider::report(kEventType type) {
    if (!m_callback) return;
    // The callback may drop the last outside reference to the slider, so it is held during the
    // call.
    retain();
    m_callback(this, type);
    release();
}

void Slider::followTouch(Touch* touch) {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const float width = std::max(1.0f, getContentSize().width);
    // On a bar 200 wide with maximum 100, x 50 gives 25, and x -20 gives -10, clamped to 0.
    const int percent = std::clamp(int(std::lround(p.x / width * float(m_maxPercent))), 0, m_maxPercent);
    if (percent == m_percent) return;
    m_percent = percent;
    report(kEventType::kOnPercentageChanged);
}

void Slider::onTouchBeganInside(Touch* touch) {
    // Ball down is reported first, so listeners hear of the grab before any change of value it
    // causes.
    report(kEventType::kOnSlideBallDown);
    followTouch(touch);
}

void Slider::onOwnTouch(kTouchEventType type, Touch* touch) {
    // The ball follows the finger even when it slides off the bar.
    if (type == kTouchEventType::kMoved) followTouch(touch);
}

void Slider::onReleasedInside() { report(kEventType::kOnSlideBallUp); }

void Slider::onCanceled() { report(kEventType::kOnSlideBallCancel); }

void Slider::draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) {
    const Size& s = getContentSize();
    const Rect dest(Vec2::ZERO, s);
    const Color4B tint(params.color, params.opacity);
    const float fraction = float(m_percent) / float(m_maxPercent);
    m_bar->draw(renderer, transform, dest, tint);
    m_progress->drawColumns(renderer, transform, dest, 0.0f, fraction, tint);
    const Picture* ball = m_ballNormal.get();
    // The disabled look wins over the pressed one, and a missing picture falls back to the normal
    // ball.
    if (!isBright() && !m_ballDisabled->empty()) ball = m_ballDisabled.get();
    else if (isHighlighted() && !m_ballPressed->empty()) ball = m_ballPressed.get();
    const Size b = ball->getSize();
    ball->draw(renderer, transform,
               Rect(s.width * fraction - b.width * 0.5f, (s.height - b.height) * 0.5f, b.width, b.height), tint);
}

}  // namespace engine::ui
