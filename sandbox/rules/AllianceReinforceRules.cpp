#include "sandbox/rules/AllianceWarSteps.h"

#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/RuinMarches.h"

// Reinforcements of a city by its lord's alliance-mates: troops that march there and stand as its defence, a lineup
// that stands there at once, and what the city holds of them.

namespace veldrane::sandbox {
namespace {

using namespace Alliances;

/// A lineup's troops stand in the player's own city or an ally's as its defence at once.
Value reinforceLineup(Call& call, const WorldLayout::Place& target, int owner) {
    const int own = allianceOf(call, call.player.id())["id"].integer();
    const double room = roomForReinforcements(call, owner);
    const Value held = call.kingdom.record("reinforcement", WorldLayout::tileKey(target));
    double sent = 0;
    const Value troops = call.params["troops"].isPresent() ? call.json("troops") : Value::map();
    const bool mobileTraps = trapsMarch(call);
    for (const auto& [unit, count] : troops.fields()) {
        // A lineup takes only what may march: a wall's traps stay on the wall, as they do for any march.
        const Value row = call.findRow("Unit", "id", Value(unit).integer());
        require(row.isPresent() && (row["location"] != "wall" || mobileTraps), kRequestFailed);
        const std::string key = kCityKey + "." + std::string(unit);
        const double idle = call.player.record("city_unit", Key(key))["unit_count"].number();
        require(count.number() > 0 && idle >= count.number(), "marchcontroller_not_enough_troops");
        call.player.set("city_unit", Key(key), {{"unit_count", idle - count.number()}});
        sent += count.number();
    }
    require(sent > 0, "marchcontroller_not_enough_troops");
    const double stationed = held["troop"].number() + sent;
    require(stationed <= room, "alliancewar_reinforce_full");
    call.kingdom.set("reinforcement", WorldLayout::tileKey(target), {{"troop", stationed}});
    call.kingdom.publish(topicOf(own), "EVENT_ALLIANCE_MARCH_REINFORCED",
                         {{"timestamp", call.now},
                          {"province_id", target.province},
                          {"chunk_id", target.chunk},
                          {"tile_id", target.tile},
                          {"remaining_counts", {{"troop", room - stationed}}}});
    return {};
}

} // namespace

/// Troops sent to an ally's city march there and stay until they are called home; the march rules station them on
/// arrival, when every member hears what the city still takes. The room counts those already on their way.
Value reinforce(Call& call, bool lineup) {
    if (!lineup && RuinMarches::targetsRuin(call))
        return RuinMarches::reinforce(call);
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(own > 0, "alliance_error_not_member");
    const WorldLayout::Place target{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", WorldLayout::tileKey(target));
    const int owner = tile["user_id"].integer();
    const bool home = owner == call.player.id();
    require(owner > 0 && tile["overlay"].integer() == static_cast<int>(WorldLayout::Overlay::City) &&
                (lineup ? home || allianceOf(call, owner)["id"].integer() == own
                        : !home && allianceOf(call, owner)["id"].integer() == own),
            "marchcontroller_invalid_target");
    if (lineup)
        return reinforceLineup(call, target, owner);
    const auto origin = WorldLayout::cityPlace(call);
    require(origin.has_value(), "world_march_no_city");
    requireMarchSlot(call.player);
    const Value troops = takeTroops(call, call.params["troops"].isPresent() ? call.json("troops") : Value::map());
    require(troopCount(troops) > 0, "marchcontroller_not_enough_troops");
    require(reinforcementsAt(call.kingdom, target, true) + troopCount(troops) <= roomForReinforcements(call, owner),
            "alliancewar_reinforce_full");
    const Value march = newMarch(call, "reinforce", *origin, target, troops, 0);
    saveMarch(call.kingdom, call.player, march, call.now);
    tellMarchSent(call.player, march);
    return march["army_id"];
}

/// What stands in a city as its allies' reinforcements: the first hero among them and every troop, by unit. Only the
/// city's lord and the lord's alliance-mates are told; to anyone else the city is no target of theirs.
Value tileReinforcementTroops(Call& call) {
    const WorldLayout::Place place{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", WorldLayout::tileKey(place));
    const int holder = tile["user_id"].integer();
    const int own = allianceOf(call, call.player.id())["id"].integer();
    require(holder > 0 && tile["overlay"].integer() == static_cast<int>(WorldLayout::Overlay::City) &&
                (holder == call.player.id() || (own > 0 && allianceOf(call, holder)["id"].integer() == own)),
            "marchcontroller_invalid_target");
    Value troops = Value::map();
    std::string heroName;
    std::int64_t heroLevel = 0;
    for (const Value& march : call.kingdom.records("march")) {
        if (march["type"] != "reinforce" || march["state"] != "busy" ||
            march["dest_province_id"].integer() != place.province || march["dest_chunk_id"].integer() != place.chunk ||
            march["dest_tile_id"].integer() != place.tile)
            continue;
        for (const auto& [unit, count] : march["troops"].fields())
            troops.set(unit, troops[unit].number() + count.number());
        if (const int heroId = march["hero_id"].integer(); heroName.empty() && heroId > 0) {
            const Player* owner = call.kingdom.player(march["user_id"].integer());
            const Value hero = owner ? owner->record("hero", std::to_string(heroId)) : Value();
            heroName = hero["name"].text();
            heroLevel = hero["level"].integer();
        }
    }
    return {{"hero_name", heroName}, {"hero_level", static_cast<double>(heroLevel)}, {"troops", troops}};
}

} // namespace veldrane::sandbox
