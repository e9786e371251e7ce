/*
 * Runs the player's studies: the timed start, the instant purchases, the cancel, the bot's move
 * and the tick that ends due work, all hooked up in addResearchRules. Each study is one "research"
 * record under the research's id, and while "ends" is set its "level" is already the level being
 * studied, so levels are read through completedLevel. Timed studies end in finishDueResearch, on a
 * tick or after a speed-up, while the instant ways call complete directly. Every path that calls
 * complete must call refreshBonuses afterwards, because the empire's bonuses are rebuilt from
 * these records. Checks refuse by throwing, mostly through require.
 */
#include "sandbox/rules/ResearchRules.h"

#include "base/Strings.h"
#include "framework/core/math/MiniEval.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityBuildingQueue.h"
#include "sandbox/rules/CityJobs.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Requirements.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace veldrane::sandbox {
namespace {

constexpr double kRefundShare = 0.5;
// In seconds. A level that takes no longer than this adds a flat 1 to the price in researchNow,
// not the price of covering its time.
constexpr double kFreeResearchTime = 300;
/// The most levels that one instant plan completes, as the client's planner.
constexpr std::size_t kMaxPlanSteps = 150;
// Stored levels are clamped to this, so the "level + 1" of the callers stays far from overflowing
// an int.
constexpr int kHighestLevel = 1'000'000;
constexpr std::string_view kAcademyUid = "building_c_urban_academy";
constexpr std::string_view kResearchType = "research";
constexpr std::string_view kFeatures[] = {"InstantResearchFeature", "ResearchTreeLayoutFeature",
                                          "ResearchAwarenessFeature", "VIPNextResearchFeature"};
// The item types that a plan accepts for its time; other items are refused.
constexpr std::string_view kSpeedupTypes[] = {"SpeedUp", "EmpireResearchSpeedup"};

// Passes only a research of type 0 outside the alliance scope; an alliance's study is refused here
// as unknown, although requireMet can still read its level.
Value researchOf(const Call& call, int id) {
    const Value research = call.row("Research", "id", id);
    require(research["type"].integer() == 0 && research["scope"] != "alliance", "research_error_unknown");
    return research;
}

// Levels count from 1 and the list from 0, so level 3 is read at index 2. A level below 1 or
// without an entry is refused, so callers that must not throw check the range themselves.
Value levelOf(const Value& research, int level) {
    const Value entry = level >= 1 ? research["levels"].at(static_cast<std::size_t>(level) - 1) : Value();
    require(entry.isPresent(), "research_error_top_level");
    return entry;
}

Value recordOf(const Call& call, int id) {
    return call.player.record("research", std::to_string(id));
}

/// The level that the player has completed, less the one that runs.
int completedLevel(const Value& record) {
    // A record at level 5 with "ends" set gives 4; once "ends" is cleared the same record gives 5.
    const int level = std::clamp(record["level"].integer(), 0, kHighestLevel);
    return record["ends"].truthy() ? level - 1 : level;
}

// Goes by the field and not by the clock: a study whose time is up still counts as running here
// until finishDueResearch has completed it.
bool isRunning(const Value& record) {
    return record["ends"].truthy();
}

// A uid that the content does not know gives 0, the same as a research never begun.
int researchLevel(const Call& call, std::string_view uid) {
    const Value research = call.findRow("Research", "uid", std::string(uid));
    return research.isPresent() ? completedLevel(recordOf(call, research["id"].integer())) : 0;
}

/// The best quality of the player's finished gear of that recipe; 0 without any.
int bestGearQuality(const Call& call, const Value& recipe) {
    int best = 0;
    for (const auto& [slot, item] : call.player.records("craftitem").fields()) {
        if (item["craft_type"].integer() != 1 && item["item_id"] == recipe["id"])
            best = std::max(best, item["quality"].integer());
    }
    return best;
}

/// An alliance's study stands at the level that the player's alliance has reached; its members hold a copy of it.
int allianceResearchLevel(const Call& call, const Value& research) {
    int level = 0;
    for (const auto& [key, record] : call.player.records("AllianceResearch").fields())
        if (record["research_id"].integer() == research["id"].integer())
            level = std::max(level, Alliances::completedResearchLevel(record));
    return level;
}

/// Buildings, other researches (the alliance's at its own level), gear, crafting materials, heroes, bonuses and
/// skills; `levels` overrides the player's research levels while a plan is worked out.
void requireMet(const Call& call, const Value& entry, const std::map<std::string, int, std::less<>>& levels = {}) {
    // The first kind that knows the uid supplies the number, and planned levels come before the
    // player's records. In a plan that raises A from 0 to 2 and then studies B, which needs A at
    // 2, B passes although A's record still says 0. A uid of no known kind refuses the level; it
    // does not count as 0.
    for (const auto& [uid, needed] : entry["requirements"].fields()) {
        double have = 0;
        if (const auto planned = levels.find(uid); planned != levels.end())
            have = planned->second;
        else if (const Value research = call.findRow("Research", "uid", std::string(uid)); research.isPresent())
            have = research["scope"] == "alliance" ? allianceResearchLevel(call, research) : researchLevel(call, uid);
        else if (call.findRow("Building", "uid", std::string(uid)).isPresent())
            have = highestBuiltLevel(call, uid);
        else if (const Value recipe = call.findRow("CraftRecipe", "uid", std::string(uid)); recipe.isPresent())
            have = bestGearQuality(call, recipe);
        else if (const Value material = call.findRow("CraftResource", "uid", std::string(uid)); material.isPresent())
            have = craftStock(call, material["id"]);
        else if (const std::optional<double> held = heldForRequirement(call, uid))
            have = *held;
        else
            throw Refusal("research_error_requirements");
        require(have >= needed.number(), "research_error_requirements");
    }
}

// Turns a displayed name into a part of a bonus uid: " Military Arts " becomes "military_arts".
// Trimming comes first, so outer spaces do not turn into underscores.
std::string bonusPart(std::string_view name) {
    return strings::replaceAll(strings::lower(strings::trim(name)), " ", "_");
}

// The bonus names are put together at run time, so a search for the full uid will not find them.
// Category "Economy" and resource "food" give "economy_research_food_cost_reduction", for example.
ExtraBonuses costBonuses(const Value& research, const std::string& resource) {
    const std::string category = bonusPart(research["category"].text());
    return {{"research_resource_cost_reduction", NamedBonusFormula::kCappedReduction},
            {category + "_research_" + resource + "_cost_reduction", NamedBonusFormula::kMultiplicative},
            {"research_" + resource + "_flat_discount", NamedBonusFormula::kDeduction},
            {category + "_research_" + resource + "_flat_discount", NamedBonusFormula::kDeduction}};
}

/// The level's resource costs after the bonuses that the client applies too.
Value costsOf(const Call& call, const Value& research, int level) {
    Value costs = Value::map();
    for (const auto& [uid, amount] : levelOf(research, level)["costs"].fields()) {
        const Value currency = call.findRow("Currency", "uid", std::string(uid));
        // Only uids of the Currency table are costs here; others are left out and not refused.
        // Item costs have a field of their own and go through takeItemCosts.
        if (!currency.isPresent())
            continue;
        const std::string name = currency["internal_name"].text();
        const BonusParams params{{"category", research["category"]},
                                 {"type", research["uid"]},
                                 {"level", level},
                                 {"resource", name},
                                 {"currency_tier", currency["tier"]}};
        costs.set(uid, BonusCalculator::RoundUp(applyBonuses(call, amount.number(), "research_cost", params,
                                                             costBonuses(research, strings::lower(name)))));
    }
    return costs;
}

double timeOf(const Call& call, const Value& research, int level) {
    ExtraBonuses extras{{"flat_time_reduction_research", NamedBonusFormula::kDeduction}};
    const std::string expression = research["time_bonuses"].text();
    if (!expression.empty()) {
        // The expression names bonuses by uid, and each is replaced by the player's total before
        // the arithmetic.
        const auto factor = minieval(expression, [&](std::string_view uid) { return bonusValue(call, uid); });
        // The factor is handed on as a bonus of 1 / factor - 1: 0.8 becomes 0.25, and 1 becomes 0.
        // A missing, zero or negative factor is ignored, which also keeps the division away from
        // 0.
        if (factor && *factor > 0)
            extras.push_back({{}, NamedBonusFormula::kMultiplicative, 1 / *factor - 1});
    }
    const BonusParams params{
        {"category", research["category"]}, {"type", research["uid"]}, {"level", level}, {"speedup_tier", 1}};
    return BonusCalculator::RoundUp(
        applyBonuses(call, levelOf(research, level)["research_time"].number(), "research_time", params, extras));
}

void takeItemCosts(Call& call, const Value& entry) {
    for (const auto& [uid, count] : entry["item_cost"].fields())
        takeItems(call, uid, count.number());
}

// Unlike isRunning this looks at the clock too, so a study that is due but not yet completed no
// longer takes a place in the queue.
int runningCount(const Call& call) {
    int running = 0;
    for (const auto& [key, record] : call.player.records("research").fields())
        running += isRunning(record) && record["ends"].number() > call.now;
    return running;
}

void requireRoomInQueue(const Call& call) {
    // Without a bonus one running study fills the queue; a bonus of 1 makes room for two, and a
    // bonus of 5 still for two because of the upper bound.
    const double most = std::clamp(1 + bonusValue(call, "research_queue"), 1.0, 2.0);
    require(runningCount(call) < most, "research_error_queue_full");
}

/// The level ends: its power counts and the items that it rewards are the player's.
void complete(Call& call, Value record, const Value& research, int level) {
    // Read before any change, so a level without an entry is refused while the record is still as
    // it was. The record comes by value, but the sets below must reach the player's stored one, as
    // no caller writes it back.
    const Value entry = levelOf(research, level);
    record.set("level", level);
    // Clearing "ends" is what makes the new level count as completed; "start_time" and
    // "completion_time" are left as they are.
    for (const Key cleared : {"starts"_k, "ends"_k, "city"_k})
        record.set(cleared, false);
    CityJobs::end(record);
    // Set and not added up: the power of the new level replaces that of the level before.
    record.set("power", entry["power"].number());
    // Of the rewards on display only the items of the FavorItem table are handed out; entries of
    // other kinds are passed over.
    for (const auto& [uid, amount] : entry["display_rewards"].fields()) {
        if (call.findRow("FavorItem", "uid", std::string(uid)).isPresent() && amount.number() > 0)
            giveItems(call, uid, amount.number());
    }
}

/// The benefits of every completed level, as the client reads them among the empire's bonuses.
void refreshBonuses(Call& call) {
    // Summed afresh from all records, not adjusted by the level that just ended, so calling this
    // twice changes nothing. Two researches that give 5 and 3 of the same bonus make 8.
    Value totals = Value::map();
    for (const auto& [key, record] : call.player.records("research").fields()) {
        const Value research = call.findRow("Research", "id", Value(key).integer());
        const int level = completedLevel(record);
        // Only the entry of the level reached is read, so its benefit has to be the whole amount
        // at that level and not the step from the one before. levelOf would refuse at level 0;
        // here such a research simply adds nothing.
        const Value entry = level >= 1 ? research["levels"].at(static_cast<std::size_t>(level) - 1) : Value();
        for (const auto& [uid, value] : entry["benefit"].fields())
            totals.set(uid, totals[uid].number() + value.number());
    }
    if (deepEqual(totals, call.player.record("empirebonus", "1")))
        return;
    // Removed before it is set again, because setting writes only the named fields and a bonus
    // that is no longer granted would stay.
    call.player.remove("empirebonus", "1");
    if (!totals.empty())
        call.player.set("empirebonus", "1", totals);
}

void finishDueResearch(Call& call) {
    bool finished = false;
    for (const auto& [key, record] : call.player.records("research").fields()) {
        // A study that ends exactly now is due.
        if (!isRunning(record) || record["ends"].number() > call.now)
            continue;
        const Value research = call.findRow("Research", "id", Value(key).integer());
        // The level in the record is already the one that was studied, written by startResearch,
        // so nothing is added to it.
        if (research.isPresent())
            complete(call, record, research, record["level"].integer());
        finished = true;
    }
    // Once after the loop is enough, since the totals are built from all records together.
    if (finished)
        refreshBonuses(call);
}

// What startOf has checked and found, so that its callers need not look up the research, the next
// level or that level's entry again.
struct Start {
    int id = 0;
    Value research;
    int level = 0;
    Value entry;
};

/// Every way of studying in the city, started, bought or planned, asks for a finished academy.
void requireAcademy(Call& call) {
    require(highestBuiltLevel(call, kAcademyUid) > 0, "research_error_no_academy");
}

// Holds the checks that a timed start and an instant purchase share. It changes nothing, which
// lets studySomething use it to try out each research. Room in the queue is left to the callers,
// since researchNow needs none.
Start startOf(Call& call) {
    Start start;
    start.id = call.integer("research_id");
    start.research = researchOf(call, start.id);
    const Value record = recordOf(call, start.id);
    require(!isRunning(record), "research_error_busy");
    start.level = completedLevel(record) + 1;
    // The level may be left out, but if it is sent it must be the next one. With 4 completed only
    // 5 passes, so a repeated request for 5 is refused once 5 is done.
    if (call.params["level"].isPresent())
        require(call.integer("level") == start.level, "research_error_level");
    start.entry = levelOf(start.research, start.level);
    requireAcademy(call);
    requireMet(call, start.entry);
    return start;
}

Value startResearch(Call& call) {
    const Start start = startOf(call);
    // Both queue checks come before the charge, so a full queue is refused before anything is
    // paid.
    requireRoomInQueue(call);
    const int slot = call.params["building_slot_id"].isPresent() ? call.integer("building_slot_id") : 0;
    CityBuildingQueue::occupyAny(call, slot, kResearchType, CityBuildingQueue::researchKey(start.id),
                                 "research_error_queue_full");
    charge(call, costsOf(call, start.research, start.level));
    takeItemCosts(call, start.entry);
    const double seconds = timeOf(call, start.research, start.level);
    // The level is written as if reached, and the "ends" beside it marks it as still running; the
    // two must be stored together. The last two times repeat the first two, and remain after
    // completion.
    CityJobs::begin(call, call.player.set("research", std::to_string(start.id),
                                          {{"level", start.level},
                                           {"starts", call.now},
                                           {"ends", call.now + seconds},
                                           {"start_time", call.now},
                                           {"completion_time", call.now + seconds},
                                           {"city", kCityKey}}));
    return {};
}

/// Buys what is missing and the whole time at once, at the premium price that the client works out too.
Value researchNow(Call& call) {
    const Start start = startOf(call);
    Value costs = costsOf(call, start.research, start.level);
    double price = 0;
    for (const auto& [uid, cost] : costs.fields()) {
        const double owned = balanceOf(call, std::string(uid));
        // With a cost of 1000 and 600 owned, the price covers the missing 400 and the cost drops
        // to 600, so the charge below takes just what the player has.
        if (cost.number() > owned) {
            const Value currency = call.row("Currency", "uid", std::string(uid));
            price += coveringPrice(call, currency["favor_type"].text(), cost.number() - owned);
            costs.set(uid, owned);
        }
    }
    const double seconds = timeOf(call, start.research, start.level);
    price += seconds <= kFreeResearchTime ? 1 : coveringPrice(call, "SpeedUp", seconds);
    // The client's offer is only an upper limit: an offer below the price is refused, and with a
    // higher one the player still pays the price worked out here.
    require(call.json("favor_costs_json")["cur_favor"].number() >= price, "research_error_no_price");
    charge(call, costs);
    takeItemCosts(call, start.entry);
    charge(call, {{"cur_favor", price}});
    // Makes sure that there is a record for complete to write the level into, also for a research
    // never begun.
    Value record = call.player.set("research", std::to_string(start.id), {{"start_time", call.now}});
    complete(call, record, start.research, start.level);
    refreshBonuses(call);
    return {{"id", start.id}, {"level", start.level}};
}

Value cancelResearch(Call& call) {
    const int id = call.integer("research_id");
    Value record = recordOf(call, id);
    require(isRunning(record), "research_error_nothing_to_cancel");
    const Value research = call.row("Research", "id", id);
    const int level = record["level"].integer();
    Value refund = costsOf(call, research, level);
    // Each cost is halved and rounded down, so 75 gives back 37. Item costs are not among these
    // costs and are not returned.
    for (const auto& [uid, cost] : refund.fields())
        refund.set(uid, std::floor(cost.number() * kRefundShare));
    credit(call, refund);
    // Undoes the level written at the start: a running 5 goes back to 4. "ends" has to be cleared
    // along with it, or completedLevel would take off one more.
    record.set("level", level - 1);
    for (const Key cleared : {"starts"_k, "ends"_k, "city"_k, "start_time"_k, "completion_time"_k})
        record.set(cleared, false);
    CityJobs::end(record);
    Alliances::settleOwnHelps(call);
    return {};
}

/// Completes a run of levels of one tree at once: costs from stock, the time from the player's speed-ups.
Value completeInstantResearch(Call& call) {
    // Works in two passes: the first checks every step and adds up costs, items and seconds, and
    // only after it are things paid for and levels completed.
    const Value order = call.json("research_order_json");
    require(order.isList() && !order.empty() && order.table()->size() <= kMaxPlanSteps, "research_error_plan");
    requireAcademy(call);
    const Value first = call.row("Research", "uid", order.at(0)["uid"].text());
    // The levels reached so far within the plan, by research uid; the records do not change until
    // the last loop.
    std::map<std::string, int, std::less<>> levels;
    Value costs = Value::map();
    Value items = Value::map();
    double seconds = 0;
    std::vector<std::pair<Value, int>> steps;
    for (const Value& step : order.items()) {
        const Value research = call.row("Research", "uid", step["uid"].text());
        require(research["research_category"] == first["research_category"], "research_error_plan");
        require(!isRunning(recordOf(call, research["id"].integer())), "research_error_busy");
        const std::string uid = research["uid"].text();
        // For a research at 2 with steps to 3 and 4, the first step reads 2 from the record and
        // the second reads 3 from the plan. A skipped or repeated level is refused.
        const int current = levels.contains(uid) ? levels[uid] : researchLevel(call, uid);
        const int level = step["level"].integer();
        require(level == current + 1, "research_error_plan");
        const Value entry = levelOf(researchOf(call, research["id"].integer()), level);
        // Comes before the step's own level is noted, so a step cannot meet its own requirements.
        requireMet(call, entry, levels);
        levels[uid] = level;
        // Costs and times use the bonuses held before the plan, as refreshBonuses runs only at the
        // end: an early step does not make a later one cheaper.
        for (const auto& [currency, cost] : costsOf(call, research, level).fields())
            costs.set(currency, costs[currency].number() + cost.number());
        for (const auto& [item, count] : entry["item_cost"].fields())
            items.set(item, items[item].number() + count.number());
        seconds += timeOf(call, research, level);
        steps.emplace_back(research, level);
    }
    charge(call, costs);
    for (const auto& [uid, count] : items.fields())
        takeItems(call, uid, count.number());
    for (const auto& [id, count] : call.json("speedups_json").fields()) {
        const Value item = call.row("FavorItem", "id", Value(id).integer());
        require(std::ranges::find(kSpeedupTypes, item["type"].text()) != std::end(kSpeedupTypes),
                "research_error_items");
        require(count.integer() > 0, "research_error_items");
        takeItems(call, item["uid"].text(), count.integer());
        // Each item takes its value in seconds off the sum: a plan of 3600 seconds is covered by
        // four items of 900.
        seconds -= item["value"].number() * count.integer();
    }
    // The time must be covered in full, without the short-study exception of researchNow. Seconds
    // left over are not given back.
    require(seconds <= 0, "research_error_items");
    Value reached = Value::map();
    // In the order of the plan, so each level hands out its rewards and the highest level of a
    // research is written last.
    for (const auto& [research, level] : steps) {
        const std::string key = research["id"].text();
        complete(call, call.player.set("research", key, {{"start_time", call.now}}), research, level);
        reached.set(key, level);
    }
    refreshBonuses(call);
    return {{"levels", reached}};
}

/// The next level of a linear research, bought outright: the first rank that is not complete gains one level for the
/// currency that the level asks for and its costs, once the rest of what it asks for is met.
Value buyLinearResearchLevel(Call& call) {
    const Value linear = call.row("LinearResearch", "uid", call.text("linear_research_uid"));
    requireAcademy(call);
    for (const Value& rank : linear["levels"].items()) {
        const Value research = call.row("Research", "uid", rank["research_ref"].text());
        const int id = research["id"].integer();
        const Value record = recordOf(call, id);
        // A running rank refuses the purchase and is not passed over, so a later rank cannot be
        // bought ahead of it.
        require(!isRunning(record), "research_error_busy");
        const int level = completedLevel(record) + 1;
        // This rank has all its levels, so the next one is tried. Without the check levelOf would
        // refuse and the later ranks could never be reached.
        if (level > static_cast<int>(research["levels"].size()))
            continue;
        const Value entry = levelOf(research, level);
        // A currency among the level's requirements is its price here.
        Value needs = Value::map();
        // The requirements are split in two because requireMet has no branch for currencies: what
        // is a currency is paid, and the rest goes to requireMet as an entry of its own.
        Value price = Value::map();
        for (const auto& [uid, amount] : entry["requirements"].fields()) {
            const bool currency = call.findRow("Currency", "uid", std::string(uid)).isPresent() ||
                                  call.findRow("LegacyCurrency", "uid", std::string(uid)).isPresent();
            (currency ? price : needs).set(uid, amount);
        }
        requireMet(call, {{"requirements", needs}});
        charge(call, price);
        charge(call, costsOf(call, research, level));
        takeItemCosts(call, entry);
        complete(call, call.player.set("research", std::to_string(id), {{"start_time", call.now}}), research, level);
        refreshBonuses(call);
        // Returning inside the loop keeps one call to one level.
        return {{"id", id}, {"level", level}};
    }
    // Reached when no rank has a level left, or when there are no ranks.
    throw Refusal("research_error_top_level");
}

/// A bot without an academy builds one on a free plot, as a client would, and asks its alliance for help with it.
void buildAcademy(Call& call) {
    const Value kind = call.row("Building", "uid", std::string(kAcademyUid));
    const std::optional<int> slot = freePlotFor(call, kind);
    require(slot.has_value(), "building_error_taken_slot");
    // Goes through the same action that a request would name, with an empty offer of premium
    // currency.
    call.perform("city/build",
                 {{"slot_id", std::to_string(*slot)}, {"building_id", kind["id"].text()}, {"favor_costs_json", "{}"}});
    Alliances::askAllianceToHelp(call, Alliances::kBuildingHelp, *slot);
}

/// A bot studies one of the researches that it may begin now and pay for, as a client would, and asks its alliance
/// for help with it; a bot that has no academy yet builds one first.
void studySomething(Call& call, Dice& dice) {
    const Value academy = call.row("Building", "uid", std::string(kAcademyUid));
    // A record of an academy is enough here, whatever its level, so that the bot does not order a
    // second one. startOf still asks for a finished academy.
    bool hasAcademy = false;
    for (const auto& [key, building] : call.player.records("building").fields())
        hasAcademy = hasAcademy || building["building_id"] == academy["id"];
    if (!hasAcademy)
        return buildAcademy(call);
    std::vector<int> open;
    for (const Value& research : call.content.sheet("Research").items()) {
        if (research["type"].integer() != 0 || research["scope"] == "alliance")
            continue;
        // A trial call on the same player with only the research id as parameter. The checks made
        // with it only read, so trying every research leaves the player unchanged.
        Call asked{.player = call.player,
                   .kingdom = call.kingdom,
                   .content = call.content,
                   .now = call.now,
                   .params = {{"research_id", std::to_string(research["id"].integer())}},
                   .rules = call.rules};
        try {
            const Start start = startOf(asked);
            requireRoomInQueue(asked);
            // The bot leaves out levels that cost items, even if it holds them.
            bool affordable = start.entry["item_cost"].empty();
            for (const auto& [uid, cost] : costsOf(asked, start.research, start.level).fields())
                affordable = affordable && balanceOf(asked, std::string(uid)) >= cost.number();
            if (affordable)
                open.push_back(start.id);
        } catch (const Refusal&) {
            // Not one that the bot may begin now.
        }
    }
    // Also protects the draw below, whose range would otherwise run from 0 to -1.
    require(!open.empty(), "research_error_requirements");
    const int id = open[static_cast<std::size_t>(dice.integer(0, std::ssize(open) - 1))];
    call.perform("city/start_research", {{"research_id", std::to_string(id)}});
    Alliances::askAllianceToHelp(call, Alliances::kResearchHelp, id);
}

void openResearchFeatures(Call& call) {
    // Content without any research opens none of these features.
    if (call.content.sheet("Research").empty())
        return;
    // All features share the one "Global" record, each as a field that holds the time of opening.
    for (const std::string_view feature : kFeatures)
        call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
}

} // namespace

void speedUpResearch(Call& call, int researchId, double seconds) {
    Value record = recordOf(call, researchId);
    require(isRunning(record) && record["ends"].number() > call.now, "research_error_no_work");
    // All four times move back together, so the study keeps its length. With 600 seconds left and
    // 900 taken off, "ends" lies 300 in the past and finishDueResearch completes the study at
    // once.
    for (const Key time : {"starts"_k, "ends"_k, "start_time"_k, "completion_time"_k})
        record.set(time, record[time].number() - seconds);
    finishDueResearch(call);
    Alliances::settleOwnHelps(call);
}

bool isAnyResearchRunning(const Call& call) {
    return runningCount(call) > 0;
}

int completedResearchLevel(const Call& call, int researchId) {
    return completedLevel(recordOf(call, researchId));
}

void raiseResearchTo(Call& call, int researchId, int level) {
    const Value research = call.findRow("Research", "id", researchId);
    const int from = completedResearchLevel(call, researchId);
    // Returns quietly where the actions would refuse: for an unknown research, a level already
    // reached or a study that runs.
    if (!research.isPresent() || level <= from || isRunning(recordOf(call, researchId)))
        return;
    // The loop stops at the research's last level: a grant up to 20 on a research with 10 levels
    // ends at 10. Costs, requirements and the academy are not looked at.
    Value record = call.player.set("research", std::to_string(researchId), {{"start_time", call.now}});
    // Level by level, so that each level's rewards are the player's, as if researched.
    for (int next = from + 1; next <= std::min(level, static_cast<int>(research["levels"].size())); ++next)
        complete(call, record, research, next);
    refreshBonuses(call);
}

void addResearchRules(Rules& rules) {
    rules.onNewPlayer.push_back(openResearchFeatures);
    rules.onTick.push_back(finishDueResearch);
    // Reports the nearest "ends" after now, the next moment at which finishDueResearch will have
    // something to complete.
    rules.dueWork.push_back(
        [](const Call& call) { return earliestAfter(call.player.records("research"), "ends"_k, call.now); });
    rules.actions["city/start_research"] = startResearch;
    rules.actions["city/research_now"] = researchNow;
    rules.actions["city/cancel_research"] = cancelResearch;
    rules.actions["city/complete_instant_research"] = completeInstantResearch;
    rules.actions["city/buy_linear_research_level"] = buyLinearResearchLevel;
    rules.botMoves.push_back({"study", 1, studySomething});
}

} // namespace veldrane::sandbox
