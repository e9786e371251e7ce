#pragma once

#include "framework/scene/SpriteScene.h"
#include "game/scene/HudScene.h"

namespace veldrane {

/// The base of the game's full-screen scenes: a sprite scene that decides what the heads-up display shows.
class QelvaneScene : public SpriteScene, public HudScene {
public:
    explicit QelvaneScene(std::string name);

    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
};

} // namespace veldrane
