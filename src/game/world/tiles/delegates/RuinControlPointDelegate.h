#pragma once

#include "base/Runtime.h"
#include "game/world/tiles/delegates/TileDelegates.h"

namespace veldrane {

/// The states of a ruin's control point, as the server sends them.
namespace RuinControlPointState {
inline constexpr int NOT_APPLICABLE = -1;
inline constexpr int DISABLED = 0;
inline constexpr int IDLE = 1;
inline constexpr int CONTENTION = 2;
inline constexpr int PROTECTION = 3;
} // namespace RuinControlPointState

/// This build's settings of ruin control points. A test may change them; the defaults are this build's.
struct RuinControlPointDelegateVariant final : Singleton<RuinControlPointDelegateVariant> {
    double CONTROL_POINT_OFFSET_Y = -42;
    double CONTROL_POINT_LEVEL_TEXT_OFFSET_X = 0;
    double CONTROL_POINT_LEVEL_TEXT_OFFSET_Y = -18;
    /// The occupying alliance's emblem on a banner coloured by the contest; not drawn in this build.
    bool SHOW_ALLIANCE_SYMBOL = false;
    ColorB COLOR_MY_RUIN_VASSAL{91, 219, 101, 255};
    ColorB COLOR_AC_RUIN_VASSAL{82, 215, 222, 255};
    ColorB COLOR_ENEMY_RUIN_VASSAL{221, 65, 165, 255};
    ColorB COLOR_RUIN_VASSAL_LEVEL_PLACARD{91, 219, 101, 255};
};

/// A ruin's control point on its tile: its art by level, plaque and effects, the countdown to its event's end, and
/// who holds it. A tile out of sight shows only its dead-zone terrain.
class RuinControlPointDelegate final : public TileDelegateOf<RuinControlPointDelegate, WorldTileDelegate> {
public:
    void loadResource(WorldMapTile& tile, const Province* province) const override;
    void setEmpty(WorldMapTile& tile) const override;
    void unload(WorldMapTile& tile) const override;
    /// Vassal control points are not greyed in foreign provinces.
    bool shouldGrayForeignProvince(const WorldMapTile& tile) const override;

    static void RunCountdown(WorldMapTile& tile);

    /// Where the alliance emblem sits over the art, as the control point's definition places it.
    struct EmblemPlacement {
        double x = 0;
        double y = 0;
        double scale = 1;
    };
    /// The occupying alliance's emblem on its banner: red while the contest runs, blue after it.
    static void addAllianceSymbol(WorldMapTile& tile, double controlPointHeight, double contestedDuration,
                                  const EmblemPlacement& placement);
};

} // namespace veldrane
