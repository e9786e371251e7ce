#include "game/world/provinces/ProvinceTitle.h"

#include "framework/core/containers/Collections.h"

namespace veldrane {

Ref<ProvinceTitle> ProvinceTitle::getTopTitle() {
    Ref<ProvinceTitle> top;
    for (const Ref<ProvinceTitle>& title : GetAll()) {
        if (!top || title->rank() < top->rank())
            top = title;
    }
    return top;
}

int ProvinceTitle::getTopTitleID() {
    const Ref<ProvinceTitle> top = getTopTitle();
    return top ? top->title_id() : 0;
}

bool ProvinceTitle::hasRulerInCategories(Categories categories) {
    return !getAllProvinceIDsByRulerCategories(categories).empty();
}

std::vector<int> ProvinceTitle::getAllProvinceIDsByRulerCategories(Categories categories) {
    std::vector<int> provinceIds;
    for (const Ref<ProvinceTitle>& title : GetAll()) {
        const WonderBuff* buff = WonderBuff::Get(title->title_id());
        if (buff && buff->ruler() && collections::contains(categories, buff->category()))
            provinceIds.push_back(title->province_id());
    }
    return provinceIds;
}

} // namespace veldrane

namespace veldrane {

WonderBuff::Classification WonderBuff::getClassification() const {
    const std::string classification = text("classification"_k);
    if (classification == "positive")
        return Classification::kClassificationPositive;
    if (classification == "negative")
        return Classification::kClassificationNegative;
    return Classification::kClassificationNeutral;
}

} // namespace veldrane
