#include "framework/engine/ZRGraphics.h"
#include "game/world/WorldMapTile.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Names on the map make room for the scene's pages: one that a page covers fades out, with its plate, until the map
// moves it clear again. Fading leaves alone whether the tile shows the name, which is the tile's to say.

namespace veldrane {

namespace {

/// The names that tiles show, each with its plate.
constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"empire_name", TileConstants::kNameBackgroundOverlayName},
    {"creature_name", TileConstants::kNameBackgroundOverlayCreatureName},
    {"pve_city_name", TileConstants::kNameBackgroundOverlayCreatureName},
};

Ref<scenegraph::Node> childOf(const WorldMapTile& tile, std::string_view name) {
    const auto found = tile.childNodes.find(name);
    return found == tile.childNodes.end() ? nullptr : found->second;
}

/// The name, centred on its position, in the pixels of documents.
RectF documentBounds(const scenegraph::TextNode& name, const scenegraph::Camera& camera) {
    const Matrix4f placed = name.getWorldMatrix();
    const SizeF size = name.getTextSize();
    const Vector3f across = placed.xAxis() * (size.w / 2);
    const Vector3f up = placed.yAxis() * size.h;
    const PointF corners[] = {camera.worldToDocument(placed.translation() - across - up),
                              camera.worldToDocument(placed.translation() + across + up)};
    const double left = std::min(corners[0].x, corners[1].x);
    const double top = std::min(corners[0].y, corners[1].y);
    return {{left, top}, {std::max(corners[0].x, corners[1].x) - left, std::max(corners[0].y, corners[1].y) - top}};
}

/// About half a second.
constexpr int kNamesRemeasureFrames = 30;

bool isShown(const scenegraph::Node& node) {
    for (const scenegraph::Node* at = &node; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return true;
}

} // namespace

void WorldSceneBase::clearNamesFromPages() {
    std::vector<RectF> covered = coveredAreas();
    if (world_bar) {
        const std::vector<RectF> bar = world_bar->coveredAreas();
        covered.insert(covered.end(), bar.begin(), bar.end());
    }
    const scenegraph::Camera* camera = getCamera().get();
    NamesMeasured now{.camera = camera ? camera->getPosition() : Vector3f(),
                      .zoom = camera ? camera->getOrthoZoomFactor() : 0,
                      .covered = covered,
                      .tiles = world_tiles.size()};
    if (_namesMeasured && *_namesMeasured == now && ++_namesMeasured->framesSince < kNamesRemeasureFrames)
        return;
    _namesMeasured = std::move(now);
    std::vector<FadedName> faded;
    const auto fade = [&](const Ref<scenegraph::Node>& node) {
        if (!node || std::ranges::any_of(faded, [&](const FadedName& name) { return name.node == node; }))
            return;
        // A tile that draws its name again while it is faded gives it its colour anew, which is then the one to keep.
        const auto before = std::ranges::find(_fadedNames, node, &FadedName::node);
        const bool drawnAgain = before == _fadedNames.end() || node->getColor().a != 0;
        const ColorB colour = drawnAgain ? node->getColor() : before->colour;
        faded.push_back({node, colour});
        node->setColor({colour.r, colour.g, colour.b, 0});
    };
    if (!covered.empty() && camera) {
        // A name stands within a tile or two of its own tile and is never wider than the view, so only the tiles
        // whose centre lies within half a view of the view's edges can have one on the screen. The test takes the
        // place from the tile's id, so that the many tiles off screen are passed over without being read.
        const Vector3f middle = camera->getPosition();
        const SizeF view = camera->getOrthoSize() * camera->getOrthoZoomFactor();
        const double reachAcross = view.w + 2 * WorldMapTile::TILE_WIDTH;
        const double reachUp = view.h + 2 * WorldMapTile::TILE_HEIGHT;
        for (const auto& [id, tile] : world_tiles) {
            const Vector3f at = locationToWorld(id);
            if (std::abs(at.x - middle.x) > reachAcross || std::abs(at.y - middle.y) > reachUp)
                continue;
            for (const auto& [nameId, plateId] : kNames) {
                const Ref<scenegraph::TextNode> text = childOf(*tile, nameId).as<scenegraph::TextNode>();
                if (!text || !text->getParent() || !isShown(*text))
                    continue;
                const RectF bounds = documentBounds(*text, *camera);
                if (std::ranges::none_of(
                        covered, [&](const RectF& area) { return ZRGraphics::isRectsOverlapped(area, bounds); }))
                    continue;
                fade(text);
                fade(childOf(*tile, plateId));
            }
        }
    }
    for (const FadedName& name : _fadedNames) {
        const bool stillFaded =
            std::ranges::any_of(faded, [&](const FadedName& kept) { return kept.node == name.node; });
        if (!stillFaded && name.node->getColor().a == 0)
            name.node->setColor(name.colour);
    }
    _fadedNames = std::move(faded);
}

} // namespace veldrane
