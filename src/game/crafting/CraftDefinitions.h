#pragma once

#include "framework/data/StaticData.h"

#include <map>
#include <optional>
#include <vector>

namespace veldrane {

class CraftImprovableQuality;
class CraftImprovableStar;

/// Whatever comes in qualities and goes into gear. The variants of one item differ only in the digits that end their
/// uids.
class Combinable : public StaticData {
public:
    /// The uid of this item at another quality; empty for a uid without a stem.
    virtual std::string getQualityUid(int quality) const;
    /// The record of the same class at that quality, or null.
    const StaticData* getQuality(int quality) const;

    std::string getShortName() const { return text("name"_k); }
    virtual std::string getRewardName() const { return text("name"_k); }
    /// Localised: the name with the quality as its level.
    std::string getName() const override;
    int quality() const { return integer("quality"_k); }

    int getMaxLevel() const { return 1; }
    /// Gems, banners and pieces give one table, whatever the level.
    virtual CountMap getBenefits(int /*level*/) const { return counts("benefit"_k); }
};

/// How a piece of gear is made from materials; it covers every quality of that gear.
class CraftRecipe final : public StaticRecord<CraftRecipe, Combinable> {
public:
    static constexpr std::string_view kNormalGear = "Normal";
    static constexpr std::string_view kRelicGear = "Relic";

    /// "a:1;b:2;": the types in byte order, each with its count.
    static std::string GetMaterialRecipeKey(const CountMap& materials);
    /// The recipe that these counts of material types make, or null.
    static const CraftRecipe* GetByMaterialHash(const CountMap& materials);
    /// A crafting time after the hero's bonuses; not rounded.
    static double applyHeroBonuses(double craftTime, bool isRelic);
    /// Timed gear: the recipe has life times by quality.
    static bool isRecipeRelic(const CraftRecipe* recipe);
    /// Made without materials: the recipe has an empty map of them.
    static bool isRecipeUnique(const CraftRecipe* recipe);

    std::string getName() const override { return output(); }
    std::string getRewardName() const override { return output(); }
    std::string getImage() const override { return text("image"_k); }
    std::string getType() const { return text("_type"_k); }
    /// The number of qualities that have benefits.
    int getMaxLevel() const;
    /// The stats of the gear at that quality.
    CountMap getBenefits(int level) const override;
    /// Empty when the recipe has no background at all.
    std::string getBackgroundImage(int quality) const;
    const CraftImprovableQuality* getCraftImprovableQuality(int quality) const;
    const CraftImprovableStar* getCraftImprovableStar(int quality) const;
    CountMap getImprovementBenefits(int quality, int starLevel) const;
    /// The costs of crafting with materials that can give at most that quality, after bonuses, rounded up.
    CountMap getTotalCost(int highestMaterialQuality) const;
    /// The speed-up items that also work on its crafting job.
    std::string_view getAdditionalSpeedUpType() const;

    /// The text key of what it makes.
    std::string output() const { return text("output"_k); }
    std::string item_class() const { return text("item_class"_k); }
    int required_level() const { return integer("required_level"_k); }
    /// Counts by material type.
    CountMap requirements() const { return counts("requirements"_k); }
    bool hasRequirements() const { return field("requirements"_k).isTable(); }
    const std::string& material_hash() const { return _materialHash; }
    /// By quality as text.
    CountMap durations() const { return counts("durations"_k); }
    /// The entry of a by-quality map.
    Value byQuality(Key field, int quality) const;

protected:
    void _update() override;

private:
    std::string _materialHash;
};

/// A core in one quality, crafted with pieces into core gear that expires.
class CraftCore final : public StaticRecord<CraftCore, Combinable> {
public:
    /// Costs after the relic crafting bonuses, rounded up; empty for none.
    static CountMap getTotalCost(const CountMap& costs);
    /// A crafting time after the relic crafting bonuses.
    static double applyHeroBonuses(double craftTime);

    std::string getRewardName() const override { return text("output_name"_k); }
    std::string getImage() const override { return text("output_image"_k); }
    std::string getType() const { return text("type"_k); }
    CountMap getBenefits(int /*level*/) const override { return counts("benefits_min"_k); }
    /// Nothing when neither the core nor its quality has a background.
    std::optional<std::string> getBackgroundImage(std::optional<int> quality = {}) const;
    const CraftImprovableQuality* getCraftImprovableQuality(int quality) const;
    const CraftImprovableStar* getCraftImprovableStar(int quality) const;
    CountMap getImprovementBenefits(int quality, int starLevel) const;
    double getRawResolvedDuration() const { return number("output_duration"_k); }
    double getResolvedDuration() const;
    int required_level() const { return integer("required_level"_k); }
};

/// A piece of one type in one quality.
class CraftPiece final : public StaticRecord<CraftPiece, Combinable> {
public:
    /// Every quality of each type, in sheet order; built once.
    static const std::map<std::string, std::vector<const CraftPiece*>, std::less<>>& getPieceTypeMap();

    CountMap getBenefits(int /*level*/) const override { return counts("benefits_min"_k); }
    std::string type() const { return text("type"_k); }
    /// A text key.
    std::string adjective() const { return text("adjective"_k); }
};

/// A core's recipe of its own: the core with a set of piece types, with a cost, a time and an output.
class CraftCoreHiddenRecipe final : public StaticRecord<CraftCoreHiddenRecipe> {
public:
    using PiecesByCore = std::map<std::string, std::vector<const CraftPiece*>, std::less<>>;
    struct CoreMaps {
        /// The pieces that the core's hidden recipes take.
        PiecesByCore hidden;
        /// Those of its default recipe only.
        PiecesByCore defaults;
    };
    /// Built once.
    static const CoreMaps& getHiddenCoreMap();

    struct RequiredInfo {
        CountMap costs;
        CountMap premium;
    };
    /// The price of crafting the core at once with legendary pieces.
    RequiredInfo getRequiredInfo() const;

    std::string core_uid() const { return text("core_uid"_k); }
    bool vip_crafting_default() const { return flag("vip_crafting_default"_k); }
    std::vector<std::string> pieceTypes() const;
};

/// A gem for the gem slots of gear.
class CraftGem final : public StaticRecord<CraftGem, Combinable> {
public:
    static constexpr int GEMTYPE_NORMAL = 0;
    static constexpr int GEMTYPE_SPECIAL = 1;
    static constexpr int GEMTYPE_AUGMENT = 2;
    static constexpr int kMaxGemSlots = 4;
    static constexpr int kSpecialGemSlotId = 4;

    /// Gem type, then quality; augments are left out.
    static std::map<std::string, std::map<int, const CraftGem*>> GetTypeMap();
    static int GetMaxSlotNum() { return isFourthGemSlotActive() ? kMaxGemSlots : kMaxGemSlots - 1; }
    static bool isFourthGemSlotActive();

    std::string type() const { return text("type"_k); }
    int gem_type() const { return integer("gem_type"_k); }
    bool isResearchSocketCompatible() const;
};

/// One quality of a crafting material.
class CraftResource final : public StaticRecord<CraftResource, Combinable> {
public:
    /// By material type in lower case, as the caller passes it; null when there are none.
    static const std::vector<const CraftResource*>* getMaterialsByType(std::string_view materialType);
    static void ReloadMaterialTypeMap();
    static std::optional<std::string> GetMaterialSortName(std::string_view uid);
    static bool isCollectible(const CraftResource* item);
    static bool isNormal(const CraftResource* item) { return !isCollectible(item); }

    std::string getRewardName() const override { return type_name(); }
    /// In lower case.
    std::string materialType() const;
    std::string type_name() const { return text("type_name"_k); }
    std::string requirement_text() const { return text("requirement_text"_k); }
};

/// A banner for the city's banner stand.
class CraftBanner final : public StaticRecord<CraftBanner, Combinable> {
public:
    /// The special ones for the special slot, the others for any other, all without a slot.
    static std::vector<const CraftBanner*> GetAllBannersBySlot(std::optional<int> slotId);

    std::string getName() const override;
    std::string getDescription() const { return text("description"_k); }
    bool isSpecial() const { return flag("special"_k); }
    CountMap getResolvedStats() const { return counts("benefit"_k); }
    std::string type() const { return text("type"_k); }
    bool special() const { return isSpecial(); }
};

/// How a banner of one type and quality grows with levels.
class CraftBannerPowerup final : public StaticRecord<CraftBannerPowerup> {
public:
    static std::vector<const CraftBannerPowerup*> GetByTypeAndQuality(std::string_view type, int quality);

    std::vector<std::string> getBonuses() const;
    struct LevelValues {
        int max_level = 0;
        /// From level 1.
        std::vector<double> values;
    };
    LevelValues getLevelValues() const;
};

/// Whether banner names use the base rule of qualities.
namespace CraftBannerVariant {
inline constexpr bool SHOULD_USE_PARENT = false;
}

} // namespace veldrane
