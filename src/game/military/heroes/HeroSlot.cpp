#include "game/military/heroes/HeroSlot.h"

#include "base/Json.h"
#include "game/military/heroes/Hero.h"

namespace veldrane {

std::string HeroSlot::GetJsonHeroSlotIdsToHeroIds(const std::map<int, Ref<Hero>>& heroesBySlotId) {
    Value heroIds = Value::map();
    for (const auto& [slotId, hero] : heroesBySlotId)
        heroIds.set(std::to_string(slotId), hero->id());
    return json::encode(heroIds);
}

} // namespace veldrane
