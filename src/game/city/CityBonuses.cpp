/*
 * Adds up a city's bonuses and derives capacities, taxes and permissions from the totals.
 * getCityBonus sums the province, empire, city, alliance and tile shares and then the altar's;
 * getRawHeroBonus gives the current hero's share, and getBonusValue joins the two. The storage,
 * tax and trade figures read getHeroBonus, which is the same sum with dynamic bonuses turned to 0.
 */
#include "game/city/City.h"

#include "framework/data/User.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/app/PlayerContext.h"
#include "game/city/AltarBonusHelper.h"
#include "game/city/Empire.h"
#include "game/military/heroes/Hero.h"
#include "game/rules/bonuses/BonusModel.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/world/TileLocation.h"

#include <cmath>

namespace veldrane {

namespace {

double provincePart(const City& city, std::string_view bonus) {
    const double ofProvince = BonusModel::ValueIn(ProvinceBonus::Get(city.province_id()), bonus);
    const Ref<EmpireProvinceBonus> ofEmpire = EmpireProvinceBonus::Get();
    // The larger of the two counts, not their sum: 0.1 from the province and 0.15 from the empire
    // give 0.15.
    return ofEmpire ? std::max(ofProvince, ofEmpire->getBonus(bonus)) : ofProvince;
}

} // namespace

double City::getCityBonus(std::string_view bonus) const {
    double total = provincePart(*this, bonus);
    if (const Ref<Empire> empire = Empire::current())
        total += empire->getBonus(bonus);
    total += BonusModel::ValueIn(CityBonus::Get(id()), bonus);
    if (const int allianceId = PlayerContext::allianceId())
        total += BonusModel::ValueIn(AllianceBonus::Get(allianceId), bonus);
    if (const std::optional<TileLocation> tile = map())
        total += BonusModel::ValueIn(TileBonus::Get(tile->province_id, tile->chunk_id, tile->tile_id), bonus);
    // Comes last because the altar multiplies the total gathered so far; a share added after this
    // line would escape that multiplier.
    return total + AltarBonusHelper::GetExtraCityBonus(bonus, total);
}

double City::getRawHeroBonus(std::string_view bonus) const {
    const Ref<Hero> hero = Hero::current();
    return hero ? hero->getOwnBonus(bonus) : 0;
}

double City::getBonusValue(std::string_view bonus) const {
    return getCityBonus(bonus) + getRawHeroBonus(bonus);
}

double City::getHeroBonus(std::string_view bonus) const {
    return NamedBonus::IsDynamicBonus(bonus) ? 0 : getBonusValue(bonus);
}

double City::GetProvinceBonus(std::string_view bonus) {
    const Ref<City> city = current();
    const Ref<Empire> empire = Empire::current();
    return (city ? provincePart(*city, bonus) : 0) + (empire ? empire->getHomeProvinceBonus(bonus) : 0);
}

double City::getStorageCapacity() const {
    // A multiplier of 0.25 on a storage of 1001 gives 1251.25, rounded down to 1251.
    return std::floor((1 + getHeroBonus("storage_capacity_multiplier")) * getHeroBonus("storage"));
}

double City::getMarketTaxRate() const {
    const double tax = getHeroBonus("market_tax");
    const double reduction = getHeroBonus("nb_market_tax_reduction");
    // A reduction larger than the tax stops at 0, so 0.1 less 0.15 is 0. A tax of 0 or below is
    // returned as it stands.
    return tax > 0 && reduction > 0 ? std::max(0.0, tax - reduction) : tax;
}

double City::getTradeCapForTier(int tier) const {
    return getHeroBonus("trade_cap_t" + std::to_string(tier));
}

double City::getTaxRateForTier(int tier) const {
    return getHeroBonus("market_tax_t" + std::to_string(tier));
}

bool City::inSpecialEvent(bool showPopup) const {
    if (getCityBonus("special_event_override") <= 0)
        return false;
    if (showPopup)
        CommonPopups::Error({.title = "feature_not_available_in_special_event",
                             .description = "feature_not_available_in_special_event_description"});
    return true;
}

bool City::canPortLinkedCity() const {
    const Ref<User> user = User::current();
    if (!user)
        return false;
    // A prestige account passes outright; another user needs portal access and at least one of the
    // two bonuses, taken without the hero's share.
    return user->isPrestigeAccount() ||
           (user->hasPortalAccess() && (getCityBonus(kUnlockPortalBonus) > 0 || getCityBonus(kPrestigeTrialBonus) > 0));
}

} // namespace veldrane
