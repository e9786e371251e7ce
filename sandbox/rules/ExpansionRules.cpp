#include "sandbox/rules/ExpansionRules.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MapRules.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::sandbox {
namespace {

using namespace WorldLayout;

/// The tile expansion kinds, by the sheet that defines them and the object kind that their tiles carry.
struct Kind {
    const char* sheet;
    int overlay;
};
constexpr Kind kKinds[] = {{"ResourceTileExpansion", 10}, {"MonumentTileExpansion", 11}, {"GarrisonTileExpansion", 12}};
constexpr const char* kFeatures[] = {"ResourceTileExpansionFeature", "MonumentTileExpansionFeature",
                                     "GarrisonTileExpansionFeature"};
constexpr double kFreeSpeedupSeconds = 300;
constexpr double kRefundShare = 0.5;
constexpr int kActiveStatus = 1;
/// The bonus of a garrison's tile buff that slows the marches to the city it guards.
constexpr std::string_view kGuardMarchDebuff = "tile_guard_march_debuff";

struct Definition {
    Value row;
    Kind kind;
};

Definition definitionOf(const Call& call, const std::string& uid) {
    for (const Kind& kind : kKinds) {
        if (const Value row = call.findRow(kind.sheet, "uid", uid))
            return {row, kind};
    }
    require(false, "tile_expansion_unknown");
    return {};
}

Value levelOf(const Value& row, int level) {
    return row["levels"].at(static_cast<std::size_t>(std::max(level, 1)) - 1);
}

Place placeOf(const Value& record) {
    return {record["province_id"].integer(), record["chunk_id"].integer(), record["tile_id"].integer()};
}

int busyCount(const Call& call) {
    int busy = 0;
    for (const auto& [key, record] : call.player.records("EmpireTileExpansion").fields()) {
        const std::string action = record["action"].isText() ? record["action"].text() : "";
        busy += action == "build" || action == "upgrade" || action == "destroy";
    }
    return busy;
}

int nextExpansionId(const Call& call) {
    int highest = 0;
    for (const auto& [key, record] : call.player.records("EmpireTileExpansion").fields())
        highest = std::max(highest, record["id"].integer());
    return highest + 1;
}

/// The tiles that the expansion stands on: its anchor first, then those that a larger one covers besides.
std::vector<Place> tilesOf(const Definition& definition, const Place& anchor) {
    return footprint(anchor, definition.row["tile_width"].integer(1), definition.row["tile_height"].integer(1));
}

/// The resource that a level generates, how much a tick, and the most that its tile holds.
struct Generation {
    std::string uid;
    double perTick = 0;
    double cap = 0;
    double tickSeconds = 60;
};

std::optional<Generation> generationOf(const Value& level) {
    const Value options = level["gen_options"];
    if (!options.isTable() || options.empty())
        return std::nullopt;
    Generation generation;
    for (const auto& [uid, amount] : options.fields()) {
        generation.uid = uid;
        generation.perTick = amount.number();
        break;
    }
    generation.cap = level["gen_caps"][generation.uid].number();
    generation.tickSeconds = 60 * level["regen_tick"].number(1);
    return generation;
}

/// How long the tile takes to fill up from that amount to its cap at the level's rate.
double fillSeconds(const Generation& generation, double amount) {
    if (generation.perTick <= 0 || amount >= generation.cap)
        return 0;
    return std::ceil((generation.cap - amount) / generation.perTick) * generation.tickSeconds;
}

/// What the tile holds now, as the map reckons it: its last amount, filling up evenly to the cap over its fill time.
double amountOn(const Value& tile, double cap, double now) {
    const double amount = tile["r_amount"].number();
    const double duration = tile["r_regen_duration"].number();
    if (!tile["r_regen_duration"].truthy())
        return amount;
    const double progress = duration > 0 ? std::clamp((now - tile["r_regen_start_time"].number()) / duration, 0.0, 1.0)
                                         : (now >= tile["r_regen_start_time"].number() ? 1.0 : 0.0);
    return std::min(amount + std::floor(cap - amount) * progress, cap);
}

/// The level of the resource expansion that stands on the tile, and its definition's row; absent elsewhere.
std::optional<std::pair<Value, Generation>> resourceExpansionOn(const Call& call, const Value& tile) {
    const Value expansion = tile["tile_expansion"];
    if (!expansion.isTable() || expansion["user_id"].integer() <= 0)
        return std::nullopt;
    const Value row = call.findRow("ResourceTileExpansion", "uid", expansion["tile_expansion_uid"].text());
    if (!row)
        return std::nullopt;
    const Value level = levelOf(row, expansion["level"].integer());
    const std::optional<Generation> generation = generationOf(level);
    if (!generation)
        return std::nullopt;
    return std::pair{level, *generation};
}

/// What the map shows of the expansion on its tiles: each tile's record carries its own copy, with its owner and its
/// anchor, from which alone the map draws it.
void showOnTile(Call& call, const Value& expansion) {
    const Definition definition = definitionOf(call, expansion["tile_expansion_uid"].text());
    const Place anchor = placeOf(expansion);
    Value copy = Value::map();
    for (const auto& [key, value] : expansion.fields())
        copy.set(key, value);
    copy.set("user_id", call.player.id());
    copy.set("empire_id", 1);
    copy.set("empire_name", call.player.record("empire", "1")["name"]);
    // The owner's alliance rides along, so that a map tells an ally's building from a stranger's.
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    copy.set("alliance_id", alliance ? alliance["id"].integer() : 0);
    copy.set("alliance_tag", alliance ? alliance["tag"].text() : std::string());
    const Value level = levelOf(definition.row, expansion["level"].integer());
    for (const Place& place : tilesOf(definition, anchor)) {
        // The owner stands in the expansion's copy: an owner of the tile itself would be an army that holds it.
        Value tile{{"province_id", place.province},
                   {"chunk_id", place.chunk},
                   {"tile_id", place.tile},
                   {"overlay", definition.kind.overlay},
                   {"repair_state", expansion["repair_state"].integer()},
                   {"tile_expansion", copy}};
        if (const std::optional<Generation> generation = generationOf(level)) {
            Value generated = Value::list();
            for (const auto& [uid, amount] : level["gen_options"].fields())
                generated.push(uid);
            tile.set("r_generating_resources", generated);
            // While an army gathers there the amount stands as the gathering left it; otherwise the tile goes on
            // filling from what it holds now, towards the cap of its new level.
            const Value before = call.kingdom.record("tile", tileKey(place));
            if (!before["army_id"].truthy()) {
                const double cap = std::max(generation->cap, before["r_amount"].number());
                const double amount = before.isPresent() ? std::floor(amountOn(before, cap, call.now)) : 0;
                tile.set("r_amount", amount);
                tile.set("r_regen_start_time", call.now);
                tile.set("r_regen_duration", fillSeconds(*generation, amount));
            }
        }
        call.kingdom.set("tile", tileKey(place), tile);
        publishTile(call.kingdom, place, call.now);
    }
    guardCity(call);
}

} // namespace

void guardCity(Call& call) {
    const std::optional<Place> city = cityPlace(call);
    if (!city)
        return;
    Value debuffs = Value::map();
    for (const auto& [key, record] : call.player.records("EmpireTileExpansion").fields()) {
        // A garrison guards from its first level's end on; one that goes up a level goes on guarding meanwhile.
        if (record["action"] == "build")
            continue;
        const Value row = call.findRow("GarrisonTileExpansion", "uid", record["tile_expansion_uid"].text());
        if (!row)
            continue;
        const Value level = levelOf(row, record["level"].integer());
        if (distance(pointOf(placeOf(record)), pointOf(*city)) > level["effect_radius"].integer())
            continue;
        for (const auto& [buffUid, spread] : level["radius_buff"].fields()) {
            const Value buff = call.findRow("Buff", "uid", buffUid);
            if (!spread.truthy() || buff["scope"] != "tile" || !buff["tile_types"]["city"].truthy())
                continue;
            // Several garrisons do not slow a march more than the strongest of them does.
            const double slow = buff["benefit"][kGuardMarchDebuff].number();
            if (slow > debuffs[kGuardMarchDebuff].number())
                debuffs.set(kGuardMarchDebuff, slow);
        }
    }
    const Value tile = call.kingdom.record("tile", tileKey(*city));
    const Value shown = tile["march_debuff_static_bonuses"];
    if (debuffs.empty() ? !shown.isPresent() : deepEqual(shown, debuffs))
        return;
    // The map reads a tile's march debuffs only where it carries both maps; the dynamic one stays empty here.
    call.kingdom.set(
        "tile", tileKey(*city),
        debuffs.empty()
            ? Value{{"march_debuff_dynamic_bonuses", false}, {"march_debuff_static_bonuses", false}}
            : Value{{"march_debuff_dynamic_bonuses", Value::map()}, {"march_debuff_static_bonuses", debuffs}});
    publishTile(call.kingdom, *city, call.now);
}

namespace {

void clearTile(Call& call, const Value& expansion) {
    const Definition definition = definitionOf(call, expansion["tile_expansion_uid"].text());
    for (const Place& place : tilesOf(definition, placeOf(expansion))) {
        call.kingdom.remove("tile", tileKey(place));
        publishTile(call.kingdom, place, call.now);
    }
    guardCity(call);
}

/// The highest level among the player's expansions of that uid that stand; one still in its first build does not.
int highestExpansionLevel(const Call& call, const std::string& uid) {
    int highest = 0;
    for (const auto& [key, record] : call.player.records("EmpireTileExpansion").fields()) {
        if (record["tile_expansion_uid"] == uid && record["action"] != "build")
            highest = std::max(highest, record["level"].integer());
    }
    return highest;
}

/// A level's requirements name city buildings or other expansions, each with the level that it must have.
void requireLevel(const Call& call, const Value& level) {
    for (const auto& [uid, needed] : level["requirements"].fields()) {
        const std::string name(uid);
        const bool expansion = std::any_of(std::begin(kKinds), std::end(kKinds), [&](const Kind& kind) {
            return call.findRow(kind.sheet, "uid", name).isPresent();
        });
        const int have = expansion ? highestExpansionLevel(call, name) : highestBuiltLevel(call, name);
        require(have >= needed.integer(), "tile_expansion_requirements");
    }
}

/// Takes the items that a level costs, after the bonuses that lower them, as the expansion's page counts them. The work
/// is refused when the player holds fewer, and then nothing is taken.
void useItemCosts(Call& call, const Definition& definition, const Value& level, int number) {
    Value used = Value::map();
    for (const auto& [uid, count] : level["item_costs"].fields()) {
        const BonusParams params{{"tile_expansion_uid", definition.row["uid"]},
                                 {"tile_expansion_type", definition.row["type"]},
                                 {"level", number},
                                 {"resource", uid},
                                 {"currency_tier", 0}};
        const double needed =
            BonusCalculator::RoundUp(applyBonuses(call, count.number(), "tile_expansion_building_item_cost", params));
        require(itemCount(call, uid) >= needed, "tile_expansion_requirements");
        used.set(uid, needed);
    }
    for (const auto& [uid, needed] : used.fields()) {
        if (needed.number() > 0)
            takeItems(call, uid, needed.number());
    }
}

int slotCostsOf(const Value& row) {
    const int slots = row["slot_costs"].integer();
    return slots != 0 ? slots : 1;
}

/// The limits on how many slots the player's expansions take: all of them, those of one uid and those of one type.
/// A limit that the bonuses leave at 0 or below does not hold.
void requireFreeSlots(const Call& call, const Definition& planned) {
    struct Limit {
        const char* target;
        const char* field;
        const char* error;
    };
    constexpr Limit kLimits[] = {{"tile_expansion_max_allowed", nullptr, "tile_expansion_total_limit"},
                                 {"tile_expansion_max_uid_allowed", "uid", "tile_expansion_uid_limit"},
                                 {"tile_expansion_max_type_allowed", "type", "tile_expansion_type_limit"}};
    const Value params{{"tile_expansion_uid", planned.row["uid"]}, {"tile_expansion_type", planned.row["type"]}};
    for (const Limit& limit : kLimits) {
        double taken = 0;
        for (const auto& [key, record] : call.player.records("EmpireTileExpansion").fields()) {
            const Definition built = definitionOf(call, record["tile_expansion_uid"].text());
            if (!limit.field || built.row[limit.field] == planned.row[limit.field])
                taken += slotCostsOf(built.row);
        }
        const double most = applyBonuses(call, 0, limit.target, params);
        require(most <= 0 || taken + slotCostsOf(planned.row) <= most, limit.error);
    }
}

Value expansionOf(const Call& call) {
    const Value record = call.player.record("EmpireTileExpansion", call.params["empire_tile_expansion_id"].text());
    require(record.isPresent(), "tile_expansion_unknown");
    return record;
}

Value build(Call& call) {
    const std::vector<std::string> parts = strings::split(call.text("tile_key"), ".");
    require(parts.size() == 3, "tile_expansion_invalid_tile");
    const Place place{Value(parts[0]).integer(), Value(parts[1]).integer(), Value(parts[2]).integer()};
    require(placeAt(place.province, pointOf(place)).has_value(), "tile_expansion_invalid_tile");
    const std::string uid = call.text("tile_expansion_uid");
    const Definition definition = definitionOf(call, uid);
    // A larger expansion needs every tile that it would cover free, and all of them within the province.
    const std::vector<Place> tiles = tilesOf(definition, place);
    require(std::ssize(tiles) == std::max(definition.row["tile_width"].integer(1), 1) *
                                     std::max(definition.row["tile_height"].integer(1), 1),
            "tile_expansion_invalid_tile");
    for (const Place& covered : tiles)
        require(isFreeForCity(call.kingdom, covered), "tile_expansion_tile_taken");
    require(busyCount(call) < bonusValue(call, "tile_expansion_queue"), "tile_expansion_queue_full");
    const Value level = levelOf(definition.row, 1);
    requireLevel(call, level);
    requireFreeSlots(call, definition);
    charge(call, level["costs"]);
    useItemCosts(call, definition, level, 1);
    const int id = nextExpansionId(call);
    const bool instant = call.flag("instant");
    const double seconds = level["build_time"].number();
    Value expansion = call.player.set("EmpireTileExpansion", std::to_string(id),
                                      {{"id", id},
                                       {"tile_expansion_uid", uid},
                                       {"level", 1},
                                       {"action", instant ? Value(false) : Value("build")},
                                       {"starts", call.now},
                                       {"ends", instant ? Value(false) : Value(call.now + seconds)},
                                       {"_status", kActiveStatus},
                                       {"repair_state", 0},
                                       {"province_id", place.province},
                                       {"chunk_id", place.chunk},
                                       {"tile_id", place.tile}});
    showOnTile(call, expansion);
    return {{"empire_tile_expansion_id", id}};
}

Value upgrade(Call& call) {
    const Value expansion = expansionOf(call);
    require(!expansion["action"].truthy(), "tile_expansion_busy");
    require(busyCount(call) < bonusValue(call, "tile_expansion_queue"), "tile_expansion_queue_full");
    const Definition definition = definitionOf(call, expansion["tile_expansion_uid"].text());
    const int next = expansion["level"].integer() + 1;
    require(static_cast<int>(definition.row["levels"].size()) >= next, "tile_expansion_max_level");
    const Value level = levelOf(definition.row, next);
    requireLevel(call, level);
    charge(call, level["costs"]);
    useItemCosts(call, definition, level, next);
    const std::string key = expansion["id"].text();
    const Value changed =
        call.flag("instant")
            ? call.player.set("EmpireTileExpansion", key, {{"level", next}})
            : call.player.set(
                  "EmpireTileExpansion", key,
                  {{"action", "upgrade"}, {"starts", call.now}, {"ends", call.now + level["build_time"].number()}});
    showOnTile(call, changed);
    return Value::map();
}

/// Half of what the level under way cost comes back, as with a city building's work called off.
void refundWork(Call& call, const Value& expansion) {
    const Definition definition = definitionOf(call, expansion["tile_expansion_uid"].text());
    // A first build already stands at the level that it builds.
    const int level = expansion["level"].integer() + (expansion["action"] == "upgrade" ? 1 : 0);
    Value refund = Value::map();
    for (const auto& [uid, cost] : levelOf(definition.row, level)["costs"].fields())
        refund.set(uid, std::floor(cost.number() * kRefundShare));
    credit(call, refund);
}

Value cancel(Call& call) {
    const Value expansion = expansionOf(call);
    require(expansion["ends"].truthy(), "tile_expansion_idle");
    const std::string key = expansion["id"].text();
    if (expansion["action"] != "destroy")
        refundWork(call, expansion);
    if (expansion["action"] == "build") {
        call.player.remove("EmpireTileExpansion", key);
        clearTile(call, expansion);
        return Value::map();
    }
    showOnTile(call, call.player.set("EmpireTileExpansion", key, {{"action", false}, {"ends", false}}));
    return Value::map();
}

void finish(Call& call, const Value& expansion) {
    const std::string key = expansion["id"].text();
    if (expansion["action"] == "destroy") {
        call.player.remove("EmpireTileExpansion", key);
        clearTile(call, expansion);
        return;
    }
    // A first build stands at level 1 from its start, as a city's building does; an upgrade reaches the next.
    const int level = expansion["level"].integer() + (expansion["action"] == "build" ? 0 : 1);
    showOnTile(call,
               call.player.set("EmpireTileExpansion", key, {{"level", level}, {"action", false}, {"ends", false}}));
}

Value freeSpeedup(Call& call) {
    const Value expansion = expansionOf(call);
    require(expansion["ends"].truthy(), "tile_expansion_idle");
    require(std::ceil(expansion["ends"].number() - call.now) <= kFreeSpeedupSeconds, "speedup_not_free");
    finish(call, expansion);
    return Value::map();
}

} // namespace

std::optional<ExpansionStock> gatherableExpansion(const Call& call, const Value& tile) {
    const auto found = resourceExpansionOn(call, tile);
    if (!found)
        return std::nullopt;
    const auto& [level, generation] = *found;
    // Work on the building itself closes it; an upgrade leaves it open.
    const Value action = tile["tile_expansion"]["action"];
    if (action.truthy() && action != "none" && action != "repair" && action != "upgrade")
        return std::nullopt;
    const double amount = std::floor(amountOn(tile, generation.cap, call.now));
    const Value threshold = level["collect_threshold"];
    if (amount <= 0 || !threshold.isPresent() || amount < threshold.number())
        return std::nullopt;
    return ExpansionStock{.currency = generation.uid, .amount = amount};
}

void refillExpansion(Call& call, const Place& place, double left) {
    const Value tile = call.kingdom.record("tile", tileKey(place));
    const auto found = resourceExpansionOn(call, tile);
    if (!found)
        return;
    const double amount = std::max(0.0, std::floor(left));
    call.kingdom.set("tile", tileKey(place),
                     {{"r_amount", amount},
                      {"r_regen_start_time", call.now},
                      {"r_regen_duration", fillSeconds(found->second, amount)}});
}

void speedUpExpansion(Call& call, int expansionId, double seconds) {
    const Value expansion = call.player.record("EmpireTileExpansion", std::to_string(expansionId));
    require(expansion.isPresent(), "tile_expansion_unknown");
    require(expansion["ends"].truthy(), "item_use_on_timer");
    const Value changed = call.player.set(
        "EmpireTileExpansion", expansion["id"].text(),
        {{"starts", expansion["starts"].number() - seconds}, {"ends", expansion["ends"].number() - seconds}});
    if (changed["ends"].number() <= call.now)
        finish(call, changed);
    else
        showOnTile(call, changed);
}

namespace {

void finishDue(Call& call) {
    for (const auto& [key, record] : call.player.records("EmpireTileExpansion").fields()) {
        if (record["ends"].truthy() && record["ends"].number() <= call.now)
            finish(call, record);
    }
}

} // namespace

void addExpansionRules(Rules& rules) {
    rules.onNewPlayer.push_back([](Call& call) {
        for (const char* feature : kFeatures)
            call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    });
    rules.onTick.push_back(finishDue);
    rules.dueWork.push_back(
        [](const Call& call) { return earliestAfter(call.player.records("EmpireTileExpansion"), "ends"_k, call.now); });
    rules.actions["tile_expansion/build"] = build;
    rules.actions["tile_expansion/upgrade"] = upgrade;
    rules.actions["tile_expansion/cancel"] = cancel;
    rules.actions["speedup_inventory/use_free_tile_expansion_speedup"] = freeSpeedup;
}

} // namespace veldrane::sandbox
