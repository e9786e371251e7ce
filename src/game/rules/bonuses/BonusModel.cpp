/*
 * Holds the bonus table of a record and adds the shared scopes it refers to. _update splits a
 * payload into numbers and a scope list, and links the model's class to each scope class so that
 * its listeners hear of scope changes. Scope values are not copied here: getBonus and getBonuses
 * read them from BonusManager at each call.
 */
#include "game/rules/bonuses/BonusModel.h"

#include "base/Sort.h"
#include "framework/core/containers/Collections.h"
#include "game/rules/bonuses/BonusManager.h"
#include "game/rules/bonuses/NamedBonus.h"
#include "game/rules/bonuses/RequirementTracker.h"

#include <algorithm>

namespace veldrane {

namespace {

constexpr Key kMetadata = "_new_bonus_system_metadata_"_k;

} // namespace

bool BonusModel::_update(const Delta& what) {
    CountMap bonuses;
    for (const auto& [uid, value] : what.values().fields()) {
        if (const std::optional<double> amount = value.optionalNumber(); amount && uid != kMetadata.text())
            bonuses.emplace(uid, *amount);
    }
    // Equal values count as no change only if neither the payload nor the record has scope data;
    // otherwise the scope list is rebuilt and a change is reported.
    if (!what.has(kMetadata) && _scopes.empty() && bonuses == _bonuses)
        return false;

    _bonuses = std::move(bonuses);
    write("bonuses"_k, Counts::toValue(_bonuses));
    _scopes.clear();
    for (const Fields& scope : what.rows(kMetadata)) {
        _scopes.push_back({scope.text("scope_class"_k), scope.text("scope_key"_k), scope.flag("scope_active"_k)});
        BonusManager::RegisterLegacyBonusModel(syncedClass().name(), _scopes.back().scope_class);
    }
    return true;
}

double BonusModel::getBonus(std::string_view uid) const {
    double total = collections::valueOr(_bonuses, uid);
    for (const ScopeInfo& scope : _scopes) {
        if (scope.scope_active)
            total += BonusManager::GetBonus(scope.scope_class, scope.scope_key, uid);
    }
    // Each query is reported with its total, scopes included, so reading a bonus has this side
    // effect.
    RequirementTracker::add_req(uid, total, "Bonus");
    return total;
}

CountMap BonusModel::getBonuses() const {
    CountMap all = _bonuses;
    // With an own value of 5, an active scope of 2 and an inactive one of 3, getBonus gives 7 but
    // the entry here is 10.
    for (const ScopeInfo& scope : _scopes)
        Counts::accumulate(all, BonusManager::GetBonuses(scope.scope_class, scope.scope_key));
    return all;
}

bool BonusModel::hasBonuses() const {
    return std::any_of(_bonuses.begin(), _bonuses.end(), [](const auto& entry) { return entry.second != 0; });
}

bool BonusModel::hasDisplayingBonuses() const {
    return std::any_of(_bonuses.begin(), _bonuses.end(), [](const auto& entry) {
        const NamedBonus* bonus = NamedBonus::GetByUID(entry.first);
        return entry.second != 0 && bonus && bonus->display();
    });
}

// The cap is a floor for the additive part, applied before the division. Additive 0.3 and
// multiplicative 0.25 give 0.7 / 1.25 = 0.56; additive 1.2 with cap 0.1 gives 0.1 / 1.25 = 0.08.
// The multiplicative part must stay above -1, where the divisor reaches zero.
double BonusModel::CombineAdditiveMultiplicative(double additive, double multiplicative, double additiveCap) {
    return std::max(additiveCap, 1 - additive) / (1 + multiplicative);
}

CountMap BonusModel::CombineBonuses(CountMap first, const CountMap& second) {
    for (const auto& [uid, value] : second) {
        // A uid found only in the second map starts from its own value, so a lone -5 stays -5
        // instead of being raised to 0.
        double& kept = first.try_emplace(uid, value).first->second;
        kept = std::max(kept, value);
    }
    return first;
}

std::vector<const NamedBonus*> BonusModel::sortRawBenefits(const std::set<std::string>& benefits) {
    std::vector<const NamedBonus*> sorted;
    for (const std::string& uid : benefits) {
        if (const NamedBonus* bonus = NamedBonus::GetByUID(uid))
            sorted.push_back(bonus);
    }
    sortBy(sorted, [](const NamedBonus* bonus) { return bonus->displayOrder(); });
    return sorted;
}

} // namespace veldrane
