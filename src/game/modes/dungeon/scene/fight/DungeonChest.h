#pragma once

#include "base/Value.h"

#include <string>

namespace veldrane {

class DungeonScene;

namespace scenegraph {
class AnimatedSprite;
class Node;
} // namespace scenegraph

/// The chest that a room holds or a beaten monster drops: shown on the floor line, opened by a tap, and revealed by the
/// server's answer.
class DungeonChest {
public:
    explicit DungeonChest(DungeonScene& scene) : _scene(scene) {}

    Ref<scenegraph::AnimatedSprite> getChestSprite() const;
    void closeChest();
    void showChest(bool show);
    void showChestAnimation();
    void revealChest(const Value& reply);
    bool isShown() const { return bool(chestSceneNode); }
    /// Stops the opening's particles.
    void stopEffect();

private:
    DungeonScene& _scene;
    Ref<scenegraph::Node> chestSceneNode;
    int chestEffectHandle = -1;
    std::string last_chest_anim_xml;
};

} // namespace veldrane
