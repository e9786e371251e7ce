#include "base/Utf8.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/HeroRules.h"
#include "sandbox/rules/Inventory.h"
#include "sandbox/rules/SkillRules.h"

namespace veldrane::sandbox {

// A gear preset of a hero is `hero_preset` "HERO.SLOT": `hero_id`, `slot_id`, `equips` (equipment slot 1 to 7 → the
// crafted item's slot, 0 for none), `desc` and the points assigned to each skill tree, whose levels the skill rules
// keep. The hero's `preset_slot_id` names the preset that it wears. How many preset slots are open is the bonus
// target "hero_preset" for the usage 1.

namespace {

constexpr int kEquipSlots = 7;
constexpr std::size_t kLongestName = 20;
constexpr int kUnlockPreset = 1;
constexpr int kFreeEquip = 2;
/// Presets are worn and cleared for free, and a piece can be taken out of one, only where this is on.
constexpr const char* kFreePresetFeature = "GearPresetNoResearchFeature";
constexpr const char* kPresetFeature = "HeroPresetFeature";

int activeHero(const Call& call) {
    for (const auto& [key, hero] : call.player.records("hero").fields()) {
        if (hero["is_active"].integer() == 1)
            return hero["id"].integer();
    }
    throw Refusal("herocontroller_hero_not_found");
}

std::string presetKey(int heroId, int slot) {
    return std::to_string(heroId) + "." + std::to_string(slot);
}

double presetBonus(const Call& call, int heroId, int usage) {
    const Value definition = call.findRow("CustomHeroDefinition", "id", heroId);
    return applyBonuses(call, 0, "hero_preset",
                        {{"hero_definition", definition.isPresent() ? definition["uid"].text() : std::string()},
                         {"usage_type_id", usage}});
}

bool featureOn(const Call& call, const char* feature) {
    return call.player.record("GameFeatureCohort", "Global")[feature].truthy();
}

/// The open preset slot that the call names.
int requestedSlot(const Call& call, int heroId) {
    require(featureOn(call, kPresetFeature), "invalid_hero_preset_slot");
    const int slot = call.integer("preset_slot_id");
    require(slot >= 1 && slot <= presetBonus(call, heroId, kUnlockPreset), "invalid_hero_preset_slot");
    return slot;
}

Value emptyEquips() {
    Value equips = Value::map();
    for (int slot = 1; slot <= kEquipSlots; ++slot)
        equips.set(Key(std::to_string(slot)), 0);
    return equips;
}

/// The preset, made empty when the server holds none for the slot yet.
Value keepPreset(Call& call, int heroId, int slot) {
    const std::string key = presetKey(heroId, slot);
    if (const Value preset = call.player.record("hero_preset", key); preset.isPresent())
        return preset;
    return call.player.set("hero_preset", key, {{"hero_id", heroId}, {"slot_id", slot}, {"equips", emptyEquips()}});
}

Value equipsOf(const Value& preset) {
    Value equips = emptyEquips();
    for (const auto& [slot, item] : preset["equips"].fields())
        equips.set(Key(slot), item.integer());
    return equips;
}

bool hasPoints(const Value& preset) {
    for (const auto& [field, value] : preset.fields()) {
        if (std::string_view(field).starts_with("assigned_points_") && value.number() > 0)
            return true;
    }
    return false;
}

bool hasItems(const Call& call, const Value& preset) {
    for (const auto& [slot, item] : preset["equips"].fields()) {
        if (item.integer() > 0 && call.player.record("craftitem", item.text()).isPresent())
            return true;
    }
    return false;
}

bool isEmpty(const Call& call, const Value& preset) {
    return !hasItems(call, preset) && !hasPoints(preset);
}

Value setDescription(Call& call) {
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    const std::string name = call.text("desc");
    require(utf8::isValid(name) && utf8::length(name) <= kLongestName, "hero_preset_name_too_long");
    keepPreset(call, heroId, slot);
    call.player.set("hero_preset", presetKey(heroId, slot), {{"desc", name}});
    return Value::map();
}

/// Sets one of the player's pieces on an equipment slot of the preset; a piece is set on one slot of a preset at once.
Value presetEquipItem(Call& call) {
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    const int equipSlot = call.integer("equip_slot_id");
    const int itemSlot = call.integer("item_slot_id");
    const Value item = call.player.record("craftitem", std::to_string(itemSlot));
    require(item.isPresent(), "herocontroller_item_not_found");
    require(fitsEquipSlot(call, item, equipSlot), "herocontroller_invalid_slot");
    Value equips = equipsOf(keepPreset(call, heroId, slot));
    for (const auto& [other, set] : equips.fields()) {
        if (set.integer() == itemSlot)
            equips.set(Key(other), 0);
    }
    equips.set(Key(std::to_string(equipSlot)), itemSlot);
    call.player.set("hero_preset", presetKey(heroId, slot), {{"equips", equips}});
    return Value::map();
}

Value presetUnsetItem(Call& call) {
    require(featureOn(call, kFreePresetFeature), "hero_preset_not_free");
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    const int equipSlot = call.integer("equip_slot_id");
    require(equipSlot >= 1 && equipSlot <= kEquipSlots, "herocontroller_invalid_slot");
    const Value preset = call.player.record("hero_preset", presetKey(heroId, slot));
    Value equips = equipsOf(preset);
    const std::string slotName = std::to_string(equipSlot);
    const Key slotKey(slotName);
    require(equips[slotKey].integer() != 0 && equips[slotKey].integer() == call.integer("item_slot_id"),
            "herocontroller_nothing_equipped");
    equips.set(slotKey, 0);
    call.player.set("hero_preset", presetKey(heroId, slot), {{"equips", equips}});
    return Value::map();
}

/// The preset of the call, which must hold something to wear or clear.
Value filledPreset(const Call& call, int heroId, int slot) {
    const Value preset = call.player.record("hero_preset", presetKey(heroId, slot));
    require(preset.isPresent() && !isEmpty(call, preset), "hero_preset_equipping_empty");
    return preset;
}

/// The gear of the preset that the hero may put on now; refuses what cannot be worn.
Value wearableEquips(const Call& call, int heroId, int slot) {
    const Value hero = call.player.record("hero", std::to_string(heroId));
    require(hero["status"].integer() == 0, "herocontroller_hero_not_available");
    require(hero["preset_slot_id"].integer() != slot, "hero_preset_equipped_desc");
    return equipsOf(filledPreset(call, heroId, slot));
}

/// The hero puts on the preset's gear, taking off what the preset leaves empty, and learns its skills if it keeps any.
void wearPreset(Call& call, int heroId, int slot, const Value& equips) {
    for (int equipSlot = 1; equipSlot <= kEquipSlots; ++equipSlot) {
        const int itemSlot = equips[Key(std::to_string(equipSlot))].integer();
        const Value item = call.player.record("craftitem", std::to_string(itemSlot));
        if (itemSlot > 0 && fitsEquipSlot(call, item, equipSlot))
            wearItem(call, heroId, equipSlot, itemSlot);
        else
            takeOffItem(call, heroId, equipSlot);
    }
    learnGearPresetSkills(call, heroId, slot);
    call.player.set("hero", std::to_string(heroId), {{"preset_slot_id", slot}});
}

Value useFreeEquip(Call& call) {
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    require(featureOn(call, kFreePresetFeature) || presetBonus(call, heroId, kFreeEquip) > 0, "hero_preset_not_free");
    wearPreset(call, heroId, slot, wearableEquips(call, heroId, slot));
    return Value::map();
}

/// The requested preset item, which must be meant for the hero that leads, used up (or bought) once the rest holds.
void spendPresetItem(Call& call, int heroId, std::string_view type) {
    const Value definition = call.findRow("CustomHeroDefinition", "id", heroId);
    require(definition.isPresent() && requestedItem(call)["ref_uid"].text() == definition["uid"].text(),
            "store_invalid_item");
    consumeItems(call, {type});
}

/// Where wearing a loadout is not free, an item of the leading hero's kind puts it on.
Value useEquipItem(Call& call) {
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    const Value equips = wearableEquips(call, heroId, slot);
    spendPresetItem(call, heroId, "HeroPresetEquip");
    wearPreset(call, heroId, slot, equips);
    return Value::map();
}

/// Empties the preset: its gear and every tree's points, or, for a skill type, that tree's points alone.
void clearPreset(Call& call, int heroId, int slot, std::optional<int> typeId) {
    clearGearPresetSkills(call, heroId, slot, typeId);
    if (!typeId)
        call.player.set("hero_preset", presetKey(heroId, slot), {{"equips", emptyEquips()}});
}

Value resetPreset(Call& call) {
    require(featureOn(call, kFreePresetFeature), "hero_preset_not_free");
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    filledPreset(call, heroId, slot);
    clearPreset(call, heroId, slot, std::nullopt);
    return Value::map();
}

/// Where clearing a loadout is not free, an item of the leading hero's kind clears it, or one tree of it.
Value useResetItem(Call& call) {
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    const std::optional<int> tree = call.idOrNone("skill_type");
    require(!tree || call.findRow("HeroSkillCategory", "type_id", *tree).isPresent(), "hero_preset_unknown_tree");
    filledPreset(call, heroId, slot);
    spendPresetItem(call, heroId, "HeroPresetReset");
    clearPreset(call, heroId, slot, tree);
    return Value::map();
}

Value resetPresetSkillTree(Call& call) {
    const int heroId = activeHero(call);
    const int slot = requestedSlot(call, heroId);
    const int typeId = call.integer("skill_type");
    const Value category = call.findRow("HeroSkillCategory", "type_id", typeId);
    require(category.isPresent(), "hero_preset_unknown_tree");
    // As the client judges it: a loadout that holds a piece, or points in the tree, is not empty.
    const Value preset = call.player.record("hero_preset", presetKey(heroId, slot));
    const std::string points = "assigned_points_" + utf8::lower(category["type"].text());
    require(preset.isPresent() && (hasItems(call, preset) || preset[Key(points)].number() > 0),
            "hero_preset_equipping_empty");
    clearGearPresetSkills(call, heroId, slot, typeId);
    return Value::map();
}

/// Presets show on the hero's page with these on.
void logIn(Call& call, Value&) {
    if (call.player.isBot())
        return;
    for (const char* feature : {kPresetFeature, kFreePresetFeature}) {
        if (!featureOn(call, feature))
            call.player.set("GameFeatureCohort", "Global", {{feature, call.now}});
    }
}

} // namespace

void addHeroPresetRules(Rules& rules) {
    rules.onLogin.push_back(logIn);
    rules.actions["hero/set_hero_preset_desc"] = setDescription;
    rules.actions["hero/preset_equip_item"] = presetEquipItem;
    rules.actions["hero/preset_unset_item"] = presetUnsetItem;
    rules.actions["hero/use_free_equip_hero_preset"] = useFreeEquip;
    rules.actions["hero/reset_hero_preset"] = resetPreset;
    rules.actions["hero/reset_hero_preset_skill_tree"] = resetPresetSkillTree;
    rules.actions["inventory/use_equip_hero_preset"] = useEquipItem;
    rules.actions["inventory/use_reset_hero_preset_v2"] = useResetItem;
}

} // namespace veldrane::sandbox
