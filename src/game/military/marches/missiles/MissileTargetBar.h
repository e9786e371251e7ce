#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class Missile;
class WorldScene;
namespace scenegraph {
class Node;
}

/// The bar of the missile aiming mode over the world map: which missile is aimed, whether the area in the middle of
/// the view holds a target, and, once a tile is tapped, the confirm step with the flight time or the reason why not.
/// The area's tiles are marked on the map, green where the missile strikes and red where it does not.
class MissileTargetBar final : public DocumentController {
private:
    void onLoad() override;
    void onUnload() override;
    /// Marks the area around that tile and says whether it holds a target.
    bool showArea(int province_id, int chunk_id, int tile_id);
    void showConfirm(const Value& tile);
    void backToSelect();
    void clearArea();

    const Missile* _missile = nullptr;
    Ref<scenegraph::Node> _area;
};

} // namespace veldrane
