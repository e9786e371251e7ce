#pragma once

#include "base/Runtime.h"
#include "framework/data/StaticData.h"
#include "game/rules/requirements/Requirements.h"

#include <map>

// The test of a single requirement, on which the checks of this folder stand.

namespace veldrane::Requirements {

struct Query {
    /// With its parameters.
    std::string_view uid;
    double required = 0;
    CheckType type = CheckType::City;
    const NonSyncedItems* nonsyncedItems = nullptr;
    const SelectedSlots* selectedSlots = nullptr;
    /// The alliance research that is being checked.
    std::string_view researchUid;
};

struct Verdict {
    bool passed = false;
    std::optional<double> have;
    std::optional<bool> canBuy;
};

using Checker = Verdict (*)(const Query&);
using OwnedAmount = double (*)(std::string_view uid);
using DonatedAmount = double (*)(std::string_view researchUid, std::string_view uid);
/// The type of a crafting material, or nothing when the definition is of no material.
using MaterialType = std::optional<std::string> (*)(const StaticData& definition);

/// The checks of each kind of requirement. Each feature adds those of its records from its Register.cpp: for the uids
/// of a prefix, for a uid of its own, or for the sheet class of the requirement's definition. They are tried in that
/// order.
class RequirementCheckers final : public Singleton<RequirementCheckers> {
public:
    /// Only on a city.
    static void ForPrefix(std::string_view prefix, Checker check);
    static void ForUid(std::string_view uid, Checker check);
    /// These are only called for a uid that has a definition.
    static void ForClass(CheckType type, std::string_view className, Checker check);
    /// What the player owns of a city resource or a rechargeable currency.
    static void ForOwnedAmount(OwnedAmount owned);
    /// What has been donated to an alliance research.
    static void ForDonatedAmount(DonatedAmount donated);
    static void ForMaterialType(MaterialType materialType);

    /// Null where no check answers.
    Checker find(const Query& query) const;
    Checker forClass(CheckType type, std::string_view className) const;
    OwnedAmount ownedAmount() const { return _owned; }
    DonatedAmount donatedAmount() const { return _donated; }
    MaterialType materialType() const { return _materialType; }

private:
    using Table = std::map<std::string, Checker, std::less<>>;
    static Checker named(const Table& table, std::string_view name);

    Table _prefixes;
    Table _uids;
    Table _cityClasses;
    Table _allianceClasses;
    OwnedAmount _owned = nullptr;
    DonatedAmount _donated = nullptr;
    MaterialType _materialType = nullptr;
};

/// The check of the install time, and those of the kinds that only other deployments have.
void RegisterOwnChecks();

Verdict meetsRequirement(const Query& query);
bool meetsAll(const CountMap& requirements);

/// For the checks: what the requirement's uid names, and its definition (null when it is of no such class).
std::string_view keyOf(const Query& query);
template <class Definition = StaticData> const Definition* definitionOf(const Query& query) {
    return dynamic_cast<const Definition*>(StaticData::FetchByUID(keyOf(query)));
}
/// Met when `have` reaches what is required.
Verdict atLeast(double have, const Query& query, std::optional<bool> canBuy = {});
/// A row of an amount, met when `have` reaches `need`.
RequirementRow amountRow(std::string_view type, double need, double have);
/// Fails the result on a full queue, with a row.
RequirementRow& addFullQueue(RequirementResult& result, std::string_view queue);
/// Not met, with nothing owned.
Verdict haveNone();
/// The check of a record that knows itself whether it is met (`StaticData::meetsRequirement`).
Verdict askDefinition(const Query& query);

/// What the player owns of a city resource or a rechargeable currency.
double ownedAmount(std::string_view uid);
double donatedAmount(std::string_view researchUid, std::string_view uid);
std::optional<std::string> materialTypeOf(const StaticData& definition);
/// "core", "piece", "gem" or "banner" for the classes of crafting parts; otherwise empty.
std::string_view craftPartKind(std::string_view className);

/// Both maps in one. Where they share a uid, the larger demand holds.
CountMap joined(CountMap requirements, const CountMap& more);
/// Fails the result, with a row, unless the level before this one has been reached.
void requirePreviousLevel(RequirementResult& result, std::string_view uid, int level, std::string_view kind,
                          CheckType type = CheckType::City);

} // namespace veldrane::Requirements
