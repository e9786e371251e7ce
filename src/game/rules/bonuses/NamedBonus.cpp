/*
 * Finds the bonuses that act on a named target and applies them to a base amount. Load indexes the
 * definitions by target; the Apply functions and GetByTarget read that index and filter it with
 * covers. For the Apply functions, a BonusSource then supplies each bonus's value and a
 * BonusCalculator combines them. Until Load has run the index is empty, and only the extra bonuses
 * have an effect.
 */
#include "game/rules/bonuses/NamedBonus.h"

#include "base/Log.h"
#include "framework/core/containers/Collections.h"

namespace veldrane {

namespace {

struct DynamicBonus {
    const NamedBonus* bonus;
    NamedBonusFormula formula;
    /// Looked up at each use, since a gate may hide the row.
    std::string targetRowUid;
};

struct BonusIndex {
    std::map<std::string, std::vector<DynamicBonus>, std::less<>> byTarget;
};

// The span points into the index, so it must not be kept across a Load, which clears the map. An
// unknown target gives an empty span and adds no entry.
std::span<const DynamicBonus> bonusesOf(std::string_view target) {
    const auto& byTarget = Runtime::get<BonusIndex>().byTarget;
    const auto found = byTarget.find(target);
    return found == byTarget.end() ? std::span<const DynamicBonus>() : found->second;
}

bool covers(const DynamicBonus& entry, const BonusParams& params) {
    // Without a target row the bonus covers any params.
    if (entry.targetRowUid.empty())
        return true;
    const StaticData* row = StaticData::FetchByUID(entry.targetRowUid);
    // A named row that cannot be fetched turns the bonus off; treating it like an empty uid would
    // widen the bonus to everything.
    if (!row)
        return false;
    const auto* typed = row->as<NamedBonusTarget>();
    // Every param must match unless its value is ALL, and a field missing from the params is not
    // tested. Empty params are thus covered by any row that can be fetched.
    for (const auto& [field, value] : params.fields()) {
        if (value.view() == NamedBonusTarget::ALL)
            continue;
        if (!(typed ? typed->match(field, value) : NamedBonusTarget::Match(*row, field, value)))
            return false;
    }
    return true;
}

double apply(BonusCalculator::Selection selection, const BonusSource& source, double base, std::string_view target,
             const BonusParams& params, const ExtraBonuses& extras) {
    BonusCalculator calculator(selection);
    for (const DynamicBonus& entry : bonusesOf(target)) {
        if (covers(entry, params))
            calculator.add(entry.formula, source.getBonusValue(entry.bonus->uid()));
    }
    // The extras join the same calculator before applyTo, so they are combined with the indexed
    // bonuses and not applied to an already changed amount.
    calculator.add(extras, source);
    return calculator.applyTo(base);
}

} // namespace

double MockBonusSource::getBonusValue(std::string_view uid) const {
    return collections::valueOr(_values, uid);
}

void NamedBonus::Load() {
    auto& byTarget = Runtime::get<BonusIndex>().byTarget;
    // Clearing first lets Load run again without listing a bonus twice.
    byTarget.clear();
    for (const NamedBonus* bonus : GetAll()) {
        if (bonus->target().empty())
            continue;
        const std::string formulaName = bonus->text("formula"_k);
        // An unknown formula is logged and its bonus left out of the index, while the remaining
        // definitions still load.
        if (const auto formula = BonusCalculator::FormulaNamed(formulaName))
            byTarget[bonus->target()].push_back({bonus, *formula, bonus->targetParams()});
        else
            log::error("Named bonus %s has the unknown formula '%s'", bonus->uid(), formulaName);
    }
}

double NamedBonus::ApplyDynamicBonuses(const BonusSource& source, double base, std::string_view target,
                                       const BonusParams& params, const ExtraBonuses& extras) {
    return apply(BonusCalculator::Selection::All, source, base, target, params, extras);
}

double NamedBonus::ApplyPositiveDynamicBonuses(const BonusSource& source, double base, std::string_view target,
                                               const BonusParams& params, const ExtraBonuses& extras) {
    return apply(BonusCalculator::Selection::Raising, source, base, target, params, extras);
}

double NamedBonus::ApplyNegativeDynamicBonuses(const BonusSource& source, double base, std::string_view target,
                                               const BonusParams& params, const ExtraBonuses& extras) {
    return apply(BonusCalculator::Selection::Lowering, source, base, target, params, extras);
}

std::vector<const NamedBonus*> NamedBonus::GetByTarget(std::string_view target, const BonusParams& params) {
    std::vector<const NamedBonus*> found;
    for (const DynamicBonus& entry : bonusesOf(target)) {
        if (covers(entry, params))
            found.push_back(entry.bonus);
    }
    return found;
}

// Looks at the definition and not the index, so a bonus that Load skipped for its formula still
// counts as dynamic. An unknown uid gives false.
bool NamedBonus::IsDynamicBonus(std::string_view uid) {
    const NamedBonus* bonus = GetByUID(uid);
    return bonus && !bonus->target().empty();
}

bool NamedBonus::IsAbsoluteBonus(std::string_view uid) {
    const NamedBonus* bonus = GetByUID(uid);
    return bonus && bonus->displayMode() == "absolute";
}

} // namespace veldrane
