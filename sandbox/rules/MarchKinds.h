#pragma once

#include "sandbox/game/Rules.h"
#include "sandbox/rules/WorldLayout.h"

#include <string>

// The kinds and states of a march record, and where a record places its tile: the march rules, the alliance's wars
// and rallies and the ruins' marches read them alike.

namespace veldrane::sandbox {

inline const std::string kAttack = "attack";
inline const std::string kScout = "scout";
inline const std::string kGather = "gather";
inline const std::string kEncamp = "encamp";
inline const std::string kHeroAttack = "hero_attack";
inline const std::string kHeroMarket = "hero_market";
inline const std::string kWar = "war";
inline const std::string kRally = "rally";
inline const std::string kReinforce = "reinforce";

inline const std::string kAdvancing = "advancing";
inline const std::string kBusy = "busy";
inline const std::string kReturning = "returning";

/// The tile that a record names by its `province_id`, `chunk_id` and `tile_id`.
inline WorldLayout::Place placeOf(const Value& record) {
    return {record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
}
/// Where a march record says that its leg starts ("from") or ends ("dest").
inline WorldLayout::Place placeOf(const Value& record, const std::string& side) {
    return {record[side + "_province_id"].integer(), record[side + "_chunk_id"].integer(),
            record[side + "_tile_id"].integer()};
}

} // namespace veldrane::sandbox
