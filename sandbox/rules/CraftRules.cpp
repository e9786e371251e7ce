/*
 * Turns crafting materials into gear through a timed job, and prices the later changes to a piece:
 * improvement, enchantment, disenchantment and the levels of gear sets. A started job lies under
 * "citycrafting" while a "craftitem" record of quality -1 holds its gear slot; finishCrafting, run
 * on ticks and after a speed-up, rolls the quality and puts the finished piece into that slot.
 * Costs worked out from the content's sheets and the player's bonuses are paid before the record
 * that they buy is written. The slots run from 1 to the player's "craft_slots", which bags raise.
 * The functions outside the unnamed namespaces do the shared work on stock, slots and payment for
 * other rules.
 */
#include "base/Numbers.h"
#include "base/Strings.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/MailRules.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace veldrane::sandbox {

namespace {

// The highest quality: loops over qualities and clamps run from 1 to this.
constexpr int kLegendary = 6;
// Stands in when the empire record has no "craft_slots", and is what a new player's record starts
// with.
constexpr int kDefaultCraftSlots = 20;
/// The most gear slots that bags reach, as the client counts them without the sheets' constant.
constexpr int kMostCraftSlots = 256;
// The least that additive reductions leave of a cost: a bonus of 0.95 still leaves a tenth, not a
// twentieth.
constexpr double kAdditiveCap = 0.1;
constexpr std::string_view kEssence = "pi_enchanters_essence";
// Written with the current time into the global cohort record of a new player.
// "DynamicSilverCost", which recipeCosts asks for, is not among them.
constexpr std::string_view kFeatures[] = {
    "SetBonusResearchCategory",          "CraftImprovableFeature", "EnchantersHallFeature", "GearImprovementFeature",
    "GearBuffUIInEnchantersHallFeature", "GemSetBonusFeature",     "FourthGemSlotFeature",  "CraftingResearchCategory",
    "SetBonusHeroBgAnimationFeature"};

// The sheets key their per-quality maps by the number as text, so quality 3 is looked up as "3".
std::string qualityKey(int quality) {
    return std::to_string(quality);
}

// Anything that is not a table counts as zero, so callers may pass a map that the content or the
// record lacks.
double countOf(const Value& map, Key key) {
    return map.isTable() ? map[key].number() : 0;
}

/// The factor of an additive and a multiplicative cost reduction, as the client's bonus model works it out.
double costFactor(const Call& call, std::string_view additive, std::string_view multiplicative, double cap) {
    // An additive bonus of 0.25 and a multiplicative one of 0.5 give max(0.1, 0.75) / 1.5 = 0.5,
    // half the cost. The cap holds back the additive part alone; the division can still go below
    // it.
    return std::max(cap, 1 - bonusValue(call, additive)) / (1 + bonusValue(call, multiplicative));
}

// Each amount is rounded by itself after scaling, so the sum may come out a little above the
// scaled total.
Value scaledCosts(const Value& base, double factor) {
    Value costs = Value::map();
    for (const auto& [uid, amount] : base.fields())
        costs.set(uid, BonusCalculator::RoundUp(amount.number() * factor));
    return costs;
}

} // namespace

// Sorts costs by the prefix of their uid: "pi_" marks an inventory item, taken at once, and the
// rest are gathered as resources for a single charge.
void payCosts(Call& call, const Value& costs) {
    Value resources = Value::map();
    for (const auto& [uid, amount] : costs.fields()) {
        // A cost reduced to nothing, or below, is left out and so cannot add to the player's
        // stock.
        if (amount.number() <= 0)
            continue;
        if (uid.starts_with("pi_"))
            takeItems(call, uid, amount.number());
        else
            resources.set(uid, amount.number());
    }
    if (!resources.empty())
        charge(call, resources);
}

// The state of a piece without stars, enchantment, gems or a wearer. Callers add the slot, item
// id, craft type and quality. A "self_destruct_ts" of 0 marks a lasting piece; improving,
// enchanting and disenchanting refuse a piece with a later time.
Value freshGear(double selfDestructsAt) {
    return {{"star_level", 0},
            {"enchantment_level", 0},
            {"enchanted_level_benefits", Value::map()},
            {"gem1", 0},
            {"gem2", 0},
            {"gem3", 0},
            {"gem4", 0},
            {"equip_hero", 0},
            {"equip_slot", 0},
            {"equip_ts", 0},
            {"self_destruct_ts", selfDestructsAt}};
}

Value craftItemOf(const Call& call, const std::string& slot) {
    const Value item = call.player.record("craftitem", slot);
    // Quality -1 is the placeholder of a job still running, which holds a slot but is no piece
    // yet, so it is refused like an empty slot.
    require(item.isPresent() && item["quality"].integer() != -1, "craft_item_not_found");
    return item;
}

// The same "item_id" means different things by craft type: 1 points into the cores' sheet,
// anything else into the recipes'. The row may be absent, which callers must check.
Value craftDefinitionOf(const Call& call, const Value& item) {
    return call.findRow(item["craft_type"].integer() == 1 ? "CraftCore" : "CraftRecipe", "id", item["item_id"]);
}

// A part that the player has no record of counts as zero.
double craftStock(const Call& call, const Value& id) {
    return call.player.record("EmpireCraftResource", id.text())["item_count"].number();
}

// Writes the count as given and does not add to it, so callers read craftStock first and pass the
// new total.
void setCraftStock(Call& call, const Value& id, double count) {
    call.player.set("EmpireCraftResource", id.text(), {{"item_id", id.integer()}, {"item_count", count}});
}

// The first sheet in this order that knows the uid wins. An absent result tells the caller that
// the uid is no stocked part, which payRecipeCosts takes as the sign to pay it as an item or
// resource.
Value stockedCraftable(const Call& call, std::string_view uid) {
    for (const char* sheet : {"CraftResource", "CraftGem", "CraftPiece", "CraftCore", "CraftBanner"}) {
        if (Value found = call.findRow(sheet, "uid", std::string(uid)))
            return found;
    }
    return {};
}

double craftDice(Call& call) {
    return call.kingdom.dice("craft").number();
}

namespace {
// Declared ahead because giveGear, which other files can call, stands before the definition; both
// unnamed namespaces are the same one within this file.
std::optional<int> freeCraftSlot(const Call& call);
} // namespace

// Puts a finished piece straight into the lowest free slot, with no job, and returns that slot. It
// refuses when no slot is free, so a caller that takes payment or a chest should know of the room
// beforehand.
int giveGear(Call& call, const Value& recipe, int quality) {
    const std::optional<int> slot = freeCraftSlot(call);
    require(slot.has_value(), "craft_no_free_slot");
    // A quality outside the range is pulled into it: 0 becomes 1 and 9 becomes 6.
    const int made = std::clamp(quality, 1, kLegendary);
    // Without a positive duration for this quality the piece lasts, marked by 0. With one of 3600
    // at time 1000 it ends at 4600.
    const double lifetime = countOf(recipe["durations"], Key(qualityKey(made)));
    Value item = freshGear(lifetime > 0 ? call.now + lifetime : 0);
    item.set("slot_id", *slot);
    item.set("item_id", recipe["id"]);
    item.set("craft_type", 0);
    item.set("quality", made);
    call.player.set("craftitem", std::to_string(*slot), item);
    return *slot;
}

namespace {

int craftSlots(const Call& call) {
    return call.player.record("empire", "1")["craft_slots"].integer(kDefaultCraftSlots);
}

// Finds the lowest slot without a record. The placeholder of a running job counts as taken, so
// nothing else can land in the slot where its piece will go.
std::optional<int> freeCraftSlot(const Call& call) {
    for (int slot = 1; slot <= craftSlots(call); ++slot) {
        const Value taken = call.player.record("craftitem", std::to_string(slot));
        if (!taken.isPresent())
            return slot;
    }
    return std::nullopt;
}

/// The material key of counts by type: the types in byte order, each with its count.
std::string materialKey(const std::map<std::string, double>& counts) {
    std::string key;
    // The map's order makes the key independent of how the materials were listed, so equal text
    // means equal types and counts.
    for (const auto& [type, count] : counts)
        key += type + ":" + numberToText(count) + ";";
    return key;
}

// The match is exact: one unit too many of a type, or a type too many, finds no recipe. The first
// match in the sheet's order is returned. Types are compared in lower case, so callers must pass
// them lowered.
Value recipeForMaterials(const Call& call, const std::map<std::string, double>& counts) {
    const std::string wanted = materialKey(counts);
    for (const Value& recipe : call.content.sheet("CraftRecipe").items()) {
        std::map<std::string, double> needs;
        for (const auto& [type, count] : recipe["requirements"].fields())
            needs[strings::lower(type)] = count.number();
        // A recipe without requirements is passed over; otherwise an empty choice of materials
        // would match it.
        if (!needs.empty() && materialKey(needs) == wanted)
            return recipe;
    }
    return {};
}

// Takes its own copy so that it can sort it. The row's "material_levels" are compared as they
// stand and must be in ascending order: qualities 3, 1, 2 become 1, 2, 3 and match a row of just
// that list. Without such a row the result is absent.
Value chancesFor(const Call& call, std::vector<int> qualities) {
    std::ranges::sort(qualities);
    for (const Value& row : call.content.sheet("CraftQualityCalculator").items()) {
        std::vector<int> levels;
        for (const Value& level : row["material_levels"].items())
            levels.push_back(level.integer());
        if (levels == qualities)
            return row["item_levels"];
    }
    return {};
}

// The best quality with a chance above zero, or 1 if there is none. It sets the price of a craft
// and serves as rollQuality's last resort.
int highestQuality(const Value& chances) {
    for (int quality = kLegendary; quality >= 1; --quality) {
        if (countOf(chances, Key(qualityKey(quality))) > 0)
            return quality;
    }
    return 1;
}

// A recipe counts as a relic when it has durations at all; this decides which cost and speed
// bonuses apply to it.
bool isRelic(const Value& recipe) {
    return recipe["durations"].isTable() && !recipe["durations"].empty();
}

Value recipeCosts(const Call& call, const Value& recipe, int highest) {
    Value base = recipe["rss_costs"];
    const Value gates = call.player.record("GameFeatureCohort", "Global");
    // Prices by quality need both the gate in the global cohort record and a table for that
    // quality; if either is missing, the flat "rss_costs" stand.
    if (gates["DynamicSilverCost"].truthy() && recipe["rss_costs_all"].isTable()) {
        if (const Value byQuality = recipe["rss_costs_all"][Key(qualityKey(std::clamp(highest, 1, kLegendary)))];
            byQuality.isTable())
            base = byQuality;
    }
    const bool relic = isRelic(recipe);
    return scaledCosts(
        base, costFactor(call, relic ? "relic_crafting_cost" : "equipment_crafting_cost",
                         relic ? "relic_crafting_cost_multiplicative" : "equipment_crafting_cost_multiplicative",
                         kAdditiveCap));
}

double craftTime(const Call& call, const Value& recipe) {
    const bool relic = isRelic(recipe);
    const double speed = bonusValue(call, "crafting_speed") +
                         bonusValue(call, relic ? "relic_crafting_speed" : "equipment_crafting_speed");
    const double flat =
        bonusValue(call, relic ? "flat_time_reduction_crafting_relic" : "flat_time_reduction_crafting_normal");
    // The flat reduction comes off first and cannot take the time below zero; then the speeds
    // divide it. With 3600 seconds, 600 off and speeds of 0.25 and 0.25, that is 3000 / 1.5 =
    // 2000.
    return std::max(0.0, recipe["craft_time"].number() - flat) / (1 + speed);
}

/// Materials by id with how many of each; every unit counts once among the qualities.
Value craftFromMaterials(Call& call) {
    // A job whose time is up also counts here until finishCrafting has removed its record.
    require(!call.player.record("citycrafting", kCityKey).isPresent(), "craft_already_crafting");
    const std::optional<int> slot = freeCraftSlot(call);
    require(slot.has_value(), "craft_no_free_slot");
    std::map<std::string, double> byType;
    std::vector<int> qualities;
    Value used = Value::map();
    for (const auto& [id, count] : call.json("materials").fields()) {
        const int units = toInt(count.number());
        // The bounds keep out zero and negative counts, which would otherwise add to the stock
        // below, and keep the list of qualities short.
        require(units > 0 && units <= 16, "craft_invalid_materials");
        const Value material = call.row("CraftResource", "id", Value(id).integer());
        const Value stock = call.player.record("EmpireCraftResource", id);
        require(stock["item_count"].number() >= units, "craft_not_enough_materials");
        // Types add up across ids while qualities stay apart by unit: two irons of quality 3 and
        // one of quality 5 give iron 3 for the recipe and 3, 3, 5 for the chances.
        byType[strings::lower(material["type"].text())] += units;
        for (int unit = 0; unit < units; ++unit)
            qualities.push_back(material["quality"].integer());
        used.set(id, units);
    }
    // Recipe and chances must both be found before anything is paid, so a choice that makes
    // nothing costs nothing.
    const Value recipe = recipeForMaterials(call, byType);
    require(recipe.isPresent(), "craft_no_recipe");
    const Value chances = chancesFor(call, qualities);
    require(chances.isTable(), "craft_no_recipe");
    // The price goes by the best quality within reach, as the real one is rolled only when the job
    // ends.
    charge(call, recipeCosts(call, recipe, highestQuality(chances)));
    for (const auto& [id, units] : used.fields()) {
        const Value stock = call.player.record("EmpireCraftResource", id);
        call.player.set("EmpireCraftResource", id, {{"item_count", stock["item_count"].number() - units.number()}});
    }
    // The job keeps the materials' qualities because finishCrafting looks the chances up again
    // when the materials themselves are gone.
    Value levels = Value::list();
    std::ranges::sort(qualities);
    for (const int quality : qualities)
        levels.push(quality);
    // Holds the slot for the length of the job. finishCrafting overwrites this record and
    // cancelCrafting removes it.
    call.player.set("craftitem", std::to_string(*slot),
                    {{"slot_id", *slot}, {"item_id", recipe["id"]}, {"craft_type", 0}, {"quality", -1}});
    // The length is fixed at the start, so bonuses that change later do not move the end.
    const double seconds = craftTime(call, recipe);
    call.player.set("citycrafting", kCityKey,
                    {{"city", kCityKey},
                     {"item_id", recipe["id"]},
                     {"slot_id", *slot},
                     {"starts", call.now},
                     {"ends", call.now + seconds},
                     {"material_levels", levels}});
    return {{"slot_id", *slot}, {"ends", call.now + seconds}};
}

/// A quality by the chances, from the player's dice for crafting.
int rollQuality(Call& call, const Value& chances) {
    // Walks up the qualities, taking each missed chance off the roll. With chances of 0.5, 0.3 and
    // 0.2, a roll of 0.6 misses the first, leaves 0.1, and falls under 0.3: quality 2.
    double roll = craftDice(call);
    for (int quality = 1; quality <= kLegendary; ++quality) {
        const double chance = countOf(chances, Key(qualityKey(quality)));
        if (roll < chance)
            return quality;
        roll -= chance;
    }
    // Reached when the chances add up to no more than the roll, for instance by rounding.
    return highestQuality(chances);
}

/// The report of a finished crafting job, as the client's report documents number it.
constexpr int kCraftingReport = 17;

/// Tells the player that the forge has finished the piece: which, of what quality, and where it lies.
void fileCraftedReport(Call& call, const Value& recipe, int quality, const Value& slot) {
    const Value preview = {
        {"title", "craftreport_title"}, {"title_data", Value::map()}, {"subject", "craftreport_subject"},
        {"subject_data", Value::map()}, {"body", "craftreport_body"}, {"body_data", Value::map()},
    };
    const Value payload = {{"recipe_id", recipe["id"]}, {"item_uid", recipe["uid"]}, {"name", recipe["output"]},
                           {"image", recipe["image"]},  {"quality", quality},        {"slot_id", slot}};
    fileReportOfType(call.kingdom, call.now, call.player.id(), kCraftingReport, preview, payload);
}

// Does nothing unless a recipe's job has run out, so it can be called at any time; the tick and
// speedUpCrafting both rely on that.
void finishCrafting(Call& call) {
    const Value job = call.player.record("citycrafting", kCityKey);
    // A job without a recipe forges a core, which the forge finishes.
    if (!job.isPresent() || job["item_id"].integer() == 0 || job["ends"].number() > call.now)
        return;
    const Value recipe = call.findRow("CraftRecipe", "id", job["item_id"]);
    std::vector<int> levels;
    for (const Value& level : job["material_levels"].items())
        levels.push_back(level.integer());
    // A recipe that the content no longer has yields quality 1 and no lifetime, so that the job
    // still ends and does not block the forge.
    const int quality = recipe.isPresent() ? rollQuality(call, chancesFor(call, levels)) : 1;
    const std::string slot = job["slot_id"].text();
    const double lifetime = recipe.isPresent() ? countOf(recipe["durations"], Key(qualityKey(quality))) : 0;
    // The lifetime counts from the call that finishes the job, not from the job's "ends", so a
    // late tick does not shorten it.
    Value item = freshGear(lifetime > 0 ? call.now + lifetime : 0);
    item.set("slot_id", job["slot_id"]);
    item.set("item_id", job["item_id"]);
    item.set("craft_type", 0);
    item.set("quality", quality);
    // Replaces the placeholder's -1 by the real quality, from which point craftItemOf accepts the
    // piece. Removing the job then makes room for the next.
    call.player.set("craftitem", slot, item);
    call.player.remove("citycrafting", kCityKey);
    fileCraftedReport(call, recipe, quality, job["slot_id"]);
}

} // namespace

void speedUpCrafting(Call& call, double seconds) {
    Value job = call.player.record("citycrafting", kCityKey);
    require(job.isPresent() && job["ends"].number() > call.now, "craft_not_crafting");
    // Both times move back together, so the job's full length stays the same and only the rest
    // shrinks. A job from 1000 to 1600, sped up by 300 at 1100, becomes 700 to 1300 with 200 left.
    for (const Key time : {"starts"_k, "ends"_k})
        job.set(time, job[time].number() - seconds);
    call.player.set("citycrafting", kCityKey, job);
    // Finishes the job in the same call if its end has now passed, without waiting for a tick. A
    // core's job is left alone there.
    finishCrafting(call);
}

bool craftingTakesCoreSpeedups(const Call& call) {
    const Value job = call.player.record("citycrafting", kCityKey);
    require(job.isPresent() && job["ends"].number() > call.now, "craft_not_crafting");
    // A job of no recipe forges a core; a recipe's job takes the cores' speed-ups when its class is relic.
    if (job["item_id"].integer() == 0)
        return true;
    return call.findRow("CraftRecipe", "id", job["item_id"])["item_class"] == "Relic";
}

namespace {

// Gives back neither materials nor resources. The placeholder has to go along with the job, or its
// slot would stay taken with nothing left to finish it.
Value cancelCrafting(Call& call) {
    const Value job = call.player.record("citycrafting", kCityKey);
    require(job.isPresent(), "craft_not_crafting");
    call.player.remove("craftitem", job["slot_id"].text());
    call.player.remove("citycrafting", kCityKey);
    return Value::map();
}

// Upgrades. The prices are the client's rules, worked out here again.

/// The improvement rows of an item's definition at a quality: a recipe names one for each quality, a core only for
/// its own, since each quality of a core is a definition of its own.
Value improvableRow(const Call& call, const Value& definition, bool core, int quality, bool byQuality) {
    Value uid;
    if (core)
        uid = definition["quality"].integer() == quality
                  ? definition[byQuality ? "improvable_quality_uid"_k : "improvable_star_uid"_k]
                  : Value();
    else
        uid = definition[byQuality ? "improvable_quality_uids"_k : "improvable_star_uids"_k][Key(qualityKey(quality))];
    // An absent or empty uid means that this definition has no such step at this quality;
    // improveItem chooses between quality and stars by that.
    return uid.isText() && !uid.view().empty()
               ? call.findRow(byQuality ? "CraftImprovableQuality" : "CraftImprovableStar", "uid", uid)
               : Value();
}

Value improvementStep(const Call& call, const Value& definition, bool core, int quality, int star, bool byQuality) {
    const Value steps = improvableRow(call, definition, core, quality, byQuality);
    if (!steps.isPresent())
        return {};
    // Quality steps are keyed by the quality they lead to, so a piece of quality 3 reads "4". Star
    // steps form a list read by the stars already held, so a piece without stars reads the first.
    return byQuality ? steps["levels"][Key(qualityKey(quality + 1))]
                     : steps["levels"].at(static_cast<std::size_t>(star));
}

/// A core that rises a quality becomes the core of that quality: each stat moves by what the two cores' lowest values
/// differ, so that what its pieces added stays.
Value raisedCoreStats(const Value& stats, const Value& from, const Value& to) {
    Value raised = Value::map();
    for (const auto& [uid, value] : stats.fields())
        raised.set(uid, value);
    // A stat of 130 on a core whose lowest value is 100 becomes 180 when the next core's is 150:
    // the 30 from its pieces stay. Stats that the new core does not list keep their value.
    for (const auto& [uid, bottom] : to["benefits_min"].fields())
        raised.set(uid, countOf(raised, uid) + bottom.number() - countOf(from["benefits_min"], uid));
    return raised;
}

/// Raises the quality while the definition has a quality step at the item's quality, else the stars, as the client's
/// improvement page does.
Value improveItem(Call& call) {
    const std::string slot = call.text("slot_id");
    const Value item = craftItemOf(call, slot);
    require(item["self_destruct_ts"].number() <= 0, "craft_item_not_upgradable");
    const bool core = item["craft_type"].integer() == 1;
    Value definition = craftDefinitionOf(call, item);
    require(definition.isPresent(), "craft_item_not_upgradable");
    const int steps = call.integer("count", 1);
    // Without the bonus one step at a time is allowed; the bonus raises that limit and cannot
    // lower it.
    require(steps >= 1 && steps <= std::max(1.0, bonusValue(call, "vip_instant_fusion_level")),
            "craft_too_many_levels");
    int quality = item["quality"].integer();
    int star = item["star_level"].integer();
    // Decided once before the loop, so a request for several steps does not pass from quality to
    // stars halfway.
    const bool byQuality = improvableRow(call, definition, core, quality, true).isPresent();
    const Value original = definition;
    Value costs = Value::map();
    for (int step = 0; step < steps; ++step) {
        const Value price = improvementStep(call, definition, core, quality, star, byQuality);
        // One missing step refuses the whole request. Nothing has been paid by then, since the
        // costs are only summed here.
        require(price.isTable(), "craft_item_not_upgradable");
        for (const Key field : {"rss_costs"_k, "item_costs"_k}) {
            for (const auto& [uid, amount] : price[field].fields())
                costs.set(uid, countOf(costs, uid) + amount.number());
        }
        if (byQuality) {
            ++quality;
            require(quality <= kLegendary, "craft_item_not_upgradable");
            if (core) {
                // Each quality of a core is a row of its own, so the definition moves along with
                // the quality and the next step is priced from the new row.
                definition = call.findRow("CraftCore", "uid", qualityUid(definition["uid"].view(), quality));
                require(definition.isPresent() && definition["quality"].integer() == quality,
                        "craft_item_not_upgradable");
            }
        } else {
            ++star;
        }
    }
    payCosts(call, costs);
    Value changed = {{"quality", quality}, {"star_level", star}};
    // A recipe's piece keeps its id whatever its quality. A core that has risen takes the new
    // row's id, and its stats move once from the first definition to the last.
    if (core && definition["id"] != original["id"]) {
        changed.set("item_id", definition["id"]);
        changed.set("benefits", raisedCoreStats(item["benefits"], original, definition));
    }
    call.player.set("craftitem", slot, changed);
    return {{"costs", costs}};
}

// The bonus for the kind of piece and the engineering bonus do not add up; the larger one sets the
// limit.
int enchantLevelAllowed(const Call& call, const Value& item) {
    return toInt(
        std::max(bonusValue(call, item["craft_type"].integer() == 1 ? "core_enchantment_level" : "enchantment_level"),
                 bonusValue(call, "engineering_level")));
}

/// The client's price of an enchantment level: a cost reduction switched on by its bonus, or the essence reduction
/// and then the general one, rounded down.
Value enchantPrice(const Call& call, const Value& item, const Value& level) {
    const double general = bonusValue(call, "enchant_cost_reduction");
    const double essence = bonusValue(call, item["craft_type"].integer() == 1 ? "enchant_essence_cost_reduction_core"
                                                                              : "enchant_essence_cost_reduction_perm");
    Value prices = Value::map();
    for (const auto& [uid, cost] : level["cost"].fields()) {
        double amount = cost.number();
        const Value reduction = call.findRow("EnchantableCostReduction", "enchant_uid", uid);
        // A reduction switched on this way replaces the other two: a cost of 100 with a reduction
        // of 0.25 is 75, whatever the general bonus.
        if (reduction.isPresent() && bonusValue(call, reduction["bonus_uid"].text()) > 0) {
            prices.set(uid, BonusCalculator::RoundUp(amount * (1 - reduction["cost_reduction"].number())));
            continue;
        }
        if (uid == kEssence)
            amount = std::max(0.0, amount * (1 - essence));
        // An essence cost of 200 with an essence reduction of 0.1 and a general one of 0.2 is 180
        // / 1.2 = 150. Costs other than essence feel the general one alone.
        prices.set(uid, std::floor(amount / (1 + general)));
    }
    return prices;
}

Value enchantItem(Call& call) {
    const std::string slot = call.text("slot_id");
    const Value item = craftItemOf(call, slot);
    require(item["self_destruct_ts"].number() <= 0 && item["quality"].integer() >= kLegendary,
            "craft_item_not_enchantable");
    const Value definition = craftDefinitionOf(call, item);
    require(definition.isPresent(), "craft_item_not_enchantable");
    // A core has a single enchantable for its definition, a recipe one for each quality.
    const Value uid = item["craft_type"].integer() == 1 ? definition["enchantable_uid"]
                                                        : definition["enchantable_uids"][Key(item["quality"].text())];
    const Value enchantable = uid.isText() ? call.findRow("Enchantable", "uid", uid) : Value();
    require(enchantable.isPresent(), "craft_item_not_enchantable");
    const int levels = call.integer("count", 1);
    require(levels >= 1 && levels <= std::max(1.0, bonusValue(call, "vip_instant_enchant_level")),
            "craft_too_many_levels");
    const int from = item["enchantment_level"].integer();
    // The target level must be within both the player's limit and the enchantable's list, which
    // keeps the lookups by level - 1 below in range.
    require(from + levels <= enchantLevelAllowed(call, item) &&
                static_cast<std::size_t>(from + levels) <= enchantable["levels"].size(),
            "craft_enchant_level_locked");
    Value costs = Value::map();
    Value benefits = Value::map();
    // Only the new levels are paid for: from level 2 with a count of 3, these are levels 3, 4 and
    // 5.
    for (int level = from + 1; level <= from + levels; ++level) {
        for (const auto& [uid, amount] :
             enchantPrice(call, item, enchantable["levels"].at(static_cast<std::size_t>(level - 1))).fields())
            costs.set(uid, countOf(costs, uid) + amount.number());
    }
    // The benefits are summed afresh from level 1, because the record holds their total and the
    // write below replaces it.
    for (int level = 1; level <= from + levels; ++level) {
        for (const auto& [uid, value] :
             enchantable["levels"].at(static_cast<std::size_t>(level - 1))["benefits"].fields())
            benefits.set(uid, countOf(benefits, uid) + value.number());
    }
    payCosts(call, costs);
    call.player.set("craftitem", slot, {{"enchantment_level", from + levels}, {"enchanted_level_benefits", benefits}});
    return {{"costs", costs}};
}

Value disenchantItem(Call& call) {
    const std::string slot = call.text("slot_id");
    const Value item = craftItemOf(call, slot);
    // A piece that a hero wears is refused, as the record is deleted below.
    require(item["self_destruct_ts"].number() <= 0 && item["equip_hero"].integer() == 0,
            "craft_item_not_disenchantable");
    const Value definition = craftDefinitionOf(call, item);
    require(definition.isPresent(), "craft_item_not_disenchantable");
    double base = 0;
    if (item["craft_type"].integer() == 1) {
        // A core returns its own base and, on top, that of each piece built into it; a core without a base of its
        // own returns nothing, whatever its pieces carry.
        if (definition["disenchant_base"].isPresent()) {
            base = definition["disenchant_base"].number();
            for (const char* field : {"piece1_id", "piece2_id", "piece3_id", "piece4_id", "piece5_id", "piece6_id"}) {
                if (item[field].isPresent())
                    base += call.findRow("CraftPiece", "id", item[field])["disenchant_base"].number();
            }
        }
    } else {
        require(definition["requirements"].isTable() && !definition["requirements"].empty(),
                "craft_item_not_disenchantable");
        // A quality without a base counts as zero: the piece is still used up but no essence comes
        // back.
        base = countOf(definition["disenchant_bases"], Key(item["quality"].text()));
    }
    // The two bonuses multiply and the result is rounded down: a base of 100 with 0.5 and 0.25
    // gives 187.5, so 187.
    const double returned = std::floor(base * (1 + bonusValue(call, "disenchant_return")) *
                                       (1 + bonusValue(call, "disenchant_return_efficiency")));
    call.player.remove("craftitem", slot);
    if (returned > 0)
        giveItems(call, kEssence, returned);
    return {{"essence", returned}};
}

Value setRecordOf(const Call& call, int setId) {
    for (const Value& set : call.content.sheet("CraftSet").items()) {
        if (set["id"].integer() == setId)
            return set;
    }
    throw Refusal("craft_set_not_found");
}

// A set without a levelling track is refused with the same answer as an unknown set.
Value trackOf(const Call& call, const Value& set) {
    const Value track = call.findRow("SetGearLevelingBonus", "uid", set["set_level_uid"]);
    require(track.isPresent(), "craft_set_not_found");
    return track;
}

/// Experience climbs to the next level's and waits there for its unlock items.
Value useSetGearXpItem(Call& call) {
    const int setId = call.integer("id");
    const Value track = trackOf(call, setRecordOf(call, setId));
    const std::string key = std::to_string(setId);
    const Value progress = call.player.record("EmpireSetGearExp", key);
    const int level = progress["current_level"].integer();
    const Value levels = track["set_gear_level"];
    // The list holds the next level's row at the index of the current level, so a level equal to
    // its size is the last.
    require(static_cast<std::size_t>(level) < levels.size(), "set_gear_refinement_maxed");
    const double gate = levels.at(static_cast<std::size_t>(level))["exp"].number();
    const double total = progress["total_xp"].number();
    // Checked before the item is consumed, so an item is not spent while the set waits for its
    // unlock.
    require(total < gate, "set_gear_item_gated");
    const Value item = consumeItems(call, {"SetGearXP"}, 1);
    // Experience above the gate is lost: at 900 of 1000, an item worth 250 leaves 1000, not 1150.
    call.player.set("EmpireSetGearExp", key,
                    {{"current_level", level}, {"total_xp", std::min(gate, total + item["value"].number())}});
    return Value::map();
}

Value unlockGearsetLevel(Call& call) {
    const int setId = call.integer("id");
    const Value track = trackOf(call, setRecordOf(call, setId));
    const std::string key = std::to_string(setId);
    const Value progress = call.player.record("EmpireSetGearExp", key);
    const int level = progress["current_level"].integer();
    const Value levels = track["set_gear_level"];
    require(static_cast<std::size_t>(level) < levels.size(), "set_gear_refinement_maxed");
    const Value next = levels.at(static_cast<std::size_t>(level));
    require(progress["total_xp"].number() >= next["exp"].number(), "set_gear_not_enough_xp");
    const Value before =
        level > 0 ? levels.at(static_cast<std::size_t>(level - 1))["accumulated_unlock_costs"] : Value();
    Value costs = Value::map();
    for (const auto& [uid, count] : next["accumulated_unlock_costs"].fields()) {
        // The sheet gives costs summed from the first level on, so the previous level's sum is
        // taken off: 50 after 30 costs 20. At level 0 there is no previous row, and countOf reads
        // it as zero.
        const double rest = count.number() - countOf(before, uid);
        if (rest > 0)
            costs.set(uid, rest);
    }
    payCosts(call, costs);
    // The experience is carried over unchanged, since the levels' "exp" is compared with the
    // running total.
    call.player.set("EmpireSetGearExp", key, {{"current_level", level + 1}, {"total_xp", progress["total_xp"]}});
    return Value::map();
}

/// A bag adds its value to the gear slots, up to the most that there may be.
Value useEquipmentBag(Call& call) {
    // Slots won by legendary bags lift the limit by as many, so they do not use up the room for
    // ordinary bags.
    const int most = kMostCraftSlots + call.player.record("empire", "1")["extra_craft_slots"].integer();
    require(craftSlots(call) < most, "equipment_bag_slots_full");
    const Value item = consumeItems(call, {"EquipmentBag"});
    // What goes past the limit is lost: 250 slots and a bag of 10 make 256 when there are no extra
    // slots. A bag without a value adds one.
    const int slots = std::min(most, craftSlots(call) + std::max(1, item["value"].integer()));
    call.player.set("empire", "1", {{"craft_slots", slots}});
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// A legendary bag makes room past the most that bags reach: the cap rises with the slots.
Value useLegendaryBag(Call& call) {
    const Value item = consumeItems(call, {"LegendaryBag"});
    const int added = std::max(1, item["value"].integer());
    const Value empire = call.player.record("empire", "1");
    // Slots and limit rise by the same number: 256 of 256 with a bag of 5 becomes 261 of 261, and
    // an ordinary bag is still refused.
    call.player.set("empire", "1",
                    {{"craft_slots", craftSlots(call) + added},
                     {"extra_craft_slots", empire["extra_craft_slots"].integer() + added}});
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

int freeCraftSlotCount(const Call& call) {
    int free = 0;
    for (int slot = 1; slot <= craftSlots(call); ++slot)
        free += call.player.record("craftitem", std::to_string(slot)).isPresent() ? 0 : 1;
    return free;
}

/// A chest of gear holds one piece for each of its contents: the recipe by its uid, made at the quality of the count.
Value openGearChest(Call& call) {
    // The contents are resolved in full before the chest is consumed, so an unknown recipe or a
    // lack of slots leaves the chest with the player.
    const Value chest = requestedItem(call);
    std::vector<std::pair<Value, int>> pieces;
    for (const auto& [uid, quality] : chest["contents"].fields()) {
        const Value recipe = call.findRow("CraftRecipe", "uid", Value(uid));
        require(recipe.isPresent(), "store_invalid_item");
        pieces.emplace_back(recipe, std::clamp(quality.integer(), 1, kLegendary));
    }
    require(!pieces.empty(), "store_invalid_item");
    // Room is needed for the whole chest at once, as giveGear below takes one slot for each piece
    // and refuses when none is left.
    require(freeCraftSlotCount(call) >= std::ssize(pieces), "craft_no_free_slot");
    consumeItems(call, {"CraftedItems"});
    for (const auto& [recipe, quality] : pieces)
        giveGear(call, recipe, quality);
    return {{"item_id", chest["id"]}, {"item_count", 1}};
}

void giveFirstCraftingRecords(Call& call) {
    // Content without recipes leaves a new player without the crafting features and slots;
    // craftSlots then falls back to its default.
    if (call.content.sheet("CraftRecipe").empty())
        return;
    for (const std::string_view feature : kFeatures)
        call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    call.player.set("empire", "1", {{"craft_slots", kDefaultCraftSlots}});
}

} // namespace

void addCraftRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveFirstCraftingRecords);
    rules.onTick.push_back(finishCrafting);
    rules.actions["craft/craft_item"] = craftFromMaterials;
    rules.actions["craft_inventory/use_equipment_bag_item"] = useEquipmentBag;
    rules.actions["craft_inventory/use_extra_craft_slot_item"] = useLegendaryBag;
    rules.actions["craft_inventory/use_crafteditems_item"] = openGearChest;
    rules.actions["craft/cancel_craft"] = cancelCrafting;
    rules.actions["craft/improve_item"] = improveItem;
    rules.actions["craft/enchant_item"] = enchantItem;
    rules.actions["craft/disenchant_item"] = disenchantItem;
    rules.actions["craft/unlock_gearset_level_v2"] = unlockGearsetLevel;
    rules.actions["inventory/use_set_gear_xp_item_v2"] = useSetGearXpItem;
    addGearRules(rules);
    addForgeRules(rules);
    // Last, once the gear of the call's player has settled: the heroes' bonus records show what it gives.
    rules.onTick.push_back(refreshHeroGrants);
}

} // namespace veldrane::sandbox
