#pragma once

#include "game/scene/objects/StageObject.h"

#include <array>

namespace veldrane {

/// A hero or a monster on the stage: it reacts to actions, shows rising amounts and plays particles.
class SceneCharacter : public StageObject {
public:
    using Colour = std::array<int, 4>;

    /// Its reaction to an action of that type (attack 1, heal 2, buff 3, stamina 4).
    virtual void playEffect(int actionType);
    void showFlyText(double amount, double height, Colour colour);
    void playParticle(std::string_view file, const std::array<double, 3>& offset, double seconds);

    /// What it last showed, for those who look: the texts and the particles.
    std::vector<std::string> shownTexts;
    std::vector<std::string> playedParticles;
};

} // namespace veldrane
