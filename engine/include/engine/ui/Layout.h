// Layout (a panel): a widget container with an optional background (none, a solid colour or a vertical gradient,
// with its own opacity, or a picture) and optional clipping of its children to its content rectangle
// (axis-aligned; under rotation the clip is the rotated rectangle's bound). Children are placed by their own
// positions. Not touch-enabled by default; when touch-enabled it swallows touches on its area.
// Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <memory>
#include <string>

namespace engine::ui {

class Picture;

class Layout : public Widget {
public:
    enum class kBackGroundColorType { kNone = 0, kSolid = 1, kGradient = 2 };

    static Layout* create();

    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    bool isClippingEnabled() const override { return m_clipping; }

    void setBackGroundColorType(kBackGroundColorType type) { m_colorType = type; }
    kBackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const Color3B& color) { m_color = color; }
    // Gradient from `start` at the top to `end` at the bottom.
    void setBackGroundColor(const Color3B& start, const Color3B& end);
    const Color3B& getBackGroundColor() const { return m_color; }
    void setBackGroundColorOpacity(uint8_t opacity) { m_colorOpacity = opacity; }
    uint8_t getBackGroundColorOpacity() const { return m_colorOpacity; }
    bool setBackGroundImage(const std::string& fileOrFrame);
    void setBackGroundImageScale9Enabled(bool enabled) { m_imageScale9 = enabled; }
    void setBackGroundImageCapInsets(const Rect& insets) { m_capInsets = insets; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform, const DrawParams& parentParams) override;
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    Layout();
    ~Layout() override;

private:
    bool m_clipping = false;
    kBackGroundColorType m_colorType = kBackGroundColorType::kNone;
    Color3B m_color = Color3B::WHITE;
    Color3B m_gradientEnd = Color3B::WHITE;
    uint8_t m_colorOpacity = 255;
    std::unique_ptr<Picture> m_image;
    bool m_imageScale9 = false;
    Rect m_capInsets;
};

}  // namespace engine::ui
