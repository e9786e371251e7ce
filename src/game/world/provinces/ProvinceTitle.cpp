/*
 * Answers what the player's titles amount to. The synced ProvinceTitle records say which title is
 * held in which province, and the static WonderBuff with the same title id says whether it is a
 * ruler's and in which category. The ruler queries join the two through isRulerIn, while the top
 * title is chosen by the rank in the synced record alone. Feature switches decide whether
 * protected and treasure kingdom titles have categories of their own.
 */
#include "game/world/provinces/ProvinceTitle.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "game/city/Empire.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

// A title whose id has no WonderBuff counts as no ruler, so the queries skip it instead of
// failing.
bool isRulerIn(const ProvinceTitle& title, ProvinceTitle::Categories categories) {
    const WonderBuff* buff = WonderBuff::Get(title.title_id());
    return buff && buff->ruler() && collections::contains(categories, buff->category());
}

} // namespace

// Copies the parts of the key into fields, so that they can also be read by field name.
void ProvinceTitle::init() {
    SyncedRecord::init();
    write("key"_k, key());
    write("province_id"_k, province_id());
    write("title_id"_k, title_id());
}

// The base class finishes its part first, and only then do the observers hear of the change.
void ProvinceTitle::_delete() {
    SyncedRecord::_delete();
    ZRNotificationCenter::GetInstance().post(kEmpireTitleChangedNotification);
}

// Null is accepted and gives false. Rulers of the outlander, super empire and regional categories
// are not kings here, whatever the switches say.
bool ProvinceTitle::isKingBuff(const WonderBuff* buff) {
    if (!buff || !buff->ruler())
        return false;
    const std::string category = buff->category();
    return collections::contains(CATEGORIES_NORMAL, category) ||
           (GameFeatureProvince::isActive("TreasureKingdomCategoryFeature") &&
            collections::contains(CATEGORIES_TREASURE_KINGDOM, category));
}

// The protected variant needs both the flag and the feature: a protected "outlander" gives
// "outlander_protected" with the feature on and "outlander" with it off. The views returned point
// to constants, so they stay valid.
std::string_view ProvinceTitle::getCategoryForStatus(bool isProtected, std::string_view wonderType) {
    const bool protectedTitles = isProtected && GameFeatureProvince::isActive("ProtectedTitlesFeature");
    const auto pick = [protectedTitles](std::string_view plain, std::string_view guarded) {
        return protectedTitles ? guarded : plain;
    };
    if (wonderType == WonderBuff::kCategorySuperEmpire)
        return pick(WonderBuff::kCategorySuperEmpire, WonderBuff::kCategorySuperEmpireProtected);
    if (wonderType == WonderBuff::kCategoryRegionalSuperEmpire)
        return pick(WonderBuff::kCategoryRegionalSuperEmpire, WonderBuff::kCategoryRegionalSuperEmpireProtected);
    if (wonderType == WonderBuff::kCategoryOutlander)
        return pick(WonderBuff::kCategoryOutlander, WonderBuff::kCategoryOutlanderProtected);
    if (wonderType == WonderBuff::kCategoryTreasureKingdom &&
        GameFeatureProvince::isActive("TreasureKingdomCategoryFeature"))
        return pick(WonderBuff::kCategoryTreasureKingdom, WonderBuff::kCategoryTreasureKingdomProtected);
    // Every type not matched above ends here, including a treasure kingdom while its feature is
    // off and a name that already has the protected suffix.
    return pick(WonderBuff::kCategoryNormal, WonderBuff::kCategoryNormalProtected);
}

std::optional<int> ProvinceTitle::getProvinceIDByRulerCategories(Categories categories,
                                                                 std::optional<int> targetProvinceId) {
    for (const Ref<ProvinceTitle>& title : GetAll()) {
        if (!isRulerIn(*title, categories))
            continue;
        // Without a target the first ruler title settles it; with one, the loop goes on past
        // rulers of other provinces.
        if (!targetProvinceId)
            return title->province_id();
        if (title->province_id() == *targetProvinceId)
            return targetProvinceId;
    }
    return std::nullopt;
}

bool ProvinceTitle::hasTitle(std::string_view uid) {
    for (const Ref<ProvinceTitle>& title : GetAll())
        if (title->uid() == uid)
            return true;
    return false;
}

Ref<ProvinceTitle> ProvinceTitle::getTopTitle() {
    Ref<ProvinceTitle> top;
    for (const Ref<ProvinceTitle>& title : GetAll()) {
        // The strict comparison keeps the earlier title on a tie: of the ranks 3, 1, 1 the second
        // is returned.
        if (!top || title->rank() < top->rank())
            top = title;
    }
    return top;
}

int ProvinceTitle::getTopTitleID() {
    const Ref<ProvinceTitle> top = getTopTitle();
    // 0 stands for no title, so callers must not look it up as an id.
    return top ? top->title_id() : 0;
}

bool ProvinceTitle::hasRulerInCategories(Categories categories) {
    return !getAllProvinceIDsByRulerCategories(categories).empty();
}

// Adds one entry per title, so a province where the player holds two matching ruler titles appears
// twice.
std::vector<int> ProvinceTitle::getAllProvinceIDsByRulerCategories(Categories categories) {
    std::vector<int> provinceIds;
    for (const Ref<ProvinceTitle>& title : GetAll()) {
        if (isRulerIn(*title, categories))
            provinceIds.push_back(title->province_id());
    }
    return provinceIds;
}

} // namespace veldrane

namespace veldrane {

// The comparison is exact, so a spelling such as "Positive" counts as neutral.
WonderBuff::Classification WonderBuff::getClassification() const {
    const std::string classification = text("classification"_k);
    if (classification == "positive")
        return Classification::kClassificationPositive;
    if (classification == "negative")
        return Classification::kClassificationNegative;
    return Classification::kClassificationNeutral;
}

} // namespace veldrane
