/*
 * Keeps a player's hero records: levels and experience, worn gear, which hero leads, and the items
 * that unlock or raise heroes. Level data comes through heroLevelRow, which lays a kind's own
 * experience table over the shared one. Actions that add experience write it to the hero's record
 * first and then call settleLevels, which reads the record afresh and turns experience into levels
 * and skill points. Worn gear is noted twice, in the hero's equipment and on the crafted item, so
 * takeOffItem and wearItem write both sides together. addHeroRules ties the actions to their
 * names, while the gear helpers also serve the gear presets.
 */
#include "sandbox/rules/HeroRules.h"

#include "base/Numbers.h"
#include "game/rules/calculator/BonusCalculator.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/Crafting.h"
#include "sandbox/rules/HeroGarrison.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/Marches.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace veldrane::sandbox {

namespace {

// Serves as the id of the hero that a new player gets, as the fallback when no hero is active, and
// as the portrait id when a kind has none of its own.
constexpr int kFirstHeroId = 1;
/// The columns of a level that a kind's own experience table holds in place of the shared table's; a column that its
/// row lacks is absent, as the client reads them.
constexpr std::string_view kOwnLevelColumns[] = {"level",
                                                 "exp",
                                                 "exp_diff",
                                                 "skill_count",
                                                 "monster_skill_count",
                                                 "ascended_skill_count",
                                                 "persistent_skill_count",
                                                 "star_level",
                                                 "power",
                                                 "hero_asset_ref_uid",
                                                 "unlock_costs",
                                                 "requirements",
                                                 "garrison_benefits",
                                                 "hero_additive_bonus"};
// Indexed by equipment slot minus one, in the same order as kSlotGearTypes: slot 4 is index 3,
// "weapon" in both. The two arrays must be reordered or extended together, along with the checks
// that keep a slot within 1 to 7.
constexpr std::string_view kSlotKeys[] = {"helmet",     "armor",      "feet",      "weapon",
                                          "accessory1", "accessory2", "accessory3"};
/// The kind of gear that each slot takes.
constexpr std::string_view kSlotGearTypes[] = {"helm",      "armor",     "feet",     "weapon",
                                               "accessory", "accessory", "accessory"};

// Record keys are text, so ids go through here. The same form also keys the levels in
// `unlocked_levels`, so what unlockLevel writes is what settleLevels looks up.
std::string keyOf(int heroId) {
    return std::to_string(heroId);
}

} // namespace

// Refuses the call when the player lacks the hero, so callers can read fields from the result
// without testing it first. Some call it for that refusal alone.
Value heroOf(const Call& call, int heroId) {
    const Value hero = call.player.record("hero", keyOf(heroId));
    require(hero.isPresent(), "herocontroller_hero_not_found");
    return hero;
}

// The hero that the call names, or the leading one when it names none. The id is not checked
// against the records here; callers do that through heroOf.
int requestedHero(const Call& call) {
    if (call.params["hero_id"].isPresent())
        return call.integer("hero_id");
    return activeHeroId(call);
}

// Takes the first active record in the order of the records. With none active it answers 1, even
// if that record does not exist, where the preset rules' own lookup refuses the call instead.
int activeHeroId(const Player& player) {
    for (const auto& [key, hero] : player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return hero["id"].integer();
    }
    return kFirstHeroId;
}

int activeHeroId(const Call& call) {
    return activeHeroId(call.player);
}

// Reads one level for one hero. Without a table of its own, the kind gets the shared row as it is;
// with one, the shared row is copied and the columns in kOwnLevelColumns are replaced. Other
// columns, such as "benefit", stay the shared ones. An absent result means that the level does not
// exist for this hero, which callers take as the top.
Value heroLevelRow(const Call& call, int heroId, int level) {
    const Value shared = call.findRow("HeroLevel", "level", level);
    const std::string tableUid = call.findRow("CustomHeroDefinition", "id", heroId)["custom_xp_uid"].text("");
    const Value table = tableUid.empty() ? Value() : call.findRow("CustomHeroXp", "uid", tableUid);
    if (!shared.isPresent() || !table.isPresent())
        return shared;
    const Value levels = table["levels"];
    // A kind's table may be shorter than the shared one. With 40 entries, level 41 is absent for
    // that kind even if the shared table goes on, and this ends its climb in settleLevels.
    if (level < 1 || !levels.isList() || static_cast<std::size_t>(level) > levels.size())
        return {};
    // Entries are found by position and not by their "level" column: level 1 is at index 0, so the
    // list must be in level order without gaps.
    const Value own = levels.at(static_cast<std::size_t>(level - 1));
    // The overrides go into a copy, because the shared row is content that other kinds of hero
    // read too.
    Value merged(shared.table()->copy());
    for (const std::string_view column : kOwnLevelColumns)
        merged.set(Key(column), own[Key(column)]);
    return merged;
}

// Used where a hero's present strength is needed and a missing row would cost it its benefits.
// Unlike heroLevelRow, it settles for the nearest lower level that has a row; the result is absent
// only when the hero is missing or no such row exists.
Value heroLevelRowNow(const Call& call, int heroId) {
    const Value hero = call.player.record("hero", keyOf(heroId));
    if (!hero.isPresent())
        return {};
    // A level past the kind's table reads its last row.
    int last = 0;
    for (const Value& row : call.content.sheet("HeroLevel").items())
        last = std::max(last, row["level"].integer());
    const std::string tableUid = call.findRow("CustomHeroDefinition", "id", heroId)["custom_xp_uid"].text("");
    if (const Value levels = tableUid.empty() ? Value() : call.findRow("CustomHeroXp", "uid", tableUid)["levels"];
        levels.isList())
        last = std::min(last, static_cast<int>(levels.size()));
    // A record without a level counts as level 1. With shared levels to 50 and a kind's list of
    // 40, a hero at level 60 reads level 40. The inner max keeps the upper bound at 1 or more when
    // the tables are empty, since clamp needs its bounds in order.
    int level = std::clamp(hero["level"].integer(1), 1, std::max(1, last));
    Value row = heroLevelRow(call, heroId, level);
    // Steps down over gaps in the level numbers. The decrement runs only while the row is absent,
    // so a row that is found keeps its level.
    while (!row.isPresent() && --level >= 1)
        row = heroLevelRow(call, heroId, level);
    return row;
}

// Sums the bonuses of the hero's present level by uid. A uid in both columns is added up: 5 in
// "benefit" and 2 in "hero_additive_bonus" give 7, or 5 without `withAdditive`.
Value heroLevelBenefits(const Call& call, int heroId, bool withAdditive) {
    Value benefits = Value::map();
    const Value row = heroLevelRowNow(call, heroId);
    for (const char* field : {"benefit", "hero_additive_bonus"}) {
        if (!withAdditive && field != std::string_view("benefit"))
            continue;
        // The columns may hold entries that are not bonuses; a uid without a NamedBonus row is
        // left out of the result.
        for (const auto& [uid, value] : row[field].fields())
            if (call.findRow("NamedBonus", "uid", std::string(uid)).isPresent())
                benefits.set(uid, benefits[uid].number() + value.number());
    }
    return benefits;
}

// The constant picks the source: the exact text "TRUE" gives the kind's fixed damage, the same at
// any level. Anything else, or no constant, gives the base attack of the hero's present level.
double heroCreatureAttack(const Call& call, int heroId) {
    if (call.content.sheet("CombatSheetConstants")["CUSTOM_HERO_CREATURE_DAMAGE"].text("FALSE") == "TRUE")
        return call.findRow("CustomHeroDefinition", "id", heroId)["creature_raw_damage"].number();
    return heroLevelRowNow(call, heroId)["benefit"]["hero_base_attack"].number();
}

namespace {

Value levelRow(const Call& call, int heroId, int level) {
    return heroLevelRow(call, heroId, level);
}

// A level is gated when its row lists unlock costs. An absent row is not gated, so callers that
// must tell the top from an open level have to test for presence as well.
bool isGated(const Value& row) {
    return row.isPresent() && row["unlock_costs"].isTable() && !row["unlock_costs"].empty();
}

/// Raises the hero while its experience reaches the next level, stopping at a gate or at the top; what lies past a
/// gate waits as carry-over until the level is unlocked.
void settleLevels(Call& call, int heroId) {
    // Reads the record anew, so callers must store their changes to experience, carry-over and
    // unlocked levels before calling; values that they only hold in variables would be missed.
    Value hero = heroOf(call, heroId);
    int level = hero["level"].integer();
    double experience = hero["experience"].number();
    double points = hero["skill_points"].number();
    double monsterPoints = hero["skill_points_monster"].number();
    double carry = hero["carry_over_xp"].number();
    // One gain can pass several levels, so the next row is fetched again after each step. An
    // absent row is the top and ends the climb.
    for (Value next = levelRow(call, heroId, level + 1); next.isPresent(); next = levelRow(call, heroId, level + 1)) {
        const double threshold = next["exp"].number();
        if (experience < threshold)
            break;
        if (isGated(next) && !hero["unlocked_levels"][keyOf(level + 1)].truthy()) {
            // At a closed gate that asks for 1000, a hero with 1200 keeps 1000 and adds 200 to the
            // carry-over. Settling again at the same gate adds 0, so repeated calls change
            // nothing.
            carry += experience - threshold;
            experience = threshold;
            break;
        }
        ++level;
        // Points come from the row of the level just reached, so a climb of three levels adds
        // three rows' counts.
        points += next["skill_count"].number();
        monsterPoints += next["monster_skill_count"].number();
    }
    // Looked up again for the level that the hero ended on. With 300 experience and a next level
    // at 500, 200 is needed; at the top or at a closed gate it is 0.
    const Value next = levelRow(call, heroId, level + 1);
    const double needed = next.isPresent() ? std::max(0.0, next["exp"].number() - experience) : 0;
    call.player.set("hero", keyOf(heroId),
                    {{"level", level},
                     {"experience", experience},
                     {"skill_points", points},
                     {"total_skill_points_hero", points},
                     {"skill_points_monster", monsterPoints},
                     {"total_skill_points_monster", monsterPoints},
                     {"carry_over_xp", carry},
                     {"needed_to_level", needed}});
}

// Pays for the gate that the hero stands at, marks it open and lets the waiting experience count.
// One call opens one gate: settleLevels may climb further levels with the carry-over, but stops at
// the next closed one.
Value unlockLevel(Call& call) {
    const int heroId = requestedHero(call);
    const Value hero = heroOf(call, heroId);
    require(hero["status"].integer() == 0, "herocontroller_hero_not_available");
    const int level = hero["level"].integer() + 1;
    const Value next = levelRow(call, heroId, level);
    // Also refuses when the next level exists but has no costs, as there is nothing to unlock
    // then.
    require(isGated(next), "herocontroller_already_max_level");
    require(hero["experience"].number() >= next["exp"].number(), "herocontroller_not_enough_experience");
    for (const auto& [uid, count] : next["unlock_costs"].fields()) {
        // The listed count passes through the "hero_item_cost" bonuses for this level and item.
        // The one rounded result is both checked and taken, so the two cannot differ.
        const double toPay = BonusCalculator::RoundUp(
            applyBonuses(call, count.number(), "hero_item_cost", {{"level", level}, {"resource", uid}}));
        require(itemCount(call, uid) >= toPay, "herocontroller_not_enough_items");
        takeItems(call, uid, toPay);
    }
    Value unlocked = hero["unlocked_levels"].isTable() ? hero["unlocked_levels"] : Value::map();
    // Must be stored before settleLevels runs, which would otherwise find the gate closed and move
    // the surplus back into the carry-over.
    unlocked.set(Key(keyOf(level)), true);
    // The carry-over returns to the experience and is set to 0 in the same write. With 1000
    // experience and 200 waiting, the hero goes on with 1200; left in place, the 200 would count
    // again at the next gate.
    const double carry = hero["carry_over_xp"].number();
    call.player.set(
        "hero", keyOf(heroId),
        {{"unlocked_levels", unlocked}, {"experience", hero["experience"].number() + carry}, {"carry_over_xp", 0}});
    settleLevels(call, heroId);
    return Value::map();
}

Value craftItem(const Call& call, int slotKey) {
    const Value item = call.player.record("craftitem", std::to_string(slotKey));
    require(item.isPresent(), "herocontroller_item_not_found");
    return item;
}

Value equipItem(Call& call) {
    const int heroId = call.integer("hero_id");
    // Called for its refusal alone: the hero must exist before the slot and the piece are looked
    // at.
    heroOf(call, heroId);
    const int slot = call.integer("equipslot_id");
    require(slot >= 1 && slot <= 7, "herocontroller_invalid_slot");
    const int inventorySlot = call.integer("invslot_id");
    // craftItem refuses a piece that the player lacks, and fitsEquipSlot one of the wrong kind.
    // wearItem does not compare kinds itself, so this check has to come first.
    require(fitsEquipSlot(call, craftItem(call, inventorySlot), slot), "herocontroller_invalid_slot");
    wearItem(call, heroId, slot, inventorySlot);
    return Value::map();
}

Value unequipItem(Call& call) {
    const int heroId = call.integer("hero_id");
    const Value hero = heroOf(call, heroId);
    const int slot = call.integer("equipslot_id");
    // Must come before the next line, which uses the slot as an index into kSlotKeys.
    require(slot >= 1 && slot <= 7, "herocontroller_invalid_slot");
    const Value worn = hero["equipment"][Key(kSlotKeys[slot - 1])];
    // A slot counts as empty when its key is missing or holds empty text, since takeOffItem writes
    // "" and leaves the key in place.
    require(worn.isPresent() && !worn.text().empty(), "herocontroller_nothing_equipped");
    takeOffItem(call, heroId, slot);
    return Value::map();
}

/// Leaves exactly one hero active: the first that is, else the first hero.
Value repairHeroRecords(Call& call) {
    std::optional<int> keep;
    std::vector<int> ids;
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        ids.push_back(hero["id"].integer());
        if (!keep && hero["is_active"].integer() == 1)
            keep = hero["id"].integer();
    }
    if (ids.empty())
        return Value::map();
    // Reached when no hero is active; the first in the order of the records then leads.
    if (!keep)
        keep = ids.front();
    // Writes the flag on each hero, which also clears extra active ones. If heroes 1, 2 and 3 are
    // listed in that order and 2 and 3 are active, 2 stays active and 3 is cleared.
    for (const int id : ids)
        call.player.set("hero", keyOf(id), {{"is_active", id == *keep ? 1 : 0}});
    return Value::map();
}

/// Another player's crafted item as their hero page shows it: named, described and drawn from its definition, and its
/// gems by socket.
Value packedGear(const Call& call, const Value& item) {
    // The craft type picks the definition sheet, and the two sheets name their columns
    // differently, hence the paired column names below.
    const bool core = item["craft_type"].integer() == 1;
    const Value definition = call.findRow(core ? "CraftCore" : "CraftRecipe", "id", item["item_id"]);
    std::string name = definition[core ? "output_name" : "output"].text();
    if (core) {
        // A core piece is named after its first part as well: the adjective goes in front of the
        // output name, and is left out when the part has none.
        if (const Value piece = call.findRow("CraftPiece", "id", item["piece1_id"]); piece["adjective"].isPresent())
            name = piece["adjective"].text() + " " + name;
    }
    Value gems = Value::map();
    // Sockets without a gem are left out, so the keys of the map are the filled sockets only.
    for (int socket = 1; socket <= 4; ++socket) {
        if (const int gem = item[Key("gem" + std::to_string(socket))].integer(); gem != 0)
            gems.set(Key(std::to_string(socket)), gem);
    }
    return {{"item_id", item["item_id"]},
            {"craft_type", core ? 1 : 0},
            {"name", name},
            {"description", definition[core ? "output_description" : "desc"]},
            {"image", definition[core ? "output_image" : "image"]},
            {"type", definition[core ? "type" : "_type"]},
            {"quality", item["quality"]},
            {"equip_slot", item["equip_slot"].integer()},
            {"star_level", item["star_level"].integer()},
            {"enchantment_level", item["enchantment_level"].integer()},
            {"self_destruct_ts", item["self_destruct_ts"].number()},
            {"gems", gems}};
}

/// A hero of any player, as the server packs it for another player's page: what the hero's record shows of it, its
/// owner's name and tag, and the gear that it wears.
Value othersHero(Call& call) {
    Player* owner = Alliances::playerOf(call, call.integer("user_id"));
    // The null test comes first, as `owner` is dereferenced from here on.
    require(owner != nullptr && call.integer("empire_id") == 1, "herocontroller_hero_not_found");
    const int heroId = call.integer("hero_id");
    const Value hero = owner->record("hero", Key(keyOf(heroId)));
    require(hero.isPresent(), "herocontroller_hero_not_found");
    Value equipments = Value::list();
    for (const std::string_view slot : kSlotKeys) {
        const std::string worn = hero["equipment"][Key(slot)].text();
        // Skips empty slots and also slots whose crafted item has no record, so the list can be
        // shorter than the hero's equipment and its positions do not stand for slots.
        if (const Value item = worn.empty() ? Value() : owner->record("craftitem", Key(worn)); item.isPresent())
            equipments.push(packedGear(call, item));
    }
    const Value alliance = Alliances::allianceOf(call, owner->id());
    const Value definition = call.findRow("CustomHeroDefinition", "id", heroId);
    Value packed = Value::map();
    for (const char* field : {"name", "gender", "portrait_id", "level", "experience", "is_active", "energy_x_3600",
                              "energy_updated_ts", "star_rank", "favorite"}) {
        // Fields that the record lacks stay out of the packed hero and are not sent as zero.
        if (hero[Key(field)].isPresent())
            packed.set(Key(field), hero[Key(field)]);
    }
    packed.set("id", heroId);
    packed.set("hero_id", heroId);
    packed.set("user_id", owner->id());
    packed.set("empire_id", 1);
    packed.set("city_id", hero["city_id"].integer(1));
    packed.set("empire", {{"tag", alliance ? alliance["tag"].text() : std::string()},
                          {"username", Alliances::nameOf(call, owner->id())}});
    packed.set("type", definition["type"].isPresent() ? definition["type"] : Value(0));
    packed.set("power", levelRow(call, heroId, hero["level"].integer(1))["power"].number());
    packed.set("status", hero["status"].integer());
    packed.set("equipments", equipments);
    return {{"hero", packed}};
}

/// A hero is its own card, so that the card's id is the hero's.
Value toggleFavorite(Call& call) {
    const int heroId = call.integer("hero_card_id");
    const Value hero = heroOf(call, heroId);
    call.player.set("hero", keyOf(heroId), {{"favorite", !hero["favorite"].truthy()}});
    return Value::map();
}

/// The portrait of the kind's own row, or the first.
int heroPortraitId(const Call& call, const Value& definition) {
    const Value portrait = call.findRow("HeroPortrait", "uid", definition["portrait_uid"]);
    return portrait.isPresent() ? portrait["id"].integer() : kFirstHeroId;
}

/// A new hero of that kind at its first level, with the points of that level, as every hero starts.
void makeHero(Call& call, int heroId, bool active) {
    const Value definition = call.findRow("CustomHeroDefinition", "id", heroId);
    // Level 2 is the first that the hero must reach, so its experience is what a hero starting at
    // 0 still needs, the same figure that settleLevels would work out.
    const Value first = levelRow(call, heroId, 2);
    // The hero starts with the points of its first level, as it gains those of each level that it reaches later.
    const double points = levelRow(call, heroId, 1)["skill_count"].number();
    // Does not clear another hero's active flag or look for an existing record. Callers pass
    // `active` so that one hero leads, and make sure that the id is not already taken.
    call.player.set("hero", keyOf(heroId),
                    {{"id", heroId},
                     {"name", definition["hero_name"]},
                     {"gender", definition["gender"].isPresent() ? definition["gender"] : Value("f")},
                     {"portrait_id", heroPortraitId(call, definition)},
                     {"level", 1},
                     {"experience", 0},
                     {"needed_to_level", first.isPresent() ? first["exp"] : Value(0)},
                     {"status", 0},
                     {"is_active", active ? 1 : 0},
                     {"user_id", call.player.id()},
                     {"empire_id", 1},
                     {"city_id", 1},
                     {"skill_points", points},
                     {"total_skill_points_hero", points},
                     {"used_skill_points", 0},
                     {"carry_over_xp", 0},
                     {"equipment", Value::map()},
                     {"energy_x_3600", 0},
                     {"energy_updated_ts", 0}});
}

void giveFirstHero(Call& call) {
    makeHero(call, kFirstHeroId, true);
    if (!call.kingdom.isBot(call.player.id()))
        return;
    // A bot's hero goes by the name and face of another of the roster's heroes, as a player's renamed one would, so
    // that the reports of a fight with a bot never name the player's own hero on the other side.
    int kinds = 0;
    while (call.findRow("CustomHeroDefinition", "id", kFirstHeroId + kinds + 1).isPresent())
        ++kinds;
    // Keeps the modulo below from dividing by zero: with one other kind, `kinds - 1` would be 0.
    if (kinds < 2)
        return;
    // The choice follows from the player's id, so a bot keeps the same face. With hero ids 1 to 5,
    // `kinds` is 4 and player 7 gets 2 + 7 % 3 = 3.
    const int kind = kFirstHeroId + 1 + call.player.id() % (kinds - 1);
    const Value definition = call.findRow("CustomHeroDefinition", "id", kind);
    call.player.set("hero", keyOf(kFirstHeroId),
                    {{"name", definition["hero_name"]},
                     {"gender", definition["gender"].isPresent() ? definition["gender"] : Value("f")},
                     {"portrait_id", heroPortraitId(call, definition)}});
}

/// The first of the player's items that turn into a hero of that kind, or none.
std::optional<std::string> conversionItemFor(const Call& call, const Value& definition) {
    if (!definition["conversion_items"].isTable())
        return std::nullopt;
    // Follows the order of the kind's table, so when the player holds several fitting items the
    // one listed first is spent.
    for (const auto& [uid, count] : definition["conversion_items"].fields()) {
        if (itemCount(call, uid) >= 1)
            return uid;
    }
    return std::nullopt;
}

/// A hero of a kind that the player lacks joins them, inactive, for one of the items that turn into it.
Value unlockHero(Call& call) {
    const int heroId = call.integer("hero_id");
    const Value definition = call.findRow("CustomHeroDefinition", "id", heroId);
    require(definition.isPresent(), "herocontroller_hero_not_found");
    // Without this check makeHero would write level 1 and empty equipment over a hero that the
    // player already has.
    require(!call.player.record("hero", keyOf(heroId)).isPresent(), "herocontroller_hero_already_unlocked");
    const std::optional<std::string> item = conversionItemFor(call, definition);
    require(item.has_value(), "herocontroller_not_enough_items_hero");
    takeItems(call, *item, 1);
    makeHero(call, heroId, false);
    // Follows makeHero, which sets the energy fields to 0 and would overwrite energy given
    // earlier.
    giveHeroEnergy(call, heroId);
    return Value::map();
}

/// A hero is its own card, and a banner of its kind, one of the items that turn into it, pays for what the card does.
void spendBanner(Call& call, int heroId) {
    const Value definition = call.findRow("CustomHeroDefinition", "id", heroId);
    const std::optional<std::string> item = conversionItemFor(call, definition);
    // Refuses before anything is taken. Callers run their own checks first and change the hero
    // afterwards.
    require(item.has_value(), "herocard_not_enough_banners");
    takeItems(call, *item, 1);
}

/// A banner adds a star to its hero's card.
Value rankUp(Call& call) {
    const int heroId = call.integer("hero_card_id");
    const Value hero = heroOf(call, heroId);
    spendBanner(call, heroId);
    call.player.set("hero", keyOf(heroId), {{"star_rank", hero["star_rank"].number() + 1}});
    return Value::map();
}

/// A banner raises its hero to the next level, with the experience that the level asks for, short of a level that
/// waits to be unlocked.
Value cardLevelUp(Call& call) {
    const int heroId = call.integer("hero_card_id");
    const Value hero = heroOf(call, heroId);
    require(hero["status"].integer() == 0, "herocontroller_hero_not_available");
    const int level = hero["level"].integer() + 1;
    const Value next = levelRow(call, heroId, level);
    require(next.isPresent(), "herocard_max_level");
    // A gated level passes once it has been unlocked. Otherwise settleLevels would stop at the
    // gate and the banner would buy no level.
    require(!isGated(next) || hero["unlocked_levels"][keyOf(level)].truthy(), "herocard_level_locked");
    spendBanner(call, heroId);
    // Raises the experience to the next threshold but never lowers it: 300 with a threshold of 500
    // becomes 500, and 650 stays 650. settleLevels then makes the level-up and adds its points.
    call.player.set("hero", keyOf(heroId),
                    {{"experience", std::max(hero["experience"].number(), next["exp"].number())}});
    settleLevels(call, heroId);
    return Value::map();
}

/// Another of the player's heroes takes the lead, while both it and the one that leads are free and at home. A hero
/// stationed in a garrison slot leaves it to lead.
Value activateHero(Call& call) {
    const int heroId = call.integer("hero_id");
    const Value hero = heroOf(call, heroId);
    require(hero["is_active"].integer() != 1, "herocontroller_hero_already_active");
    // When no hero is active, activeHeroId answers 1, and that hero must then exist and be at home
    // as well.
    const Value leader = heroOf(call, activeHeroId(call));
    require(heroAtHome(call, hero) && heroAtHome(call, leader), "herocontroller_hero_not_available");
    // Clears the flag on any active hero, not just the leader found above, so that a single one is
    // active after the next write.
    for (const auto& [key, other] : call.player.records("hero").fields()) {
        if (other["is_active"].integer() == 1)
            call.player.set("hero", key, {{"is_active", 0}});
    }
    call.player.set("hero", keyOf(heroId), {{"is_active", 1}});
    HeroGarrison::release(call, heroId);
    return Value::map();
}

} // namespace

// Status alone is not enough: a hero that one of the player's armies names is away, even with
// status 0.
bool heroAtHome(const Call& call, const Value& hero) {
    if (hero["status"].integer() != 0)
        return false;
    for (const auto& [key, army] : call.player.records("army").fields()) {
        if (army["hero_id"].integer() == hero["id"].integer())
            return false;
    }
    return true;
}

bool fitsEquipSlot(const Call& call, const Value& item, int equipSlot) {
    // The order of the tests matters: the range check guards the array index, and the piece must
    // exist before its type is read. Slots 5, 6 and 7 all take an "accessory".
    return equipSlot >= 1 && equipSlot <= 7 && item.isPresent() &&
           gearTypeOf(call, item) == kSlotGearTypes[equipSlot - 1];
}

// Frees the piece and empties the slot. An empty slot is no error, which wearPreset relies on when
// a preset leaves a slot bare. The slot is used as an index unchecked, so callers must pass 1 to
// 7.
void takeOffItem(Call& call, int heroId, int equipSlot) {
    const Value hero = heroOf(call, heroId);
    Value equipment = hero["equipment"].isTable() ? hero["equipment"] : Value::map();
    const Key slotKey(kSlotKeys[equipSlot - 1]);
    if (const Value worn = equipment[slotKey]; worn.isPresent() && !worn.text().empty())
        call.player.set("craftitem", worn.text(), {{"equip_hero", 0}, {"equip_slot", 0}});
    equipment.set(slotKey, "");
    call.player.set("hero", keyOf(heroId), {{"equipment", equipment}});
}

// Puts on a piece that the caller has already matched to the slot with fitsEquipSlot; here only
// its existence is checked.
void wearItem(Call& call, int heroId, int equipSlot, int itemSlot) {
    const Value item = craftItem(call, itemSlot);
    // A piece that another slot or hero wears comes off there first.
    if (const int wearer = item["equip_hero"].integer(); wearer != 0 && item["equip_slot"].integer() != 0)
        takeOffItem(call, wearer, item["equip_slot"].integer());
    // Frees what the target slot holds; otherwise that piece would still name this hero and slot
    // after losing its place.
    takeOffItem(call, heroId, equipSlot);
    // Read only after both removals, since each rewrites the equipment. When piece 12 moves from
    // slot 5 to slot 6 of one hero, an earlier reading would still list it under "accessory1".
    Value equipment = heroOf(call, heroId)["equipment"];
    equipment.set(Key(kSlotKeys[equipSlot - 1]), std::to_string(itemSlot));
    call.player.set("craftitem", std::to_string(itemSlot), {{"equip_hero", heroId}, {"equip_slot", equipSlot}});
    call.player.set("hero", keyOf(heroId), {{"equipment", equipment}});
}

void giveHeroExperience(Call& call, int heroId, double amount) {
    const Value hero = heroOf(call, heroId);
    require(hero["status"].integer() == 0, "herocontroller_hero_not_available");
    const Value next = levelRow(call, heroId, hero["level"].integer() + 1);
    // At a closed gate the experience stays at the threshold and the gain goes to the carry-over:
    // 1000 at a gate of 1000 with a gain of 50 stays 1000, with 50 more waiting. No level can
    // change, so settling is skipped.
    if (isGated(next) && hero["experience"].number() >= next["exp"].number()) {
        call.player.set("hero", keyOf(heroId), {{"carry_over_xp", hero["carry_over_xp"].number() + amount}});
        return;
    }
    call.player.set("hero", keyOf(heroId), {{"experience", hero["experience"].number() + amount}});
    settleLevels(call, heroId);
}

// Lifts the hero to a level at once, opening the gates on the way without their costs. The levels
// themselves are still climbed in settleLevels, so the skill points of each one passed are
// granted.
void raiseHeroTo(Call& call, int heroId, int level) {
    const Value hero = heroOf(call, heroId);
    require(hero["status"].integer() == 0, "herocontroller_hero_not_available");
    const Value row = levelRow(call, heroId, level);
    require(row.isPresent() && level > hero["level"].integer(), "cannot_use_hero_lv_item_invalid_lv");
    Value unlocked = hero["unlocked_levels"].isTable() ? hero["unlocked_levels"] : Value::map();
    // Covers the target level too. From level 9 to 12 with a gate at 10, level 10 is marked open;
    // a gate at 13 stays closed and still stops the climb.
    for (int gate = hero["level"].integer() + 1; gate <= level; ++gate) {
        if (isGated(levelRow(call, heroId, gate)))
            unlocked.set(Key(keyOf(gate)), true);
    }
    // What waited at a gate that the level passes counts again.
    const double experience = hero["experience"].number() + hero["carry_over_xp"].number();
    // The hero gets at least the target's experience and keeps more if it has it: 900 plus 300
    // carried over against a target of 1000 gives 1200, which may lead past the target.
    call.player.set("hero", keyOf(heroId),
                    {{"unlocked_levels", unlocked},
                     {"experience", std::max(experience, row["exp"].number())},
                     {"carry_over_xp", 0}});
    settleLevels(call, heroId);
}

Value useHeroExperienceItem(Call& call, const Value& item, double count) {
    const int heroId = requestedHero(call);
    consumeItems(call, {"XP"}, count);
    // The item's value counts once per item used: three items worth 500 give 1500 in a single
    // gain, so the levels are settled once.
    giveHeroExperience(call, heroId, item["value"].number() * count);
    return {{"item_id", item["id"]}, {"item_count", count}};
}

// The action functions sit in an unnamed namespace, so other sources reach them only through the
// names set here. A new action needs its entry in this list to be callable.
void addHeroRules(Rules& rules) {
    rules.onNewPlayer.push_back(giveFirstHero);
    rules.actions["hero/unlock_level"] = unlockLevel;
    rules.actions["hero/equip_item"] = equipItem;
    rules.actions["hero/unequip_item"] = unequipItem;
    rules.actions["hero/repair_hero_records"] = repairHeroRecords;
    rules.actions["hero/get_others_hero_v2"] = othersHero;
    rules.actions["hero/unlock_hero"] = unlockHero;
    rules.actions["hero/activate_hero"] = activateHero;
    rules.actions["herocard/favorite_toggle"] = toggleFavorite;
    rules.actions["herocard/rank_up"] = rankUp;
    rules.actions["herocard/level_up"] = cardLevelUp;
}

} // namespace veldrane::sandbox
