/*
 * Answers which titles the player holds and which provinces the player rules. Each answer is asked
 * of `ProvinceTitle` by ruler category at the time of the call, so no title is stored in the
 * empire itself.
 */
#include "game/city/Empire.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/alliance/AllianceController.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"

namespace veldrane {

namespace {

std::vector<int> ruledProvinces() {
    return ProvinceTitle::getAllProvinceIDsByRulerCategories(ProvinceTitle::CATEGORIES_ALL_RULERS);
}

// A super wonder goes by its province's contest: it is protected without a contest end time or
// once the contested time is below 0, so exactly 0 is not enough. Other wonders, and those whose
// province is unknown, go by their own protection end, and having none means unprotected.
bool isProtected(const OwnedWonder& wonder) {
    const Ref<Province> province = Province::getProvinceInfo(wonder.province_id);
    if (province && province->isSuperWonderType())
        return !province->contest_end_time() || getWonderContestedTime(*province->contest_end_time()) < 0;
    return wonder.protection_end_time && getWonderProtectionTime(*wonder.protection_end_time) > 0;
}

} // namespace

int Empire::getTitleID() const {
    return ProvinceTitle::getTopTitleID();
}

Ref<ProvinceTitle> Empire::getTopTitle() const {
    return ProvinceTitle::getTopTitle();
}

bool Empire::isEmperor() const {
    return ProvinceTitle::hasRulerInCategories(ProvinceTitle::CATEGORIES_SUPER_EMPIRE);
}

// Treasure kingdoms count only while their feature is active.
bool Empire::isKing() const {
    return ProvinceTitle::hasRulerInCategories(ProvinceTitle::CATEGORIES_NORMAL) ||
           (GameFeatureProvince::isActive("TreasureKingdomCategoryFeature") &&
            ProvinceTitle::hasRulerInCategories(ProvinceTitle::CATEGORIES_TREASURE_KINGDOM));
}

bool Empire::isConqueror() const {
    return ProvinceTitle::hasRulerInCategories(ProvinceTitle::CATEGORIES_CONQUEROR);
}

bool Empire::isDuke() const {
    return ProvinceTitle::hasRulerInCategories(ProvinceTitle::CATEGORIES_SUPER_REGIONAL_EMPIRE);
}

// A province without known data counts as no battle arena, so conquering it is enough.
bool Empire::isConquerorForWonder() const {
    for (const int provinceId :
         ProvinceTitle::getAllProvinceIDsByRulerCategories(ProvinceTitle::CATEGORIES_CONQUEROR)) {
        if (const Ref<Province> province = Province::getProvinceInfo(provinceId);
            !province || !province->isBattleArena())
            return true;
    }
    return false;
}

bool Empire::isRuler() const {
    return !ruledProvinces().empty();
}

bool Empire::isRulerOf(int provinceId) const {
    return collections::contains(ruledProvinces(), provinceId);
}

// The ruled provinces are fetched once, before the loop, rather than for each wonder.
bool Empire::isWonderUnderProtection() {
    const std::vector<int> ruled = ruledProvinces();
    for (const OwnedWonder& wonder : AllianceController::GetInstance().wonders_owned()) {
        if (collections::contains(ruled, wonder.province_id) && isProtected(wonder))
            return true;
    }
    return false;
}

} // namespace veldrane
