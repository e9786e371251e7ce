#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/ExpansionRules.h"
#include "sandbox/rules/GatherOptions.h"
#include "sandbox/rules/HostilePolicy.h"
#include "sandbox/rules/LootTiles.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/MarchSteps.h"
#include "sandbox/rules/Marches.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace veldrane::sandbox {

using namespace WorldLayout;

// Gathering on resource tiles, loot caches and tile buildings.

/// The gatherers' hold on the tile ends: it shows no army, and `fields` besides.
void leaveGatheredTile(Kingdom& kingdom, const Place& place, Value fields) {
    for (const char* field : {"user_id", "empire_id", "city_id", "army_id", "home_province_id", "r_gather_start_time",
                              "r_gather_duration", "r_tick_duration", "army_load"})
        fields.set(field, false);
    kingdom.set("tile", tileKey(place), fields);
}

/// A resource tile where another player's army gathers, which the kingdom's policy lets the player act on: of
/// another alliance or of none.
bool isFoesGatherer(Call& call, const Value& tile) {
    return tile["r_level"].integer() > 0 && !tile["tile_expansion"].isTable() && tile["army_id"].integer() != 0 &&
           tile["user_id"].integer() > 0 && call.kingdom.player(tile["user_id"].integer()) &&
           !hostileActRefusedAt(call, tile, {.act = HostileAct::Attack});
}

/// The march fights the army that gathers on the tile. Beaten, the gatherers leave the tile with what is left of
/// them and nothing of the resource; the attackers go home either way.
void fightGatherer(Call& call, Player& owner, const Value& march, const Place& place) {
    fightArmyOnTile(call, owner, march, place, "resource", false, [&](bool) {
        leaveGatheredTile(call.kingdom, place);
        publishTile(call.kingdom, place, call.now);
    });
}

/// Scouts over another's gathering army see its troops and what it has loaded so far; its owner hears of them as a
/// city's owner does. Gone by the time the scouts come, the gatherers leave nothing to see.
void scoutGatherer(Call& call, const Value& march, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    Player* holder = call.kingdom.player(tile["user_id"].integer());
    const Value gatherers =
        holder ? call.kingdom.record("march", marchKey(holder->id(), tile["army_id"].integer())) : Value();
    if (!holder || !gatherers.isPresent())
        return;
    Call home{.player = *holder, .kingdom = call.kingdom, .content = call.content, .now = call.now};
    const GatherOptions::Yield yield =
        GatherOptions::yieldOf(home, tile, gatherers["resource_gather_data_id"].integer(0), tile["army_load"].number());
    Value resources = Value::map();
    if (!yield.currency.empty())
        resources.set(yield.currency, std::floor(yield.amount));
    fileScoutReport(call.kingdom, call.now, call.player.id(), holder->id(), place.province, place.chunk, place.tile,
                    {{"army_id", march["army_id"]}, {"troops", gatherers["troops"]}, {"resources", resources}});
}

void startGathering(Call& call, Player& owner, Value march, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    const std::optional<ExpansionStock> stock = gatherableExpansion(call, tile);
    if ((tile["r_level"].integer() <= 0 && !stock) || tile["army_id"].truthy()) {
        turnHome(call, march);
        return;
    }
    double load = 0;
    for (const auto& [unit, count] : march["troops"].fields())
        load += call.findRow("Unit", "id", Value(unit).integer())["load"].number() * count.number();
    // A loot cache's load is counted in pieces of loot, each of its weight; an army that bears none goes home.
    if (LootTiles::isLootTile(call, tile)) {
        load = LootTiles::piecesFor(call, tile, load);
        if (load <= 0) {
            turnHome(call, march);
            return;
        }
    }
    // A tile building's stock stands still at what it holds now while the army gathers.
    const double amount = stock ? stock->amount : tile["r_amount"].number();
    load = std::min(load, amount);
    if (stock)
        call.kingdom.set("tile", tileKey(place), {{"r_amount", amount}});
    call.kingdom.set("tile", tileKey(place),
                     {{"user_id", owner.id()},
                      {"empire_id", 1},
                      {"city_id", Value(kCityKey).integer()},
                      {"army_id", march["army_id"]},
                      {"home_province_id", march["from_province_id"]},
                      {"r_gather_start_time", call.now},
                      {"r_gather_duration", kGatherSeconds},
                      {"r_tick_duration", load > 0 ? kGatherSeconds / load : kGatherSeconds},
                      {"army_load", load}});
    publishTile(call.kingdom, place, call.now);
    march.set("state", kBusy);
    march.set("start_time", call.now);
    march.set("dest_time", call.now + kGatherSeconds);
    saveMarch(call.kingdom, owner, march, call.now);
}

/// The gatherers' report: where they gathered, what they carry home and who went.
void fileGatherReport(const Call& call, const Player& owner, const Value& march, const Place& place, const Value& tile,
                      const Value& resources) {
    const Value location = {{"province_id", place.province}, {"chunk_id", place.chunk}, {"tile_id", place.tile}};
    Value payload = {
        {"location", location},
        {"resource_tile_data_uid", tile["resource_tile_data_uid"]},
        {"level", tile["r_level"].integer(0)},
        {"resources", resources},
        {"troops", march["troops"]},
    };
    // A player's tile building has no resource tile's kind or level: the report names the building at its level.
    const Value building = tile["tile_expansion"];
    if (building.isTable()) {
        payload.set("tile_expansion_uid", building["tile_expansion_uid"]);
        payload.set("level", building["level"].integer(0));
    }
    const Value preview = {
        {"title", "gatherreport_title"}, {"title_data", Value::map()},  {"subject", "gatherreport_subject"},
        {"subject_data", location},      {"body", "gatherreport_body"}, {"body_data", Value::map()},
    };
    fileReportOfType(call.kingdom, call.now, owner.id(), kGatherReport, preview, payload);
}

/// The gatherers of a loot cache leave with that many of its pieces, reported as gathered; the cache keeps the rest,
/// and is gone once it holds none.
void carryOffLoot(Call& call, const Value& march, const Place& place, const Value& tile, double pieces) {
    if (pieces <= 0)
        return;
    fileGatherReport(call, call.player, march, place, tile, LootTiles::takeLoot(call, tile, pieces));
    const double left = tile["r_amount"].number() - pieces;
    if (left <= 0) {
        call.kingdom.remove("tile", tileKey(place));
        publishTile(call.kingdom, place, call.now);
    } else {
        call.kingdom.set("tile", tileKey(place), {{"r_amount", left}});
    }
}

void finishGathering(Call& call, Player& owner, const Value& march, const Place& place) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    if (tile["army_id"] == march["army_id"] && tile["user_id"].integer() == owner.id()) {
        // The army carries what the ticks since it began gave it, whatever cut its stay short.
        const double load = LootTiles::piecesTaken(tile, call.now);
        Call home{.player = owner, .kingdom = call.kingdom, .content = call.content, .now = call.now};
        const Value generated = tile["r_generating_resources"];
        const bool expansion = tile["tile_expansion"].isTable() && generated.isList() && !generated.empty();
        if (LootTiles::isLootTile(call, tile)) {
            fileGatherReport(call, owner, march, place, tile, LootTiles::takeLoot(home, tile, load));
        } else {
            const GatherOptions::Yield yield =
                expansion ? GatherOptions::Yield{generated.at(0).text(), load}
                          : GatherOptions::yieldOf(home, tile, march["resource_gather_data_id"].integer(0), load);
            const double gathered = yield.currency.empty() ? 0 : std::floor(yield.amount);
            if (gathered > 0)
                credit(home, {{yield.currency, gathered}});
            fileGatherReport(call, owner, march, place, tile,
                             gathered > 0 ? Value{{yield.currency, gathered}} : Value::map());
        }
        const double left = tile["r_amount"].number() - load;
        if (expansion) {
            // The tile building stays and fills up again from what the army left.
            refillExpansion(call, place, left);
            leaveGatheredTile(call.kingdom, place);
        } else if (left <= 0) {
            call.kingdom.remove("tile", tileKey(place));
        } else {
            leaveGatheredTile(call.kingdom, place, {{"r_amount", left}});
        }
        publishTile(call.kingdom, place, call.now);
    }
    turnHome(call, march);
}

} // namespace veldrane::sandbox
