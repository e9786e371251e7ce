#pragma once

#include "base/math/Color.h"
#include "framework/data/StaticData.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class DungeonAbilityType;
class Research;

/// One level of an ability: all that a fight reads of it.
class DungeonAbilityLevel {
public:
    DungeonAbilityLevel(const DungeonAbilityType& definition, Fields row)
        : _definition(&definition), _row(std::move(row)) {}

    const DungeonAbilityType& definition() const { return *_definition; }
    const Fields& fields() const { return _row; }

    /// The same on every level; the definition's own when the row leaves it out.
    std::string uid() const;
    std::string name() const { return _row.text("name"_k); }
    std::string iconFilename() const { return _row.text("icon_filename"_k); }
    std::string behavior() const { return _row.text("behavior"_k); }
    Value behaviorInfo() const { return _row.field("behavior_info"_k); }
    std::vector<std::string> targetingTypes() const { return _row.texts("targeting_type"_k); }
    std::string heroAnimation() const;
    std::string monsterAnimation() const;
    std::string animationTint() const { return _row.text("animation_tint"_k); }
    std::string sound() const { return _row.text("sound"_k); }
    double mpCost() const { return _row.number("mp_cost"_k); }
    int cooldown() const { return _row.integer("cooldown"_k); }
    CountMap itemCost() const { return _row.counts("item_cost"_k); }
    std::optional<double> sortOrder() const { return _row.optionalNumber("sort_order"_k); }

private:
    const DungeonAbilityType* _definition;
    Fields _row;
};

/// An ability that heroes and monsters use in the explorer dungeon. Heroes train it as a research of its own; the two
/// reserved abilities (the auto attack and the capture) are never trained and always stand at level 1.
class DungeonAbilityType final : public StaticRecord<DungeonAbilityType> {
public:
    /// The training research of an ability is named by this and the ability's uid.
    static constexpr std::string_view kTrainingResearchPrefix = "research_edr_";
    /// A targeting name that holds this aims at the enemy.
    static constexpr std::string_view kTargetingOffensivePrefix = "targetEnemy";
    static constexpr std::string_view kAutoAttackUid = "eda_auto_attack";
    static constexpr std::string_view kCaptureMonsterUid = "eda_capture_monster";

    /// Why an ability cannot be used or trained yet; the hero level asked for, when that is one of the reasons.
    struct Check {
        bool ok = false;
        std::optional<double> heroLevel;
    };

    std::string getTrainingResearchName() const { return std::string(kTrainingResearchPrefix) + uid(); }
    /// A row that does not exist() when the research has no such level.
    Fields getTrainingResearchLevel(int level) const;
    int getMaxLevel() const { return levelCount(); }
    /// Empty, with a line in the log, for a level without a row.
    std::optional<DungeonAbilityLevel> getLevelData(int level) const;
    /// The player's training level: 0 untrained, 1 for a reserved ability.
    int getCurrentLevel() const;

    bool isAutoAttack() const { return uid() == kAutoAttackUid; }
    bool isCaptureAbility() const { return uid() == kCaptureMonsterUid; }
    bool isReservedAbility() const { return isAutoAttack() || isCaptureAbility(); }

    Check canUse() const;
    /// The training that the player already has is what gates the next step; an untrained ability has no such row.
    Check canUpgrade() const;
    Check isLevelUnlocked(int level) const;

    static std::optional<DungeonAbilityLevel> getLevelByUID(std::string_view uid, int level);
    static std::optional<DungeonAbilityLevel> getLevelByUID(std::string_view uid, const Value& level);
    static std::optional<DungeonAbilityLevel> getLevel(int id, int level);
    /// The row at the player's training level; empty when the ability is missing or untrained.
    static std::optional<DungeonAbilityLevel> GetHighestAvailableAbility(int id);
    /// After the hero's cost reduction, rounded; 0 without a row.
    static int GetManaCost(const std::optional<DungeonAbilityLevel>& level);
    /// Only for a plain damage ability: its damage and the hero's ability damage, rounded; 0 for any other.
    static int GetDamage(const std::optional<DungeonAbilityLevel>& level);
    /// "red,green,blue", white unless it has exactly three parts.
    static ColorB convertAnimationTint(std::string_view tint);

    /// Whether the uid names the training of an ability that exists.
    static bool IsValidResearch(std::string_view researchUid) {
        return researchUid.starts_with(kTrainingResearchPrefix) &&
               GetByUID(researchUid.substr(kTrainingResearchPrefix.size()));
    }
    /// The training researches of all abilities whose training exists, in no fixed order.
    static std::vector<const Research*> GetAllResearches();
};

} // namespace veldrane
