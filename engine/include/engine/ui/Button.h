// Button: a widget with a normal, a pressed and a disabled picture (files or sprite frames), optional nine-slice
// stretching, and an optional title label. While a touch is held inside it shows its pressed look (the pressed
// picture; without one the normal picture darkened, and zoomed when the pressed action is enabled). A button that
// is not bright shows the disabled picture (or the normal one greyed). Release inside reports ended, release
// outside or a cancelled touch reports canceled (see Widget).
//
// Touch is enabled on creation. Owns its title label (not a child). Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <memory>
#include <string>

namespace engine {
class Label;
}

namespace engine::ui {

class Picture;

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    bool init() override;

    // Each returns false (and keeps the old picture) when the name matches no file or frame.
    bool loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    bool loadTextureNormal(const std::string& name);
    bool loadTexturePressed(const std::string& name);
    bool loadTextureDisabled(const std::string& name);
    const std::string& getNormalTextureName() const;
    Size getNormalTextureSize() const;

    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9; }
    // The stretchable middle of the pictures, in picture pixels (origin top-left).
    void setCapInsets(const Rect& insets) { m_capInsets = insets; }
    const Rect& getCapInsets() const { return m_capInsets; }
    // Whether the size follows the normal picture (default true; false keeps the size set by setContentSize).
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_adaptToPicture; }

    void setPressedActionEnabled(bool enabled) { m_pressedAction = enabled; }
    bool isPressedActionEnabled() const { return m_pressedAction; }
    // How much larger the button draws while pressed (0.1 = 10 %), when the pressed action is enabled.
    void setZoomScale(float scale) { m_zoomScale = scale; }
    float getZoomScale() const { return m_zoomScale; }

    // ---- title ----
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const std::string& fontName);
    // Created on first use.
    Label* getTitleLabel();

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    Button();
    ~Button() override;

private:
    void adaptSize();

    std::unique_ptr<Picture> m_normal;
    std::unique_ptr<Picture> m_pressed;
    std::unique_ptr<Picture> m_disabled;
    bool m_scale9 = false;
    Rect m_capInsets;
    bool m_adaptToPicture = true;
    bool m_pressedAction = false;
    float m_zoomScale = 0.1f;
    Label* m_title = nullptr;
};

}  // namespace engine::ui
