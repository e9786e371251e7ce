#pragma once

#include "platform/gfx/device/Screen.h"

#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace veldrane::gfx {

/// Draws through an SDL renderer, which must outlive it.
class SdlBackend final : public Screen {
public:
    explicit SdlBackend(SDL_Renderer* renderer);

    void clear(const std::shared_ptr<Bitmap>& target, Rgba color) override;
    void draw(const Batch& batch) override;

    /// Draws the output into a texture of that size from now on, so that a frame may redraw only part of it; `present`
    /// shows the texture. When the device cannot keep one, the output is drawn directly, and must be drawn whole. So it
    /// is on SDL's own renderer, which maps a scaled copy onto other texels once a clip cuts it.
    Output retainOutput(int width, int height) override;
    /// Shows the frame and frees the copies of bitmaps that are gone. Through the renderer the whole frame is shown,
    /// since a device's buffers may come back from the screen without what they showed; into the window's pixels, only
    /// what changed.
    void present(const Damage& damage) override;
    /// Shows frames by copying what changed of the retained output into the window's own pixels, rather than through
    /// the renderer, which sends the window whole on every frame. That is worth it where the renderer draws on the
    /// processor, and copying the window costs more than drawing what moved. False where the window has no pixels.
    bool showInWindowPixels(SDL_Window* window);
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
    /// False when the window's pixels do not match the output, which must then be shown through the renderer.
    bool copyIntoWindow(const Damage& damage);

    SDL_Renderer* _renderer;
    /// The window whose own pixels show the output, if any.
    SDL_Window* _window = nullptr;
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
