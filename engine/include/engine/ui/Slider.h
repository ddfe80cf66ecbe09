// Slider: a horizontal bar with a progress part and a ball. A touch that begins on the bar (or the ball) moves the
// ball to the finger and keeps following it; every change of the percentage reports kOnPercentageChanged.
// setPercent does not report. The percentage is an integer from 0 to the maximum (default 100).
// Touch is enabled on creation. Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::ui {

class Picture;

class Slider : public Widget {
public:
    enum class kEventType {
        kOnPercentageChanged = 0,
        kOnSlideBallDown = 1,
        kOnSlideBallUp = 2,
        kOnSlideBallCancel = 3
    };
    using Callback = std::function<void(Ref* sender, kEventType type)>;

    static Slider* create();
    bool init() override;

    bool loadBarTexture(const std::string& name);
    bool loadProgressBarTexture(const std::string& name);
    bool loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "");

    // Clamped to 0..max.
    void setPercent(int percent);
    int getPercent() const { return m_percent; }
    void setMaxPercent(int maxPercent);
    int getMaxPercent() const { return m_maxPercent; }
    void addEventListener(Callback callback) { m_callback = std::move(callback); }

    bool hitTest(const Vec2& worldPoint) const override;
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    Slider();
    ~Slider() override;
    void onTouchBeganInside(Touch* touch) override;
    void onOwnTouch(kTouchEventType type, Touch* touch) override;
    void onReleasedInside() override;
    void onCanceled() override;

private:
    void followTouch(Touch* touch);
    void report(kEventType type);

    std::unique_ptr<Picture> m_bar, m_progress, m_ballNormal, m_ballPressed, m_ballDisabled;
    int m_percent = 0;
    int m_maxPercent = 100;
    Callback m_callback;
};

}  // namespace engine::ui
