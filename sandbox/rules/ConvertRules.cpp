#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/Inventory.h"

#include <algorithm>

namespace veldrane::sandbox {

namespace {

/// The stores whose recipes a player converts on a building's page; troops are promoted by rules of their own.
constexpr std::string_view kItemStores[] = {"oracle", "convert_lab", "artificers_shop"};

/// The kinds by which the client asks after crafting parts that it does not keep, with their sheets.
constexpr std::pair<std::string_view, const char*> kPartKinds[] = {
    {"core", "CraftCore"}, {"piece", "CraftPiece"}, {"gem", "CraftGem"}, {"banner", "CraftBanner"}};

/// The player's crafting parts of each kind, each under `list` by definition id.
Value allIngredients(Call& call) {
    Value answer = Value::map();
    for (const auto& [kind, sheet] : kPartKinds) {
        Value counts = Value::map();
        for (const Value& part : call.content.sheet(sheet).items()) {
            if (const double owned = craftStock(call, part["id"]); owned > 0)
                counts.set(part["id"].text(), owned);
        }
        answer.set(std::string(kind), {{"list", counts}});
    }
    return answer;
}

/// The same parameters as the client's cost targets of recipes.
BonusParams resourceParams(const Call& call, std::string_view uid, BonusParams params) {
    const Value currency = call.findRow("Currency", "uid", std::string(uid));
    params.set("resource", currency ? currency["internal_name"] : Value(uid));
    params.set("currency_tier", currency ? currency["tier"].number() : 0);
    return params;
}

/// A cost after the bonuses of recipe costs and then of promotion costs, each rounded up, as the client shows it.
double costOf(const Call& call, const Value& recipe, std::string_view uid, double base) {
    const BonusParams recipeParams{{"store", recipe["store"]},
                                   {"category_uid", recipe["category_uid"]},
                                   {"subcategory_uid", recipe["subcategory_uid"]},
                                   {"recipe_uid", recipe["uid"]}};
    const double adjusted = BonusCalculator::RoundUp(
        applyBonuses(call, base, "item_convert_recipe_item_cost", resourceParams(call, uid, recipeParams)));
    return BonusCalculator::RoundUp(applyBonuses(call, adjusted, "merc_promotion_cost",
                                                 resourceParams(call, uid, {{"recipe_uid", recipe["uid"]}})));
}

/// Only buildings of the city stand among the requirements of the stores that the sandbox serves.
void requireRecipeRequirements(const Call& call, const Value& recipe) {
    for (const auto& [uid, level] : recipe["requirements"].fields()) {
        require(call.findRow("Building", "uid", uid).isPresent(), "item_convert_requirements");
        require(highestBuiltLevel(call, uid) >= level.integer(), "item_convert_requirements");
    }
}

bool isBuffRunning(const Call& call, const Value& buffId) {
    for (const auto& [key, record] : call.player.records("citybuff").fields()) {
        if (record["buff_id"] == buffId && record["end_time"].number() > call.now)
            return true;
    }
    return false;
}

/// A crafting part's stock, a catalogue item, or else a resource.
void payRecipeCosts(Call& call, const Value& recipe) {
    Value others = Value::map();
    for (const auto& [uid, base] : recipe["costs"].fields()) {
        const double cost = costOf(call, recipe, uid, base.number());
        if (cost <= 0)
            continue;
        if (const Value part = stockedCraftable(call, uid)) {
            const double owned = craftStock(call, part["id"]);
            require(owned >= cost, "item_convert_not_enough");
            setCraftStock(call, part["id"], owned - cost);
        } else {
            others.set(uid, cost);
        }
    }
    payCosts(call, others);
}

/// A boost starts at once and stands in the way of its recipe while it runs; other items go into the inventory,
/// crafting parts into their stock, portraits and frames among the profile's unlocked ones, and a gear recipe's
/// piece, made at the quality that the reward gives, into a free gear slot.
void giveReward(Call& call, const std::string& uid, double count) {
    if (const Value item = call.findRow("FavorItem", "uid", uid)) {
        const std::string buffUid = item["buff_uid"].text("");
        if (buffUid.empty() || buffUid == "-")
            return giveItems(call, uid, count);
        require(!isBuffRunning(call, call.row("Buff", "uid", buffUid)["id"]), "item_convert_buff_active");
        return startBuff(call, buffUid, item["duration"].number() * count);
    }
    // A portrait or a frame of the player's profile is unlocked, as its item would.
    if (const Value picture = call.findRow("ProfileImages", "uid", uid))
        return grantUnlockedObject(call, "avatar", picture["id"].integer());
    if (const Value frame = call.findRow("ProfileImageAdornments", "uid", uid))
        return grantUnlockedObject(call, "adornment", frame["id"].integer());
    if (const Value gear = call.findRow("CraftRecipe", "uid", uid)) {
        giveGear(call, gear, static_cast<int>(count));
        return;
    }
    const Value part = stockedCraftable(call, uid);
    require(part.isPresent(), "item_convert_recipe_not_found");
    setCraftStock(call, part["id"], craftStock(call, part["id"]) + count);
}

Value convertItem(Call& call) {
    const Value recipe = call.findRow("ItemConvertRecipe", "uid", call.text("recipe_uid"));
    require(recipe.isPresent() && std::ranges::count(kItemStores, recipe["store"].text("")) > 0,
            "item_convert_recipe_not_found");
    requireRecipeRequirements(call, recipe);
    for (const auto& [uid, count] : recipe["reward"].fields()) {
        payRecipeCosts(call, recipe);
        giveReward(call, uid, count.number());
        return {{"uid", uid}, {"count", count}};
    }
    throw Refusal("item_convert_recipe_not_found");
}

} // namespace

void addConvertRules(Rules& rules) {
    rules.actions["craft/get_all_ingredients"] = allIngredients;
    rules.actions["craft/convert_item"] = convertItem;
}

} // namespace veldrane::sandbox
