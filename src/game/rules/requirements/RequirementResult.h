#pragma once

#include "framework/core/containers/Counts.h"

#include <set>

namespace veldrane {

/// The types of rows, which are also the names of failures. A uid of any other class goes by its prefix.
namespace RequirementKind {
inline constexpr std::string_view kBuilding = "building";
inline constexpr std::string_view kResearch = "research";
inline constexpr std::string_view kAllianceResearch = "allianceresearch";
inline constexpr std::string_view kItem = "pi";
inline constexpr std::string_view kCurrency = "cur";
inline constexpr std::string_view kHeroSkill = "heroskill";
inline constexpr std::string_view kBeastSkill = "beast";
inline constexpr std::string_view kPlayerSkill = "playerskill";
inline constexpr std::string_view kUnlock = "unlock";
inline constexpr std::string_view kTroop = "troop";
inline constexpr std::string_view kExpansion = "expansion";
inline constexpr std::string_view kQuest = "quests";
inline constexpr std::string_view kGear = "c";
inline constexpr std::string_view kCraft = "craft";
inline constexpr std::string_view kCraftResource = "craftresource";
inline constexpr std::string_view kChapter = "chapter";
inline constexpr std::string_view kBuildQueue = "buildqueue";
inline constexpr std::string_view kResearchQueue = "researchqueue";
inline constexpr std::string_view kHeroLevel = "herolevel";
inline constexpr std::string_view kPlayerLevel = "playerlevel";
inline constexpr std::string_view kConvert = "convert";
/// The type of a cost's row. Its failure, and its entry in `requirements`, go by `kResources`.
inline constexpr std::string_view kResource = "resource";
inline constexpr std::string_view kResources = "resources";
} // namespace RequirementKind

/// A stock of one crafting material.
struct OwnedMaterial {
    int id = 0;
    int quality = 0;
    double count = 0;
};

/// One thing needed, and whether the player has it.
struct RequirementRow {
    /// A row without one is not shown.
    std::string type;
    std::string uid;
    double need = 0;
    std::optional<double> have;
    bool passed = false;
    /// Only items and currencies tell.
    std::optional<bool> can_buy;

    /// Gear.
    std::optional<int> quality;
    /// Crafting materials; those owned, best first.
    std::string material_type;
    std::vector<OwnedMaterial> materials;
    /// The hero's level; 0 for the current hero.
    std::optional<int> hero_id;
    /// The research queue.
    std::string research_scope;
    /// The limits on tile expansions.
    std::optional<double> cost;
    std::optional<double> available;

    /// For bindings.
    Value toValue() const;
    static RequirementRow FromValue(const Value& row);
};

struct RequirementFailure {
    /// May be empty: an unknown uid fails a check without naming a kind.
    std::set<std::string, std::less<>> kinds;
    /// Of the last item, and of the last research, that failed.
    std::optional<bool> purchasable;
    std::string research_uid;

    bool has(std::string_view kind) const { return kinds.contains(kind); }
    Value toValue() const;
};

/// What a full check answers.
struct RequirementResult {
    /// What was asked, by kind. "resources" holds the costs as they were given.
    std::map<std::string, CountMap, std::less<>> requirements;
    /// By uid, or by a fixed key such as "buildqueue".
    std::map<std::string, RequirementRow, std::less<>> resolved;
    std::optional<RequirementFailure> failure;

    bool passed() const { return !failure; }
    bool failed(std::string_view kind) const { return failure && failure->has(kind); }
    /// Null when there is none.
    const RequirementRow* row(std::string_view key) const {
        const auto found = resolved.find(key);
        return found == resolved.end() ? nullptr : &found->second;
    }
    /// What was asked of one kind; empty if nothing.
    CountMap required(std::string_view kind) const {
        const auto found = requirements.find(kind);
        return found == requirements.end() ? CountMap() : found->second;
    }

    /// Marks the result as failed, for this kind if one is named.
    RequirementFailure& fail(std::string_view kind = {}) {
        if (!failure)
            failure.emplace();
        if (!kind.empty())
            failure->kinds.emplace(kind);
        return *failure;
    }

    /// For bindings. `failure` is false when everything passed.
    Value toValue() const;
};

} // namespace veldrane
