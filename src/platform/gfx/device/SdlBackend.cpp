/*
 * Draws batches with an SDL renderer, into bitmaps, into a retained output texture or, without
 * one, straight onto the window. A draw finds or uploads its texture, then sets target, blend and
 * clip, and then issues triangles, or rectangles where a software renderer can use them.
 * Presenting either reads the damaged pixels of the output into the window's surface or copies the
 * whole output through the renderer. Clip, blends and texture modulation are remembered to skip
 * repeated SDL calls, so code that changes them in SDL directly must update or reset what is
 * remembered.
 */
#include "platform/gfx/device/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace veldrane::gfx {
namespace {

// Vertex colours are handed to SDL by a pointer cast in `drawTriangles`.
static_assert(sizeof(Rgba) == sizeof(SDL_Color));

/// In the order of BlendFactor.
constexpr SDL_BlendFactor kFactors[] = {
    SDL_BLENDFACTOR_ZERO,      SDL_BLENDFACTOR_ONE,
    SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
    SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
    SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR,
    SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA,
};

// The blend's own factors apply to colour alone. Alpha is accumulated when the blend covers the
// destination, so 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75, and otherwise the destination's alpha
// stays as it was.
SDL_BlendMode exactMode(Blend blend) {
    const bool covers = coversDestination(blend);
    return SDL_ComposeCustomBlendMode(
        kFactors[static_cast<int>(blend.source)], kFactors[static_cast<int>(blend.destination)], SDL_BLENDOPERATION_ADD,
        covers ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ZERO,
        covers ? SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

/// For a renderer without custom blend modes.
SDL_BlendMode nearestMode(Blend blend) {
    // Tested first, so a blend that multiplies its source but keeps the whole destination still
    // adds.
    if (blend.destination == BlendFactor::One)
        return SDL_BLENDMODE_ADD;
    const bool multiplies =
        blend.source == BlendFactor::DestinationColor || blend.destination == BlendFactor::SourceColor;
    return multiplies ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_BLEND;
}

/// The whole number nearest a texel position that lies on an edge between texels, if it does.
std::optional<int> texelEdge(double texels, int size) {
    // Written as a negation so that a NaN is turned away too.
    if (!(texels > -1e-3 && texels < size + 1e-3))
        return {};
    // Within those bounds the cast cannot overflow, and truncation rounds.
    const int edge = static_cast<int>(texels + 0.5);
    // 63.9995 gives 64, while 63.5 also rounds to 64 but lies half a texel away and gives nothing.
    return std::abs(texels - edge) < 1e-3 ? std::optional(edge) : std::nullopt;
}

/// The pixel edge nearest a position: a rasteriser that samples pixel centres starts or stops there.
float pixelEdge(float position) {
    // This is floor(position + 0.5): 2.4 gives 2 and 2.5 gives 3. The cast truncates towards zero,
    // so negative values need the step down below: -1.2 shifts to -0.7, truncates to 0 and becomes
    // -1.
    const float shifted = position + 0.5f;
    if (!(std::abs(shifted) < 1e9f))
        return shifted;
    const auto whole = static_cast<float>(static_cast<long long>(shifted));
    return whole > shifted ? whole - 1 : whole;
}

/// An upright rectangle of one colour, and the part of the texture that it shows, in texels.
struct Rectangle {
    SDL_FRect destination;
    SDL_Rect source;
    Rgba color;
};

/// The rectangle that a quad of `Canvas::drawQuads` covers, if it is one: its corners run clockwise from the top
/// left, all of one colour, and the texture runs the same way, unmirrored.
std::optional<Rectangle> rectangleAt(const Batch& batch, const int* indices, int textureWidth, int textureHeight) {
    // Expects six readable indices. Only the pattern a, a+1, a+2, a, a+2, a+3 counts as a quad,
    // with its four corners consecutive in the vertices.
    const int a = indices[0];
    if (indices[1] != a + 1 || indices[2] != a + 2 || indices[3] != a || indices[4] != a + 2 || indices[5] != a + 3)
        return {};
    const Vertex* corners = batch.vertices.data() + a;
    const Vertex& topLeft = corners[0];
    const Vertex& topRight = corners[1];
    const Vertex& bottomRight = corners[2];
    const Vertex& bottomLeft = corners[3];
    if (topLeft.y != topRight.y || topRight.x != bottomRight.x || bottomRight.y != bottomLeft.y ||
        bottomLeft.x != topLeft.x || !(topLeft.x < topRight.x) || !(topLeft.y < bottomLeft.y))
        return {};
    if (topLeft.color != topRight.color || topLeft.color != bottomRight.color || topLeft.color != bottomLeft.color)
        return {};

    Rectangle rectangle{.color = topLeft.color};
    const float left = pixelEdge(topLeft.x);
    const float top = pixelEdge(topLeft.y);
    rectangle.destination = {left, top, pixelEdge(topRight.x) - left, pixelEdge(bottomLeft.y) - top};
    // A quad that spans no pixel centre, as from 2.6 to 3.4, snaps to no width. It is left to the
    // triangle path.
    if (!(rectangle.destination.w > 0 && rectangle.destination.h > 0))
        return {};
    if (!batch.texture)
        return rectangle;

    if (topLeft.u != bottomLeft.u || topRight.u != bottomRight.u || topLeft.v != topRight.v ||
        bottomLeft.v != bottomRight.v)
        return {};
    // SDL takes the source in whole texels, so each edge must fall on one: u = 0.25 of a 256 texel
    // width is 64. A quad that starts or ends within a texel stays as triangles.
    const std::optional<int> sourceLeft = texelEdge(topLeft.u * static_cast<double>(textureWidth), textureWidth);
    const std::optional<int> sourceRight = texelEdge(topRight.u * static_cast<double>(textureWidth), textureWidth);
    const std::optional<int> sourceTop = texelEdge(topLeft.v * static_cast<double>(textureHeight), textureHeight);
    const std::optional<int> sourceBottom = texelEdge(bottomLeft.v * static_cast<double>(textureHeight), textureHeight);
    if (!sourceLeft || !sourceRight || !sourceTop || !sourceBottom || *sourceLeft >= *sourceRight ||
        *sourceTop >= *sourceBottom)
        return {};
    rectangle.source = {*sourceLeft, *sourceTop, *sourceRight - *sourceLeft, *sourceBottom - *sourceTop};
    return rectangle;
}

} // namespace

SdlBackend::SdlBackend(SDL_Renderer* renderer) : _renderer(renderer) {
    SDL_RendererInfo info{};
    _isSoftware = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlBackend::TextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

// `SDL_RenderClear` ignores the clip rectangle, so the whole target is cleared and the remembered
// clip stays valid.
void SdlBackend::clear(const std::shared_ptr<Bitmap>& target, Rgba color) {
    useTarget(target);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(_renderer);
}

// The target must be set before the clip, since switching targets forgets the clip. A batch whose
// texture could not be made is dropped rather than drawn as plain colour. The texture pointer is
// held while `useTarget` may add an entry for the target, so the map must not move its elements.
void SdlBackend::draw(const Batch& batch) {
    DeviceTexture* texture = deviceTextureFor(batch.texture);
    if (batch.texture && !texture)
        return;
    useTarget(batch.target);
    useBlend(texture, batch.blend);
    useClip(batch.clip);
    if (_isSoftware)
        drawAsRectangles(batch, texture);
    else
        drawTriangles(batch, texture, batch.indices);
}

// Triangles that form no rectangle gather in a run from `pending` to `index`, which is drawn
// before the next rectangle so that the order of the batch holds. A miss advances by one triangle,
// not two, so a quad after a lone triangle is still found: of 15 indices, 0 to 2 go out as a
// triangle, then 3 to 8 and 9 to 14 as rectangles.
void SdlBackend::drawAsRectangles(const Batch& batch, DeviceTexture* texture) {
    const int width = batch.texture ? batch.texture->image.width() : 0;
    const int height = batch.texture ? batch.texture->image.height() : 0;
    const std::span<const int> indices = batch.indices;
    std::size_t pending = 0;
    std::size_t index = 0;
    while (index + 6 <= indices.size()) {
        const std::optional<Rectangle> rectangle = rectangleAt(batch, indices.data() + index, width, height);
        if (!rectangle) {
            index += 3;
            continue;
        }
        drawTriangles(batch, texture, indices.subspan(pending, index - pending));
        const Rgba color = rectangle->color;
        if (texture) {
            // A copied rectangle has no vertex colours, so its tint goes through the texture's
            // modulation.
            modulate(*texture, color);
            SDL_RenderCopyF(_renderer, texture->handle.get(), &rectangle->source, &rectangle->destination);
        } else {
            SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
            SDL_RenderFillRectF(_renderer, &rectangle->destination);
        }
        index += 6;
        pending = index;
    }
    // Draws what follows the last rectangle, including a tail too short for a quad.
    drawTriangles(batch, texture, indices.subspan(pending));
}

// Returning early for no indices also keeps `front()` from being called on a batch without
// vertices.
void SdlBackend::drawTriangles(const Batch& batch, DeviceTexture* texture, std::span<const int> indices) {
    if (indices.empty())
        return;
    // Vertex colours alone tint triangles.
    if (texture)
        modulate(*texture, kWhite);
    const Vertex& first = batch.vertices.front();
    constexpr int kStride = sizeof(Vertex);
    // SDL reads positions, colours and texture coordinates from the one interleaved array, each
    // stepping by a whole `Vertex`. It takes two floats at `x` and two at `u`, so `y` must
    // directly follow `x`, and `v` must follow `u`.
    SDL_RenderGeometryRaw(_renderer, texture ? texture->handle.get() : nullptr, &first.x, kStride,
                          reinterpret_cast<const SDL_Color*>(&first.color), kStride, &first.u, kStride,
                          static_cast<int>(batch.vertices.size()), indices.data(), static_cast<int>(indices.size()),
                          sizeof(int));
}

void SdlBackend::modulate(DeviceTexture& texture, Rgba color) {
    if (texture.modulation == color)
        return;
    SDL_SetTextureColorMod(texture.handle.get(), color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture.handle.get(), color.a);
    texture.modulation = color;
}

// An unchanged size answers at once, even where creating the output failed before, so a failure is
// not retried until the size changes or `forgetTextures` is called.
SdlBackend::Output SdlBackend::retainOutput(int width, int height) {
    if (_outputSize == std::pair(width, height))
        return _output ? Output::Kept : Output::Unavailable;
    _output.reset();
    // A software renderer gets no output of its own, so frames go straight to its default target.
    if (width > 0 && height > 0 && !_isSoftware)
        _output.reset(SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height));
    if (_output) {
        // Without blending, the copy onto the window replaces its pixels whatever alpha the output
        // holds.
        SDL_SetTextureBlendMode(_output.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_output.get(), SDL_ScaleModeNearest);
    }
    _outputSize = {width, height};
    // The remembered clip may have belonged to the output just destroyed.
    _clip.reset();
    return _output ? Output::New : Output::Unavailable;
}

// Only the path through the window's surface makes use of the damage. The other copies the whole
// output, or, without one, presents what was drawn directly on the default target.
void SdlBackend::present(const Damage& damage) {
    if (!copyIntoWindow(damage)) {
        SDL_SetRenderTarget(_renderer, nullptr);
        if (_output) {
            SDL_RenderSetClipRect(_renderer, nullptr);
            SDL_RenderCopy(_renderer, _output.get(), nullptr, nullptr);
        }
        SDL_RenderPresent(_renderer);
    }
    // Drops the textures of bitmaps that no longer exist. The last one found may be among them, so
    // its pointer is cleared as well.
    std::erase_if(_textures, [](const auto& entry) { return entry.second.source.expired(); });
    _lastTexture = {};
    _clip.reset();
}

bool SdlBackend::showInWindowPixels(SDL_Window* window) {
    // On X11, the window's pixels are then shared with the server, rather than kept in a texture of another renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Reached only after the hint is set, because SDL chooses how to back the surface when it
    // first creates it. On failure `_window` is null, and `present` keeps to the renderer.
    _window = SDL_GetWindowSurface(window) ? window : nullptr;
    return _window != nullptr;
}

// Any false result makes `present` show the whole output through the renderer, so parts already
// copied when a later one fails do no harm.
bool SdlBackend::copyIntoWindow(const Damage& damage) {
    if (!_window || !_output || !_outputSize)
        return false;
    // Fetched anew for each frame, since a resize invalidates the earlier surface.
    SDL_Surface* surface = SDL_GetWindowSurface(_window);
    const auto [width, height] = *_outputSize;
    if (!surface || surface->w != width || surface->h != height)
        return false;
    std::vector<SDL_Rect> parts;
    if (damage.everything)
        parts.push_back({0, 0, width, height});
    for (const PixelRect& rect : damage.everything ? std::span<const PixelRect>() : damage.rects) {
        // Until it is pushed, `part` holds the right and bottom edges in `w` and `h`. In a 640 by
        // 480 output, {-5,10,20,700} is clamped to {0,10,20,480} and pushed as x 0, y 10, width
        // 20, height 470.
        const SDL_Rect part{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                            std::min(rect.bottom, height)};
        if (part.x < part.w && part.y < part.h)
            parts.push_back({part.x, part.y, part.w - part.x, part.h - part.y});
    }
    // Pixels are read from the current target, which a frame may have left on some bitmap.
    SDL_SetRenderTarget(_renderer, _output.get());
    SDL_RenderSetClipRect(_renderer, nullptr);
    _clip.reset();
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    for (const SDL_Rect& part : parts) {
        // Rows are `pitch` bytes apart, which may be more than the width needs. With a pitch of
        // 2560 and 4 bytes per pixel, the part at (10, 2) begins at byte 5120 + 40 = 5160.
        std::uint8_t* corner = pixels + static_cast<std::ptrdiff_t>(part.y) * surface->pitch +
                               static_cast<std::ptrdiff_t>(part.x) * surface->format->BytesPerPixel;
        if (SDL_RenderReadPixels(_renderer, &part, surface->format->format, corner, surface->pitch) != 0)
            return false;
    }
    if (damage.everything)
        return SDL_UpdateWindowSurface(_window) == 0;
    // With nothing damaged, the window already shows the frame, and that counts as success.
    return parts.empty() || SDL_UpdateWindowSurfaceRects(_window, parts.data(), static_cast<int>(parts.size())) == 0;
}

// Drops the textures along with what is remembered of the renderer's state. Without a size, the
// next `retainOutput` creates the output again and reports it as new, so its old contents are not
// relied on.
void SdlBackend::forgetTextures() {
    _textures.clear();
    _output.reset();
    _outputSize.reset();
    _lastTexture = {};
    _clip.reset();
    _drawBlend.reset();
}

// Entries are keyed by the bitmap's address, and the weak `source` tells whether the entry still
// belongs to a living bitmap. Gives null for no bitmap and also for a texture that could not be
// created, so callers must tell the two apart.
SdlBackend::DeviceTexture* SdlBackend::deviceTextureFor(const std::shared_ptr<Bitmap>& bitmap) {
    if (!bitmap)
        return nullptr;
    // Runs of batches mostly share a texture, so the last one found is tried first.
    DeviceTexture& texture = _lastTexture.first == bitmap.get() ? *_lastTexture.second : _textures[bitmap.get()];
    _lastTexture = {bitmap.get(), &texture};
    const Image& image = bitmap->image;
    // An expired entry is new, or belongs to an earlier bitmap at the same address.
    if (texture.source.expired()) {
        const int access = bitmap->isTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC;
        texture.source = bitmap;
        // Having no version forces the upload below. White is what SDL gives a new texture, so the
        // remembered modulation is true from the start.
        texture.version.reset();
        texture.modulation = kWhite;
        texture.blend.reset();
        texture.handle.reset(
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, access, image.width(), image.height()));
        SDL_SetTextureScaleMode(texture.handle.get(),
                                bitmap->filter == TextureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    // The source is already recorded, so a failed creation is not tried again on every draw with
    // this bitmap.
    if (!texture.handle)
        return nullptr;
    // Replaces all the texels, so a new version of a target's bitmap also overwrites what was
    // drawn into its texture.
    if (texture.version != bitmap->version) {
        SDL_UpdateTexture(texture.handle.get(), nullptr, image.pixels().data(), image.width() * int{sizeof(Rgba)});
        texture.version = bitmap->version;
    }
    return &texture;
}

// No target means the retained output, or the renderer's default target where there is none.
void SdlBackend::useTarget(const std::shared_ptr<Bitmap>& target) {
    const DeviceTexture* device = deviceTextureFor(target);
    SDL_Texture* texture = device ? device->handle.get() : _output.get();
    if (SDL_GetRenderTarget(_renderer) != texture) {
        SDL_SetRenderTarget(_renderer, texture);
        // Each target keeps a clip of its own.
        _clip.reset();
    }
}

void SdlBackend::useClip(const PixelRect& clip) {
    if (_clip == clip)
        return;
    const SDL_Rect area{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
    SDL_RenderSetClipRect(_renderer, &area);
    _clip = clip;
}

// SDL keeps a blend mode for each texture and another for untextured drawing, so the one
// remembered is chosen to match.
void SdlBackend::useBlend(DeviceTexture* texture, Blend blend) {
    std::optional<Blend>& current = texture ? texture->blend : _drawBlend;
    if (current == blend)
        return;
    // Recorded before SDL is asked, so a blend that falls back to the nearest mode also counts as
    // set and is not tried again for the next batch.
    current = blend;
    const auto accepts = [&](SDL_BlendMode mode) {
        return (texture ? SDL_SetTextureBlendMode(texture->handle.get(), mode)
                        : SDL_SetRenderDrawBlendMode(_renderer, mode)) == 0;
    };
    // A refusal formats an error message, which is too dear to repeat for every batch.
    if (blend == _refusedBlend || !accepts(exactMode(blend))) {
        // Only the latest refusal is remembered. Another texture that asks for the same blend goes
        // straight to the nearest mode.
        _refusedBlend = blend;
        accepts(nearestMode(blend));
    }
}

} // namespace veldrane::gfx
