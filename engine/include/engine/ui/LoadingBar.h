// LoadingBar: a picture shown from one side up to a percentage (0-100, fractional), for gauges and timers.
// Direction kLeft fills from the left edge, kRight from the right. Not touch-enabled. Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <memory>
#include <string>

namespace engine::ui {

class Picture;

class LoadingBar : public Widget {
public:
    enum class kDirection { kLeft = 0, kRight = 1 };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& fileOrFrame, float percent = 0.0f);

    bool loadTexture(const std::string& fileOrFrame);
    const std::string& getTextureName() const;
    void setDirection(kDirection direction) { m_direction = direction; }
    kDirection getDirection() const { return m_direction; }
    // Clamped to 0..100.
    void setPercent(float percent);
    float getPercent() const { return m_percent; }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    LoadingBar();
    ~LoadingBar() override;

private:
    std::unique_ptr<Picture> m_picture;
    kDirection m_direction = kDirection::kLeft;
    float m_percent = 100.0f;
};

}  // namespace engine::ui
