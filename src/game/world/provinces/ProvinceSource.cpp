#include "game/world/provinces/ProvinceSource.h"

#include "base/Log.h"
#include "game/city/Empire.h"
#include "game/world/provinces/Province.h"

namespace veldrane::ProvinceSource {

std::vector<Ref<Province>> CurrentIsolation() {
    const Ref<Empire> empire = Empire::current();
    const int homeId = empire ? empire->home_province_id() : 0;
    const Ref<Province> home = Province::Get(homeId);
    if (!home) {
        log::error("Province model for id %s doesn't exist.", homeId);
        return {};
    }
    std::vector<Ref<Province>> provinces;
    for (const Ref<Province>& province : Province::GetAll()) {
        if (province->isolation_id() == home->isolation_id() && !province->isHidden())
            provinces.push_back(province);
    }
    return provinces;
}

Ref<Province> RegionalSuperWonder(const std::vector<Ref<Province>>& provinces) {
    for (const Ref<Province>& province : provinces) {
        if (province->isRegionalSuperWonder())
            return province;
    }
    return nullptr;
}

Ref<Province> TreasureKingdom(const std::vector<Ref<Province>>& provinces) {
    for (const Ref<Province>& province : provinces) {
        if (province->isTreasureKingdom() && province->hasContentionStarted() &&
            province->isUserAllowedInBattleArena().allowed)
            return province;
    }
    return nullptr;
}

} // namespace veldrane::ProvinceSource
