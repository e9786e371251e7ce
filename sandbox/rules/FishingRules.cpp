#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/WorldLayout.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::sandbox {

namespace {

using namespace WorldLayout;

/// The map object that stands on a summoned dig site.
constexpr std::string_view kDigSiteUid = "wmo_dig_site";
/// Where the summoned dig site lies from the city, in tiles; the nearest free tile to that is taken.
constexpr Point kDigSiteOffset{3, -2};

std::string ownKey(const Call& call) {
    return std::to_string(call.player.id());
}

int maxLevel(const Call& call) {
    return static_cast<int>(call.content.sheet("FishingLevelDef").size());
}

double cumulative(const Call& call, int level) {
    return call.findRow("FishingLevelDef", "id", level)["experience"].number();
}

/// The experience from a level to the next, as the client works it out.
double requirement(const Call& call, int level) {
    return cumulative(call, level + 1) - cumulative(call, level);
}

bool mustBePaidFor(const Call& call, int level) {
    const Value row = call.findRow("FishingLevelDef", "id", level);
    return row && !row["unlock_costs"].empty();
}

bool isLocked(const Call& call, int level, double experience) {
    return level >= maxLevel(call) || (experience == requirement(call, level) && mustBePaidFor(call, level + 1));
}

/// Adds experience level by level. A level that must be paid for stops it with a full bar; what is left over is lost,
/// as is anything gained at the top level.
Value gainExperience(const Call& call, int level, double experience, double gained) {
    while (level < maxLevel(call) && gained > 0) {
        const double needed = requirement(call, level);
        if (experience + gained < needed) {
            experience += gained;
            break;
        }
        if (mustBePaidFor(call, level + 1)) {
            experience = needed;
            break;
        }
        gained -= needed - experience;
        experience = 0;
        ++level;
    }
    if (level >= maxLevel(call))
        experience = 0;
    return {{"level", level}, {"experience", experience}};
}

Value fishingRecord(const Call& call) {
    const Value record = call.player.record("FishingLevel", ownKey(call));
    return record ? record : Value{{"level", 1}, {"experience", 0}};
}

/// The server decides what a fishing experience item gives; a full or topped-out level takes none.
Value useExperienceItem(Call& call) {
    const Value record = fishingRecord(call);
    const int level = record["level"].integer(1);
    const double experience = record["experience"].number();
    require(level < maxLevel(call), "fishing_level_maxed");
    require(!isLocked(call, level, experience), "fishing_level_locked");
    const double count = requestedCount(call, "item_count");
    const Value item = consumeItems(call, {"FishingXP"}, count);
    call.player.set("FishingLevel", ownKey(call),
                    gainExperience(call, level, experience, item["value"].number() * count));
    return {{"item_id", item["id"]}, {"item_count", count}};
}

/// Opens the next level once its experience is full, for the level's costs.
Value unlockLevel(Call& call) {
    const Value record = fishingRecord(call);
    const int level = record["level"].integer(1);
    require(level < maxLevel(call) && isLocked(call, level, record["experience"].number()), "fishing_level_not_full");
    require(call.integer("level") == level + 1, "fishing_level_not_full");
    charge(call, call.row("FishingLevelDef", "id", level + 1)["unlock_costs"]);
    call.player.set("FishingLevel", ownKey(call), {{"level", level + 1}, {"experience", 0}});
    return Value::map();
}

bool isOpen(const Call& call, const Value& location) {
    if (location["entry_cost"].empty() && location["duration"].number() == 0)
        return true;
    const Value state = call.player.record("fishing_location_state", location["id"].text());
    const double since = state["unlock_timestamp"].number();
    const double lasts = state["duration"].number();
    return since > 0 && (lasts == 0 || call.now < since + lasts);
}

/// The status of a story quest's record once the quest is done.
constexpr int kQuestCompleted = 2;

/// One of a place's requirements: a story quest done, or a building built to a level.
bool requirementMet(Call& call, const std::string& uid, int needed) {
    if (const Value quest = call.findRow("Quest", "uid", uid))
        return call.player.record("empire_quest", quest["id"].text())["status"].integer() == kQuestCompleted;
    return highestBuiltLevel(call, uid) >= needed;
}

/// Opens a place whose requirements the player meets, for its entry cost, for the place's duration.
Value unlockLocation(Call& call) {
    const Value location = call.row("FishingLocationDef", "id", call.integer("location_id"));
    for (const auto& [uid, needed] : location["unlock_requirements"].fields())
        require(requirementMet(call, uid, needed.integer()), "fishing_location_needs");
    require(!isOpen(call, location), "fishing_location_already_open");
    charge(call, location["entry_cost"]);
    call.player.set("fishing_location_state", location["id"].text(),
                    {{"unlock_timestamp", call.now}, {"duration", location["duration"].number()}});
    return Value::map();
}

/// The dig site that the new player's other map summoned stands on open land near the city, where the map shows it.
std::optional<Place> layDigSite(Call& call) {
    const Value object = call.findRow("WorldMapObjects", "uid", Value(kDigSiteUid));
    const std::optional<Place> city = cityPlace(call);
    if (!object || !city)
        return std::nullopt;
    const Point wanted{pointOf(*city).x + kDigSiteOffset.x, pointOf(*city).y + kDigSiteOffset.y};
    std::optional<Place> site;
    for (int ring = 0; ring <= 3 && !site; ++ring) {
        for (int y = wanted.y - ring; y <= wanted.y + ring && !site; ++y) {
            for (int x = wanted.x - ring; x <= wanted.x + ring && !site; ++x) {
                const std::optional<Place> place = placeAt(city->province, {x, y});
                if (distance({x, y}, wanted) == ring && place && isFreeForCity(call.kingdom, *place))
                    site = place;
            }
        }
    }
    if (!site)
        return std::nullopt;
    call.kingdom.set("tile", tileKey(*site),
                     {{"province_id", site->province},
                      {"chunk_id", site->chunk},
                      {"tile_id", site->tile},
                      {"overlay", static_cast<int>(Overlay::DigSite)},
                      {"object_id", object["id"]},
                      {"visible", true},
                      {"last_updated", call.now}});
    return site;
}

/// A new player fishes at the free pond from the start, has an hour at the lake, and holds a treasure map and pieces
/// of another.
void giveFishingAndMaps(Call& call) {
    if (call.player.isBot())
        return;
    if (!call.content.sheet("FishingLevelDef").empty()) {
        call.player.set("FishingLevel", ownKey(call), {{"level", 1}, {"experience", 0}});
        for (const Value& location : call.content.sheet("FishingLocationDef").items()) {
            if (location["duration"].number() > 0)
                call.player.set("fishing_location_state", location["id"].text(),
                                {{"unlock_timestamp", call.now}, {"duration", location["duration"]}});
        }
        call.player.set("GameFeatureCohort", "Global",
                        {{"FishingMinigame", call.now}, {"FishingMiniGameFeature", call.now}});
    }
    const Value map = call.content.sheet("TreasureMapItem").at(0);
    const Value piece = call.content.sheet("TreasureMapPiece").at(0);
    if (!map || !piece)
        return;
    call.player.set("EmpireTreasureMap", "1", {{"type", 2}, {"item_id", map["id"]}, {"item_count", 1}});
    call.player.set("EmpireTreasureMap", "2", {{"type", 1}, {"item_id", piece["id"]}, {"item_count", 3}});
}

/// Once the city has its place, the dig site that the player's other map summoned stands near it, and its journal says
/// where.
void summonDigSite(Call& call) {
    const Value map = call.content.sheet("TreasureMapItem").at(0);
    if (call.player.isBot() || !map)
        return;
    const Value journal = call.player.record("EmpireTreasureJournal", "1");
    if (journal.isPresent() &&
        call.kingdom
                .record("tile", tileKey({journal["province_id"].integer(), journal["chunk_id"].integer(),
                                         journal["tile_id"].integer()}))["overlay"]
                .integer() == static_cast<int>(Overlay::DigSite))
        return;
    const std::optional<Place> site = layDigSite(call);
    if (!site)
        return;
    call.player.set("EmpireTreasureJournal", "1",
                    {{"map_item_id", map["id"]},
                     {"is_alive", true},
                     {"province_id", site->province},
                     {"chunk_id", site->chunk},
                     {"tile_id", site->tile}});
}

} // namespace

void addFishingRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveFishingAndMaps);
    rules.onSettle.push_back(summonDigSite);
    rules.actions["fishing_inventory/use_fishing_xp_item"] = useExperienceItem;
    rules.actions["fishing/unlock_level"] = unlockLevel;
    rules.actions["fishing/unlock_location"] = unlockLocation;
}

} // namespace veldrane::sandbox
