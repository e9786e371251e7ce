#pragma once

#include "framework/scene/navigation/SpriteNavScene.h"
#include "game/scene/HudScene.h"

namespace veldrane {

/// A `QelvaneScene` with a document stack of its own.
class QelvaneNavScene : public SpriteNavScene, public HudScene {
public:
    explicit QelvaneNavScene(std::string name);

    void onBeginScene() override;
    void onEndScene() override;
    void onUpdate(double dt) override;
    virtual bool canShowBlogIcon() const { return false; }
};

} // namespace veldrane
