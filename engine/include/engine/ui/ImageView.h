// ImageView: a widget that shows one picture (a file or a sprite frame), optionally nine-sliced. Its size follows
// the picture unless told otherwise. Not touch-enabled by default. Engine thread only.
#pragma once

#include "engine/ui/Widget.h"

#include <memory>
#include <string>

namespace engine::ui {

class Picture;

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& fileOrFrame);

    // False (and the old picture kept) when the name matches no file or frame.
    bool loadTexture(const std::string& fileOrFrame);
    const std::string& getTextureName() const;
    Size getTextureSize() const;
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return m_scale9; }
    void setCapInsets(const Rect& insets) { m_capInsets = insets; }
    const Rect& getCapInsets() const { return m_capInsets; }
    void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_adaptToPicture; }

    void draw(Renderer* renderer, const AffineTransform& transform, const DrawParams& params) override;

protected:
    ImageView();
    ~ImageView() override;

private:
    std::unique_ptr<Picture> m_picture;
    bool m_scale9 = false;
    bool m_adaptToPicture = true;
    Rect m_capInsets;
};

}  // namespace engine::ui
