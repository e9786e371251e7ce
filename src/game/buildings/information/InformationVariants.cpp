/*
 * Builds the rows and markup that the information pages show for a kind's levels, and decides how
 * far those levels reach. Values can be kept back in two ways: occlusion limits which levels are
 * visible, and a level's own hide_benefit feature replaces its values by a secret text. The
 * treasury list meets both: it starts from GetMaxDisplayLevel, gets its range from BuildingUtils
 * and adds typed rows level by level. The tower and resource helpers turn values into markup, and
 * no state is kept between calls.
 */
#include "game/buildings/information/InformationVariants.h"

#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "framework/ui/documents/Subtree.h"
#include "game/app/utils/BonusText.h"
#include "game/buildings/information/LevelBenefits.h"
#include "game/buildings/model/Building.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/store/chests/CertificateDeposit.h"

#include <algorithm>

namespace veldrane {

namespace {

using BuildInformationPopupVariant::TreasuryRow;

// True only under occlusion, when the current level is itself the last visible one and the next
// has to stay secret.
bool standsAtLastVisibleLevel(const BuildingBase& kind, int level) {
    return Building::IsOcclusionActive() && kind.getMaxVisibleLevel(level) == level;
}

TreasuryRow levelTitle(int level) {
    return {TreasuryRow::Title, {localize("infopopup_level_building", {{"level", level}})}};
}

TreasuryRow depositHeader() {
    return {TreasuryRow::Header,
            {localize("infopopup_certificate"), localize("infopopup_maximum_deposit"),
             localize("infopopup_maximum_interest_rate")}};
}

// One secret text for each column of depositHeader. A change in the number of columns has to be
// made here and in depositCells too.
std::vector<std::string> secretCells() {
    return std::vector<std::string>(3, localize("hide_benefit_info_text"));
}

// Gives no row when the bonus is unknown or the level grants no positive amount.
std::optional<TreasuryRow> defenseTitle(const BuildingLevel& entry) {
    const NamedBonus* bonus = NamedBonus::GetByUID("ric_def");
    const double amount = entry.row("benefit"_k).number("ric_def"_k);
    if (!bonus || amount <= 0)
        return std::nullopt;
    const std::string value = localizeBonusByUID(amount, bonus->uid(), bonus->unit() == "single");
    return TreasuryRow{TreasuryRow::Title, {localize(bonus->name()) + " " + value}};
}

std::string unitOf(std::string_view bonusUid) {
    const NamedBonus* bonus = NamedBonus::GetByUID(bonusUid);
    return bonus ? bonus->unit() : "";
}

// The hide_benefit text names a feature, and the values stay secret while that feature is active.
// A level without such a text shows its values, since IsFeatureActive is false for the empty name.
std::vector<std::string> depositCells(const CertificateDeposit& deposit, const BuildingLevel& entry,
                                      const BuildInformationPopupVariant::BonusFormatter& format) {
    if (BuildingUtils::IsFeatureActive(entry.text("hide_benefit"_k)))
        return secretCells();
    return {localize(deposit.short_extra_name()),
            format(unitOf("maximum_deposit"), deposit.GetMaxDepositForBuilding(entry)),
            format(unitOf("interest_rate"), deposit.GetBonusInterestRateForBuilding(entry))};
}

// Keeps the latest icon that isn't empty, so a level without its own takes the one before: with
// icons at levels 1 and 3, level 2 gets that of level 1. This relies on records sorted by rising
// level.
std::string towerIcon(int level) {
    std::string icon;
    for (const StaticData* command : StaticData::FindClass("WatchtowerCommandData")->records()) {
        icon = command->nonEmptyText("icon"_k).value_or(icon);
        if (command->integer("level"_k) == level)
            break;
    }
    return icon;
}

} // namespace

namespace BuildInformationPopupVariant {

// With 15 levels, of which 10 are visible at level 10, the result is 10 with a teaser. At level 15
// there is no teaser, as nothing is left to hide.
MaxDisplayLevel GetMaxDisplayLevel(const BuildingBase& kind, int level) {
    if (!Building::IsOcclusionActive())
        return {kind.getMaxLevel()};
    const int visible = kind.getMaxVisibleLevel(level);
    return {visible, level == visible && visible < kind.getMaxLevel()};
}

std::vector<TreasuryRow> GetTreasuryInfo(const BuildingBase& kind, int level, const BonusFormatter& format) {
    const std::vector<const CertificateDeposit*> deposits =
        CertificateDeposit::getSorted(CertificateDeposit::kFavorType);
    const MaxDisplayLevel highest = GetMaxDisplayLevel(kind, level);
    const BuildingUtils::InfoDisplayLevel range = BuildingUtils::GetInfoDisplayLevel(kind.uid(), level, highest.level);

    std::vector<TreasuryRow> rows;
    for (int shown = range.min; shown <= range.max; ++shown) {
        const BuildingLevel entry = kind.getLevel(shown);
        // The rows of a level keep this order: title, defense title if there is one, header,
        // available deposits, spacer.
        rows.push_back(levelTitle(shown));
        if (std::optional<TreasuryRow> defense = defenseTitle(entry))
            rows.push_back(std::move(*defense));
        rows.push_back(depositHeader());
        for (const CertificateDeposit* deposit : deposits) {
            if (deposit->IsAvailableForBuilding(kind.uid(), shown))
                rows.push_back({TreasuryRow::Deposit, depositCells(*deposit, entry, format), shown == level});
        }
        rows.push_back({TreasuryRow::Spacer});
        TaskScheduler::GetInstance().yield();
    }
    // The teaser has a single secret deposit, whatever the number of real ones.
    if (highest.tease) {
        rows.insert(rows.end(), {levelTitle(range.max + 1), depositHeader(), {TreasuryRow::Deposit, secretCells()}});
        TaskScheduler::GetInstance().yield();
    }
    return rows;
}

Subtree CreateNewSection(const Subtree& page, const Markup& section) {
    return page.append("popup_frame", markup("<div class='next_cell'>{}</div>", section));
}

Markup createBuildingDescription(std::string_view descriptionKey) {
    return markup(
        "<component src='text_tip'><data name='tip_value' id='building_desc' class='dark_text'>{}</data></component>",
        localizeMarkup(descriptionKey));
}

} // namespace BuildInformationPopupVariant

namespace BuildDynamicInformationPopupVariant {

MaxDisplayLevel getMaxDisplayLevel(const BuildingBase& kind, int level) {
    return {std::min(kind.getMaxLevel(), level + 1), standsAtLastVisibleLevel(kind, level)};
}

// From level 3, with the same description at 4 and 5 and another at 6, this gives 6. If none
// differs, it gives the maximum level.
MaxDisplayLevel getMaxDisplayTowerLevel(const BuildingBase& kind, int level) {
    const auto descriptionAt = [&](int each) { return kind.getLevel(each).text("level_desc"_k); };
    int end = level + 1;
    while (end < kind.getMaxLevel() && descriptionAt(end) == descriptionAt(level))
        ++end;
    // At the maximum level, end starts one past it and the loop doesn't run, so it is brought back
    // here. Then level < end is false and there is no teaser.
    end = std::min(end, kind.getMaxLevel());
    return {end, standsAtLastVisibleLevel(kind, level) && level < end};
}

Markup getTowerInfoRowRml(std::string_view backgroundClass, int level, std::string_view description) {
    return markup("<div id='background_cell' class='cell_frame {}'>"
                  "<div class='level_block'><img class='level_icon' src='{}'/><val class='level_txt'>{}</val></div>"
                  "<div class='columns_2'><val>{}</val></div></div>",
                  backgroundClass, towerIcon(level), level, description);
}

} // namespace BuildDynamicInformationPopupVariant

Markup BuildResourceBonusPopupVariant::bonusRML(std::string_view shadeClass, std::string_view leftText,
                                                std::string_view rightId, std::string_view rightClass,
                                                std::string_view rightText) {
    return markup("<div class='list_frame {}'><div class='left_label'><val>{}</val></div>"
                  "<div class='right_label'><val id='{}' class='{}'>{}</val></div><div class='divider'/></div>",
                  shadeClass, leftText, rightId, rightClass, rightText);
}

} // namespace veldrane
