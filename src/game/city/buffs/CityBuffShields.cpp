/*
 * Determines which shield the city has and whether a new one may be used. That check has two
 * stages: the reasons the client can see for itself are gathered first, and only when there are
 * none is the server asked about reinforcements. The callback may therefore run before
 * meetTruceRequirements() returns, or later with the server's answer.
 */
#include "game/city/buffs/CityBuff.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/net/NetController.h"
#include "game/app/GlobalsVariant.h"
#include "game/city/City.h"
#include "game/city/buffs/CityTruce.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/military/marches/Army.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldUtils.h"
#include "game/world/provinces/Province.h"

namespace veldrane {

namespace {

std::string wonderAreaReason(const Ref<Province>& province) {
    // The arena is tested first, so its text wins where both tests hold; a null province gets the
    // general text.
    if (province && province->isBattleArena())
        return "userinventory_truce_disallowed_in_coliseumarea";
    if (province && province->isSuperWonderType())
        return "userinventory_truce_disallowed_in_super_wonderarea";
    return "userinventory_truce_disallowed_in_wonderarea";
}

bool hasOffensiveArmies(const City& city) {
    for (const Ref<Army>& army : Army::GetAll()) {
        // Defensive armies are excused only while lineup combat is switched on; otherwise an army
        // that can prevent a truce counts whatever its role.
        if (army->canPreventTruce() &&
            !(GlobalsVariant::Switches().ENABLE_LINEUP_COMBAT && army->isDefensiveArmy(city)))
            return true;
    }
    return false;
}

std::vector<std::string> knownReasons(const City& city) {
    // Reasons are collected rather than returned at the first hit, so the caller gets all that
    // apply at once.
    std::vector<std::string> reasons;
    if (city.map() && isTileInWonderArea(*city.map()))
        reasons.push_back(wonderAreaReason(Province::getProvinceInfo(city.province_id())));
    if (city.is_king())
        reasons.emplace_back("userinventory_truce_king_disallowed");
    if (hasOffensiveArmies(city))
        reasons.emplace_back("buff_offensive_armies_out");
    if (!CapturedHero::GetAll().empty())
        reasons.emplace_back("buff_captured_hero");
    if (CityBuff::GetBuffInType(Buff::kTypeTriggeredBattleBuff))
        reasons.emplace_back("userinventorycontroller_city_battle_buff_activated");
    return reasons;
}

} // namespace

std::string_view CityBuff::getArtPrefixForTruce(std::optional<int> truceType) {
    // A missing type is drawn as a normal shield, "SHIELD_". A negative type turns into a huge
    // unsigned number and so, like 3, fails the range check and gives an empty prefix.
    const auto kind = static_cast<std::size_t>(truceType.value_or(kShieldNormal));
    return kind < kTruceWorldArt.size() ? kTruceWorldArt[kind] : "";
}

ActiveTruce CityBuff::GetActiveTruce() {
    // With the feature on, the classic shields are not consulted, even when the fuel shield is
    // inactive.
    if (GameFeatureProvince::isActive("FuelPeaceShieldFeature")) {
        const Ref<CityTruce> shield = CityTruce::GetCurrentTruce();
        return {.fuelShield = shield && shield->isActive() ? shield : nullptr};
    }
    // The order decides: "buff_truce" is returned when both kinds are active.
    for (const std::string_view uid : kTruceTypes) {
        if (const Ref<CityBuff> buff = GetActiveBuffByUid(uid))
            return {.buff = buff->definition()};
    }
    return {};
}

void CityBuff::meetTruceRequirements(std::function<void(const std::vector<std::string>& reasons)> callback,
                                     std::function<void()> onError) {
    if (const std::vector<std::string> reasons = knownReasons(*City::current()); !reasons.empty())
        return callback(reasons);

    const auto answered = [callback = std::move(callback)](const Value& reinforcements) {
        std::vector<std::string> reasons;
        // The answer is a number, and this stage adds one reason at most; at 0 the callback gets
        // an empty list, which permits the shield.
        if (reinforcements.number() > 0)
            reasons.emplace_back("buff_reinforcements_present");
        callback(reasons);
    };
    const auto failed = [onError = std::move(onError)](const NetError&) {
        if (onError)
            onError();
    };
    NetController::GetInstance().netRequest(
        {.controller = "city", .action = "has_defensive_reinforcement", .callback = answered, ._onError = failed});
}

} // namespace veldrane
