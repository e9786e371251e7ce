#pragma once

#include "base/Value.h"
#include "base/math/Color.h"

#include <array>
#include <string_view>

/// The layout and look of the dungeon scene in this deployment.
namespace veldrane::DungeonSceneVariant {

/// Shares of the screen height under the top and the bottom HUD; the corridor fills what lies between.
struct ViewPortShares {
    double top;
    double bottom;
};
inline constexpr ViewPortShares ViewPort{.top = 0.06, .bottom = 0.20};

/// x a share of the screen width and y of its height, both from the view's centre; the touch area in shares of the
/// view's width and height.
struct ArrowPlace {
    double x, y, width, height;
};
struct ArrowPlaces {
    ArrowPlace right, left, down, up, up_chest, up_exit;

    /// By direction code: 1 east, 2 west, 3 south, 4 north, 5 north beside a chest, 6 north beside the exit.
    constexpr const ArrowPlace& operator[](int code) const {
        const ArrowPlace* const byCode[] = {&right, &right, &left, &down, &up, &up_chest, &up_exit};
        return *byCode[code >= 1 && code <= 6 ? code : 0];
    }
};
inline constexpr ArrowPlaces ArrowOffset{
    .right = {.x = 0.27, .y = -0.18, .width = 0.2, .height = 0.1},
    .left = {.x = -0.27, .y = -0.18, .width = 0.2, .height = 0.1},
    .down = {.x = 0, .y = -0.25, .width = 0.2, .height = 0.1},
    .up = {.x = 0, .y = -0.07, .width = 0.2, .height = 0.1},
    .up_chest = {.x = 0, .y = 0, .width = 0.2, .height = 0.3},
    .up_exit = {.x = 0, .y = -0.13, .width = 0.2, .height = 0.1},
};

inline constexpr std::string_view BackgroundPrefix = "vtg_";
/// 1 a side wall, 2 a side with a passage, 3 the front wall, 4 the front with a passage.
inline constexpr std::array<std::string_view, 5> BackgroundSuffix{"", "side_closed.png", "side_open.png",
                                                                  "front_closed.png", "front_open.png"};

/// The exit symbol: y a share of the view height, the touch size in points.
struct ExitPlace {
    double y, scale, width, height;
};
struct ExitSymbol {
    std::string_view file;
    ExitPlace defaultPlace;
    /// When the room also opens north.
    ExitPlace with_up;
};
inline constexpr ExitSymbol Exit{.file = "ed_symbol_exit.png",
                                 .defaultPlace = {.y = 0.25, .scale = 1.2, .width = 130, .height = 130},
                                 .with_up = {.y = 0.27, .scale = 1.1, .width = 125, .height = 125}};

/// Seconds from a hit on the monster to its damaged or death animation.
struct DamageDelays {
    double defaultDelay;
    double autoAttack;
};
inline constexpr DamageDelays MonsterDamageAnimDelay{.defaultDelay = 0.8, .autoAttack = 0.2};

inline constexpr std::string_view ItemFrameSrc = "item_cell_border.png";

/// The display that announces the boss of a boss room.
struct BossText {
    std::string_view text;
    double scale;
    ColorB color;
    double offset;
    std::string_view fontSize;
    double flashInterval;
};
struct BossDisplay {
    std::string_view introFile;
    bool introLoop;
    /// Empty: the display is hidden at once.
    std::string_view outroFile;
    double bossOffset;
    double scale;
    struct TipText {
        double offset;
    } tip_text;
    BossText bossText;
};
inline constexpr BossDisplay BossIncoming{
    .introFile = "vtg_boss_incoming.xml",
    .introLoop = true,
    .outroFile = "",
    .bossOffset = -0.1,
    .scale = 4,
    .tip_text = {.offset = -0.1},
    .bossText = {.text = "ed_boss_incoming",
                 .scale = 8.8,
                 .color = ColorB(255, 255, 255, 255),
                 .offset = 0.06,
                 .fontSize = "xxx-large",
                 .flashInterval = 0.5},
};

inline constexpr bool BackgroundStitch = true;
inline constexpr bool BackgroundInfiniteZoom = false;

/// The red flash over the screen's edges when a monster's attack lands.
struct DamageFlash {
    ColorB color;
    int numFlickers;
    double totalTime;
    int zIndexOverride;
    bool glowExtended;
};
inline constexpr bool PlayerDamageColorEffectEnabled = true;
inline constexpr DamageFlash PlayerDamageColorEffect{
    .color = ColorB(255, 0, 0, 255), .numFlickers = 2, .totalTime = 0.5, .zIndexOverride = -1, .glowExtended = true};

inline constexpr bool LayeredStatsBarEffect = true;
inline constexpr bool ShowPotionIconInScene = true;
inline constexpr bool DisableAbilityHightlight = true;

/// One step of a health bar's colours: it holds up to that share of the maximum.
struct BarColorStep {
    double percentage;
    std::string_view gradient;
    std::string_view color;
    std::string_view bgColor;
};
inline constexpr std::array<BarColorStep, 3> color_change_player_health_bar{{
    {0.25, "#d9180a", "#f8685e", "#f8685e1A"},
    {0.5, "#938002", "#e0ce03", "#e0ce031A"},
    {1, "#14cb5e", "#5cea95", "#5cea951A"},
}};
inline constexpr std::array<BarColorStep, 3> color_change_monster_health_bar{{
    {0.25, "#d9180a", "#f8685e", "#1d1d1dE6"},
    {0.5, "#938002", "#e0ce03", "#1d1d1dE6"},
    {1, "#14cb5e", "#5cea95", "#1d1d1dE6"},
}};

/// Outside a fight, the bar pulses while it stands at or below that share.
struct EndCombatFlash {
    std::string_view barId;
    double percentage;
};
inline constexpr std::array<EndCombatFlash, 1> EndCombatFlashBars{{{"player_health_bar", 0.25}}};

/// The layers of one bar by role, each with its element's id and its first look, as a layered bar takes them.
Value init_player_health_bar();
Value init_player_mana_bar();
Value init_monster_health_bar();
/// The table above of a bar by its id; absent for another id.
Value LayeredBarInit(std::string_view barId);

} // namespace veldrane::DungeonSceneVariant
