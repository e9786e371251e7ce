#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <set>
#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

// Look-ups of the tile popups.

Value cityPower(Call& call) {
    const Place place{call.integer("province_id"), call.integer("chunk_id"), call.integer("tile_id")};
    const Value tile = call.kingdom.record("tile", tileKey(place));
    double power = 0;
    if (Player* owner = call.kingdom.player(tile["user_id"].integer())) {
        for (const auto& [key, units] : owner->records("city_unit").fields())
            power += units["unit_count"].number() * call.findRow("Unit", "id", units["unit_id"])["power"].number(1);
        power += owner->record("city", kCityKey)["level"].number(1) * 100;
    }
    return power;
}

/// What the owner's city still takes: its room less the reinforcements that stand there or are on their way.
Value reinforcementRoom(Call& call) {
    const int owner = call.integer("user_id");
    const double room = roomForReinforcements(call, owner);
    const Player* holder = call.kingdom.player(owner);
    if (!holder || room <= 0)
        return 0;
    const Value map = holder->record("city", kCityKey)["map"];
    const Place city{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
    return std::max(0.0, room - reinforcementsAt(call.kingdom, city, true));
}

/// The kinds of map object that can be searched for, by overlay, each with its uids by level. A fight that a second
/// object names again (a lesson's own creature) is the first one's, which is the one the kingdom places. Only what the
/// kingdom lays on its tiles is offered: a target that only a player's scouts locate is found by no search.
Value objectFilters(Call& call) {
    Value filters = Value::map();
    std::set<std::string> fights;
    for (const Value& object : call.content.sheet("WorldMapObjects").items()) {
        const Value combat = call.findRow("WorldMapCombatObjects", "uid", object["ref_uid"]);
        if (!combat || !fights.insert(object["ref_uid"].text()).second)
            continue;
        const std::string name = object["name"].text();
        if (!name.starts_with("creature_") && !name.starts_with("pve_city"))
            continue;
        const bool creature = name.starts_with("creature_");
        const std::string kind = std::to_string(static_cast<int>(creature ? Overlay::Creature : Overlay::PveCity));
        if (!filters[kind].isPresent())
            filters.set(kind, Value::list());
        Value list = filters[kind];
        list.push(Value{{combat["level"].text(), object["uid"]}});
    }
    return filters;
}

Value closestObjects(Call& call) {
    const auto home = cityPlace(call);
    require(home.has_value(), "world_march_no_city");
    const int kind = call.integer("tile_type");
    const int level = call.integer("level", 0);
    const int nearest = call.integer("minimum_distance", 0);
    Value uids = call.json("uids");
    std::optional<std::pair<int, Value>> best;
    for (const Value& tile : call.kingdom.records("tile", std::to_string(home->province) + ".")) {
        if (tile["overlay"].integer() != kind || tile["death_time"].isPresent())
            continue;
        const Value object = call.findRow("WorldMapObjects", "id", tile["object_id"]);
        bool named = uids.size() == 0;
        for (const Value uid : uids.items())
            named = named || uid == object["uid"];
        if (!named || (level > 0 && tile["level"].integer() != level))
            continue;
        const Place place{tile["province_id"].integer(), tile["chunk_id"].integer(), tile["tile_id"].integer()};
        const int away = distance(pointOf(place), pointOf(*home));
        if (away >= nearest && (!best || away < best->first))
            best.emplace(away, tileEntry(call.kingdom, tile));
    }
    return best ? Value::list({best->second}) : Value::list();
}

} // namespace veldrane::sandbox
