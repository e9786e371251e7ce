/*
 * Finds the wall's heroes by walking through the slot records. A slot without a record and one
 * with hero id 0 both read as empty.
 */
#include "game/city/defense/UserCityWallSlot.h"

namespace veldrane {

int UserCityWallSlot::HeroIn(int slotId) {
    for (const Ref<UserCityWallSlot>& slot : GetAll()) {
        if (slot->hero_slot_id() == slotId)
            return slot->hero_id();
    }
    return 0;
}

std::map<int, int> UserCityWallSlot::HeroesBySlot() {
    std::map<int, int> heroes;
    for (const Ref<UserCityWallSlot>& slot : GetAll()) {
        if (slot->hero_id() != 0)
            heroes[slot->hero_slot_id()] = slot->hero_id();
    }
    return heroes;
}

} // namespace veldrane
