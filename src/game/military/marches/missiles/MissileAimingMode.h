#pragma once

#include "base/Ref.h"
#include "base/Signal.h"

#include <string_view>

namespace veldrane {

class EmpireMissile;

/// The world map's missile aiming: the silo page's ready missile is carried to the map, where the tiles around the
/// middle of the view show whether a strike there would hit anything, a tap chooses the target, and the confirm step
/// hands it back to the silo page, which launches it.
///
/// The world scene keeps the state (`target_missile`, `target_tile_data`) and posts what happens on the map; the bar
/// "missile_target_bar.rml" shows it.
class MissileAimingMode final {
public:
    static constexpr std::string_view kBarDocument = "missile_target_bar.rml";

    /// Starts aiming that missile, going to the world map first when it is not shown.
    static void Enter(const Ref<EmpireMissile>& missile);
    /// Ends the mode without a launch.
    static void Cancel();
    /// Ends the mode and opens the silo page with the chosen tile, where the missile is launched.
    static void Confirm();
    static bool IsAiming();

    MissileAimingMode();

private:
    Connection _shown;
};

} // namespace veldrane
