#pragma once

#include "game/modes/caves/scene/PrizeCaveSceneBase.h"

namespace veldrane {

/// The prize cave whose stage is made of prefabs: a container with the camera and three mount points, on which the
/// background, the hero and the current monster hang and move by their own sequences.
class PrizeCaveSceneV3Prefab : public PrizeCaveSceneBase {
public:
    static constexpr std::string_view GetName() { return "PrizeCaveSceneV3Prefab"; }

    PrizeCaveSceneV3Prefab() : PrizeCaveSceneBase(std::string(GetName())) {}
};

} // namespace veldrane
