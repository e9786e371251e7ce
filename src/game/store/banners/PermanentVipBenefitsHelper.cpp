/*
 * Picks the benefits to highlight for a VIP level by comparing it with the level below, then turns
 * them into view rows. The result is grouped by kind, and LoadNewBenefits() inserts a template per
 * benefit and passes it to a formatter. The default formatter shows the change from the level
 * below where there is one, and otherwise the full value.
 */
#include "game/store/banners/PermanentVipBenefitsHelper.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/views/ViewModel.h"
#include "game/app/utils/BonusText.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

// Suppose level 5 has a = 10 and b = 20, and level 4 has only a = 6. Then b is unique with value
// 20, and a, if `always_highlight` names it, is listed with value 10 and delta 4. An unknown level
// gives an empty map.
VipHighlightedBenefits GetOrderedHighlightBonusesForLevel(int level) {
    VipHighlightedBenefits benefits;
    const VipLevel* current = VipLevel::Get(level);
    if (!current)
        return benefits;
    const VipLevel* below = VipLevel::Get(level - 1);
    const CountMap now = current->benefits();
    // Without a level below, the comparison is with an empty map, so all benefits of the level
    // count as unique.
    const CountMap before = below ? below->benefits() : CountMap();
    for (const auto& [uid, value] : now)
        if (!before.contains(uid))
            benefits[VipBenefitEnum::UNIQUE].push_back(
                {.benefit_name = uid, .benefit_value = value, .type_id = VipBenefitEnum::UNIQUE});
    for (const std::string& uid : current->texts("always_highlight"_k)) {
        const auto found = now.find(uid);
        // A benefit missing from the level below is already listed as unique; skipping it here
        // prevents a second row.
        if (found == now.end() || !before.contains(uid))
            continue;
        const double delta = found->second - before.at(uid);
        // An unchanged benefit carries no delta, so its row shows the full value instead of a
        // zero.
        benefits[VipBenefitEnum::ALWAYS_HIGHLIGHT].push_back(
            {.benefit_name = uid,
             .benefit_value = found->second,
             .delta_value = delta != 0 ? std::optional(delta) : std::nullopt,
             .type_id = VipBenefitEnum::ALWAYS_HIGHLIGHT});
    }
    return benefits;
}

std::string VipBenefitsHelper::FormatValueDisplay(double baseInstant, const NamedBonus& bonus, const std::string& uid,
                                                  double value, bool noColon, bool, bool, bool noConstructionAddition,
                                                  bool noPlus, bool constructionPlus) {
    double shown = value;
    // Instant completion counts the free time that everyone has on top of the VIP's.
    if (uid.find("instant") != std::string::npos && !noConstructionAddition)
        shown += baseInstant;
    // `constructionPlus` wins over `noPlus`: the plus is dropped only when `noPlus` is set and
    // `constructionPlus` is not.
    const std::string text = localizeBonusByUnit(shown, bonus.unit(), constructionPlus || !noPlus);
    return noColon ? text : ": " + text;
}

namespace PermanentVipBenefitsHelper {

namespace {

// This order is the order of the rows in the container, and a kind without an entry here gets no
// rows.
constexpr std::pair<VipBenefitEnum, int> kTemplates[] = {{VipBenefitEnum::UNIQUE, 1},
                                                         {VipBenefitEnum::ALWAYS_HIGHLIGHT, 2}};

std::string benefitText(const NamedBonus& bonus, const VipBenefitRow& data) {
    if (bonus.unit() == "bool")
        return "vip_benefit_unlocked";
    // The free base time is left out because the row shows what the level itself gives. With value
    // 10 and delta 4, the text is made from 4.
    return FormatValue(bonus, data.benefit_name, data.delta_value.value_or(data.benefit_value),
                       {.no_construction_addition = true, .construction_plus = true});
}

} // namespace

// With default options an "instant" benefit of 600 is formatted as 900, the base of 300 included.
std::string FormatValue(const NamedBonus& bonus, const std::string& benefitName, double benefitValue,
                        const ValueOptions& options) {
    return VipBenefitsHelper::FormatValueDisplay(
        BASE_INSTANT, bonus, benefitName, benefitValue, NO_COLON_FOR_BENEFIT_VALUE, false, false,
        options.no_construction_addition, options.no_plus, options.construction_plus);
}

void FormatNewBenefitRow(ViewModel& row, const NamedBonus* bonus, const VipBenefitRow& data) {
    if (!bonus)
        return;
    row.child("row_icon").setSrc(bonus->icon());
    // The title gets the full value even when the number beside it shows only the change.
    row.child("row_title_txt").setText(bonus->name(), {{"value", data.benefit_value}});
    const std::string text = benefitText(*bonus, data);
    // A template may have either number label, both or neither; an absent one is skipped.
    for (const char* id : {"row_num_txt", "benefit_num"})
        if (const Ref<ViewModel> number = row.findChild(id))
            number->setText(text);
}

void LoadNewBenefits(ViewModel& container, const VipHighlightedBenefits& unique_benefits,
                     const CellFormatter& cellFormatter) {
    const CellFormatter format = cellFormatter ? cellFormatter : CellFormatter(FormatNewBenefitRow);
    for (const auto& [type, templateId] : kTemplates) {
        const auto rows = unique_benefits.find(type);
        if (rows == unique_benefits.end())
            continue;
        // Copied, so that the kind can be set for the formatter without changing the caller's map.
        for (VipBenefitRow data : rows->second) {
            const Ref<ViewModel> row = container.insertTemplate(templateId);
            data.type_id = type;
            // The bonus is passed on unchecked, so a custom formatter must cope with null. The
            // default one then leaves the inserted row unfilled.
            format(*row, NamedBonus::GetByUID(data.benefit_name), data);
        }
    }
}

} // namespace PermanentVipBenefitsHelper

} // namespace veldrane
