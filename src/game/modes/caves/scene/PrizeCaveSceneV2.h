#pragma once

#include "game/modes/caves/scene/PrizeCaveSceneBase.h"

namespace veldrane {

/// The prize cave drawn in 3D: a corridor of background meshes that slides on to the next monster, animated monster
/// models, and the player's hero running and attacking in front of the camera.
class PrizeCaveSceneV2 : public PrizeCaveSceneBase {
public:
    static constexpr std::string_view GetName() { return "PrizeCaveSceneV2"; }

    PrizeCaveSceneV2() : PrizeCaveSceneBase(std::string(GetName())) {}
};

} // namespace veldrane
