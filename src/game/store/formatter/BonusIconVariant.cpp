/*
 * Decides which of the two daily-login icons shows: both need the minimum stronghold level, and
 * the subscription flag then picks one, so the two exclude each other.
 */
#include "game/store/formatter/BonusIconVariant.h"

#include "framework/data/SheetConstants.h"
#include "game/city/City.h"

namespace veldrane::BonusIconVariant {

namespace {

bool strongholdMet() {
    const Ref<City> city = City::current();
    // Without a city the level counts as 0, which passes only if the minimum is 0 or less.
    const int level = city ? city->highestLevelForBuilding("building_u_stronghold") : 0;
    return level >= SheetConstants::GetNumber("DAILYLOGIN"_k, "MIN_STRONGHOLD_LEVEL"_k, 0);
}

} // namespace

bool ShouldShowBonusIcon(bool subscriptionActive, bool) {
    return subscriptionActive && strongholdMet();
}

bool ShouldShowNpuIcon(bool subscriptionActive, bool) {
    return !subscriptionActive && strongholdMet();
}

std::string_view GetDefaultActiveIconSource() {
    return "sale_anim_dailybonusclub_off.xml";
}

} // namespace veldrane::BonusIconVariant
