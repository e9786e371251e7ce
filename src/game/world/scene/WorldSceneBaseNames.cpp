#include "framework/engine/ZRGraphics.h"
#include "game/world/WorldMapTile.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneBase.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/TextNode.h"

#include <algorithm>

// Names on the map make room for the scene's pages: one that a page covers is hidden, with its plate, until the map
// moves it clear again.

namespace veldrane {

namespace {

constexpr std::string_view kName = "empire_name";

/// The name hangs from its position, centred, in the pixels of documents.
RectF documentBounds(const scenegraph::TextNode& name, const scenegraph::Camera& camera) {
    const Matrix4f placed = name.getWorldMatrix();
    const SizeF size = name.getTextSize();
    const Vector3f across = placed.xAxis() * (size.w / 2);
    const Vector3f down = placed.yAxis() * -size.h;
    const PointF corners[] = {camera.worldToDocument(placed.translation() - across),
                              camera.worldToDocument(placed.translation() + across + down)};
    const double left = std::min(corners[0].x, corners[1].x);
    const double top = std::min(corners[0].y, corners[1].y);
    return {{left, top}, {std::max(corners[0].x, corners[1].x) - left, std::max(corners[0].y, corners[1].y) - top}};
}

} // namespace

void WorldSceneBase::clearNamesFromPages() {
    std::vector<RectF> covered = coveredAreas();
    if (world_bar) {
        const std::vector<RectF> bar = world_bar->coveredAreas();
        covered.insert(covered.end(), bar.begin(), bar.end());
    }
    const scenegraph::Camera* camera = getCamera().get();
    std::vector<Ref<scenegraph::Node>> hidden;
    if (!covered.empty() && camera) {
        for (const auto& [id, tile] : world_tiles) {
            const auto name = tile->childNodes.find(kName);
            const Ref<scenegraph::TextNode> text =
                name == tile->childNodes.end() ? nullptr : name->second.as<scenegraph::TextNode>();
            if (!text || !text->getParent())
                continue;
            const RectF bounds = documentBounds(*text, *camera);
            if (std::ranges::none_of(covered,
                                     [&](const RectF& area) { return ZRGraphics::isRectsOverlapped(area, bounds); }))
                continue;
            hidden.push_back(text);
            if (const auto plate = tile->childNodes.find(TileConstants::kNameBackgroundOverlayName);
                plate != tile->childNodes.end())
                hidden.push_back(plate->second);
        }
    }
    for (const Ref<scenegraph::Node>& node : _namesMadeWay) {
        if (std::ranges::find(hidden, node) == hidden.end())
            node->setVisible(true);
    }
    for (const Ref<scenegraph::Node>& node : hidden)
        node->setVisible(false);
    _namesMadeWay = std::move(hidden);
}

} // namespace veldrane
