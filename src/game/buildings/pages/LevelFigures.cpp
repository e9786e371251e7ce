/*
 * Turns one level of a building kind into a list of figures with finished names and values, for
 * use as table columns and cells. Of gathers income, storage, bonuses and power in that order, and
 * ValueIn finds one of them again by id. Ids, not positions, tie the lists of different levels
 * together.
 */
#include "game/buildings/pages/LevelFigures.h"

#include "framework/core/containers/Collections.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/engine/Localizator.h"
#include "game/buildings/information/InformationVariants.h"
#include "game/buildings/model/BuildingBase.h"
#include "game/items/currency/Currency.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

// The id joins the name key and the uid, so income of `gold` becomes `building_figure_income_gold`
// and cannot clash with its storage. Uids that are no currency are skipped.
void addResources(std::vector<LevelFigure>& figures, const CountMap& amounts, const std::string& nameKey) {
    for (const auto& [uid, amount] : amounts) {
        if (const IDisplayable* currency = Currency::GetByUID(uid))
            figures.push_back({nameKey + "_" + uid, localize(nameKey, {{"resource", localize(currency->name())}}),
                               NumberFormatter::abbreviateNum(amount)});
    }
}

/// The same room for several resources is one figure.
void addStorage(std::vector<LevelFigure>& figures, const CountMap& caps) {
    // Caps of 500 and 500 give one shared figure; 500 and 800 give one each. A single resource
    // keeps its own name, and no caps add nothing.
    if (const std::vector<double> amounts = collections::unique(collections::values(caps));
        caps.size() > 1 && amounts.size() == 1)
        figures.push_back(
            {"storage", localize("building_figure_storage_each"), NumberFormatter::abbreviateNum(amounts.front())});
    else
        addResources(figures, caps, "building_figure_storage");
}

} // namespace

std::vector<LevelFigure> LevelFigure::Of(const BuildingBase& kind, int level) {
    const BuildingLevel entry = kind.getLevel(level);
    const bool isAltar = kind.uid() == "building_c_urban_altar";
    std::vector<LevelFigure> figures;
    addResources(figures, entry.gen_options(), "building_figure_income");
    addStorage(figures, entry.gen_caps());
    for (const auto& [uid, amount] : entry.benefit()) {
        const NamedBonus* bonus = NamedBonus::GetByUID(uid);
        // Unknown bonuses are dropped, and the altar also hides those that its own rule rejects.
        if (bonus && (!isAltar || BuildInformationPopupVariant::ShouldShowAltarBonus(uid)))
            figures.push_back({uid, localize(bonus->name()), NumberUtils::FormatNumberByUnit(bonus->unit(), amount)});
    }
    // A level without power has no such figure, which ValueIn then shows as a dash.
    if (entry.power() > 0)
        figures.push_back({"power", localize("building_figure_power"), NumberFormatter::abbreviateNum(entry.power())});
    return figures;
}

std::string LevelFigure::ValueIn(const std::vector<LevelFigure>& figures, std::string_view id) {
    const LevelFigure* figure = collections::findIf(figures, [id](const LevelFigure& each) { return each.id == id; });
    return figure ? figure->value : "-";
}

} // namespace veldrane
