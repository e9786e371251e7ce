/*
 * Fills the information document of one building kind with its description and the tables that
 * suit it. onLoad reads the kind and level from the parameters, writes the description and then
 * takes one route: treasury deposits, watchtower lines, a level table narrowed to a given set of
 * bonuses, or the ordinary run of resource totals, levels and additional bonuses. Each route opens
 * its sections through addSection and appends rows built by the small helpers at the top, so the
 * page reads in the order of the calls. The show methods all rely on _kind and _level, which
 * onLoad must set first.
 */
#include "game/buildings/pages/InformationPage.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/core/tasks/TaskScheduler.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/BuildingUtilsVariant.h"
#include "game/buildings/information/InformationVariants.h"
#include "game/buildings/information/LevelBenefits.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/pages/LevelFigures.h"
#include "game/buildings/screens/BuildingRouting.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/city/City.h"
#include "game/items/currency/Currency.h"

#include <algorithm>

namespace veldrane {

namespace {

namespace Ordinary = BuildInformationPopupVariant;
namespace Dynamic = BuildDynamicInformationPopupVariant;

// Even positions are dark and odd ones light. Callers pass either a level or a running row count;
// a constant 0 gives the same dark shade to every row.
std::string_view shadeOf(int position) {
    return position % 2 == 0 ? BuildingUICommon::kDarkRow : BuildingUICommon::kLightRow;
}

// The style lands in the class attribute beside table_row and may be empty, which leaves a plain
// row. Cells keep their order, so a heading and its rows line up only when both are built from the
// same list of columns.
Markup tableRow(std::string_view style, const std::vector<std::string>& cells) {
    Markup content;
    for (const std::string& cell : cells)
        content += markup("<div><val>{}</val></div>", cell);
    return markup("<div class='table_row {}'>{}</div>", style, content);
}

Markup subtitle(const std::string& text) {
    return markup("<div class='table_title'><val>{}</val></div>", text);
}

// A title row uses its first cell alone, so it must have at least one; a spacer uses none.
Markup depositRow(const Ordinary::TreasuryRow& row) {
    if (row.kind == Ordinary::TreasuryRow::Title)
        return subtitle(row.cells.front());
    if (row.kind == Ordinary::TreasuryRow::Spacer)
        return markup("<div class='spacer'/>");
    // The header test comes before the highlight, so a highlighted header still looks like a
    // header.
    return tableRow(row.kind == Ordinary::TreasuryRow::Header ? "table_head"
                    : row.highlight                           ? "current"
                                                              : "",
                    row.cells);
}

/// The alchemy lab names its bonuses after its potions.
std::string nameOf(const BuildingBase& kind, const BuildingUtils::AdditionalBonus& bonus) {
    // The building is checked inside the loop, so for any other kind the loop ends without a match
    // and the bonus keeps its own name. So does a lab bonus that has no potion entry.
    for (const Ordinary::TitledBonus& potion : Ordinary::GetAlchemyLabAdditionalBonuses()) {
        if (kind.uid() == "building_c_alchemylab" && potion.uid == bonus.uid)
            return localize(potion.title);
    }
    return bonus.name;
}

} // namespace

void InformationPage::onLoad() {
    // Openers may use either pair of names: `uid` and `level` are read first, with `building_uid`
    // and `building_level` as their fallbacks.
    const std::string uid = param("uid"_k).text(param("building_uid"_k).text());
    _kind = BuildingBase::FetchKind(uid);
    _level = param("level"_k).integer(param("building_level"_k).integer());
    // Everything below dereferences _kind, so an unknown uid has to stop here, before the title is
    // published or a section is added.
    if (!_kind)
        return log::error("an information page has no kind named %s", uid);
    publish("getTopTitle", [this] { return _kind->getName(); });
    // Level 0 is described as level 1, while level 5 keeps its own text. A kind without a
    // description gets an empty one.
    Ordinary::CreateNewSection(
        *this, Ordinary::createBuildingDescription(_kind->getDescription(std::max(_level, 1)).value_or("")));

    // The treasury and the watchtower are tested before the routed document, so they keep their
    // own tables whichever document belongs to them.
    const auto document = BuildingUtils::GetInfoRMLName({{"uid", uid}});
    if (uid == "building_u_treasury")
        return showDeposits();
    // A tower whose first level has no `level_desc` falls through to the tables below.
    if (uid == Building::kWatchtowerUid && _kind->getLevel(1).has("level_desc"_k))
        return showTowerLevels();
    // This route shows just the bonuses of the displayed table and returns before the resource
    // totals and the additional bonuses.
    if (document && document->name == BuildingUtilsVariant::kDynamicInfoPage) {
        const auto uidOf = [](const Dynamic::DisplayedBonus& bonus) { return std::string(bonus.uid); };
        return showLevels(Dynamic::getMaxDisplayLevel(*_kind, _level),
                          collections::map_values(Dynamic::getDisplayedBonusTable(), uidOf));
    }
    showResourceTotals();
    // One highest level serves both calls, so the level table and the additional bonuses are cut
    // off by the same limit.
    const MaxDisplayLevel highest = Ordinary::GetMaxDisplayLevel(*_kind, _level);
    showLevels(highest);
    showAdditionalBonuses(highest.level);
}

// Takes a localization key, not finished text, and returns the new section, to which the caller
// appends its rows.
Subtree InformationPage::addSection(std::string_view titleKey) const {
    return Ordinary::CreateNewSection(*this, markup("<div class='section'>{}</div>", localizeMarkup(titleKey)));
}

// The columns come from the figures of the highest level in range. A figure that an earlier level
// lacks shows there as a dash, and one that the highest level lacks gets no column at all.
void InformationPage::showLevels(const MaxDisplayLevel& highest, const std::vector<std::string>& onlyBonuses) {
    const BuildingUtils::InfoDisplayLevel range =
        BuildingUtils::GetInfoDisplayLevel(_kind->uid(), _level, highest.level);
    const BuildingUtils::BonusUids later = BuildingUtils::GetLevelBenefits(_kind->uid(), _level)->additional_benefits;
    const std::vector<LevelFigure> columns =
        collections::filter_values(LevelFigure::Of(*_kind, range.max), [&](const LevelFigure& figure) {
            // Without a list, the bonuses that showAdditionalBonuses lists are left out here, so
            // they do not appear twice. With a list, its ids alone pass, so income, storage and
            // power drop out too unless they are named in it.
            return onlyBonuses.empty() ? !later.contains(figure.id) : collections::contains(onlyBonuses, figure.id);
        });

    const Subtree section = addSection("building_info_levels");
    std::vector<std::string> names = {localize("building_info_level")};
    collections::merge_values(names, collections::map_values(columns, &LevelFigure::name));
    section.append("", tableRow("table_head", names));
    // A tease adds one row past the range: with levels 1 to 5 the loop also draws row 6, whose
    // figures are all hidden.
    for (int level = range.min; level <= range.max + (highest.tease ? 1 : 0); ++level) {
        const bool isSecret = level > range.max || _kind->shouldHideBenefit(level);
        const std::vector<LevelFigure> figures = LevelFigure::Of(*_kind, level);
        std::vector<std::string> cells = {std::to_string(level)};
        // Values are looked up by id and not by position, because a level that lacks one figure
        // would otherwise shift the rest into the wrong columns.
        for (const LevelFigure& column : columns)
            cells.push_back(isSecret ? localize("hide_benefit_info_text") : LevelFigure::ValueIn(figures, column.id));
        section.append("", tableRow(level == _level ? "current" : shadeOf(level), cells));
    }
}

// Makes one pass for the city's own bonuses and one for the alliance's. Each pass opens its own
// section, and only once it is known to have something to list.
void InformationPage::showAdditionalBonuses(int highestLevel) {
    const BuildingUtils::InfoDisplayLevel range =
        BuildingUtils::GetInfoDisplayLevel(_kind->uid(), _level, highestLevel);
    const BuildingUtils::LevelBenefits benefits = *BuildingUtils::GetLevelBenefits(_kind->uid(), _level);
    for (const bool forAlliance : {false, true}) {
        BuildingUtils::BonusUids uids =
            forAlliance ? benefits.additional_alliance_benefits : benefits.additional_benefits;
        // The altar's filter may remove the last uid, so the test for an empty set has to follow
        // it.
        if (_kind->uid() == "building_c_urban_altar")
            std::erase_if(uids, std::not_fn(Ordinary::ShouldShowAltarBonus));
        if (uids.empty())
            continue;
        const auto byLevel =
            BuildingUtils::GetAdditionalBonusesList(_kind->uid(), {.specified_benefits = uids,
                                                                   .display_start_level = range.additional_min,
                                                                   .max_display_level = range.max,
                                                                   .force = Ordinary::force_additional_benefit_display,
                                                                   .use_alliance_benefit = forAlliance});
        // A heading over no level at all would stand alone.
        if (byLevel.empty())
            continue;

        const Subtree section =
            addSection(forAlliance ? "building_info_alliance_bonuses" : "building_info_more_bonuses");
        for (const auto& [level, added] : byLevel) {
            section.append("", subtitle(localize("infopopup_level_building", {{"level", level}})));
            // The hidden text comes first under the level's heading, before any bonuses listed for
            // that level.
            if (added.hidden)
                section.append("", tableRow(shadeOf(0), {*added.hidden}));
            for (const BuildingUtils::AdditionalBonus& bonus : added.rows)
                section.append("", BuildResourceBonusPopupVariant::bonusRML(shadeOf(0), nameOf(*_kind, bonus),
                                                                            bonus.uid, "good", bonus.value));
        }
    }
}

void InformationPage::showTowerLevels() {
    const MaxDisplayLevel highest = Dynamic::getMaxDisplayTowerLevel(*_kind, _level);
    const Subtree section = addSection("building_info_levels");
    int rows = 0;
    std::string last;
    for (int level = 1; level <= highest.level; ++level) {
        // While the tease is on, all levels above the present one share one key, so the test below
        // folds them into a single row.
        const std::string key =
            highest.tease && level > _level ? "hide_benefit_info_text" : _kind->getLevel(level).text("level_desc"_k);
        // exchange stores the new key and hands back the one before, so a run of equal texts gives
        // one row, at its first level. Texts a, a, b on levels 1 to 3 give rows for levels 1 and
        // 3, shaded light and dark by row count, not by level.
        if (key != std::exchange(last, key))
            section.append("", Dynamic::getTowerInfoRowRml(shadeOf(++rows), level, localize(key)));
    }
}

void InformationPage::showDeposits() {
    _filling = TaskScheduler::GetInstance().spawn([this] {
        // The rows are gathered before the section is opened, so its title is not added ahead of
        // them.
        const auto rows = Ordinary::GetTreasuryInfo(*_kind, _level, NumberUtils::FormatNumberByUnit);
        const Subtree section = addSection("building_info_levels");
        for (const Ordinary::TreasuryRow& row : rows)
            section.append("", depositRow(row));
    });
}

void InformationPage::showResourceTotals() {
    const CountMap produced = _kind->getGenOptions(std::max(_level, 1));
    // Totals make sense for one resource only: a kind that produces none, or two or more, gets no
    // section, nor does one whose product is not a known currency.
    const IDisplayable* currency = produced.size() == 1 ? Currency::GetByUID(produced.begin()->first) : nullptr;
    if (!currency)
        return;
    const Ref<City> city = City::current();
    // The city is asked by the currency's internal name, whereas the production map is keyed by
    // uid.
    const std::string name = currency->getInternalName();
    const CountMap totals = {{"resourcebonus_overall_income", city->getIncome(name)},
                             {"resourcebonus_you_own", city->getResource(name)},
                             {"resourcebonus_city_capacity", city->getRssRegenCap(name)},
                             {"resourcebonus_upkeep", city->getUpkeep(name)}};
    const Subtree section = addSection(currency->name());
    int rows = 0;
    for (const std::string_view key : BuildResourceBonusPopupVariant::getResourceOrder()) {
        // The order list decides which totals appear and where; a key it lacks is not drawn.
        // Presence is tested and not the amount, so a total of 0 still gets its row, and skipped
        // keys do not upset the shading.
        if (const double* amount = collections::lookup(totals, key))
            section.append("", BuildResourceBonusPopupVariant::bonusRML(shadeOf(++rows), localize(key), key, "",
                                                                        NumberFormatter::abbreviateNum(*amount)));
    }
}

} // namespace veldrane
