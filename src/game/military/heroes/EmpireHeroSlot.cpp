/*
 * Answers which heroes sit in which slots, and for which action, by filtering the synced slot
 * records. A record points to its owner through `model_key` and to its slot's definition through
 * `hero_slot_id`; either the action or the slot type serves as the filter.
 */
#include "game/military/heroes/EmpireHeroSlot.h"

#include "base/Log.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"

namespace veldrane {

std::vector<Ref<EmpireHeroSlot>> EmpireHeroSlot::GetAllSlotsForAction(const Object& model) {
    // The pointer cast gives null for a model that is no ModelOwner, so such a model gets an empty
    // list and DeleteForModel() then deletes nothing.
    const auto* owner = dynamic_cast<const ModelOwner*>(&model);
    if (!owner) {
        log::info("model has not implemented isModelOwner");
        return {};
    }
    std::vector<Ref<EmpireHeroSlot>> slots = GetAll();
    std::erase_if(slots, [owner](const Ref<EmpireHeroSlot>& slot) { return !owner->isModelOwner(slot->model_key()); });
    return slots;
}

std::vector<Ref<Hero>> EmpireHeroSlot::GetAllSlottedHeroesForAction(const Object& model) {
    std::vector<Ref<Hero>> heroes;
    for (const Ref<EmpireHeroSlot>& slot : GetAllSlotsForAction(model)) {
        // A slot whose hero has no record is left out, so the result can be shorter than the list
        // of slots.
        if (const Ref<Hero> hero = Hero::Get(slot->hero_id()))
            heroes.push_back(hero);
    }
    return heroes;
}

void EmpireHeroSlot::DeleteForModel(const Object& model) {
    for (const Ref<EmpireHeroSlot>& slot : GetAllSlotsForAction(model))
        slot->_applySingleUpdate(false);
}

std::vector<Ref<EmpireHeroSlot>> EmpireHeroSlot::GetAllSlotsByType(std::string_view slotType) {
    std::vector<Ref<EmpireHeroSlot>> slots = GetAll();
    // A record whose slot has no definition reads as an empty type, so it drops out for any
    // non-empty `slotType`.
    std::erase_if(slots, [slotType](const Ref<EmpireHeroSlot>& slot) { return slot->slotType() != slotType; });
    return slots;
}

bool EmpireHeroSlot::IsHeroSlottedByType(std::string_view slotType, int heroId) {
    if (!GlobalsVariant::kUseHeroSlots)
        return true;
    const Ref<EmpireHeroSlot> record = GetByHeroId(heroId);
    const HeroSlot* slot = record ? record->slot() : nullptr;
    return slot && slot->type() == slotType;
}

bool EmpireHeroSlot::IsHeroSlotted(const Hero& hero) {
    return bool(GetByHero(hero));
}

bool EmpireHeroSlot::IsFreeToSlot(int heroId) {
    const Ref<EmpireHeroSlot> record = GetByHeroId(heroId);
    const HeroSlot* slot = record ? record->slot() : nullptr;
    // A hero without a record is free. One with a record is free only if its slot is known and
    // transferable, so an unknown slot counts as occupied.
    return !record || (slot && slot->isTransferable());
}

Ref<EmpireHeroSlot> EmpireHeroSlot::GetByHero(const Hero& hero) {
    return GetByHeroId(hero.id());
}

const HeroSlot* EmpireHeroSlot::slot() const {
    return HeroSlot::Get(hero_slot_id());
}

std::string EmpireHeroSlot::slotType() const {
    const HeroSlot* definition = slot();
    return definition ? definition->type() : std::string();
}

} // namespace veldrane
