#include "engine/Texture.h"

#include "engine/Log.h"
#include "engine/Renderer.h"

#include <SDL.h>

namespace engine {

Texture* Texture::createWithImage(Image image) {
    if (image.isEmpty()) return nullptr;
    auto* t = new Texture();
    t->m_image = std::move(image);
    t->autorelease();
    return t;
}

Texture* Texture::createWithFile(const std::string& filename) {
    Image image;
    if (!image.initWithImageFile(filename)) return nullptr;
    Texture* t = createWithImage(std::move(image));
    if (t) t->setPath(filename);
    return t;
}

Texture::~Texture() { dropDeviceTexture(true); }

void Texture::updateWithImage(Image image) {
    m_image = std::move(image);
    m_dirty = true;
}

void Texture::setAntiAlias(bool smooth) {
    if (m_smooth == smooth) return;
    m_smooth = smooth;
    if (m_device) SDL_SetTextureScaleMode(m_device, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void Texture::dropDeviceTexture(bool destroy) {
    if (m_device && destroy) SDL_DestroyTexture(m_device);
    if (m_owner) m_owner->forgetTexture(this);
    m_device = nullptr;
    m_owner = nullptr;
    m_dirty = true;
}

SDL_Texture* Texture::deviceTexture(Renderer* renderer, SDL_Renderer* sdlRenderer) {
    if (m_image.isEmpty()) return nullptr;
    if (m_owner != renderer) dropDeviceTexture(true);
    if (m_device && m_dirty) {
        int w = 0, h = 0;
        SDL_QueryTexture(m_device, nullptr, nullptr, &w, &h);
        if (w == m_image.getWidth() && h == m_image.getHeight()) {
            SDL_UpdateTexture(m_device, nullptr, m_image.getData().data(), m_image.getWidth() * 4);
            m_dirty = false;
        } else {
            dropDeviceTexture(true);
        }
    }
    if (!m_device) {
        m_device = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     m_image.getWidth(), m_image.getHeight());
        if (!m_device) {
            Log::error("Texture: cannot create a %dx%d device texture: %s", m_image.getWidth(), m_image.getHeight(),
                       SDL_GetError());
            return nullptr;
        }
        SDL_UpdateTexture(m_device, nullptr, m_image.getData().data(), m_image.getWidth() * 4);
        SDL_SetTextureBlendMode(m_device, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(m_device, m_smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        m_owner = renderer;
        renderer->rememberTexture(this);
        m_dirty = false;
    }
    return m_device;
}

}  // namespace engine
