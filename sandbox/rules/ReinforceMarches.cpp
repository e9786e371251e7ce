#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

// Reinforcements that stand in an ally's city.

double roomForReinforcements(const Call& call, int userId) {
    const Player* owner = call.kingdom.player(userId);
    const Value embassy = call.findRow("Building", "uid", "building_c_urban_embassy");
    if (!owner || !embassy.isPresent())
        return 0;
    // The embassy's level gives the room, as the bonus that the troops' deployment group names for it; a city
    // without one takes no reinforcements. A building's record names its kind by the sheet's id.
    const std::string bonus = call.findRow("DeploymentGroup", "uid", "troop")["city_def_rein_bonus"].text();
    for (const auto& [key, building] : owner->records("building").fields()) {
        const std::int64_t level = building["level"].integer();
        if (building["building_id"] == embassy["id"] && level >= 1)
            return std::max(0.0,
                            embassy["levels"].at(static_cast<std::size_t>(level) - 1)["benefit"][Key(bonus)].number());
    }
    return 0;
}

double reinforcementsAt(Kingdom& kingdom, const Place& place, bool underWay) {
    double troops = 0;
    for (const Value& march : kingdom.records("march")) {
        const bool counts = march["state"] == kBusy || (underWay && march["state"] == kAdvancing);
        const Place to = placeOf(march, "dest");
        if (march["type"] == kReinforce && counts && to.province == place.province && to.chunk == place.chunk &&
            to.tile == place.tile)
            troops += troopCount(march["troops"]);
    }
    return troops;
}

WorldLayout::Place cityPlaceOf(const Player& player) {
    const Value map = player.record("city", kCityKey)["map"];
    return {map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
}

double reinforcementsInCity(Call& call) {
    return reinforcementsAt(call.kingdom, cityPlaceOf(call.player), false);
}

int sendReinforcementsHome(Call& call) {
    const Place city = cityPlaceOf(call.player);
    std::vector<Value> standing;
    for (const Value& march : call.kingdom.records("march")) {
        const Place to = placeOf(march, "dest");
        if (march["type"] == kReinforce && march["state"] == kBusy && to.province == city.province &&
            to.chunk == city.chunk && to.tile == city.tile)
            standing.push_back(march);
    }
    int sent = 0;
    for (const Value& march : standing) {
        Player* owner = call.kingdom.player(march["user_id"].integer());
        if (!owner)
            continue;
        Call home{.player = *owner, .kingdom = call.kingdom, .content = call.content, .now = call.now};
        turnHome(home, march);
        ++sent;
    }
    return sent;
}

/// An ally's city, whose owner is still in the march owner's alliance.
bool welcomesReinforcement(Call& call, const Player& owner, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    const int holder = tile["user_id"].integer();
    if (tile["overlay"].integer() != static_cast<int>(Overlay::City) || holder <= 0 || holder == owner.id())
        return false;
    const int alliance = Alliances::allianceOf(call, owner.id())["id"].integer();
    return alliance != 0 && Alliances::allianceOf(call, holder)["id"].integer() == alliance;
}

/// A reinforcement stands at the ally's city from its arrival until it is called home, and goes home of its own once
/// the city is no ally's. One that finds the city full on arrival turns back.
void reinforceCity(Call& call, Player& owner, Value march, const Place& place) {
    if (!welcomesReinforcement(call, owner, place)) {
        turnHome(call, march);
        return;
    }
    if (march["state"] == kBusy)
        return;
    const int holder = call.kingdom.record("tile", tileKey(place))["user_id"].integer();
    const double room = roomForReinforcements(call, holder);
    const double stationed = reinforcementsAt(call.kingdom, place, false) + troopCount(march["troops"]);
    if (stationed > room) {
        turnHome(call, march);
        return;
    }
    owner.pushEvent(std::string(kMarchArrived),
                    {{"army_id", march["army_id"]}, {"type", kReinforce}, {"state", kAdvancing}});
    march.set("state", kBusy);
    march.set("start_time", call.now);
    march.set("dest_time", call.now);
    saveMarch(call.kingdom, owner, march, call.now, Leg::Waiting);
    const Value alliance = Alliances::allianceOf(call, owner.id())["id"];
    call.kingdom.publish(Alliances::topicOf(alliance), "EVENT_ALLIANCE_MARCH_REINFORCED",
                         {{"timestamp", call.now},
                          {"province_id", place.province},
                          {"chunk_id", place.chunk},
                          {"tile_id", place.tile},
                          {"remaining_counts", {{"troop", room - stationed}}}});
}

} // namespace veldrane::sandbox
