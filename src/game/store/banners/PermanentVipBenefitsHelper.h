#pragma once

#include "base/Value.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace veldrane {

class NamedBonus;
class ViewModel;

/// The kinds of benefits that the permanent VIP views highlight for a level.
enum class VipBenefitEnum { UNIQUE = 1, ALWAYS_HIGHLIGHT = 2 };

/// One highlighted benefit of a level.
struct VipBenefitRow {
    /// A named bonus's uid.
    std::string benefit_name;
    double benefit_value = 0;
    /// The change from the level below; shown in place of the value when there is one.
    std::optional<double> delta_value;
    VipBenefitEnum type_id = VipBenefitEnum::UNIQUE;
};
using VipHighlightedBenefits = std::map<VipBenefitEnum, std::vector<VipBenefitRow>>;

/// The highlighted benefits of a VIP level: those new at the level, then those that the level's `always_highlight`
/// names, with their change from the level below.
VipHighlightedBenefits GetOrderedHighlightBonusesForLevel(int level);

/// A VIP benefit's value as the VIP pages write it.
namespace VipBenefitsHelper {

/// `baseInstant` is added to instant-completion benefits unless `noConstructionAddition`; `constructionPlus` and the
/// absence of `noPlus` put a plus before a positive value; without `noColon` the text begins with ": ".
std::string FormatValueDisplay(double baseInstant, const NamedBonus& bonus, const std::string& uid, double value,
                               bool noColon, bool, bool, bool noConstructionAddition, bool noPlus,
                               bool constructionPlus);

} // namespace VipBenefitsHelper

/// The benefit rows of the permanent VIP views: the level's unique benefits first, then the always highlighted ones.
namespace PermanentVipBenefitsHelper {

inline constexpr double BASE_INSTANT = 300;
inline constexpr bool NO_COLON_FOR_BENEFIT_VALUE = true;

struct ValueOptions {
    bool no_construction_addition = false;
    bool no_plus = false;
    bool construction_plus = false;
};
using CellFormatter = std::function<void(ViewModel& row, const NamedBonus* bonus, const VipBenefitRow& data)>;

std::string FormatValue(const NamedBonus& bonus, const std::string& benefitName, double benefitValue,
                        const ValueOptions& options = {});
/// Without a named bonus it does nothing.
void FormatNewBenefitRow(ViewModel& row, const NamedBonus* bonus, const VipBenefitRow& data);
/// Appends one row per benefit, from template 1 for unique benefits and 2 for always highlighted ones.
void LoadNewBenefits(ViewModel& container, const VipHighlightedBenefits& unique_benefits,
                     const CellFormatter& cellFormatter = {});

} // namespace PermanentVipBenefitsHelper

} // namespace veldrane
