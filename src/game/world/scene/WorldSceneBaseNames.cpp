#include "base/Sort.h"
#include "framework/engine/ZRGraphics.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/controllers/BaseWorldController.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

// Names on the map make room for the scene's pages: one that a page covers fades out, with its plate, until the map
// moves it clear again. Fading leaves alone whether the tile shows the name, which is the tile's to say.
//
// They keep clear of their neighbours too. A tile's label (its name on its plate, a creature's icon and health bar)
// hangs below its object, about as low as the level plaques of the tiles to its south-west and south-east stand, so a
// long name comes over one of them, and in a crowded field over another label. There the label is read whole: a
// plaque that a label lies over fades out, as a covered name does, and of two labels that meet the later one does,
// the player's own city's never. Each comes back once its neighbour goes; the tile's popup tells all meanwhile.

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

/// The parts of a tile's label, by the names that the tiles register them under.
constexpr std::string_view kLabelParts[] = {
    "empire_name",
    "creature_name",
    "pve_city_name",
    "market_name",
    "name",
    TileConstants::kNameBackgroundOverlayName,
    TileConstants::kNameBackgroundOverlayCreatureName,
    TileConstants::kCreatureSkullOverlayName,
    TileConstants::kHealthFrameOverlayName,
    TileConstants::kHealthOverlayName,
};

/// Boxes that share less than this, in world units, on either axis do not count as lying over each other: the blank
/// band above the capitals or below the baseline of a line, or a plate's rim.
constexpr double kOverlapAllowed = 1;
/// While tiles keep being drawn, as the map fills, the labels are laid out again at most this often.
constexpr int kLabelsRelayoutFrames = 6;

bool overlaps(const RectF& a, const RectF& b) {
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) > kOverlapAllowed &&
           std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > kOverlapAllowed;
}

/// One tile's label, or one level plaque, with its boxes in world units.
struct TileMark {
    const WorldMapTile* tile = nullptr;
    std::vector<Ref<scenegraph::Node>> parts;
    std::vector<RectF> boxes;
};

bool overlaps(const TileMark& a, const TileMark& b) {
    if (a.tile == b.tile)
        return false;
    // Marks of tiles more than a tile or two apart never meet, and most pairs are passed over here.
    constexpr double kReach = 2 * WorldMapTile::TILE_WIDTH;
    const Vector3f from = a.tile->getWorldPosition();
    const Vector3f to = b.tile->getWorldPosition();
    if (std::abs(from.x - to.x) > kReach || std::abs(from.y - to.y) > kReach)
        return false;
    for (const RectF& one : a.boxes)
        for (const RectF& other : b.boxes)
            if (overlaps(one, other))
                return true;
    return false;
}

} // namespace

void WorldSceneBase::makeRoomForNeighbours() {
    ++_framesSinceLabels;
    const scenegraph::Camera* camera = getCamera().get();
    if (!camera)
        return;
    // Only the tiles near the view are laid out, so they are again once the view has moved a fair way.
    const Vector3f middle = camera->getPosition();
    const SizeF view = camera->getOrthoSize() * camera->getOrthoZoomFactor();
    const bool moved = !_labelsViewed || std::abs(_labelsViewed->first.x - middle.x) > view.w / 4 ||
                       std::abs(_labelsViewed->first.y - middle.y) > view.h / 4 ||
                       std::abs(_labelsViewed->second.w - view.w) > view.w / 8;
    if ((!_labelsStale && !moved) || _framesSinceLabels < kLabelsRelayoutFrames)
        return;
    _labelsStale = false;
    _framesSinceLabels = 0;
    _labelsViewed = {middle, view};
    // Half a view from its middle, a quarter more for the moves that wait for the next layout, and two tiles for the
    // neighbours of the tiles at its edges.
    const double reachAcross = view.w * 0.75 + 2 * WorldMapTile::TILE_WIDTH;
    const double reachUp = view.h * 0.75 + 2 * WorldMapTile::TILE_WIDTH;

    // Under a camera of its own, which no one moves, window points are world units.
    const auto measure = make<scenegraph::Camera>();
    std::vector<TileMark> labels;
    std::vector<TileMark> plaques;
    for (const auto& [id, tile] : world_tiles) {
        if (!tile->isLoaded || !tile->node)
            continue;
        const Vector3f at = locationToWorld(id);
        if (std::abs(at.x - middle.x) > reachAcross || std::abs(at.y - middle.y) > reachUp)
            continue;
        if (const Ref<scenegraph::Node> level = WorldTileDelegate::getLevelOverlayNode(*tile); level && isShown(*level))
            for (const Ref<scenegraph::Node>& plaque : level->getChildren())
                if (plaque->isVisible())
                    if (const std::optional<RectF> box = plaque->getScreenRect(*measure))
                        plaques.push_back({tile.get(), {plaque}, {*box}});
        TileMark label{.tile = tile.get()};
        for (const std::string_view name : kLabelParts) {
            const Ref<scenegraph::Node> part = childOf(*tile, name);
            if (!part || !part->getParent() || !isShown(*part))
                continue;
            const std::optional<RectF> box = part->getScreenRect(*measure);
            if (!box || box->size.w <= 0 || box->size.h <= 0)
                continue;
            label.parts.push_back(part);
            label.boxes.push_back(*box);
        }
        if (!label.parts.empty())
            labels.push_back(std::move(label));
    }
    // The player's own city keeps its label first; the others follow in the order of their places.
    sortBy(labels, [&](const TileMark& label) {
        const bool own = controller && controller->isOwnedByCurrentPlayer(label.tile->data) &&
                         label.tile->data.overlay() == WorldMapTileObject::kObjectCity;
        return std::pair(own ? 0 : 1, label.tile->locationId);
    });

    std::vector<const TileMark*> kept;
    std::vector<Ref<scenegraph::Node>> givingWay;
    const auto giveWay = [&](const TileMark& mark) {
        givingWay.insert(givingWay.end(), mark.parts.begin(), mark.parts.end());
    };
    for (const TileMark& label : labels) {
        if (std::ranges::any_of(kept, [&](const TileMark* other) { return overlaps(label, *other); }))
            giveWay(label);
        else
            kept.push_back(&label);
    }
    for (const TileMark& plaque : plaques)
        if (std::ranges::any_of(kept, [&](const TileMark* label) { return overlaps(plaque, *label); }))
            giveWay(plaque);
    if (givingWay != _labelsGivingWay) {
        _labelsGivingWay = std::move(givingWay);
        _namesMeasured.reset();
    }
}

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
    for (const Ref<scenegraph::Node>& part : _labelsGivingWay)
        if (part->getParent())
            fade(part);
    for (const FadedName& name : _fadedNames) {
        const bool stillFaded =
            std::ranges::any_of(faded, [&](const FadedName& kept) { return kept.node == name.node; });
        if (!stillFaded && name.node->getColor().a == 0)
            name.node->setColor(name.colour);
    }
    _fadedNames = std::move(faded);
}

} // namespace veldrane
