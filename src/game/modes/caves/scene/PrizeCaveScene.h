#pragma once

#include "game/modes/caves/scene/PrizeCaveSceneBase.h"

namespace veldrane {

/// The prize cave drawn flat: a tunnel of five slices that zooms towards the next monster, fog at its far end, and
/// sprite monsters placed in depth.
class PrizeCaveScene : public PrizeCaveSceneBase {
public:
    static constexpr std::string_view GetName() { return "PrizeCaveSceneV1"; }

    PrizeCaveScene() : PrizeCaveSceneBase(std::string(GetName())) {}

    bool onLoad() override;
    SoundEntry getSceneMusic() const override;

protected:
    void resizeMonsterToBackground() override;

private:
    void addBackground();
    void addBackgroundFog();
    void updateBackgroundFog();

    std::vector<Ref<scenegraph::SpriteNode>> fog;
};

} // namespace veldrane
