/*
 * Finds the slots of an action type and pairs heroes with them as a table of slot id to hero id,
 * usually sent on as JSON text. CreateJsonMappingForList fills the slots in ascending id and gives
 * up on the whole list as soon as one hero cannot be placed.
 */
#include "game/military/heroes/HeroSlot.h"

#include "base/Json.h"
#include "base/Log.h"
#include "base/Sort.h"
#include "game/military/heroes/EmpireHeroSlot.h"
#include "game/military/heroes/Hero.h"

#include <algorithm>

namespace veldrane {

std::vector<const HeroSlot*> HeroSlot::GetAllByType(std::string_view slotType) {
    std::vector<const HeroSlot*> slots;
    for (const HeroSlot* slot : GetAll()) {
        if (slot->type() == slotType)
            slots.push_back(slot);
    }
    sortBy(slots, [](const HeroSlot* slot) { return slot->id(); });
    return slots;
}

Value HeroSlot::GetJsonHeroSlotIdsToHeroIds(const std::map<int, Ref<Hero>>& slottedHeroes, bool skipEncode) {
    Value heroIds = Value::map();
    for (const auto& [slotId, hero] : slottedHeroes)
        heroIds.set(std::to_string(slotId), hero->id());
    return skipEncode ? heroIds : Value(json::encode(heroIds));
}

bool HeroSlot::isTransferable() const {
    return std::ranges::find(TRANSFERABLE_SLOT_TYPES, type()) != TRANSFERABLE_SLOT_TYPES.end();
}

std::optional<std::string> HeroSlotUtil::CreateJsonMappingForList(const std::vector<Ref<Hero>>& heroes,
                                                                  std::string_view slotType) {
    const std::vector<const HeroSlot*> slots = HeroSlot::GetAllByType(slotType);
    // Checked before pairing, since the loop below indexes the slots by hero position.
    if (slots.size() < heroes.size()) {
        log::error("not enough free slots to place heroes in");
        return std::nullopt;
    }
    std::map<int, Ref<Hero>> bySlot;
    for (std::size_t index = 0; index < heroes.size(); ++index) {
        const Ref<Hero>& hero = heroes[index];
        // A seated hero passes only if its present slot is transferable; a seat whose slot id has
        // no definition is refused too.
        if (const Ref<EmpireHeroSlot> seat = EmpireHeroSlot::GetByHero(*hero)) {
            const HeroSlot* slot = HeroSlot::Get(seat->hero_slot_id());
            if (!slot || !slot->isTransferable()) {
                log::error("Hero %s is already in a slot action", hero->id());
                return std::nullopt;
            }
        }
        // With slots 4 and 7 and heroes 12 and 9 in that order, the table maps 4 to 12 and 7 to 9.
        bySlot[slots[index]->id()] = hero;
    }
    return HeroSlot::GetJsonHeroSlotIdsToHeroIds(bySlot).text();
}

} // namespace veldrane
