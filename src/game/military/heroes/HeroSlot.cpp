#include "game/military/heroes/HeroSlot.h"

#include "base/Json.h"
#include "base/Log.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

std::string HeroSlot::GetJsonHeroSlotIdsToHeroIds(const std::map<int, Ref<Hero>>& heroesBySlotId) {
    Value heroIds = Value::map();
    for (const auto& [slotId, hero] : heroesBySlotId)
        heroIds.set(std::to_string(slotId), hero->id());
    return json::encode(heroIds);
}

std::optional<std::string> HeroSlotUtil::CreateJsonMappingForList(const std::vector<Ref<Hero>>& heroes,
                                                                  std::string_view slotType) {
    std::vector<const HeroSlot*> slots;
    for (const HeroSlot* slot : HeroSlot::GetAll()) {
        if (slot->type() == slotType)
            slots.push_back(slot);
    }
    if (slots.size() < heroes.size()) {
        log::error("not enough free slots to place heroes in");
        return {};
    }
    for (const Ref<Hero>& hero : heroes) {
        for (const Ref<EmpireHeroSlot>& seat : EmpireHeroSlot::GetAll()) {
            const HeroSlot* slot = HeroSlot::Get(seat->integer("slot_id"_k));
            if (seat->hero_id() == hero->id() && slot && !slot->isTransferable()) {
                log::error("hero %s sits in a slot that it cannot leave", hero->id());
                return {};
            }
        }
    }
    std::map<int, Ref<Hero>> bySlot;
    for (std::size_t index = 0; index < heroes.size(); ++index)
        bySlot[slots[index]->id()] = heroes[index];
    return HeroSlot::GetJsonHeroSlotIdsToHeroIds(bySlot);
}

} // namespace veldrane
