#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"

#include <algorithm>
#include <string>
#include <vector>

namespace veldrane::sandbox {

namespace {

Value receipt(const Value& item, double count) {
    return {{"item_id", item["id"]}, {"item_count", count}};
}

/// Energy fills the hero up to its cap and no further; a rested hero takes none.
Value useHeroEnergy(Call& call) {
    const int heroId = requestedHero(call);
    const Value hero = heroOf(call, heroId);
    require(hero["status"].integer() == 0, "herocontroller_hero_not_available");
    const double energy = heroEnergy(call, hero);
    require(energy < heroEnergyCap(call, hero), "hero_energy_already_full");
    const double count = requestedCount(call, "amount");
    const Value item = consumeItems(call, {"HeroEnergy"}, count);
    const double filled = std::min(heroEnergyCap(call, hero), energy + item["value"].number() * count);
    call.player.set("hero", std::to_string(heroId),
                    {{"energy_x_3600", filled * 3600}, {"energy_updated_ts", call.now}});
    return receipt(item, count);
}

/// A level item names, through its `ref_uid`, the hero that it is for and the level that it lifts that hero to.
Value useHeroLevelItem(Call& call) {
    const Value target = call.findRow("HeroLevelItem", "uid", requestedItem(call)["ref_uid"]);
    require(target.isPresent(), "cannot_use_hero_lv_item");
    const int heroId = target["hero_id"].integer();
    require(call.player.record("hero", std::to_string(heroId)).isPresent() && heroId == requestedHero(call),
            "cannot_use_hero_lv_item_invalid_hero");
    const Value item = consumeItems(call, {"HeroLevel"});
    raiseHeroTo(call, heroId, target["level"].integer());
    return receipt(item, 1);
}

/// Points of the hero tree, which a hero also earns by its levels, or of the persistent tree.
Value useSkillPointItem(Call& call) {
    const int heroId = requestedHero(call);
    const Value hero = heroOf(call, heroId);
    const double count = requestedCount(call, "amount");
    const Value item = consumeItems(call, {"HeroSkillPoint", "PersistentSkillPoint"}, count);
    const double points = item["value"].number() * count;
    if (item["type"] == "PersistentSkillPoint") {
        call.player.set("hero", std::to_string(heroId),
                        {{"total_skill_points_persistent", hero["total_skill_points_persistent"].number() + points}});
    } else {
        call.player.set("hero", std::to_string(heroId),
                        {{"skill_points", hero["skill_points"].number() + points},
                         {"total_skill_points_hero", hero["total_skill_points_hero"].number() + points}});
    }
    return receipt(item, count);
}

/// The hero takes the looks that the player chose for it: a portrait and a gender.
Value useHeroSelectItem(Call& call) {
    const int heroId = requestedHero(call);
    const Value hero = heroOf(call, heroId);
    require(hero["status"].integer() == 0, "favoritem_select_hero_fail_abnormal");
    const Value gender = call.params["gender"];
    require(gender == "m" || gender == "f", "store_invalid_item");
    // Only a look that the player may choose: one given to all, or one that the player has unlocked, in a gender that
    // it comes in.
    const int portrait = call.integer("portrait_id");
    const Value row = call.findRow("HeroPortrait", "id", portrait);
    const bool unlocked = call.player.notes()["unlocked_objects"]["hero_image"][Key(std::to_string(portrait))].truthy();
    require(row.isPresent() && (row["default"].integer() == 1 || unlocked), "store_invalid_item");
    require(!row[gender == "m" ? "male_disabled" : "female_disabled"].truthy(), "store_invalid_item");
    const Value item = consumeItems(call, {"HeroSelect"});
    call.player.set("hero", std::to_string(heroId), {{"portrait_id", call.integer("portrait_id")}, {"gender", gender}});
    return receipt(item, 1);
}

/// Lifts the lock that another player's item put on the name of the player's hero.
Value unlockHeroRename(Call& call) {
    std::vector<std::string> locks;
    for (const auto& [key, record] : call.player.records("citybuff").fields()) {
        if (call.findRow("Buff", "id", record["buff_id"])["type"] == "LockHeroName")
            locks.push_back(key);
    }
    require(!locks.empty(), "hero_name_not_locked");
    const Value item = consumeItems(call, {"UnlockHeroName"});
    for (const std::string& key : locks)
        call.player.remove("citybuff", key);
    return receipt(item, 1);
}

/// The beast that the items of beasts go to: the one that the call names by `beast_id`, or else the first one at home.
std::string beastUnitFor(const Call& call) {
    const int wanted = call.integer("beast_id", 0);
    for (const auto& [key, unit] : call.player.records("beast_unit").fields()) {
        if (wanted ? unit["beast_id"].integer() == wanted : unit["is_in_city"].truthy())
            return key;
    }
    throw Refusal("beast_error_not_found");
}

/// A level item lifts the beast by its value of levels, no further than the beast's last.
Value useBeastLevelItem(Call& call) {
    const std::string key = beastUnitFor(call);
    const Value unit = call.player.record("beast_unit", Key(key));
    const Value beast = call.findRow("Beast", "id", unit["beast_id"]);
    const int last = static_cast<int>(beast["levels"].size());
    const int level = unit["level"].integer(1);
    require(level < last, "beast_level_max");
    const Value item = consumeItems(call, {"BeastLevel"});
    call.player.set("beast_unit", Key(key), {{"level", std::min(last, level + std::max(1, item["value"].integer()))}});
    return receipt(item, 1);
}

/// Points of the beast's tree, on top of those that its levels give.
Value useBeastSkillPointItem(Call& call) {
    const std::string key = beastUnitFor(call);
    const double count = requestedCount(call, "amount");
    const Value item = consumeItems(call, {"BeastSkillPoint"}, count);
    const Value unit = call.player.record("beast_unit", Key(key));
    call.player.set(
        "beast_unit", Key(key),
        {{"total_skill_points_beast", unit["total_skill_points_beast"].number() + item["value"].number() * count}});
    return receipt(item, count);
}

/// The item of the ascended tree of `skill_type` raises the leading hero's ascended level of that tree by one, up to
/// the tree's last level, and brings the points that the new level names for the tree's skills. The client names the
/// tree, and the tree names the item.
Value useAscendedLevelItem(Call& call) {
    Value category;
    for (const Value& row : call.content.sheet("HeroSkillCategory").items())
        if (row["type_id"].integer() == call.idOrNone("skill_type").value_or(-1))
            category = row;
    require(category.isPresent() && category["is_ascended"].truthy(), "ascended_level_item_no_tree");
    Value item;
    for (const Value& row : call.content.sheet("FavorItem").items())
        if (row["type"] == category["unlock_item_type"])
            item = row;
    require(item.isPresent(), "ascended_level_item_no_tree");
    const int typeId = category["type_id"].integer();
    const int heroId = activeHeroId(call);
    const Value hero = heroOf(call, heroId);
    const std::string key = std::to_string(heroId) + "." + std::to_string(typeId);
    const int level = call.player.record("HeroAscendedLevel", Key(key))["level"].integer();
    Value next;
    for (const Value& row : call.content.sheet("AscendedLevel").items())
        if (row["skill_type"].integer() == typeId && row["level"].integer() == level + 1)
            next = row;
    require(next.isPresent(), "ascended_level_item_max");
    if (call.flag("buy"))
        payForItems(call, item, 1);
    else
        takeItems(call, item["uid"].text(), 1);
    call.player.set("HeroAscendedLevel", Key(key), {{"hero_id", heroId}, {"skill_type", typeId}, {"level", level + 1}});
    const std::string total = "total_skill_points_" + strings::lower(category["type"].text());
    call.player.set("hero", std::to_string(heroId),
                    {{Key(total), hero[Key(total)].number() + next["skill_points"].number()}});
    return receipt(item, 1);
}

} // namespace

void addHeroItemRules(Rules& rules) {
    rules.actions["inventory/use_hero_energy"] = useHeroEnergy;
    rules.actions["hero_inventory/use_hero_level_item"] = useHeroLevelItem;
    rules.actions["inventory/use_skill_point_item"] = useSkillPointItem;
    rules.actions["beast_inventory/use_beast_level_item"] = useBeastLevelItem;
    rules.actions["inventory/use_hero_select_item"] = useHeroSelectItem;
    rules.actions["hero_inventory/unlock_hero_rename"] = unlockHeroRename;
    rules.actions["beast_inventory/use_beast_skill_point_item"] = useBeastSkillPointItem;
    rules.actions["inventory/use_ascended_level_item"] = useAscendedLevelItem;
}

} // namespace veldrane::sandbox
