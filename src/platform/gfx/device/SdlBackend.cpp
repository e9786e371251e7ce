#include "platform/gfx/device/SdlBackend.h"

#include <SDL.h>

namespace veldrane::gfx {
namespace {

static_assert(sizeof(Rgba) == sizeof(SDL_Color));

/// In the order of BlendFactor.
constexpr SDL_BlendFactor kFactors[] = {
    SDL_BLENDFACTOR_ZERO,      SDL_BLENDFACTOR_ONE,
    SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
    SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
    SDL_BLENDFACTOR_DST_COLOR, SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR,
    SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA,
};

SDL_BlendMode exactMode(Blend blend) {
    const bool covers = coversDestination(blend);
    return SDL_ComposeCustomBlendMode(
        kFactors[static_cast<int>(blend.source)], kFactors[static_cast<int>(blend.destination)], SDL_BLENDOPERATION_ADD,
        covers ? SDL_BLENDFACTOR_ONE : SDL_BLENDFACTOR_ZERO,
        covers ? SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

/// For a renderer without custom blend modes.
SDL_BlendMode nearestMode(Blend blend) {
    if (blend.destination == BlendFactor::One)
        return SDL_BLENDMODE_ADD;
    const bool multiplies =
        blend.source == BlendFactor::DestinationColor || blend.destination == BlendFactor::SourceColor;
    return multiplies ? SDL_BLENDMODE_MOD : SDL_BLENDMODE_BLEND;
}

} // namespace

void SdlBackend::TextureDeleter::operator()(SDL_Texture* texture) const {
    SDL_DestroyTexture(texture);
}

void SdlBackend::clear(const std::shared_ptr<Bitmap>& target, Rgba color) {
    useTarget(target);
    SDL_SetRenderDrawColor(_renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(_renderer);
}

void SdlBackend::draw(const Batch& batch) {
    SDL_Texture* texture = textureFor(batch.texture);
    if (batch.texture && !texture)
        return;
    useTarget(batch.target);
    useBlend(texture, batch.blend);
    const PixelRect& clip = batch.clip;
    const SDL_Rect area{clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top};
    SDL_RenderSetClipRect(_renderer, &area);

    const Vertex& first = batch.vertices.front();
    constexpr int kStride = sizeof(Vertex);
    SDL_RenderGeometryRaw(_renderer, texture, &first.x, kStride, reinterpret_cast<const SDL_Color*>(&first.color),
                          kStride, &first.u, kStride, static_cast<int>(batch.vertices.size()), batch.indices.data(),
                          static_cast<int>(batch.indices.size()), sizeof(int));
}

void SdlBackend::present() {
    useTarget(nullptr);
    SDL_RenderPresent(_renderer);
    std::erase_if(_textures, [](const auto& entry) { return entry.second.source.expired(); });
}

SDL_Texture* SdlBackend::textureFor(const std::shared_ptr<Bitmap>& bitmap) {
    if (!bitmap)
        return nullptr;
    const Image& image = bitmap->image;
    DeviceTexture& texture = _textures[bitmap.get()];
    // An expired entry is new, or belongs to an earlier bitmap at the same address.
    if (texture.source.expired()) {
        const int access = bitmap->isTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC;
        texture.source = bitmap;
        texture.version.reset();
        texture.handle.reset(
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, access, image.width(), image.height()));
        SDL_SetTextureScaleMode(texture.handle.get(),
                                bitmap->filter == TextureFilter::Nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    if (texture.version != bitmap->version) {
        SDL_UpdateTexture(texture.handle.get(), nullptr, image.pixels().data(), image.width() * int{sizeof(Rgba)});
        texture.version = bitmap->version;
    }
    return texture.handle.get();
}

void SdlBackend::useTarget(const std::shared_ptr<Bitmap>& target) {
    SDL_Texture* texture = textureFor(target);
    if (SDL_GetRenderTarget(_renderer) != texture)
        SDL_SetRenderTarget(_renderer, texture);
}

void SdlBackend::useBlend(SDL_Texture* texture, Blend blend) {
    const auto accepts = [&](SDL_BlendMode mode) {
        return (texture ? SDL_SetTextureBlendMode(texture, mode) : SDL_SetRenderDrawBlendMode(_renderer, mode)) == 0;
    };
    // A refusal formats an error message, which is too dear to repeat for every batch.
    if (blend == _refusedBlend || !accepts(exactMode(blend))) {
        _refusedBlend = blend;
        accepts(nearestMode(blend));
    }
}

} // namespace veldrane::gfx
