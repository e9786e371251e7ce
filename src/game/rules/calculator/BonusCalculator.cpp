/*
 * Sums bonuses by formula and then turns a base value into an adjusted one. Each add first passes
 * the selection and lands in the total of its formula, so the order of the calls does not matter;
 * applyTo reads the totals without changing them. The cell checks decide whether a target row
 * covers a parameter.
 */
#include "game/rules/calculator/BonusCalculator.h"

#include <algorithm>
#include <cmath>

namespace veldrane {

namespace {

constexpr double kReductionCap = 0.9;
constexpr double kFirstUpkeepReductionCap = 0.75;

constexpr std::pair<std::string_view, NamedBonusFormula> kFormulaNames[] = {
    {"addition", NamedBonusFormula::kAddition},
    {"percentage", NamedBonusFormula::kPercentage},
    {"reduction", NamedBonusFormula::kReduction},
    {"capped_reduction", NamedBonusFormula::kCappedReduction},
    {"capped_reduction_1", NamedBonusFormula::CAPPED_REDUCTION_1},
    {"multiplicative", NamedBonusFormula::kMultiplicative},
    {"deduction", NamedBonusFormula::kDeduction},
};

bool raises(NamedBonusFormula formula, double bonus) {
    // A reduction, deduction or divisor works the other way round: a reduction of -0.2 raises the
    // value, one of 0.2 lowers it.
    const bool grows = formula == NamedBonusFormula::kAddition || formula == NamedBonusFormula::kPercentage;
    return grows == (bonus > 0);
}

/// Sheets write numbers as text as often as not.
bool sameScalar(const Value& a, const Value& b) {
    if (a.isNumber() || b.isNumber())
        return a.optionalNumber() == b.optionalNumber();
    return a == b;
}

} // namespace

std::optional<NamedBonusFormula> BonusCalculator::FormulaNamed(std::string_view name) {
    for (const auto& [known, formula] : kFormulaNames) {
        if (known == name)
            return formula;
    }
    return std::nullopt;
}

bool BonusCalculator::IsBlank(const Value& cell) {
    return !cell || (cell.isText() && cell.view().empty()) || (cell.isTable() && cell.empty());
}

bool BonusCalculator::Accepts(const Value& cell, const Value& parameter) {
    if (IsBlank(cell) || parameter.view() == kAnyValue)
        return true;
    // Reached by lists; a plain cell is settled by the comparison after the loop.
    for (const Value& item : cell.items()) {
        if (sameScalar(item, parameter))
            return true;
    }
    return sameScalar(cell, parameter);
}

double BonusCalculator::RoundUp(double value) {
    const double nearest = std::round(value);
    // The tolerance is 1e-9 up to a million and grows with the value beyond that. So 3.0000000001
    // gives 3, while 3.2 gives 4.
    const bool whole = std::abs(value - nearest) <= std::max(1e-9, nearest * 1e-15);
    return std::max(0.0, whole ? nearest : std::ceil(value));
}

void BonusCalculator::add(NamedBonusFormula formula, double bonus) {
    // A single NaN would spoil the total for good.
    if (bonus == 0 || std::isnan(bonus))
        return;
    if (_selection != Selection::All && raises(formula, bonus) != (_selection == Selection::Raising))
        return;

    switch (formula) {
    case NamedBonusFormula::kAddition: _addition += bonus; break;
    case NamedBonusFormula::kPercentage: _percentage += bonus; break;
    case NamedBonusFormula::kReduction: _reduction += bonus; break;
    case NamedBonusFormula::kCappedReduction: _cappedReduction += bonus; break;
    case NamedBonusFormula::CAPPED_REDUCTION_1: _cappedReduction1 += bonus; break;
    case NamedBonusFormula::kMultiplicative:
        // At -1 or below the divisor would become zero or negative, so such a bonus is ignored.
        if (bonus > -1)
            _divisor *= 1 + bonus;
        break;
    case NamedBonusFormula::kDeduction: _deduction += bonus; break;
    }
}

void BonusCalculator::add(const ExtraBonuses& extras, const BonusSource& source) {
    // A value of 0 that is present counts as given and does not send the lookup to the source.
    for (const ExtraBonus& extra : extras)
        add(extra.formula, extra.value ? *extra.value : source.getBonusValue(extra.uid));
}

double BonusCalculator::applyTo(double base) const {
    // Base 100 with addition 20, percentage 0.5, reduction 0.1, multiplicative 0.25 and deduction
    // 5 goes 180, 162, 129.6, 124.6. The deduction can take the result below 0.
    double value = (base + _addition) * std::max(0.0, 1 + _percentage);
    value *= std::max(0.0, 1 - _reduction);
    value *= 1 - std::min(_cappedReduction, kReductionCap);
    value *= 1 - std::min(_cappedReduction1, kFirstUpkeepReductionCap);
    return value / _divisor - _deduction;
}

} // namespace veldrane
