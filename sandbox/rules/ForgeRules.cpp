/*
 * Turns a player's crafting stock into higher qualities, gear and potions. Combining and swapping
 * move counts between stock entries at once. Forging takes two steps: forgeCore charges the
 * player, takes the core and pieces and leaves a craftitem record with a citycrafting job, and
 * finishForging, run on the tick, completes the gear once the job is due. The rolled stats wait in
 * the player's notes in between. Potions are a list in the same notes: craftPotion adds to it, and
 * drinkPotion moves one into the CityActivePotion record.
 */
#include "base/Numbers.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>
#include <cctype>

namespace veldrane::sandbox {

// Swaps the whole run of digits at the end of a uid for the given quality: "ore12" with quality 3
// gives "ore3", and "ore" gives "ore3" too. A uid that is empty or all digits has no stem left and
// gives an empty string.
std::string qualityUid(std::string_view uid, int quality) {
    std::size_t end = uid.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(uid[end - 1])))
        --end;
    return end == 0 ? std::string() : std::string(uid.substr(0, end)) + std::to_string(quality);
}

namespace {

constexpr int kLegendary = 6;
constexpr int kCombineCount = 4;
constexpr int kPieceSlots = 6;
// Limits how many potions are kept at once, not how high their slot_id may go.
constexpr int kPotionSlots = 12;
constexpr int kIngredientSlots = 6;

/// The sheet of each kind of craftable that combines four into one.
std::string sheetOfCategory(std::string_view category) {
    if (category == "core")
        return "CraftCore";
    if (category == "piece")
        return "CraftPiece";
    if (category == "gem")
        return "CraftGem";
    if (category == "banner")
        return "CraftBanner";
    // Both material categories share one sheet; any other category, an empty one included, is
    // refused here.
    require(category == "material" || category == "collectible_material", "craft_invalid_category");
    return "CraftResource";
}

// Sums two tables key by key: {a: 2} and {a: 3, b: 1} give {a: 5, b: 1}. Callers start from a
// fresh map, so the totals build up apart from the content rows.
Value addCounts(Value into, const Value& more) {
    for (const auto& [uid, amount] : more.fields())
        into.set(uid, into[uid].number() + amount.number());
    return into;
}

// Rounds each resource separately after scaling, so the factor must already hold every discount;
// scaling in two passes would round twice.
Value scaled(const Value& costs, double factor) {
    Value result = Value::map();
    for (const auto& [uid, amount] : costs.fields())
        result.set(uid, BonusCalculator::RoundUp(amount.number() * factor));
    return result;
}

/// Four of one quality make one of the next, for materials, gems, cores, pieces and banners alike.
Value combine(Call& call) {
    // A call without a category means materials; the default is applied here because
    // sheetOfCategory refuses an empty one.
    const std::string sheet =
        sheetOfCategory(call.params["category"].text().empty() ? "material" : call.params["category"].text());
    const Value item = call.row(sheet, "id", call.integer("item_id"));
    const double made = call.integer("count", 1);
    require(made >= 1, "craft_invalid_materials");
    const int quality = item["quality"].integer();
    // The next quality is found by uid, not by id: the item's uid with its trailing number
    // replaced by quality + 1 must exist in the same sheet.
    const Value next = call.findRow(sheet, "uid", qualityUid(item["uid"].view(), quality + 1));
    require(next.isPresent() && quality < kLegendary, "craft_no_higher_quality");
    const double owned = craftStock(call, item["id"]);
    // The count is what comes out, not what goes in: making 3 needs 12 in stock.
    require(owned >= made * kCombineCount, "craft_not_enough_materials");
    setCraftStock(call, item["id"], owned - made * kCombineCount);
    setCraftStock(call, next["id"], craftStock(call, next["id"]) + made);
    return {{"item_id", next["id"]}, {"count", made}};
}

/// The first hidden recipe of the core whose piece types are all among the pieces.
Value hiddenRecipeFor(const Call& call, const Value& core, const std::vector<Value>& pieces) {
    // Sheet order decides when several recipes fit. Pieces beyond the required types do no harm,
    // and one piece covers its type however often that type occurs among the others.
    for (const Value& recipe : call.content.sheet("CraftCoreHiddenRecipe").items()) {
        if (recipe["core_uid"] != core["uid"] || !recipe["piece_types"].isTable())
            continue;
        bool covered = true;
        for (const auto& [type, flag] : recipe["piece_types"].fields())
            covered = covered &&
                      std::ranges::any_of(pieces, [&](const Value& piece) { return piece["type"].view() == type; });
        if (covered)
            return recipe;
    }
    return {};
}

/// Each stat somewhere between the sum of the lowest values and the sum of the highest, by the player's dice.
Value rolledStats(Call& call, const Value& low, const Value& high) {
    // The keys of the low table decide which stats the gear gets. With 10 as low, 20 as high and a
    // throw of 0.25 the stat is 12.5; a stat without a high value comes out at its low one.
    Value stats = Value::map();
    for (const auto& [uid, bottom] : low.fields()) {
        const double top = high[uid].isPresent() ? high[uid].number() : bottom.number();
        stats.set(uid, bottom.number() + (top - bottom.number()) * craftDice(call));
    }
    return stats;
}

// A slot counts as taken as soon as its craftitem record exists, so gear still in the forge holds
// its slot too. Slots are numbered from 1.
std::optional<int> freeSlot(const Call& call) {
    const int slots = call.player.record("empire", "1")["craft_slots"].integer(20);
    for (int slot = 1; slot <= slots; ++slot) {
        if (!call.player.record("craftitem", std::to_string(slot)).isPresent())
            return slot;
    }
    return std::nullopt;
}

/// A core and up to six pieces go into the forge; the gear comes out when the job ends.
Value forgeCore(Call& call) {
    // One job at a time: the job record and the forged_benefits note each have room for a single
    // forging, and a second would overwrite the first.
    require(!call.player.record("citycrafting", kCityKey).isPresent(), "craft_already_crafting");
    const std::optional<int> slot = freeSlot(call);
    require(slot.has_value(), "craft_no_free_slot");
    const Value core = call.row("CraftCore", "id", call.integer("core_id"));
    require(craftStock(call, core["id"]) >= 1, "craft_not_enough_materials");
    std::vector<Value> pieces;
    std::map<std::string, double> used;
    for (const Value& id : call.json("pieces").items()) {
        const Value piece = call.row("CraftPiece", "id", id.integer());
        // A piece is refused if it excludes any set that the core belongs to.
        for (const Value& set : call.content.sheet("CraftSet").items())
            require(!set["items"][Key(core["uid"].text())].isPresent() ||
                        !piece["exclude_sets"][Key(set["uid"].text())].truthy(),
                    "craft_piece_excluded");
        // Counts repeats while reading the list, so the same piece named twice needs two in stock,
        // although each single check would pass with one.
        used[piece["id"].text()] += 1;
        require(craftStock(call, piece["id"]) >= used[piece["id"].text()], "craft_not_enough_materials");
        pieces.push_back(piece);
    }
    require(!pieces.empty() && pieces.size() <= kPieceSlots, "craft_invalid_materials");

    const Value hidden = hiddenRecipeFor(call, core, pieces);
    // Costs and time come from the pieces plus the hidden recipe, if one fits; the core adds stats
    // but neither cost nor time.
    Value costs = hidden.isPresent() ? addCounts(Value::map(), hidden["crafting_rss_costs"]) : Value::map();
    double seconds = hidden.isPresent() ? hidden["crafting_time"].number() : 0;
    Value low = addCounts(Value::map(), core["benefits_min"]);
    Value high = addCounts(Value::map(), core["benefits_max"]);
    for (const Value& piece : pieces) {
        costs = addCounts(costs, piece["crafting_rss_costs"]);
        seconds += piece["crafting_time"].number();
        low = addCounts(low, piece["benefits_min"]);
        high = addCounts(high, piece["benefits_max"]);
    }
    if (hidden.isPresent()) {
        low = addCounts(low, hidden["benefits_min"]);
        high = addCounts(high, hidden["benefits_min"]);
    }
    // The client's rule for cores: always the relic bonuses.
    const double factor = std::max(0.1, 1 - bonusValue(call, "relic_crafting_cost")) /
                          (1 + bonusValue(call, "relic_crafting_cost_multiplicative"));
    // The first bonus is subtracted, with a floor of 0.1, and the second divides: 0.2 and 0.25
    // give 0.8 / 1.25 = 0.64 of the price.
    charge(call, scaled(costs, factor));
    // The flat reduction comes off first and cannot push the time below zero; then the two speed
    // bonuses are added together and divide what is left. 600 seconds with 60 flat and speeds of
    // 0.2 and 0.3 become 540 / 1.5 = 360.
    const double flat = bonusValue(call, "flat_time_reduction_crafting_relic");
    seconds = std::max(0.0, seconds - flat) /
              (1 + bonusValue(call, "crafting_speed") + bonusValue(call, "relic_crafting_speed"));

    setCraftStock(call, core["id"], craftStock(call, core["id"]) - 1);
    // Each id occurs once in this map with its full count, so a piece used twice is taken off in
    // one step.
    for (const auto& [id, count] : used)
        setCraftStock(call, Value(id), craftStock(call, Value(id)) - count);

    // This provisional record holds the slot during the job. Its quality of -1 stands until
    // finishForging replaces the record, and finishForging reads item_id and hidden_recipe_id back
    // from it.
    Value item = {{"slot_id", *slot},
                  {"item_id", core["id"]},
                  {"craft_type", 1},
                  {"quality", -1},
                  {"hidden_recipe_id", hidden.isPresent() ? hidden["id"] : Value(0)}};
    for (std::size_t index = 0; index < pieces.size(); ++index)
        item.set(Key("piece" + std::to_string(index + 1) + "_id"), pieces[index]["id"]);
    call.player.set("craftitem", std::to_string(*slot), item);
    // The stats are settled now and shown when the job ends.
    call.player.notes().set("forged_benefits", rolledStats(call, low, high));
    // The item_id of 0 marks this as a forging job; finishForging leaves jobs with another value
    // alone.
    call.player.set(
        "citycrafting", kCityKey,
        {{"city", kCityKey}, {"item_id", 0}, {"slot_id", *slot}, {"starts", call.now}, {"ends", call.now + seconds}});
    return {{"slot_id", *slot}, {"ends", call.now + seconds}};
}

/// A swap token turns one core or piece that the player holds into another of the same kind and quality. Everything is
/// checked before the token or the piece goes.
Value useCraftSwap(Call& call) {
    const std::string category = call.params["ingredient_type"].text();
    // Checked before the sheet lookup, which would also accept gems, banners and materials.
    require(category == "core" || category == "piece", "craft_invalid_category");
    const std::string sheet = sheetOfCategory(category);
    const Value given = call.row(sheet, "id", call.integer("locked_id"));
    const Value taken = call.row(sheet, "id", call.integer("to_lock_id"));
    // Swapping something for itself would use up the token and leave the stock unchanged.
    require(given["id"] != taken["id"], "craft_swap_same");
    require(given["quality"].integer() == taken["quality"].integer(), "craft_swap_other_quality");
    const double held = craftStock(call, given["id"]);
    require(held >= 1, "craft_not_enough_materials");
    const Value item = consumeItems(call, {"CraftSwap"});
    setCraftStock(call, given["id"], held - 1);
    setCraftStock(call, taken["id"], craftStock(call, taken["id"]) + 1);
    return {{"item_id", item["id"]}, {"item_count", 1}};
}

/// A forged core comes out of its job with its stats and its break time.
void finishForging(Call& call) {
    const Value job = call.player.record("citycrafting", kCityKey);
    // Runs on the tick, so it returns early unless a forging job exists and its end has been
    // reached; an end equal to now counts as due.
    if (!job.isPresent() || job["item_id"].integer() != 0 || job["ends"].number() > call.now)
        return;
    const std::string slot = job["slot_id"].text();
    const Value item = call.player.record("craftitem", slot);
    const Value core = item.isPresent() ? call.findRow("CraftCore", "id", item["item_id"]) : Value();
    if (core.isPresent()) {
        const Value hidden = call.findRow("CraftCoreHiddenRecipe", "id", item["hidden_recipe_id"]);
        // A hidden recipe's own duration replaces the core's when it is above zero; otherwise the
        // core's applies.
        const double lasts = hidden.isPresent() && hidden["output_duration"].number() > 0
                                 ? hidden["output_duration"].number()
                                 : core["output_duration"].number();
        // The bonus lengthens the duration in proportion, 1000 seconds with 0.2 becoming 1200, and
        // the life counts from this tick. Without a duration, freshGear gets 0 instead of a time.
        const double life = lasts * (1 + bonusValue(call, "relic_duration"));
        Value forged = freshGear(life > 0 ? call.now + life : 0);
        forged.set("quality", core["quality"]);
        forged.set("benefits", call.player.notes()["forged_benefits"]);
        call.player.set("craftitem", slot, forged);
    } else {
        // If the item or its core row cannot be found, the slot is freed, so that the job can
        // still be closed below.
        call.player.remove("craftitem", slot);
    }
    // Cleared only after the stats were copied to the gear; removing the job then lets forgeCore
    // accept a new one.
    call.player.notes().set("forged_benefits", Value());
    call.player.remove("citycrafting", kCityKey);
}

/// A copy, so that a refused call leaves the kept list as it was.
Value potionList(const Call& call) {
    Value list = Value::list();
    for (const Value& potion : call.player.notes()["potions"].items())
        list.push(potion);
    return list;
}

Value getPotions(Call& call) {
    return potionList(call);
}

/// A vial and its ingredients make a potion at the price of them all, lowered by the potion bonus.
Value craftPotion(Call& call) {
    const Value vial = call.row("CraftVial", "id", call.integer("vial_id"));
    Value potions = potionList(call);
    require(potions.size() < kPotionSlots, "craft_no_free_potion_slot");
    const Value ingredientIds = call.params["ingredients"].isPresent() ? call.json("ingredients") : Value::list();
    // The smallest of three limits wins: with an unlock bonus of 2 and a vial limit of 4, two
    // ingredients fit. With a bonus of 0 a potion can be made from the vial alone.
    const double slots =
        std::min<double>({kIngredientSlots, bonusValue(call, "unlock_ingredient_slot"), vial["input_limit"].number()});
    require(static_cast<double>(ingredientIds.size()) <= slots, "craft_no_ingredient_slot");
    Value costs = addCounts(Value::map(), vial["crafting_rss_costs"]);
    Value first = 0;
    for (const Value& id : ingredientIds.items()) {
        const Value ingredient = call.row("CraftIngredient", "id", id.integer());
        costs = addCounts(costs, ingredient["crafting_rss_costs"]);
        // The potion records the first ingredient; the later ones count towards the price. It
        // stays 0 without ingredients.
        if (first.integer() == 0)
            first = ingredient["id"];
    }
    // The bonus divides the price: 0.25 gives 1 / 1.25 = 0.8 of it.
    charge(call, scaled(costs, 1 / (1 + bonusValue(call, "potion_coin_reduction"))));
    int slot = 1;
    // Takes one more than the highest number in use, so gaps stay open: potions in 1 and 3 put the
    // next in 4. This keeps slot_id unique, which drinkPotion relies on to find the right potion.
    for (const Value& potion : potions.items())
        slot = std::max(slot, toInt(potion["slot_id"].number()) + 1);
    const Value potion = {
        {"item_id", vial["id"]}, {"ingredient1", first}, {"quality", vial["quality"].integer(1)}, {"slot_id", slot}};
    potions.push(potion);
    call.player.notes().set("potions", potions);
    return potion;
}

/// A potion from the shelf works on the city for its vial's time and the potion duration bonus; only one at a time.
Value drinkPotion(Call& call) {
    Value potions = potionList(call);
    const int slot = call.integer("slot_id");
    Value drunk;
    Value rest = Value::list();
    for (const Value& potion : potions.items()) {
        // Only the first match is taken out; everything else goes to the list that replaces the
        // old one.
        if (!drunk.isPresent() && toInt(potion["slot_id"].number()) == slot)
            drunk = potion;
        else
            rest.push(potion);
    }
    require(drunk.isPresent(), "craft_potion_not_found");
    const Value active = call.player.record("CityActivePotion", kCityKey);
    // A potion that has run out may still have its record, so the end time decides, and the new
    // potion overwrites it.
    require(!active.isPresent() || active["ends"].number() <= call.now, "craft_potion_already_active");
    const Value vial = call.row("CraftVial", "id", drunk["item_id"].integer());
    // This bonus is added as an amount of time, not as a share: 3600 with a bonus of 600 lasts
    // 4200.
    const double lasts = vial["output_duration"].number() + bonusValue(call, "potion_duration_increase");
    call.player.set("CityActivePotion", kCityKey,
                    {{"item_id", vial["id"]},
                     {"ingredient1", drunk["ingredient1"]},
                     {"starts", call.now},
                     {"ends", call.now + lasts}});
    // The shortened list is stored after the checks, so a refused drink leaves the potion on the
    // shelf.
    call.player.notes().set("potions", rest);
    return drunk;
}

} // namespace

void addForgeRules(Rules& rules) {
    // Forging is completed through this hook and has no action of its own; without it a job would
    // stay open and block the next one.
    rules.onTick.push_back(finishForging);
    rules.actions["craft/combine_resource"] = combine;
    rules.actions["craft/craft_core"] = forgeCore;
    rules.actions["craft_inventory/use_craft_swap"] = useCraftSwap;
    rules.actions["craftpotion/get_potions"] = getPotions;
    rules.actions["craftpotion/craft_potion"] = craftPotion;
    rules.actions["craftpotion/drink_potion"] = drinkPotion;
}

} // namespace veldrane::sandbox
