/*
 * Picks provinces out of the shared Province records for the screens that list them, and answers
 * two questions about the player's place in them. The home province of the current empire is the
 * reference point: its isolation id decides which provinces count as neighbours. The two finders
 * work on a list the caller has already fetched and return the first match in its order, or null.
 */
#include "game/world/provinces/ProvinceSource.h"

#include "base/Log.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/Empire.h"
#include "game/world/provinces/Province.h"

namespace veldrane::ProvinceSource {

std::vector<Ref<Province>> AllForIsolationGroupId(std::optional<int> isolationGroupId) {
    return Province::GetAllForIsolationGroupId(isolationGroupId);
}

std::vector<Ref<Province>> CurrentIsolation() {
    // Without an empire there is no home province to look for; the start-up already said so.
    const Ref<Empire> empire = Empire::current();
    if (!empire)
        return {};
    const int homeId = empire->home_province_id();
    const Ref<Province> home = Province::Get(homeId);
    if (!home) {
        log::error("Province model for id %s doesn't exist.", homeId);
        return {};
    }
    // The home province passes its own comparison, so it is in the result too unless it is hidden.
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
        // All three conditions must hold for the same province; one whose contest has not started
        // is passed over and the search goes on.
        if (province->isTreasureKingdom() && province->hasContentionStarted() &&
            province->isUserAllowedInBattleArena().allowed)
            return province;
    }
    return nullptr;
}

bool isSameIsolationGroup(int provinceId) {
    const Ref<Province> province = Province::getProvinceInfo(provinceId);
    const Ref<Empire> empire = Empire::current();
    // Without an empire this stays empty, so the check below covers a missing empire and a missing
    // province alike.
    const Ref<Province> home = empire ? Province::Get(empire->home_province_id()) : Ref<Province>();
    return province && home && province->isolation_id() == home->isolation_id();
}

} // namespace veldrane::ProvinceSource

namespace veldrane::ProvinceEnterVariant {

bool ShouldShowEmperorCommands(const Province& province) {
    const Ref<Empire> empire = Empire::current();
    // Even an emperor gets false over a super wonder or another special kingdom; a duke counts
    // only while the title feature is active.
    if (!province.isRegularWonder() || !empire)
        return false;
    return empire->isEmperor() || (GameFeatureProvince::isActive("RegionalProvinceTitleFeature") && empire->isDuke());
}

} // namespace veldrane::ProvinceEnterVariant
