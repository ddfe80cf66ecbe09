// CheckBox: a widget that toggles between selected and unselected on each release inside. Pictures: background,
// background while pressed, the cross (drawn over the background when selected), and disabled variants of the
// background and the cross. Touch is enabled on creation. setSelected does not report an event; a toggle by touch
// reports kSelected or kUnselected after the widget's own touch events. Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <functional>
#include <memory>
#include <string>

namespace engine::ui {

class Picture;

class CheckBox : public Widget {
public:
    enum class kEventType { kSelected = 0, kUnselected = 1 };
    using Callback = std::function<void(Ref* sender, kEventType type)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross);
    bool init() override;

    // Empty names leave that look unset. False when a given name matches no file or frame.
    bool loadTextures(const std::string& background, const std::string& backgroundSelected, const std::string& cross,
                      const std::string& backgroundDisabled, const std::string& crossDisabled);
    bool loadTextureBackGround(const std::string& name);
    bool loadTextureFrontCross(const std::string& name);

    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }
    void addEventListener(Callback callback) { m_callback = std::move(callback); }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    CheckBox();
    ~CheckBox() override;
    void onReleasedInside() override;

private:
    std::unique_ptr<Picture> m_background, m_backgroundSelected, m_cross, m_backgroundDisabled, m_crossDisabled;
    bool m_selected = false;
    Callback m_callback;
};

}  // namespace engine::ui
