#pragma once

#include "platform/gfx/device/Backend.h"

#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace veldrane::gfx {

/// Draws through an SDL renderer, which must outlive it.
class SdlBackend final : public Backend {
public:
    explicit SdlBackend(SDL_Renderer* renderer);

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override;
    void draw(const Batch& batch) override;

    /// Whether what was drawn on the output before is still there to be drawn over.
    enum class Output { Kept, New, Unavailable };
    /// Draws the output into a texture of that size from now on, so that a frame may redraw only part of it; `present`
    /// shows the texture. When the device cannot keep one, the output is drawn directly, and must be drawn whole. So it
    /// is on SDL's own renderer, which maps a scaled copy onto other texels once a clip cuts it.
    Output retainOutput(int width, int height);
    /// Shows the frame and frees the copies of bitmaps that are gone.
    void present();
    /// For when the device has lost its textures.
    void forgetTextures();

private:
    struct TextureDeleter {
        void operator()(SDL_Texture* texture) const;
    };

    struct DeviceTexture {
        std::weak_ptr<Bitmap> source;
        std::unique_ptr<SDL_Texture, TextureDeleter> handle;
        std::optional<unsigned> version;
        /// The colour and alpha modulation last set on it; white until a copy sets another.
        Rgba modulation = kWhite;
        std::optional<Blend> blend;
    };

    /// Null for no bitmap, or one that the device would not take.
    DeviceTexture* deviceTextureFor(const std::shared_ptr<Bitmap>& bitmap);
    void useTarget(const std::shared_ptr<Bitmap>& target);
    void useClip(const PixelRect& clip);
    void useBlend(DeviceTexture* texture, Blend blend);
    void modulate(DeviceTexture& texture, Rgba color);
    /// Draws the quads of a batch that are upright, evenly coloured rectangles as copies, and the rest as triangles.
    void drawAsRectangles(const Batch& batch, DeviceTexture* texture);
    void drawTriangles(const Batch& batch, DeviceTexture* texture, std::span<const int> indices);

    SDL_Renderer* _renderer;
    /// What stands for the output once it is retained.
    std::unique_ptr<SDL_Texture, TextureDeleter> _output;
    /// Set once a texture of that size has been asked for, whether or not the device made one.
    std::optional<std::pair<int, int>> _outputSize;
    /// SDL's own renderer draws a copy far faster than the same rectangle as two triangles.
    bool _isSoftware = false;
    std::optional<Blend> _refusedBlend;
    /// What the renderer was last told, so that it is told again only of changes.
    std::optional<Blend> _drawBlend;
    std::optional<PixelRect> _clip;
    std::unordered_map<const Bitmap*, DeviceTexture> _textures;
    std::pair<const Bitmap*, DeviceTexture*> _lastTexture;
};

} // namespace veldrane::gfx
