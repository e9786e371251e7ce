#pragma once

#include "game/rules/bonuses/NamedBonusTarget.h"

namespace veldrane {

/// A heading under which bonuses are listed.
class NamedBonusCategory final : public StaticRecord<NamedBonusCategory> {
public:
    double displayOrder() const { return number("display_order"_k); }
};

/// Answers from a fixed table.
class MockBonusSource final : public BonusSource {
public:
    explicit MockBonusSource(CountMap values) : _values(std::move(values)) {}
    double getBonusValue(std::string_view uid) const override;

private:
    CountMap _values;
};

/// The definition of a bonus, and the calculation that adjusts a value by the bonuses of a target.
class NamedBonus final : public StaticRecord<NamedBonus> {
public:
    /// The base value after the target's bonuses that match the parameters, and after the extra ones. Not rounded.
    static double ApplyDynamicBonuses(const BonusSource& source, double base, std::string_view target,
                                      const BonusParams& params = {}, const ExtraBonuses& extras = {});
    /// The same with only the bonuses that raise the value, and with only those that lower it.
    static double ApplyPositiveDynamicBonuses(const BonusSource& source, double base, std::string_view target,
                                              const BonusParams& params = {}, const ExtraBonuses& extras = {});
    static double ApplyNegativeDynamicBonuses(const BonusSource& source, double base, std::string_view target,
                                              const BonusParams& params = {}, const ExtraBonuses& extras = {});

    static void AddBonusInfo(ExtraBonuses& list, std::string uid, NamedBonusFormula formula,
                             std::optional<double> value = {}) {
        list.push_back({std::move(uid), formula, value});
    }
    static void AddBonusValue(ExtraBonuses& list, NamedBonusFormula formula, double value) {
        list.push_back({{}, formula, value});
    }
    static MockBonusSource GenerateMockBonusObject(CountMap values) { return MockBonusSource(std::move(values)); }

    static std::vector<const NamedBonus*> GetByTarget(std::string_view target, const BonusParams& params = {});
    /// Whether it is applied through a target, and so stays out of flat totals.
    static bool IsDynamicBonus(std::string_view uid);
    /// Whether a level shows its full amount rather than the gain over the level before.
    static bool IsAbsoluteBonus(std::string_view uid);

    /// A text key.
    std::string name() const { return getName(); }
    std::string icon() const { return text("icon"_k); }
    /// "percent", "single", "time"…
    std::string unit() const { return text("unit"_k); }
    bool display() const { return flag("display"_k) && number("display"_k, 1) != 0; }
    std::string displayCategory() const { return text("display_category"_k); }
    double displayOrder() const { return number("display_order"_k); }
    CountMap displayReqs() const { return counts("display_reqs"_k); }
    std::string displayMode() const { return text("display_mode"_k); }
    std::optional<double> heroMax() const { return optionalNumber("hero_max"_k); }
    std::vector<std::string> heroSlotTypes() const { return texts("hero_slot_types"_k); }
    std::string heroScoreTag() const { return text("hero_score_tag"_k); }
    /// Empty for a flat bonus.
    std::string target() const { return text("target"_k); }
    /// The uid of its target row; empty if it covers every case.
    std::string targetParams() const { return text("target_params"_k); }

    static void Load();
};

} // namespace veldrane
