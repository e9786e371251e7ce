#pragma once

#include "base/Runtime.h"
#include "game/modes/dungeon/scene/DungeonSceneVariant.h"
#include "game/scene/MonsterScene.h"
#include "platform/scenegraph/graph/SpriteNode.h"

namespace veldrane {

/// Where the corridor lies on the screen, in world units, worked out once from the screen that the scenes lay
/// themselves out by. World y grows upwards.
struct DungeonGeometry {
    DungeonGeometry() {
        const SizeF screen = getScreenSize();
        const double top = screen.h * DungeonSceneVariant::ViewPort.top;
        const double bottom = screen.h * DungeonSceneVariant::ViewPort.bottom;
        textureScale = getScreenScale();
        screenWidth = screen.w;
        screenHeight = screen.h;
        pc_center = (bottom - top) * textureScale / 2;
        pc_width = screen.w * textureScale;
        pc_height = (screen.h - top - bottom) * textureScale;
        adjusted_scale = screen.h / 1024;
    }

    static const DungeonGeometry& Get() { return Runtime::get<DungeonGeometry>(); }

    double textureScale = 1;
    double screenWidth = 0;
    double screenHeight = 0;
    /// The height of the corridor's centre above the screen's.
    double pc_center = 0;
    double pc_width = 0;
    double pc_height = 0;
    /// Sprite scales follow the screen height.
    double adjusted_scale = 1;
    /// The floor line that the monster, the chest and the exit stand on, as a share of the corridor height.
    static constexpr double kFloorLine = 0.20;

    double floorY() const { return pc_center + pc_height * (kFloorLine - 0.5); }
};

/// The alpha of a node's sprites, a lone sprite node's own included.
inline void setSpriteNodeAlpha(const Ref<scenegraph::Node>& node, double alpha) {
    if (!node)
        return;
    if (const Ref<scenegraph::SpriteNode> sprite = node.as<scenegraph::SpriteNode>())
        MonsterScene::SetSpriteAlpha(sprite->getSprite().as<scenegraph::Sprite>(), alpha);
    MonsterScene::setNodeAlpha(node, alpha);
}

} // namespace veldrane
