/*
 * Finds the home province's record of a realm advancement by pairing the current empire's home id
 * with the advancement id.
 */
#include "game/world/provinces/RealmAdvancement.h"

#include "game/city/Empire.h"

namespace veldrane {

Ref<ProvinceRealmAdvancement> ProvinceRealmAdvancement::GetByRealmAdvId(int realmAdvancementId) {
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return {};
    return Get(empire->home_province_id(), realmAdvancementId);
}

} // namespace veldrane
