#pragma once

#include "base/math/Color.h"
#include "game/world/model/WorldMapLocation.h"

#include <vector>

namespace veldrane {

namespace scenegraph {
class Node;
class SpriteNode;
} // namespace scenegraph

class WorldSceneBase;

/// One cell of a province's background: a large terrain sprite, and the art of the placed map objects whose anchor
/// lies in the cell. Cells outside the player's province, or beyond its size, are greyed.
class BackgroundTile final {
public:
    BackgroundTile(WorldSceneBase& scene, WorldMapLocation::Id backgroundLocationId, Ref<scenegraph::Node> node);

    void setMapObjectPlacementByBackgroundLocationId(WorldMapLocation::Id backgroundLocationId);
    void setTint(const ColorB& tint);
    void unload();

    int province_id = 0;
    const std::vector<Ref<scenegraph::SpriteNode>>& blockNodes() const { return _blockNodes; }
    const Ref<scenegraph::SpriteNode>& terrainNode() const { return _terrainNode; }

private:
    Ref<scenegraph::Node> _tileNode;
    Ref<scenegraph::SpriteNode> _terrainNode;
    std::vector<Ref<scenegraph::SpriteNode>> _blockNodes;
};

} // namespace veldrane
