/*
 * Times sprite drawing by the scene graph on SDL's software renderer, first against plain SDL
 * copies of the same sprites, then against itself with many more sprites beyond the right edge.
 * Random spots become a layer of nodes or a sorted list of copies. Both ways end in a flush, so
 * that work SDL has queued falls inside the timed call.
 */
#include "Figure.h"
#include "base/Random.h"
#include "base/Sort.h"
#include "platform/gfx/device/SdlBackend.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <SDL.h>

namespace veldrane::bench {
namespace {

using namespace scenegraph;

constexpr int kWidth = 640;
constexpr int kHeight = 1136;
constexpr int kSide = 16;
constexpr int kTextures = 8;
constexpr int kSpritesInView = 5'000;
constexpr int kSpritesOutOfView = 50'000;

struct Spot {
    Vector3f position;
    std::size_t texture;
};

std::vector<Spot> scatter(int count, double left, double right) {
    Random dice;
    std::vector<Spot> spots;
    for (int index = 0; index < count; ++index)
        spots.push_back({{dice.number(left, right), dice.number(0, kHeight), dice.number()},
                         static_cast<std::size_t>(index % kTextures)});
    return spots;
}

/// SDL's software renderer, which needs no display, with the same textures for both ways of drawing.
class Rig {
public:
    Rig() {
        for (int index = 0; index < kTextures; ++index) {
            // Alpha 200 keeps the sprites translucent, so overlaps have to be blended. The first
            // channel peaks at 7 * 30 = 210, within a byte.
            const gfx::Image image(kSide, kSide, gfx::Rgba(index * 30, 128, 64, 200));
            _textures.push_back(gfx::Texture::FromImage(image));
            SDL_Texture* bare = SDL_CreateTexture(_renderer.get(), SDL_PIXELFORMAT_RGBA32, 0, kSide, kSide);
            SDL_UpdateTexture(bare, nullptr, image.pixels().data(), kSide * sizeof(gfx::Rgba));
            SDL_SetTextureBlendMode(bare, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(bare, SDL_ScaleModeLinear);
            _bareTextures.push_back(bare);
        }
        _camera.setOrthographic({kWidth, kHeight}, {0, 0});
    }

    Ref<Layer> layerOf(const std::vector<Spot>& spots) const {
        const auto layer = make<Layer>(LayerOptions{.sortMode = SortMode::BackToFrontZ});
        for (const Spot& spot : spots) {
            const auto sprite = make<Sprite>();
            sprite->setTexture(_textures[spot.texture]);
            const auto node = make<SpriteNode>(sprite);
            node->setPosition(spot.position);
            layer->addChild(node);
        }
        return layer;
    }

    void draw(Layer& layer) {
        gfx::Canvas canvas(&_backend, {kWidth, kHeight});
        const DrawTarget target(canvas);
        layer.draw(_camera);
        canvas.flush();
        SDL_RenderFlush(_renderer.get());
    }

    void drawBare(const std::vector<Spot>& sorted) {
        for (const Spot& spot : sorted) {
            // A spot is the sprite's centre with y upward, while SDL takes the top left corner
            // with y downward: (100, 36) gives a box at (92, 1092).
            const SDL_FRect box{static_cast<float>(spot.position.x - kSide / 2.0),
                                static_cast<float>(kHeight - spot.position.y - kSide / 2.0), kSide, kSide};
            SDL_RenderCopyF(_renderer.get(), _bareTextures[spot.texture], nullptr, &box);
        }
        SDL_RenderFlush(_renderer.get());
    }

private:
    Runtime _runtime;
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> _surface{
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32), SDL_FreeSurface};
    // Declared after the surface and before the backend and textures, so that it is destroyed
    // after them and before its surface. Destroying it also frees the raw textures in
    // _bareTextures.
    std::unique_ptr<SDL_Renderer, decltype(&SDL_DestroyRenderer)> _renderer{SDL_CreateSoftwareRenderer(_surface.get()),
                                                                            SDL_DestroyRenderer};
    gfx::SdlBackend _backend{_renderer.get()};
    std::vector<Ref<gfx::Texture>> _textures;
    std::vector<SDL_Texture*> _bareTextures;
    Camera _camera;
};

const Figure sprites("scene.sprites", 1.5, [] {
    Rig rig;
    std::vector<Spot> spots = scatter(kSpritesInView, 0, kWidth);
    const Ref<Layer> layer = rig.layerOf(spots);
    // The layer was built from the unsorted spots and must find the depth order itself; the bare
    // copies get theirs outside the timed call.
    sortBy(spots, [](const Spot& spot) { return spot.position.z; });
    return ratio([&] { rig.draw(*layer); }, [&] { rig.drawBare(spots); });
});

const Figure offscreen("scene.offscreen", 1.5, [] {
    Rig rig;
    std::vector<Spot> spots = scatter(kSpritesInView, 0, kWidth);
    const Ref<Layer> few = rig.layerOf(spots);
    // The nearest centre is at x = 656 and its left edge at 648, so none of these sprites reaches
    // into the 640 wide view.
    for (const Spot& spot : scatter(kSpritesOutOfView, kWidth + kSide, kWidth * 20))
        spots.push_back(spot);
    // Mixes the 50,000 hidden sprites among the 5,000 visible ones, which would otherwise stand
    // together at the front of the layer's children.
    sortBy(spots, [](const Spot& spot) { return spot.position.y; });
    const Ref<Layer> many = rig.layerOf(spots);
    return ratio([&] { rig.draw(*many); }, [&] { rig.draw(*few); });
});

} // namespace
} // namespace veldrane::bench
