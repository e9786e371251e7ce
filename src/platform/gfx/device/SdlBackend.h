#pragma once

#include "platform/gfx/device/Backend.h"

#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace veldrane::gfx {

/// Draws through an SDL renderer, which must outlive it.
class SdlBackend final : public Backend {
public:
    explicit SdlBackend(SDL_Renderer* renderer) : _renderer(renderer) {}

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override;
    void draw(const Batch& batch) override;

    /// Shows the frame and frees the copies of bitmaps that are gone.
    void present();
    /// For when the device has lost its textures.
    void forgetTextures() { _textures.clear(); }

private:
    struct TextureDeleter {
        void operator()(SDL_Texture* texture) const;
    };

    struct DeviceTexture {
        std::weak_ptr<Bitmap> source;
        std::unique_ptr<SDL_Texture, TextureDeleter> handle;
        std::optional<unsigned> version;
    };

    SDL_Texture* textureFor(const std::shared_ptr<Bitmap>& bitmap);
    void useTarget(const std::shared_ptr<Bitmap>& target);
    void useBlend(SDL_Texture* texture, Blend blend);

    SDL_Renderer* _renderer;
    std::optional<Blend> _refusedBlend;
    std::unordered_map<const Bitmap*, DeviceTexture> _textures;
};

} // namespace veldrane::gfx
