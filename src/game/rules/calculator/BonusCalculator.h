#pragma once

#include "base/Value.h"

// The sandbox compiles this folder too, so that it charges what the client shows. It may include only `base`.

namespace veldrane {

/// How a bonus changes a value. The arithmetic is in docs/rules.md.
enum class NamedBonusFormula {
    kAddition,
    kPercentage,
    kReduction,
    kCappedReduction,
    CAPPED_REDUCTION_1,
    kMultiplicative,
    kDeduction,
};

/// Whatever knows the totals of the bonuses: a city, some heroes, a table.
class BonusSource {
public:
    virtual ~BonusSource() = default;
    virtual double getBonusValue(std::string_view uid) const = 0;
};

/// A bonus that the caller adds to those of a target. Without a `value`, the source is asked for `uid`.
struct ExtraBonus {
    std::string uid;
    NamedBonusFormula formula = NamedBonusFormula::kAddition;
    std::optional<double> value;
};
using ExtraBonuses = std::vector<ExtraBonus>;

/// The case being calculated, as fields of the target's rows: `{{"building_uid", uid}, {"level", 3}}`.
using BonusParams = Value;

/// Gathers bonuses in any order and applies them in a fixed one.
class BonusCalculator {
public:
    enum class Selection { All, Raising, Lowering };

    /// As a parameter value, matches whatever a row holds.
    static constexpr std::string_view kAnyValue = "*";

    /// By its name in the sheets; nothing for an unknown one.
    static std::optional<NamedBonusFormula> FormulaNamed(std::string_view name);
    /// Whether a target row's cell is left open.
    static bool IsBlank(const Value& cell);
    /// A blank cell accepts everything, a list any of its items, and any other cell its own value.
    static bool Accepts(const Value& cell, const Value& parameter);
    /// Up to a whole number, never below 0. The error of floating-point arithmetic alone does not round up.
    static double RoundUp(double value);

    explicit BonusCalculator(Selection selection = Selection::All) : _selection(selection) {}

    void add(NamedBonusFormula formula, double bonus);
    void add(const ExtraBonuses& extras, const BonusSource& source);
    double applyTo(double base) const;

private:
    Selection _selection;
    double _addition = 0;
    double _percentage = 0;
    double _reduction = 0;
    double _cappedReduction = 0;
    double _cappedReduction1 = 0;
    double _divisor = 1;
    double _deduction = 0;
};

} // namespace veldrane
