#pragma once

// The sandbox compiles this folder too, so that it knows the kinds of march as the client does. It may include only
// `base` and the standard library.

#include <array>
#include <string_view>

/// The kinds of march, as the server names them; each is also the name of the action that sends one.
namespace veldrane::WorldMapArmyGlobals::type {

inline constexpr std::string_view ATTACK = "attack";
inline constexpr std::string_view ENCAMP = "encamp";
inline constexpr std::string_view SCOUT = "scout";
inline constexpr std::string_view TRADE = "trade";
inline constexpr std::string_view REINFORCE = "reinforce";
inline constexpr std::string_view LINEUP_REINFORCE = "lineup_reinforce";
inline constexpr std::string_view RALLY = "rally";
inline constexpr std::string_view WAR = "war";
inline constexpr std::string_view MISSILE = "missile";
inline constexpr std::string_view DIGGING = "digging";
inline constexpr std::string_view GATHER = "gather";
inline constexpr std::string_view HERO = "hero";
inline constexpr std::string_view HERO_ESCAPE = "hero_escape";
inline constexpr std::string_view HERO_ATTACK = "hero_attack";
inline constexpr std::string_view HERO_MARKET = "hero_market";
inline constexpr std::string_view IN_COMBAT = "in_combat";
inline constexpr std::string_view IN_WAR_COMBAT = "in_war_combat";
inline constexpr std::string_view HERO_IN_COMBAT = "hero_in_combat";
inline constexpr std::string_view IN_MISSILE_COMBAT = "in_missile_combat";
inline constexpr std::string_view HERO_MARKET_COMBAT = "hero_market_combat";
inline constexpr std::string_view IN_AC_WAR_COMBAT = "in_ac_war_combat";

/// Every value above, for the test whether a text names a kind of march.
inline constexpr std::array<std::string_view, 21> ALL = {ATTACK,
                                                         ENCAMP,
                                                         SCOUT,
                                                         TRADE,
                                                         REINFORCE,
                                                         LINEUP_REINFORCE,
                                                         RALLY,
                                                         WAR,
                                                         MISSILE,
                                                         DIGGING,
                                                         GATHER,
                                                         HERO,
                                                         HERO_ESCAPE,
                                                         HERO_ATTACK,
                                                         HERO_MARKET,
                                                         IN_COMBAT,
                                                         IN_WAR_COMBAT,
                                                         HERO_IN_COMBAT,
                                                         IN_MISSILE_COMBAT,
                                                         HERO_MARKET_COMBAT,
                                                         IN_AC_WAR_COMBAT};

/// The kinds whose marches keep the city from raising a peace shield; the server asks the same of its marches.
inline constexpr std::array<std::string_view, 7> OFFENSIVE = {ATTACK,           WAR,    SCOUT, RALLY, REINFORCE,
                                                              LINEUP_REINFORCE, MISSILE};

inline bool IsType(std::string_view text) {
    for (const std::string_view each : ALL) {
        if (each == text)
            return true;
    }
    return false;
}

} // namespace veldrane::WorldMapArmyGlobals::type
