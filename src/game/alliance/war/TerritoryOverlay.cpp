/*
 * Colours map tiles by hanging a tinted diamond sprite on those whose texel in TerritoryVISMap
 * holds an alliance number or a highlight. Control enters at update, which builds the shared
 * diamond texture, picks the tiles to visit and hands the stale ones to tint, which creates,
 * recolours or hides the sprite. The map's upload count ties this together: it is kept on the tile
 * and in the runtime State, and a change in it leads to a walk over all the scene's tiles.
 */
#include "game/alliance/war/TerritoryOverlay.h"

#include "base/Runtime.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldUtils.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextureCache.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"

#include <cmath>

namespace veldrane::TerritoryOverlay {

namespace {

constexpr std::string_view kNodeName = "territory_tint";
constexpr std::uint8_t kTerritoryAlpha = 110;
constexpr std::uint8_t kHighlightAlpha = 150;

struct State {
    bool textureMade = false;
    /// What the last walk over the tiles saw: after it only tiles that came into view need tinting, until the colour
    /// map is uploaded again.
    int walkedUploads = -1;
    // Compared by address and never dereferenced, so a scene that has gone does no harm here.
    const WorldSceneBase* walkedScene = nullptr;
};

/// A white diamond the size of a tile, which the tint colours.
void makeTexture() {
    State& state = Runtime::get<State>();
    if (std::exchange(state.textureMade, true))
        return;
    const int width = static_cast<int>(WorldMapTile::TILE_WIDTH);
    const int height = static_cast<int>(WorldMapTile::TILE_HEIGHT);
    gfx::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distances run from the pixel's centre to the middle, scaled so that the edge is 1.
            // With a width of 4, x = 0 gives |0.5 - 2| / 2 = 0.75, so that column is filled where
            // dy is at most 0.25.
            const double dx = std::abs(x + 0.5 - width / 2.0) / (width / 2.0);
            const double dy = std::abs(y + 0.5 - height / 2.0) / (height / 2.0);
            if (dx + dy <= 1)
                image.at(x, y) = {255, 255, 255, 255};
        }
    }
    gfx::TextureCache::GetInstance().replacePixels(kTintTexture, std::move(image), gfx::TextureFilter::Nearest);
}

void tint(WorldMapTile& tile, const TerritoryVISMap& map, int uploads) {
    std::optional<ColorB> color;
    if (tile.province_id == map.provinceId()) {
        const auto [x, y] = WorldUtils::getTileCoordsVisualXY(tile.chunk_id, tile.tile_id);
        // The size test matters because the grid dimensions can change before the texel buffers
        // are assigned anew.
        if (const std::optional<std::size_t> index = map.texelIndex(x, y); index && *index < map.colorTexels().size()) {
            const TerritoryVISMap::Texel& rgb = map.colorTexels()[*index];
            const TerritoryVISMap::Texel& id = map.idTexels()[*index];
            // The highlight byte is tested first, so a highlighted tile turns pale even when an
            // alliance holds it.
            if (id[2] == 255)
                color = ColorB{255, 255, 255, double(kHighlightAlpha)};
            else if (id[0] != 0 || id[1] != 0)
                color = ColorB{double(rgb[0]), double(rgb[1]), double(rgb[2]), double(kTerritoryAlpha)};
        }
    }
    Ref<scenegraph::SpriteNode> node;
    if (const auto found = tile.childNodes.find(kNodeName); found != tile.childNodes.end())
        node = found->second.as<scenegraph::SpriteNode>();
    if (!node && color) {
        const Ref<scenegraph::Node> layer =
            WorldTileDelegate::getLayerNode(tile, WorldTileDelegate::Layer::SpriteLower);
        if (!layer)
            return;
        node = make<scenegraph::SpriteNode>(make<scenegraph::Sprite>(kTintTexture));
        layer->addChild(node);
        tile.childNodes[std::string(kNodeName)] = node;
    }
    if (node) {
        // A tile that lost its colour keeps its node hidden, ready for reuse when the colour
        // returns.
        node->setVisible(color.has_value());
        if (color)
            node->getSprite()->setTint(*color);
    }
    tile.territory.set("tint_upload"_k, uploads);
}

} // namespace

void update(WorldSceneBase& scene) {
    // Taken before the check below, so tiles attached while the map is not ready are dropped; the
    // first walk afterwards covers the whole scene anyway.
    const std::vector<WorldMapLocation::Id> attached = scene.takeAttachedTiles();
    const TerritoryVISMap& map = TerritoryVISMap::GetInstance();
    if (!map.isInitialized())
        return;
    makeTexture();
    const int uploads = map.uploads();
    State& state = Runtime::get<State>();
    const auto refresh = [&](WorldMapTile& tile) {
        if (!tile.isLoaded || !tile.node)
            return;
        // A tile that loaded again has lost its tint node; one tinted since the last upload is up to date.
        const bool hasNode = tile.childNodes.contains(kNodeName);
        // A tile outside territory has no node either, but its "tinted" flag is false, so it
        // counts as up to date.
        if (tile.territory["tint_upload"_k].integer(-1) == uploads && (hasNode || !tile.territory["tinted"_k].truthy()))
            return;
        tint(tile, map, uploads);
        tile.territory.set("tinted"_k, tile.childNodes.contains(kNodeName));
    };
    if (state.walkedScene == &scene && state.walkedUploads == uploads) {
        for (const WorldMapLocation::Id id : attached) {
            if (const Ref<WorldMapTile> tile = scene.getWorldTile(id))
                refresh(*tile);
        }
        return;
    }
    state.walkedScene = &scene;
    state.walkedUploads = uploads;
    for (const auto& [id, tile] : scene.getWorldTiles())
        refresh(*tile);
}

} // namespace veldrane::TerritoryOverlay
