/*
 * Works out what a research level costs in time, resources, items and currency once bonuses are
 * applied. Each method reads the base value from the level's data, collects the named bonuses that
 * fit this research, and hands both to a target class that applies them together with the source's
 * own. The three cost methods share _getCostBonuses, which builds the bonus uids from the
 * category, the resource and, for items, the subtype.
 */
#include "base/Log.h"
#include "base/Strings.h"
#include "framework/core/math/MiniEval.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/definition/ItemSheets.h"
#include "game/items/currency/Currency.h"
#include "game/research/Research.h"
#include "game/research/ResearchTargets.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/rules/bonuses/NamedBonus.h"

namespace veldrane {

namespace {

/// The form that the server also gives a name inside a bonus uid.
std::string bonusPart(std::string_view name) {
    // " Siege Craft " becomes "siege_craft". Trimming has to come before the replacement, or the
    // outer spaces would turn into underscores.
    return strings::replaceAll(strings::lower(strings::trim(name)), " ", "_");
}

bool isTierOne(const Research& research, int level) {
    const std::optional<std::string> tierUid = research.getMaxSpeedupTier(level);
    const ItemTierData* tier = tierUid ? ItemTierData::GetByUID(*tierUid) : nullptr;
    // No tier, or one without data, counts as tier one; only a known tier of 2 or more does not.
    return !tier || tier->tier() < 2;
}

} // namespace

double Research::GetModifiedResearchTime(const SourceContext& source, std::string_view idOrUid, int level) {
    const Research* research = Find(idOrUid);
    // An unknown research or level takes 0, which a caller can't tell from a real time of 0.
    if (!research || !research->levelData(level).exists())
        return 0;
    return ApplySpeedBonuses(source, research->levelData(level).number("research_time"_k), *research, level);
}

double Research::ApplySpeedBonuses(const SourceContext& source, double baseTime, const Research& research, int level) {
    ExtraBonuses extras;
    // The flat deduction is kept for tier one levels, and dungeon mastery never gets it.
    if (!research.isDungeonMastery() && isTierOne(research, level))
        NamedBonus::AddBonusInfo(extras, "flat_time_reduction_research", NamedBonusFormula::kDeduction);
    const std::string expression = research.text("time_bonuses"_k);
    if (!expression.empty()) {
        // Names in the expression stand for bonus values of the source. The result is a speed, so
        // it divides the time, and is passed on as the relative change this makes: a factor of
        // 1.25 leaves 0.8 of the time and gives 1 / 1.25 - 1 = -0.2. An expression without a
        // result adds nothing.
        const std::optional<double> factor =
            minieval(expression, [&](std::string_view uid) { return source.getBonusValue(uid); });
        // A factor of 0 or less would make the time endless or negative; it is taken as no factor.
        if (factor && *factor > 0)
            NamedBonus::AddBonusValue(extras, NamedBonusFormula::kMultiplicative, 1 / *factor - 1);
    }
    return ResearchTimeTarget::ApplyBonuses(source, baseTime, research, level, extras);
}

ExtraBonuses Research::_getCostBonuses(std::string_view resourceName, std::optional<std::string_view> subType) const {
    const std::string resource = strings::lower(resourceName);
    // For the category "Siege Craft" and the resource "Gold" the uids below include
    // "siege_craft_research_gold_cost_reduction" and "research_gold_flat_discount". They must
    // match the server's spelling exactly. The resource is only put in lower case; spaces in it
    // would stay.
    const std::string categoryPart = bonusPart(category());
    ExtraBonuses extras;
    NamedBonus::AddBonusInfo(extras, "research_resource_cost_reduction", NamedBonusFormula::kCappedReduction);
    NamedBonus::AddBonusInfo(extras, categoryPart + "_research_" + resource + "_cost_reduction",
                             NamedBonusFormula::kMultiplicative);
    NamedBonus::AddBonusInfo(extras, "research_" + resource + "_flat_discount", NamedBonusFormula::kDeduction);
    NamedBonus::AddBonusInfo(extras, categoryPart + "_research_" + resource + "_flat_discount",
                             NamedBonusFormula::kDeduction);
    if (subType)
        NamedBonus::AddBonusInfo(extras, "research_" + bonusPart(*subType) + "_subtype_flat_discount",
                                 NamedBonusFormula::kDeduction);
    return extras;
}

CountMap Research::getResearchCosts(const SourceContext& source, int level) const {
    CountMap costs;
    for (const auto& [uid, amount] : getOriginalResourceCosts(level)) {
        const std::optional<std::string> name = Currency::GetInternalName(uid);
        if (!name) {
            // The bonuses can't be named without the internal name, so this resource is left out
            // of the costs.
            log::error("Unable to find res_name from res_uid [%s] for research [%s]", uid, this->uid());
            continue;
        }
        // The result is keyed by uid, while the bonuses go by the internal name.
        costs[uid] = ResearchCostTarget::ApplyBonuses(source, amount, *this, level, *name, _getCostBonuses(*name));
    }
    return costs;
}

CountMap Research::getItemCosts(const SourceContext& source, int level) const {
    CountMap costs;
    for (const auto& [uid, count] : levelData(level).counts("item_cost"_k)) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (!item) {
            log::info("Could not locate FavorItem for item_name %s", uid);
            continue;
        }
        // For items the uid takes the place of the resource name, and the subtype adds one more
        // flat discount.
        costs[uid] = ResearchItemCostTarget::ApplyBonuses(source, count, *this, level, uid,
                                                          _getCostBonuses(uid, item->subType()));
    }
    return costs;
}

CountMap Research::getCurrencyCosts(const SourceContext& source, int level) const {
    CountMap costs;
    for (const auto& [uid, amount] : levelData(level).counts("currency_cost"_k)) {
        const std::optional<std::string> name = Currency::GetInternalName(uid);
        // Unlike a resource, a currency without an internal name stays in the result, at its full
        // amount and without bonuses.
        costs[uid] = name
                         ? ResearchCostTarget::ApplyBonuses(source, amount, *this, level, *name, _getCostBonuses(*name))
                         : amount;
    }
    return costs;
}

} // namespace veldrane
