#pragma once

#include "framework/data/StaticData.h"
#include "game/rules/calculator/BonusCalculator.h"

namespace veldrane {

/// A row that says which cases a dynamic bonus covers. Each quantity that bonuses adjust has a class of them:
/// `class BuildingTimeTarget final : public StaticRecord<BuildingTimeTarget, NamedBonusTarget>`.
class NamedBonusTarget : public StaticData {
public:
    /// The parameter value that every row matches.
    static constexpr std::string_view ALL = BonusCalculator::kAnyValue;

    /// Up to a whole number, never below 0.
    static double RoundUp(double value) { return BonusCalculator::RoundUp(value); }
    /// The default rule: see BonusCalculator::Accepts.
    static bool Match(const StaticData& target, Key field, const Value& value) {
        return BonusCalculator::Accepts(target.field(field), value);
    }
    /// Absent when the row leaves the field open.
    static Value GetValue(const StaticData& target, Key field) {
        const Value cell = target.field(field);
        return BonusCalculator::IsBlank(cell) ? Value() : cell;
    }

    /// Asked for each parameter given.
    virtual bool match(Key field, const Value& value) const { return Match(*this, field, value); }
};

} // namespace veldrane
