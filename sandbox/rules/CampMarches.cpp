#include "base/FunctionRef.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/WorldLayout.h"

#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

// Armies camped in the field, and the fights for what another army holds on a tile.

/// Open land with nothing on it: the only ground that takes an army's camp.
bool mayCampOn(Kingdom& kingdom, const Place& place) {
    const Terrain land = terrainAt(kingdom, place);
    const Value tile = kingdom.record("tile", tileKey(place));
    return land != Terrain::Water && land != Terrain::Block &&
           tile["overlay"].integer() == static_cast<int>(Overlay::None) && tile["user_id"].integer() == 0 &&
           tile["army_id"].integer() == 0 && tile["r_level"].integer() <= 0;
}

/// Another player's camp, which a march that camps on its tile attacks where the kingdom's policy lets it: not the
/// player's own, nor an ally's.
bool isFoesCamp(Call& call, const Value& tile) {
    return tile["overlay"].integer() == static_cast<int>(Overlay::Army) && tile["army_id"].integer() != 0 &&
           tile["user_id"].integer() > 0 && call.kingdom.player(tile["user_id"].integer()) &&
           !hostileActRefusedAt(call, tile, {.act = HostileAct::Attack});
}

/// The army holds the tile while it camps there, so that the map shows the camp to everyone.
void holdCamp(Call& call, Player& owner, Value march, const Place& place) {
    call.kingdom.set("tile", tileKey(place),
                     {{"province_id", place.province},
                      {"chunk_id", place.chunk},
                      {"tile_id", place.tile},
                      {"overlay", static_cast<int>(Overlay::Army)},
                      {"user_id", owner.id()},
                      {"empire_id", owner.record("empire", "1")["id"].integer(1)},
                      {"city_id", Value(kCityKey).integer()},
                      {"army_id", march["army_id"]},
                      {"home_province_id", march["from_province_id"]},
                      {"last_updated", call.now}});
    publishTile(call.kingdom, place, call.now);
    march.set("state", kBusy);
    march.set("start_time", call.now);
    march.set("dest_time", call.now + kCampSeconds);
    saveMarch(call.kingdom, owner, march, call.now);
}

/// The march fights the army that holds the tile (a camp, gatherers), power against power, and the report goes to
/// both. The holder's army keeps the tile unless it loses, when `clearTile` leaves it and what is left of the army
/// goes home. The attackers go home, or with `holdsWhenWon` stay on the tile that they won.
void fightArmyOnTile(Call& call, Player& owner, Value march, const Place& place, std::string_view targetType,
                     bool holdsWhenWon, FunctionRef<void(bool won)> clearTile) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    Player* holder = call.kingdom.player(tile["user_id"].integer());
    Value held = holder ? call.kingdom.record("march", marchKey(holder->id(), tile["army_id"].integer())) : Value();
    if (!holder || !held.isPresent()) {
        turnHome(call, march);
        return;
    }
    Call holderCall{
        .player = *holder, .kingdom = call.kingdom, .content = call.content, .now = call.now, .rules = call.rules};
    const TileFight fight{.defenderId = holder->id(),
                          .place = place,
                          .targetType = std::string(targetType),
                          .attackers = march["troops"],
                          .defenders = held["troops"],
                          .attackerHero = march["hero_id"].integer(),
                          .defence = strengthOf(holderCall, held["troops"], kDefenceBonus, held["hero_id"].integer()),
                          .defenderHero = held["hero_id"].integer()};
    const TileBattle battle = battleOnTile(call, fight);
    reportTileBattle(call, fight, battle);

    held.set("troops", troopsLeft(fight.defenders, battle.defendersLost));
    held.set("fallen", battle.defendersLost);
    // A beaten army leaves the tile to the winner at once, so that the map hears of one change of the tile.
    if (battle.won || troopCount(held["troops"]) <= 0) {
        clearTile(battle.won);
        if (troopCount(held["troops"]) <= 0) {
            comeHomeWounded(holderCall, *holder, held);
            endMarch(call.kingdom, *holder, held);
        } else {
            turnHome(holderCall, held, call.now + kBattleSeconds);
        }
    } else {
        saveMarch(call.kingdom, *holder, held, call.now);
    }

    march.set("troops", troopsLeft(fight.attackers, battle.attackersLost));
    march.set("fallen", battle.attackersLost);
    march.set("outcome", battle.clash.outcome);
    if (troopCount(march["troops"]) <= 0) {
        comeHomeWounded(call, owner, march);
        endMarch(call.kingdom, owner, march);
    } else if (battle.won && holdsWhenWon) {
        holdCamp(call, owner, march, place);
    } else {
        turnHome(call, march, call.now + kBattleSeconds);
    }
}

/// The march fights the army camped on the tile; the winner camps there.
void fightForCamp(Call& call, Player& owner, const Value& march, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    const Value camp = call.kingdom.record("march", marchKey(tile["user_id"].integer(), tile["army_id"].integer()));
    fightArmyOnTile(call, owner, march, place, "encamped", true, [&](bool won) {
        // The winner's camp takes the tile over in one change.
        if (!won)
            breakCamp(call.kingdom, camp, call.now);
    });
}

/// An army that reaches open land camps there; one that reaches another's camp fights it first.
void pitchCamp(Call& call, Player& owner, Value march, const Place& place) {
    if (isFoesCamp(call, call.kingdom.record("tile", tileKey(place)))) {
        fightForCamp(call, owner, march, place);
        return;
    }
    if (!mayCampOn(call.kingdom, place)) {
        turnHome(call, march);
        return;
    }
    holdCamp(call, owner, march, place);
}

/// A camp that breaks up, at its end or by a recall, leaves its tile empty again.
void breakCamp(Kingdom& kingdom, const Value& march, double now) {
    if (march["type"] != kEncamp || march["state"] != kBusy)
        return;
    const Place place = placeOf(march, "dest");
    const Value tile = kingdom.record("tile", tileKey(place));
    if (tile["overlay"].integer() != static_cast<int>(Overlay::Army) ||
        tile["army_id"].integer() != march["army_id"].integer() ||
        tile["user_id"].integer() != march["user_id"].integer())
        return;
    kingdom.remove("tile", tileKey(place));
    publishTile(kingdom, place, now);
}

} // namespace veldrane::sandbox
