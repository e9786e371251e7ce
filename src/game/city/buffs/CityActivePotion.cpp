/*
 * Finds the potion in effect at the current server time and builds its name from its vial and
 * first ingredient.
 */
#include "game/city/buffs/CityActivePotion.h"

#include "game/crafting/CraftVial.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

Ref<CityActivePotion> CityActivePotion::GetActivePotion() {
    const double now = serverTime();
    for (const Ref<CityActivePotion>& potion : GetAll()) {
        // The end is exclusive: if one potion ends at 100 and the next starts at 100, only the
        // second counts at 100.
        if (potion->starts() <= now && now < potion->ends())
            return potion;
    }
    return nullptr;
}

std::string CityActivePotion::getName() const {
    const CraftVial* vial = CraftVial::Get(integer("item_id"_k));
    return vial ? vial->getPotionName(CraftIngredient::Get(integer("ingredient1"_k))) : "";
}

} // namespace veldrane
