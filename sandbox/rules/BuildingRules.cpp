#include "sandbox/rules/BuildingRules.h"

#include "base/FunctionRef.h"
#include "base/Numbers.h"
#include "base/Sort.h"
#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityJobs.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/ResearchRules.h"
#include "sandbox/rules/SpeedupTiers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace veldrane::sandbox {
namespace {

constexpr double kRefundShare = 0.5;
/// The client's clock may be a little ahead.
constexpr double kClockTolerance = 2;
constexpr int kMaxLevelsAtOnce = 100;
constexpr int kHighestLevel = 1'000'000;
/// How an opened extra plot is filed, as the client reads it.
constexpr int kRegularPlot = 0;
constexpr int kSpecialPlot = 1;

constexpr std::pair<int, std::string_view> kStartingBuildings[] = {
    {1, "building_u_stronghold"},  {2, "building_u_wall"},           {4, "building_u_cemetery"},
    {21, "building_c_rural_farm"}, {22, "building_c_rural_logcamp"}, {23, "building_c_rural_quarry"},
    {32, "building_u_bestiary"},
};
constexpr int kFirstFarmSlot = 21;
constexpr const char* kFirstFarmTag = "first_farm";
constexpr std::string_view kFeatures[] = {
    "ExpectClient",    "NewBuildingPlot2Feature", "ItemConvertFeature",      "DragonDenUnlockFeature",
    "DeepLinkFeature", "CityInvasionFeature",     "WatchtowerUnlockFeature", "SwapHeroActiveGarrisonFeature"};

enum class Payment { Wait, BuyTime, BuyEverything };

std::string keyOf(int slot) {
    return kCityKey + "." + std::to_string(slot);
}

/// The level that a building's record holds, within bounds that no sheet reaches, so that a level one higher or
/// lower is still a number.
int builtLevel(const Value& building) {
    return std::clamp(building["level"].integer(), 0, kHighestLevel);
}

bool stands(const Value& building) {
    return building["building_id"].integer() > 0;
}

Value kindOf(const Call& call, const Value& building) {
    return call.row("Building", "id", building["building_id"]);
}

Value levelOf(const Value& kind, int level) {
    const Value entry = kind["levels"].at(static_cast<std::size_t>(level) - 1);
    require(entry.isPresent(), "building_error_top_level");
    return entry;
}

Value idleBuilding(const Call& call, int slot) {
    const Value building = call.player.record("building", keyOf(slot));
    require(stands(building), "building_error_empty_slot");
    require(!building["action"], "building_error_busy");
    return building;
}

Value busyBuilding(const Call& call, int slot) {
    const Value building = call.player.record("building", keyOf(slot));
    require(building["ends"].truthy(), "building_error_no_work");
    return building;
}

std::vector<Value> buildingsWhere(const Call& call, FunctionRef<bool(const Value&)> matches) {
    std::vector<Value> buildings;
    for (const auto& [key, building] : call.player.records("building").fields()) {
        if (matches(building))
            buildings.push_back(building);
    }
    return buildings;
}

/// The buildings of that kind that stand, leaving out one still in its first construction.
std::vector<Value> finishedOf(const Call& call, const Value& id) {
    return buildingsWhere(
        call, [&](const Value& building) { return building["building_id"] == id && building["action"] != "build"; });
}

/// Absent when none has been finished.
Value highestOf(const Call& call, const std::string& uid) {
    const std::vector<Value> finished = finishedOf(call, call.row("Building", "uid", uid)["id"]);
    const auto highest = std::ranges::max_element(finished, {}, [](const Value& one) { return builtLevel(one); });
    return highest == finished.end() ? Value() : *highest;
}

/// Whether a level's requirement names an item, which the work uses up, rather than a building to reach first.
bool namesItem(const Call& call, std::string_view uid) {
    return call.findRow("FavorItem", "uid", uid).isPresent();
}

/// A level may ask for a study, which no work on buildings raises: it must be complete already.
bool requireStudy(const Call& call, std::string_view uid, int needed) {
    const Value research = call.findRow("Research", "uid", uid);
    if (!research.isPresent())
        return false;
    require(completedResearchLevel(call, research["id"].integer()) >= needed, "building_error_research");
    return true;
}

/// Whether a level's requirement names a currency other than a resource cost: the player must hold that much of it,
/// and the work spends none of it.
bool requireCurrency(Call& call, std::string_view uid, double needed) {
    if (!call.findRow("Currency", "uid", uid).isPresent())
        return false;
    require(balanceOf(call, std::string(uid)) >= needed, "building_error_requirements");
    return true;
}

/// A level's item costs, after the bonuses that lower them, with the items that its requirements name: the work
/// uses up both.
Value itemsUsedBy(const Call& call, const Value& kind, int level) {
    const Value entry = levelOf(kind, level);
    Value items = Value::map();
    for (const auto& [uid, needed] : entry["requirements"].fields())
        items.set(uid, needed.number());
    for (const auto& [uid, count] : entry["item_cost"].fields()) {
        const BonusParams params{{"type", kind["uid"]}, {"level", level}, {"resource", uid}, {"currency_tier", 0}};
        const ExtraBonuses extras{{"deduct_" + std::string(uid), NamedBonusFormula::kDeduction}};
        const double cost =
            BonusCalculator::RoundUp(applyBonuses(call, count.number(), "building_item_cost", params, extras));
        items.set(uid, items[uid].number() + cost);
    }
    return items;
}

/// Takes the items that a level asks for. Paying for everything buys those that the player lacks, and the premium
/// price of them is returned; otherwise the work is refused when the player holds fewer.
double useRequiredItems(Call& call, const Value& requirements, Payment payment = Payment::Wait) {
    double price = 0;
    for (const auto& [uid, needed] : requirements.fields()) {
        const Value item = call.findRow("FavorItem", "uid", uid);
        if (!item.isPresent())
            continue;
        const double held = std::min(itemCount(call, uid), needed.number());
        if (payment == Payment::BuyEverything)
            price += itemPrice(call, item) * (needed.number() - held);
        else
            require(held >= needed.number(), "building_error_requirements");
        if (held > 0)
            takeItems(call, uid, held);
    }
    return price;
}

void requireRoomInQueue(const Call& call) {
    const auto busy = buildingsWhere(call, [](const Value& building) { return building["ends"].truthy(); });
    require(std::ssize(busy) < std::max(1.0, bonusValue(call, "building_queue")), "building_error_queue_full");
}

void requireOpenSlot(const Call& call, const Value& slot, const Value& kind) {
    require(slot["location"] == kind["location"], "building_error_wrong_slot");
    const bool isLockedPlot = slot["is_extra"] && !call.player.record("ExtraBuildingSlot", keyOf(slot["id"].integer()));
    const Value gate = slot["unlock_feature"];
    require(!isLockedPlot && (!gate || call.player.record("GameFeatureCohort", "Global")[gate.text()]),
            "building_error_locked_slot");
}

Value withCostBonuses(const Call& call, const Value& kind, int level, const Value& costs) {
    Value adjusted = Value::map();
    for (const auto& [uid, cost] : costs.fields()) {
        const Value currency = call.row("Currency", "uid", uid);
        const BonusParams params{{"type", kind["uid"]},
                                 {"level", level},
                                 {"resource", currency["internal_name"]},
                                 {"currency_tier", currency["tier"]}};
        const ExtraBonuses extras{{"deduct_cur_" + uid, NamedBonusFormula::kDeduction}};
        adjusted.set(uid, BonusCalculator::RoundUp(applyBonuses(call, cost.number(), "building_cost", params, extras)));
    }
    return adjusted;
}

Value costsOf(const Call& call, const Value& kind, int level) {
    return withCostBonuses(call, kind, level, levelOf(kind, level)["costs"]);
}

double withTimeBonuses(const Call& call, const Value& kind, int level, double time, const ExtraBonuses& extras = {}) {
    const BonusParams params{{"type", kind["uid"]}, {"level", level}, {"speedup_tier", ""}};
    return BonusCalculator::RoundUp(applyBonuses(call, time, "build_time", params, extras, "speedup_tier"));
}

double timeOf(const Call& call, const Value& kind, int level) {
    return withTimeBonuses(call, kind, level, levelOf(kind, level)["build_time"].number(),
                           {{"flat_time_reduction_construction", NamedBonusFormula::kDeduction},
                            {"construction_speed", NamedBonusFormula::kMultiplicative}});
}

void begin(Call& call, Value building, std::string_view action, double seconds) {
    building.set("action", action);
    building.set("starts", call.now);
    building.set("ends", call.now + seconds);
    building.set("completed_action", {});
    CityJobs::begin(call, building);
}

void stop(Value building, bool emptiesSlot) {
    for (const Key field : {"action"_k, "starts"_k, "ends"_k})
        building.set(field, {});
    CityJobs::end(building);
    if (emptiesSlot) {
        building.set("building_id", 0);
        building.set("level", 0);
    }
}

/// What a damaged building becomes when it is repaired: the first kind and level that its level names.
std::optional<std::pair<Value, int>> repairedInto(const Call& call, const Value& kind, int level) {
    const Value entry = level > 0 ? kind["levels"].at(static_cast<std::size_t>(level) - 1) : Value();
    for (const auto& [uid, rewardLevel] : entry["repair_building_reward"].fields()) {
        const Value reward = call.findRow("Building", "uid", std::string(uid));
        if (!reward.isPresent() || rewardLevel.integer() < 1)
            return std::nullopt;
        return std::pair(reward, rewardLevel.integer());
    }
    return std::nullopt;
}

void finish(const Call& call, Value building) {
    const Value action = building["action"];
    // Work on a kind that the content lacks still ends, so that it holds up no other.
    const Value kind = call.findRow("Building", "id", building["building_id"]);
    if (action == "upgrade" && kind["needs_repair"].truthy()) {
        if (const auto repaired = repairedInto(call, kind, builtLevel(building))) {
            building.set("building_id", repaired->first["id"]);
            building.set("level", repaired->second);
        }
    } else if (action == "upgrade") {
        building.set("level", builtLevel(building) + 1);
    }
    building.set("completed_action", action);
    stop(building, action == "destroy");
}

void finishDueWork(Call& call) {
    for (const Value& due :
         buildingsWhere(call, [&](const Value& one) { return one["ends"] && one["ends"].number() <= call.now; }))
        finish(call, due);
}

double freeTime(const Call& call) {
    return call.content.sheet("BuildingSheetConstants")["FREE_BUILD_TIME"].number() +
           bonusValue(call, "instant_construction_speedup");
}

/// The premium price of finishing that work at once and of the resources that it lacks, worked out as the client does
/// it, so that the client's offer only says that the player agreed to pay. An offer below it is refused: the client's
/// idea of the price is out of date.
void chargePremiumPrice(Call& call, double seconds, std::string_view tier, const Value& missing,
                        double missingItemsPrice) {
    double price = missingItemsPrice + (seconds <= freeTime(call) ? 1 : coveringPrice(call, "SpeedUp", seconds, tier));
    for (const auto& [uid, amount] : missing.fields())
        price +=
            coveringPrice(call, call.row("Currency", "uid", std::string(uid))["favor_type"].text(), amount.number());
    require(price > 0 && call.json("favor_costs_json")["cur_favor"].number() >= price, "building_error_no_price");
    charge(call, {{"cur_favor", price}});
}

/// Refuses the call unless the city meets what the kind's level asks for: the buildings, studies and currencies that
/// it names. The items that it names are used up by the work, which checks them.
void requireLevelMet(Call& call, const Value& kind, int level) {
    const Value requirements = levelOf(kind, level)["requirements"];
    for (const auto& [uid, needed] : requirements.fields()) {
        if (!namesItem(call, uid) && !requireCurrency(call, uid, needed.number()) &&
            !requireStudy(call, uid, needed.integer()))
            require(builtLevel(highestOf(call, uid)) >= needed.integer(), "building_error_requirements");
    }
}

void work(Call& call, const Value& building, std::string_view action, int level, Payment payment) {
    const Value kind = kindOf(call, building);
    requireLevelMet(call, kind, level);

    Value costs = costsOf(call, kind, level);
    Value missing = Value::map();
    if (payment == Payment::BuyEverything) {
        for (const auto& [uid, cost] : costs.fields()) {
            const double owned = balanceOf(call, std::string(uid));
            if (cost.number() > owned)
                missing.set(uid, cost.number() - owned);
            costs.set(uid, std::min(cost.number(), owned));
        }
    } else {
        requireRoomInQueue(call);
    }
    const double missingItemsPrice = useRequiredItems(call, itemsUsedBy(call, kind, level), payment);
    charge(call, costs);

    const double seconds = timeOf(call, kind, level);
    begin(call, building, action, seconds);
    if (payment != Payment::Wait) {
        const SpeedupTiers tiers = levelTiers(call, levelOf(kind, level));
        chargePremiumPrice(call, seconds, tiers.empty() ? "" : tiers.front(), missing, missingItemsPrice);
        finish(call, building);
    }
}

Payment offeredPayment(const Call& call) {
    return call.params["favor_costs_json"] && !call.json("favor_costs_json").empty() ? Payment::BuyTime : Payment::Wait;
}

Value place(Call& call, int slot, const Value& kind) {
    requireOpenSlot(call, call.row("BuildingSlot", "id", slot), kind);
    require(!stands(call.player.record("building", keyOf(slot))), "building_error_taken_slot");
    const int limit = levelOf(kind, 1)["limit"].integer();
    const auto alike = buildingsWhere(call, [&](const Value& one) { return one["building_id"] == kind["id"]; });
    require(limit == 0 || std::ssize(alike) < limit, "building_error_limit");
    return call.player.set("building", keyOf(slot), {{"building_id", kind["id"]}, {"level", 1}, {"unlock_time", 0}});
}

Value build(Call& call, Payment payment) {
    Value building = place(call, call.integer("slot_id"), call.row("Building", "id", call.integer("building_id")));
    building.set("tile_id", call.params["tile_id"].optionalNumber());
    work(call, building, "build", 1, payment);
    ProfileStats::countBuildingBuilt(call.kingdom, call.player.id());
    return {};
}

/// A damaged kind is repaired at the level it stands at, into the kind that its level names, which the city must
/// have room for.
void requireRepairable(const Call& call, const Value& kind, int level) {
    const auto repaired = repairedInto(call, kind, level);
    require(repaired.has_value(), "building_error_not_repairable");
    const Value& into = repaired->first;
    const int limit = levelOf(into, repaired->second)["limit"].integer();
    const auto alike = buildingsWhere(call, [&](const Value& one) { return one["building_id"] == into["id"]; });
    require(limit == 0 || std::ssize(alike) < limit, "building_error_limit");
}

Value upgrade(Call& call, Payment payment) {
    const Value building = idleBuilding(call, call.integer("slot_id"));
    const Value kind = kindOf(call, building);
    if (kind["needs_repair"].truthy()) {
        requireRepairable(call, kind, builtLevel(building));
        work(call, building, "upgrade", builtLevel(building), payment);
        return {};
    }
    work(call, building, "upgrade", builtLevel(building) + 1, payment);
    return {};
}

Value destroy(Call& call) {
    const Value building = idleBuilding(call, call.integer("slot_id"));
    const Value kind = kindOf(call, building);
    require(kind["destroyable"].truthy(), "building_error_fixed");
    requireRoomInQueue(call);
    begin(call, building, "destroy", timeOf(call, kind, builtLevel(building)) / 2);
    return {};
}

Value cancel(Call& call) {
    const Value building = busyBuilding(call, call.integer("slot_id"));
    const Value action = building["action"];
    if (action != "destroy") {
        const Value kind = kindOf(call, building);
        // A repair is paid at the level that the building stands at.
        const bool raises = action == "upgrade" && !kind["needs_repair"].truthy();
        Value refund = costsOf(call, kind, builtLevel(building) + raises);
        for (const auto& [uid, cost] : refund.fields())
            refund.set(uid, std::floor(cost.number() * kRefundShare));
        credit(call, refund);
    }
    stop(building, action == "build");
    Alliances::settleOwnHelps(call);
    return {};
}

Value finishForFree(Call& call) {
    const Value building = busyBuilding(call, call.integer("city_slot"));
    require(building["ends"].number() - call.now <= freeTime(call) + kClockTolerance, "building_error_not_free");
    finish(call, building);
    Alliances::settleOwnHelps(call);
    return {};
}

/// Raises a building, and first those that its new level needs. Returns the seconds that all of it would have taken.
double raise(Call& call, Value building, int target, int& levelsLeft) {
    require(stands(building), "building_error_requirements");
    require(!building["action"], "building_error_busy");
    const Value kind = kindOf(call, building);
    const int current = builtLevel(building);
    if (current >= target)
        return 0;
    levelsLeft -= target - current;
    require(levelsLeft >= 0, "building_error_requirements");
    // First, so that a building that needs this one in turn finds it raised.
    building.set("level", target);
    building.set("completed_action", "upgrade");

    Value costs = Value::map();
    double ownTime = 0;
    double othersTime = 0;
    for (int level = current + 1; level <= target; ++level) {
        const Value entry = levelOf(kind, level);
        for (const auto& [uid, cost] : entry["costs"].fields())
            costs.set(uid, costs[uid].number() + cost.number());
        ownTime += entry["build_time"].number();
    }
    for (int level = current + 1; level <= target; ++level)
        useRequiredItems(call, itemsUsedBy(call, kind, level));
    for (const auto& [uid, needed] : levelOf(kind, target)["requirements"].fields()) {
        if (!namesItem(call, uid) && !requireCurrency(call, uid, needed.number()) &&
            !requireStudy(call, uid, needed.integer()))
            othersTime += raise(call, highestOf(call, uid), needed.integer(), levelsLeft);
    }
    charge(call, withCostBonuses(call, kind, current, costs));
    return othersTime + withTimeBonuses(call, kind, current, ownTime);
}

Value upgradeLevels(Call& call) {
    const Value building = idleBuilding(call, call.integer("slot_id"));
    const int target = call.integer("level");
    require(target > builtLevel(building), "Malformed level param");
    int levelsLeft = kMaxLevelsAtOnce;
    double seconds = raise(call, building, target, levelsLeft);
    for (const auto& [id, count] : call.json("speedups_json").fields()) {
        const Value item = call.row("FavorItem", "id", Value(id).integer());
        require(item["type"] == "SpeedUp" || item["type"] == "EmpireConstructionSpeedup", "building_error_items");
        require(count.integer() > 0, "building_error_items");
        takeItems(call, item["uid"].text(), count.integer());
        seconds -= item["value"].number() * count.integer();
    }
    require(seconds <= 0, "building_error_items");
    return {};
}

Value grantFromSlot(Call& call) {
    const Value slot = call.row("BuildingSlot", "id", call.integer("slot_id"));
    require(slot["free_grant"].truthy(), "building_error_locked_slot");
    place(call, slot["id"].integer(), call.row("Building", "uid", slot["auto_build_uid"]));
    return {};
}

/// An obstacle goes once the city has the buildings that its level asks for, and it takes what clearing it costs.
Value clearObstacle(Call& call) {
    Value building = idleBuilding(call, call.integer("slot"));
    const Value kind = kindOf(call, building);
    require(kind["city_object_type"] == "obstacle", "building_error_fixed");
    const Value entry = levelOf(kind, std::max(builtLevel(building), 1));
    for (const auto& [uid, level] : entry["clear_requirements"].fields())
        require(highestBuiltLevel(call, uid) >= level.integer(), "building_error_requirements");
    charge(call, entry["clear_costs"]);
    building.set("building_id", 0);
    building.set("level", 0);
    return {};
}

Value moveToTile(Call& call) {
    Value building = idleBuilding(call, call.integer("slot_id"));
    require(!kindOf(call, building)["immovable"], "building_error_fixed");
    building.set("tile_id", Value(call.text("tile_id")).number());
    return {};
}

/// A plot that waits for buildings of its own is a special one, which the count of regular plots leaves out.
int plotType(const Value& slot) {
    const Value needs = slot["unlockable_requirements"];
    return needs.isTable() && !needs.empty() ? kSpecialPlot : kRegularPlot;
}

Value unlockPlot(Call& call) {
    const Value slot = call.row("BuildingSlot", "id", call.integer("slot_id"));
    const std::string key = keyOf(slot["id"].integer());
    require(slot["is_extra"] && !call.player.record("ExtraBuildingSlot", key), "building_error_wrong_slot");
    // Some plots open only once a building of the city stands at a level.
    for (const auto& [uid, level] : slot["unlockable_requirements"].fields())
        require(highestBuiltLevel(call, uid) >= level.integer(), "building_error_requirements");
    const std::optional<Value> price = nextPlotPrice(call, slot);
    require(price.has_value(), "building_error_locked_slot");
    for (const auto& [uid, count] : price->fields())
        require(itemCount(call, uid) >= count.number(), "userinventorycontroller_not_enough_items");
    call.player.set("ExtraBuildingSlot", key, {{"type", plotType(slot)}});
    for (const auto& [uid, count] : price->fields())
        takeItems(call, uid, count.number());
    return {};
}

/// A player's city stands the content's gift building, where the secret gift and the kingdom's gift are collected, the
/// beast den, the hero hall, the hero garrison, the portal to the player's other city and a ruin to repair, each on
/// the plot that builds it; the portal lets its player use it. Bots collect no gifts, keep no beasts or heroes beyond
/// their first, have no second city and repair nothing.
void placePlayersBuildings(Call& call) {
    if (call.player.isBot())
        return;
    const Value den("building_u_dragon_den");
    const Value portal("building_u_portal");
    for (const Value& uid :
         {call.content.sheet("CitySheetConstants")["GIFT_BUILDING"], den, Value("building_u_hero_hall"),
          Value("building_u_hero_garrison"), portal, Value("building_u_ruined_watchpost")}) {
        if (!uid.isText() || !call.findRow("Building", "uid", uid))
            continue;
        for (const Value& slot : call.content.sheet("BuildingSlot").items()) {
            if (slot["auto_build_uid"] != uid)
                continue;
            place(call, slot["id"].integer(), call.row("Building", "uid", uid));
            // The den stands open from the city's start, and the city draws its beast in it.
            if (uid == den)
                call.player.set("building", keyOf(slot["id"].integer()), {{"unlock_time", call.now - 1}});
            if (uid == portal)
                call.player.set("user", std::to_string(call.player.id()), {{"portal_access", true}});
            break;
        }
    }
}

void placeFirstBuildings(Call& call) {
    // The server also runs on content that has no game in it.
    if (call.content.sheet("Building").empty())
        return;
    for (const std::string_view feature : kFeatures)
        call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    for (const auto& [slot, uid] : kStartingBuildings)
        place(call, slot, call.row("Building", "uid", uid));
    // The lessons and the go-to find the first farm by its tag, whichever farm stands higher later.
    call.player.set("building", keyOf(kFirstFarmSlot), {{"tutorial_tag", kFirstFarmTag}});
    placePlayersBuildings(call);
    call.player.set("FreeformBuildingSlotIndex", kCityKey, {{"client_slot_start", 1000}});
}

} // namespace

namespace {

/// How many regular plots a city may open beyond its own in each location: the first of these features that is on
/// decides, and with none on there are none.
struct PlotAllowance {
    std::string_view feature;
    int urban;
    int rural;
};
constexpr PlotAllowance kPlotAllowances[] = {
    {"NewBuildingPlot7Feature", 7, 10}, {"NewBuildingPlot6Feature", 6, 8}, {"NewBuildingPlot5Feature", 5, 6},
    {"NewBuildingPlot4Feature", 4, 4},  {"NewBuildingPlot3Feature", 3, 3}, {"NewBuildingPlot2Feature", 2, 2},
    {"NewBuildingPlot1Feature", 1, 1},
};

int extraPlotsAllowed(const Call& call, const Value& location) {
    const Value features = call.player.record("GameFeatureCohort", "Global");
    for (const PlotAllowance& allowance : kPlotAllowances) {
        if (features[allowance.feature].truthy())
            return location == "urban" ? allowance.urban : location == "rural" ? allowance.rural : 0;
    }
    return 0;
}

/// The regular plots of that location that the player has opened, in any city.
int regularPlotsOpened(const Call& call, const Value& location) {
    int opened = 0;
    for (const auto& [key, plot] : call.player.records("ExtraBuildingSlot").fields()) {
        const std::vector<std::string> parts = strings::split(key, ".", strings::EmptyParts::Skip);
        if (parts.size() != 2 || plot["type"].integer() != kRegularPlot)
            continue;
        const Value slot = call.findRow("BuildingSlot", "id", Value(parts[1]).integer());
        opened += slot.isPresent() && slot["location"] == location;
    }
    return opened;
}

} // namespace

std::optional<Value> nextPlotPrice(const Call& call, const Value& slot) {
    if (const Value own = slot["unlock_requirements"]; own.isTable() && !own.empty())
        return own;
    const Value location = slot["location"];
    if (location != "urban" && location != "rural")
        return std::nullopt;
    const int opened = regularPlotsOpened(call, location);
    if (extraPlotsAllowed(call, location) <= opened)
        return std::nullopt;
    // "uid:count", the uid as the sheet writes it, perhaps with blanks around it.
    const std::string constant = "NEW_" + strings::upper(location.text()) + "_PLOT_" + std::to_string(opened + 1);
    const std::string text = call.content.sheet("UserSheetConstants")[constant].text();
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string uid(strings::trim(std::string_view(text).substr(0, colon)));
    const double count = parseNumber(std::string_view(text).substr(colon + 1)).value_or(0);
    if (uid.empty() || count == 0 || !namesItem(call, uid))
        return std::nullopt;
    Value price = Value::map();
    price.set(uid, count);
    return price;
}

bool hasUnlockablePlot(const Call& call, std::string_view location) {
    for (const Value& slot : call.content.sheet("BuildingSlot").items()) {
        if (!slot["is_extra"] || slot["location"] != Value(std::string(location)) ||
            call.player.record("ExtraBuildingSlot", keyOf(slot["id"].integer())))
            continue;
        const Value needs = slot["unlockable_requirements"];
        if (!needs.isTable() || needs.empty()) {
            if (nextPlotPrice(call, slot))
                return true;
            continue;
        }
        bool reached = true;
        for (const auto& [uid, level] : needs.fields())
            reached = reached && highestBuiltLevel(call, uid) >= level.integer();
        if (reached)
            return true;
    }
    return false;
}

int highestBuiltLevel(const Call& call, std::string_view uid) {
    const Value kind = call.findRow("Building", "uid", std::string(uid));
    if (!kind.isPresent())
        return 0;
    int highest = 0;
    for (const Value& building : finishedOf(call, kind["id"]))
        highest = std::max(highest, builtLevel(building));
    return highest;
}

namespace {

/// The most buildings of one kind that a bundle deals with, one pass each.
constexpr int kBundlePasses = 4;

/// The free plots of a location, in the order of the sheet.
std::vector<int> freePlotsOf(const Call& call, const Value& location) {
    std::vector<int> free;
    for (const Value& slot : call.content.sheet("BuildingSlot").items()) {
        const int id = slot["id"].integer();
        const bool isLockedPlot = slot["is_extra"] && !call.player.record("ExtraBuildingSlot", keyOf(id));
        const Value gate = slot["unlock_feature"];
        const bool isGated = gate && !call.player.record("GameFeatureCohort", "Global")[gate.text()];
        if (slot["location"] == location && !isLockedPlot && !isGated &&
            !stands(call.player.record("building", keyOf(id))))
            free.push_back(id);
    }
    return free;
}

std::vector<Value> standingOf(const Call& call, const Value& kind) {
    return buildingsWhere(call, [&](const Value& one) { return one["building_id"] == kind["id"] && stands(one); });
}

void raiseByBundle(const Value& kind, const Value& entry, const std::vector<Value>& buildings) {
    const int top = static_cast<int>(kind["levels"].size());
    const bool adds = entry["operation"] == "ADD";
    for (Value building : buildings) {
        const int level = builtLevel(building);
        const int end = std::max(level, std::min(top, entry["level"].integer() + (adds ? level : 0)));
        if (end > level) {
            building.set("level", end);
            building.set("completed_action", "upgrade");
        }
    }
}

void buildByBundle(Call& call, const Value& kind, const Value& entry) {
    const int level = std::min(static_cast<int>(kind["levels"].size()), entry["level"].integer());
    const std::vector<int> free = freePlotsOf(call, kind["location"]);
    if (level < 1 || free.empty())
        return;
    const int limit = levelOf(kind, level)["limit"].integer();
    if (limit > 0 && std::ssize(standingOf(call, kind)) >= limit)
        return;
    call.player.set("building", keyOf(free.back()),
                    {{"building_id", kind["id"]}, {"level", level}, {"unlock_time", 0}, {"completed_action", "build"}});
}

} // namespace

bool mayGrantBuildingBundle(const Call& call) {
    return buildingsWhere(call, [](const Value& building) { return building["ends"].truthy(); }).empty();
}

void grantBuildingBundle(Call& call, const Value& bundle) {
    std::vector<Value> entries;
    for (const Value& entry : bundle["levels"].items())
        entries.push_back(entry);
    stableSort(entries, [](const Value& a, const Value& b) { return a["priority"].number() < b["priority"].number(); });
    // A later pass tops a kind up to its own number, counted before any grant.
    std::map<std::string, std::size_t, std::less<>> before;
    for (int pass = 1; pass <= kBundlePasses; ++pass) {
        for (const Value& entry : entries) {
            const Value kind = call.findRow("Building", "uid", entry["grant_uid"]);
            if (entry["build_count"].integer() < pass || !kind.isPresent())
                continue;
            const std::vector<Value> buildings = standingOf(call, kind);
            const std::size_t standing = before.try_emplace(kind["uid"].text(), buildings.size()).first->second;
            if (pass == 1 && standing > 0)
                raiseByBundle(kind, entry, buildings);
            else if (standing < static_cast<std::size_t>(pass))
                buildByBundle(call, kind, entry);
        }
    }
}

int beginGiftedBuilding(Call& call, std::string_view uid, double seconds) {
    const Value kind = call.findRow("Building", "uid", std::string(uid));
    require(kind.isPresent(), "building_error_unknown");
    const std::vector<int> free = freePlotsOf(call, kind["location"]);
    require(!free.empty(), "building_error_taken_slot");
    const int limit = levelOf(kind, 1)["limit"].integer();
    require(limit == 0 || std::ssize(standingOf(call, kind)) < limit, "building_error_limit");
    requireRoomInQueue(call);
    const int slot = free.front();
    const Value building =
        call.player.set("building", keyOf(slot), {{"building_id", kind["id"]}, {"level", 1}, {"unlock_time", 0}});
    begin(call, building, "build", seconds);
    return slot;
}

void requireFreeBuilder(const Call& call) {
    requireRoomInQueue(call);
}

std::optional<int> freePlotFor(const Call& call, const Value& kind) {
    for (const Value& slot : call.content.sheet("BuildingSlot").items())
        if (slot["location"] == kind["location"] && !slot["is_extra"].truthy() &&
            !stands(call.player.record("building", keyOf(slot["id"].integer()))))
            return slot["id"].integer();
    return std::nullopt;
}

std::optional<double> upgradeTime(Call& call, int slot) {
    try {
        const Value building = idleBuilding(call, slot);
        const Value kind = kindOf(call, building);
        if (kind["needs_repair"].truthy())
            return std::nullopt;
        const int level = builtLevel(building) + 1;
        requireLevelMet(call, kind, level);
        requireRoomInQueue(call);
        return timeOf(call, kind, level);
    } catch (const Refusal&) {
        return std::nullopt;
    }
}

double freeFinishTime(const Call& call) {
    return freeTime(call);
}

bool isUnderConstruction(const Call& call, int slot) {
    const Value building = call.player.record("building", keyOf(slot));
    return stands(building) && building["action"] == "build" && building["ends"].truthy();
}

void speedUpBuilding(Call& call, int slot, double seconds) {
    Value building = busyBuilding(call, slot);
    for (const Key time : {"starts"_k, "ends"_k})
        building.set(time, building[time].number() - seconds);
    finishDueWork(call);
    Alliances::settleOwnHelps(call);
}

void swapBuildings(Call& call, int slot, int otherSlot) {
    const Value moved = deepCopy(idleBuilding(call, slot));
    const Value kind = kindOf(call, moved);
    require(!kind["immovable"], "building_error_fixed");
    requireOpenSlot(call, call.row("BuildingSlot", "id", otherSlot), kind);

    const bool isTaken = stands(call.player.record("building", keyOf(otherSlot)));
    const Value displaced = isTaken ? deepCopy(idleBuilding(call, otherSlot)) : Value();
    // The building in the way moves too, into the first one's slot.
    require(!isTaken || !kindOf(call, displaced)["immovable"], "building_error_fixed");
    for (const auto& [to, building] : {std::pair(otherSlot, moved), std::pair(slot, displaced)}) {
        call.player.set("building", keyOf(to),
                        {{"building_id", building["building_id"].integer()},
                         {"unlock_time", building["unlock_time"].number()},
                         {"level", builtLevel(building)},
                         {"completed_action", false}});
    }
}

void addBuildingRules(Rules& rules) {
    rules.onNewPlayer.push_back(placeFirstBuildings);
    rules.onTick.push_back(finishDueWork);
    rules.dueWork.push_back(
        [](const Call& call) { return earliestAfter(call.player.records("building"), "ends"_k, call.now); });
    rules.actions["city/build"] = [](Call& call) { return build(call, offeredPayment(call)); };
    rules.actions["city/build_now"] = [](Call& call) { return build(call, Payment::BuyEverything); };
    rules.actions["city/upgrade"] = [](Call& call) { return upgrade(call, offeredPayment(call)); };
    rules.actions["city/upgrade_now"] = [](Call& call) { return upgrade(call, Payment::BuyEverything); };
    rules.actions["city/upgrade_levels"] = upgradeLevels;
    rules.actions["city/destroy"] = destroy;
    rules.actions["city/cancel"] = cancel;
    rules.actions["city/building_move"] = moveToTile;
    rules.actions["city/clear_city_object"] = clearObstacle;
    rules.actions["city/grant_building_from_slot"] = grantFromSlot;
    // The tick before each action does the work.
    rules.actions["city/noop"] = [](Call&) { return Value(); };
    rules.actions["speedup_inventory/use_free_building_speedup"] = finishForFree;
    rules.actions["inventory/unlock_city_slot"] = unlockPlot;
}

} // namespace veldrane::sandbox
