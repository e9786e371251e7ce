/*
 * Prepares the names that the formation's cells bind to in their markup. On each update a
 * component reads its arguments, looks up the matching unit, hero or monster records and passes
 * the outcome to `bindChildren`. `Register` ties the classes to the names under which `RMLBinding`
 * knows them. The beast and slider cells share `unitRows` for their common names.
 */
#include "game/military/marches/formation/MarchComponents.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/binding/RMLBinding.h"
#include "game/city/monsters/CityMonsterToggle.h"
#include "game/city/monsters/CityMonsterToggleStream.h"
#include "game/city/monsters/MonsterToggle.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/troops/Unit.h"

#include <fmt/core.h>

namespace veldrane {

namespace {

// An id without a definition leaves `unit_def` empty, while the other two names are still bound.
Value unitRows(const Value& unitInfo) {
    const Value unit = unitInfo["unit"_k];
    const Unit* definition = Unit::Get(unit["id"_k].integer());
    return {{"unit_info", unitInfo}, {"unit", unit}, {"unit_def", definition ? Value(definition->values()) : Value()}};
}

} // namespace

// An unknown unit gives an empty name. A unit the player has no beast for gives the bare name,
// without a level.
std::string ComMarchBeast::BeastName(int unitId) {
    const Unit* unit = Unit::Get(unitId);
    const std::string name = unit ? localize(unit->text("name"_k)) : std::string();
    const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByUnitId(unitId);
    return beast ? localize("item_name_level", {{"item_name", name}, {"level", beast->getLevel()}}) : name;
}

void ComMarchBeast::onUpdate() {
    const Value unitInfo = getArgs()["unit_info"_k];
    Value names = unitRows(unitInfo);
    names.set("name"_k, BeastName(unitInfo["unit"_k]["id"_k].integer()));
    bindChildren(names);
}

void ComMarchHero::onUpdate() {
    Value heroInfo = getArgs()["hero_info"_k];
    // Without a hero the cell lists nothing.
    if (!heroInfo.isTable())
        heroInfo = Value::map();
    const Ref<Hero> hero = heroInfo["hero"_k].as<Hero>();
    Value equipment = Value::list();
    // Helmet, armour, feet, weapon and three accessories, in that order.
    for (const HeroEquipment::Slot& slot : HeroEquipment::kSlots) {
        // Empty slots are skipped and leave no gap: a hero with only a helmet and a weapon gets a
        // list of two, helmet first. Without a hero the list is empty.
        if (const Ref<EmpireCraftItem> item = hero ? hero->getEquippedItem(slot.id) : nullptr)
            equipment.push(item);
    }
    heroInfo.set("equip_list"_k, equipment);
    bindChildren({{"hero_info", heroInfo}});
}

// City 12 and toggle 3 give "12.3". The city id keeps equal toggles of two cities apart.
std::string ComMarchMonster::MonsterKey(int cityId, int toggleId) {
    return fmt::format("{}.{}", cityId, toggleId);
}

std::string ComMarchMonster::LevelDescription(const std::string& key) {
    if (key.empty())
        return {};
    const std::string text = localize(key);
    // A key without a text of its own comes back as itself, or as a part of itself.
    return text.empty() || key.starts_with(text) ? std::string() : text;
}

void ComMarchMonster::onUpdate() {
    const Value args = getArgs();
    const Value info = args["monster_info"_k];
    const Ref<CityMonsterToggle> monster = info["monster"_k].as<CityMonsterToggle>();
    if (!monster) {
        // Without a monster only `monster_info` is bound, and the lookups below, which need the
        // monster, are not reached.
        bindChildren({{"monster_info", info}});
        return;
    }
    const MonsterToggle* kind = monster->toggle();
    Value guard;
    // The slot map is keyed by the toggle id as text. Without a stream `guard` stays empty.
    if (const Ref<CityMonsterToggleStream> stream = info["monster_stream"_k].as<CityMonsterToggleStream>())
        guard = stream->getMonsterSlotMap()->get(Key(std::to_string(monster->toggle_id())));
    bindChildren({{"monster_info", info},
                  {"monster_army_id", monster->army_id()},
                  {"toggle", kind ? Value(kind->values()) : Value()},
                  {"monster_level", localize("bestiary_lvl_text", {{"level", monster->current_level()}})},
                  {"description", LevelDescription(kind ? kind->getCurrentMonsterToggleLevel().description() : "")},
                  {"isMonsterOnDefense", guard},
                  {"monster_key", MonsterKey(monster->city_id(), monster->toggle_id())},
                  {"disable_unselected", args["disable_unselected"_k]}});
}

void ComMarchSlider::onUpdate() {
    Value names = unitRows(getArgs()["unit_info"_k]);
    // The same watcher is bound at each update, so the editing flag keeps its value when the
    // unit's data changes.
    names.set("state"_k, _state);
    bindChildren(names);
}

namespace MarchComponents {

void Register() {
    RMLBinding::AddComponentClass<ComMarchBeast>("ComMarchBeast");
    RMLBinding::AddComponentClass<ComMarchHero>("ComMarchHero");
    RMLBinding::AddComponentClass<ComMarchMonster>("ComMarchMonster");
    RMLBinding::AddComponentClass<ComMarchSlider>("ComMarchSlider");
}

} // namespace MarchComponents

} // namespace veldrane
