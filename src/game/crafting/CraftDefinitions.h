#pragma once

#include "base/NotBuilt.h"
#include "base/Strings.h"
#include "framework/data/StaticData.h"
#include "game/buildings/special/CityBanner.h"

namespace veldrane {

/// Something that goes into gear, with one table of benefits.
class CraftPart : public StaticData {
public:
    int getMaxLevel() const { return 1; }
    CountMap getBenefits(int /*level*/) const { return counts("benefit"_k); }
};

class CraftCore final : public StaticRecord<CraftCore, CraftPart> {};
class CraftPiece final : public StaticRecord<CraftPiece, CraftPart> {};
class CraftGem final : public StaticRecord<CraftGem, CraftPart> {};
class CraftBanner final : public StaticRecord<CraftBanner, CraftPart> {
public:
    /// The special ones for the special slot, and the others for any other.
    static std::vector<const CraftBanner*> GetAllBannersBySlot(int slotId) {
        std::vector<const CraftBanner*> banners = GetAll();
        std::erase_if(banners, [slotId](const CraftBanner* each) {
            return each->special() != (slotId == CityBanner::SPECIAL_SLOT_ID);
        });
        return banners;
    }

    std::string type() const { return text("type"_k); }
    bool special() const { return flag("special"_k); }
};

/// One quality of a crafting material.
class CraftResource final : public StaticRecord<CraftResource> {
public:
    /// By type in lower case.
    static std::vector<const CraftResource*> getMaterialsByType(std::string_view materialType) {
        std::vector<const CraftResource*> materials = GetAll();
        std::erase_if(materials, [&](const CraftResource* each) { return each->materialType() != materialType; });
        return materials;
    }

    /// In lower case.
    std::string materialType() const { return strings::lower(text("type"_k)); }
    int quality() const { return integer("quality"_k); }
    std::string type_name() const { return text("type_name"_k); }
    std::string requirement_text() const { return text("requirement_text"_k); }
};

/// How a piece of gear is made.
class CraftRecipe final : public StaticRecord<CraftRecipe> {
public:
    /// The text key of what it makes.
    std::string output() const { return text("output"_k); }
    std::string getBackgroundImage(int /*quality*/) const {
        NOT_BUILT("CraftRecipe::getBackgroundImage");
        return {};
    }
    int required_level() const { return integer("required_level"_k); }
    /// Counts by material type.
    CountMap requirements() const { return counts("requirements"_k); }

    int getMaxLevel() const {
        NOT_BUILT("CraftRecipe::getMaxLevel");
        return 0;
    }
    CountMap getBenefits(int /*level*/) const {
        NOT_BUILT("CraftRecipe::getBenefits");
        return {};
    }
    CountMap getTotalCost(int /*expectedQuality*/) const {
        NOT_BUILT("CraftRecipe::getTotalCost");
        return {};
    }
};

class SetGearLevelingBonus final : public StaticRecord<SetGearLevelingBonus> {
public:
    CountMap getUnlockCostForNextXLevel(int /*currentLevel*/, int /*count*/) const {
        NOT_BUILT("SetGearLevelingBonus::getUnlockCostForNextXLevel");
        return {};
    }
};

/// The best quality that can come of materials of these qualities.
inline std::optional<int> get_highest_craft_level_chance(const std::vector<int>& /*qualities*/) {
    NOT_BUILT("get_highest_craft_level_chance");
    return std::nullopt;
}

} // namespace veldrane
