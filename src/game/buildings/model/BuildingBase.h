#pragma once

#include "framework/data/StaticData.h"
#include "game/buildings/model/BuildingLevel.h"

namespace veldrane {

class SourceContext;
struct RequirementResult;

/// What a level costs: counts by item uid, and amounts by currency uid.
struct BuildingCosts {
    CountMap item;
    CountMap resource;

    bool operator==(const BuildingCosts&) const = default;
};

/// A definition that is built level by level: a kind of city building, or of tile expansion.
///
/// Levels count from 1. Level 0 is "not built yet", and like a level past the last it reads as empty.
class BuildingBase : public StaticData {
public:
    /// A field of a level of any definition; the default when the level or the field is missing, or `false`.
    static Value GetLevelProperty(int level, Key name, Value defaultValue, const StaticData& definition);
    /// The last level before the first one whose `visible_requirements` fail; never below the current level, or 1.
    static int GetMaxVisibleLevel(const StaticData& definition, int current_level);
    /// The time after bonuses of the kind with that uid, of whichever class; 0 when there is none.
    static double GetRealBuildTime(const SourceContext& source, std::string_view uid, int level);
    /// The kind with that uid, of whichever class, or null.
    static const BuildingBase* FetchKind(std::string_view uid);

    const std::string& getUID() const { return uid(); }
    int getId() const { return id(); }
    std::string getName() const override { return text("display_name"_k); }
    std::string localizedName() const;
    std::string location() const { return text("location"_k); }
    std::string category() const { return text("category"_k); }
    std::string type() const { return text("type"_k); }
    /// A damaged kind, whose upgrade repairs it and keeps its level.
    bool needs_repair() const { return flag("needs_repair"_k); }
    bool isDestroyable() const { return flag("destroyable"_k); }

    /// Both are empty for a level that does not exist.
    std::string getAsset(int level) const;
    std::string getImage(int level) const;
    std::string getImage() const override { return getImage(getFirstLevel()); }

    struct MeshInfo {
        std::string mesh;
        double camera_distance = 0;
        std::string idle;
    };
    /// Nothing when the level's art is flat.
    std::optional<MeshInfo> getMeshInfo(int level) const;
    std::optional<std::string> getBannerImage(int level) const { return levelText(level, "banner_image"_k); }

    std::string getContextGroup() const { return text("context_group"_k); }
    std::optional<std::string> getContextDefaultTip() const { return nonEmptyText("context_default_tip"_k); }
    std::optional<std::string> getContextNameTagText() const { return nonEmptyText("context_name_tag"_k); }
    std::optional<std::string> getContextSecondaryIcon() const { return nonEmptyText("context_secondary_icon"_k); }
    std::optional<std::string> getContextDefaultIcon() const { return nonEmptyText("context_default_icon"_k); }
    std::optional<std::string> getContextDefaultCssClass() const { return nonEmptyText("context_default_css_class"_k); }

    int getMaxLevel() const { return levelCount(); }
    BuildingLevel getLevel(int level) const { return BuildingLevel(levelData(level)); }
    int getFirstLevel() const { return 1; }
    int getVisibleLevel(int level) const { return level; }
    virtual int getMaxVisibleLevel(int current_level) const { return GetMaxVisibleLevel(*this, current_level); }
    Value getLevelProperty(int level, Key name, Value defaultValue = {}) const;

    CountMap getRequirements(int level) const { return levelCounts(level, "requirements"_k); }
    CountMap getRepairRequirements(int level) const { return levelCounts(level, "repair_requirements"_k); }
    CountMap getRepairIconRequirements(int level) const { return getLevel(level).repair_icon_requirements(); }
    std::optional<std::string> getRequirementText(int level) const { return levelText(level, "requirement_text"_k); }
    std::optional<std::string> getRequirementsDescription(int level) const { return levelText(level, "req_desc"_k); }
    std::optional<std::string> getDescription(int level) const { return levelText(level, "description"_k); }
    CountMap getBenefits(int level) const { return getLevel(level).benefit(); }
    CountMap getDisplayBenefits(int level) const { return levelCounts(level, "display_benefit"_k); }
    /// Bonus uids in the order of display.
    std::vector<std::string> getOrderedBenefits(int level) const { return levelData(level).texts("ordered_benefit"_k); }
    /// The feature that hides the level's benefit while it is on.
    std::optional<std::string> getHideBenefit(int level) const { return levelText(level, "hide_benefit"_k); }
    CountMap getGenOptions(int level) const { return getLevel(level).gen_options(); }
    CountMap getProductionItems(int level) const { return getLevel(level).prod_items(); }
    CountMap getRewards(int level) const { return levelCounts(level, "rewards"_k); }
    CountMap getDisplayRewards(int level) const { return levelCounts(level, "display_rewards"_k); }
    std::optional<std::string> getRewardGenerator(int level) const { return getLevel(level).reward_generator(); }
    /// How many of the kind a city may hold; 0 for any number.
    int getLimit(int level) const { return levelData(level).integer("limit"_k); }

    bool shouldHideBenefit(int next_level) const;
    /// Localised. Nothing for a level that does not exist.
    std::optional<std::string> getHideBenefitText(int next_level) const;
    /// The first level that grants the bonus.
    BuildingLevel GetLowestBuildingReq(std::string_view bonus) const;

    /// Costs, requirements, the level before and the queue.
    virtual RequirementResult checkRequirements(const SourceContext& source, int level) const = 0;
    bool canBuildFirstLevel() const;
    RequirementAnswer meetsRequirement(double requirement) const override;

    /// Without bonuses.
    virtual BuildingCosts getCosts(int level) const;
    CountMap getOriginalResourceCosts(int level) const { return levelCounts(level, "costs"_k); }
    double getBuildTime(int level) const { return levelData(level).number("build_time"_k); }

    /// With bonuses, rounded up.
    virtual BuildingCosts getBuildingCosts(const SourceContext& source, int level) const = 0;
    virtual double getReducedBuildTime(const SourceContext& source, int level) const = 0;
    virtual double getDestructTime(const SourceContext& source, int level) const;

    /// Empty while tiered speed-ups are off.
    std::vector<std::string> speedupTiers(int level) const;
    std::optional<std::string> getMaxSpeedupTier(int level) const;

private:
    CountMap levelCounts(int level, Key name) const { return levelData(level).counts(name); }
    std::optional<std::string> levelText(int level, Key name) const { return levelData(level).nonEmptyText(name); }
};

} // namespace veldrane
