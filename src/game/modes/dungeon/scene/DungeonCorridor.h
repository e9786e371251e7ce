#pragma once

#include "base/Ref.h"
#include "base/math/Color.h"
#include "base/math/Size.h"
#include "game/modes/dungeon/scene/DungeonRoomInfo.h"

#include <array>
#include <optional>
#include <vector>

namespace veldrane {

class DungeonScene;

namespace scenegraph {
class Layer;
} // namespace scenegraph

/// The corridor view of the hero's room: two layers of four wall pieces each, one for the room shown and one for the
/// room being entered, and the slide or zoom that carries the one into the other.
class DungeonCorridor {
public:
    explicit DungeonCorridor(DungeonScene& scene) : _scene(scene) {}

    Ref<scenegraph::Layer> backgroundLayer(int index) const;
    void refreshBackground();
    void createBackground(const RoomSides& sides, const Ref<scenegraph::Layer>& layer);
    /// Scales a background layer about the corridor; its pieces keep their places across in proportion.
    static void ResizeBackgroundNodes(const Ref<scenegraph::Layer>& layer, const std::vector<double>& pieceX,
                                      double pieceScale, double scale, double alpha,
                                      std::optional<ColorB> tint = std::nullopt);
    void updateBackground(double dt);
    void repositionBackgroundNodes(double progress);
    /// Both layers, behind everything else of the scene.
    void addLayers();
    void removeLayers();

private:
    DungeonScene& _scene;
    std::array<Ref<scenegraph::Layer>, 3> backgroundLayers;
    /// Unscaled x of each background piece, by layer.
    std::array<std::vector<double>, 3> _backgroundPieceX;
    std::array<double, 3> _backgroundPieceScale{1, 1, 1};
    SizeF actual_dimension;
};

} // namespace veldrane
