#pragma once

#include "framework/data/StaticData.h"

#include <optional>
#include <string>
#include <vector>

namespace veldrane {

/// One kind of territory building, with its levels. Buildings and map tiles name it by `definition_id`.
class TerritoryBuilding final : public StaticRecord<TerritoryBuilding> {
public:
    struct GatherInfo {
        std::string gather_type;
        double gather_amount = 0;
        double gather_lifespan = 0;
    };

    /// Of the definition with that id or uid; 0 without one.
    static int GetMaxLevel(std::string_view idOrUid);

    int getMaxLevel() const { return levelCount(); }
    /// A field of a level, or the fallback where the level or the field is missing or false.
    Value getLevelProperty(int level, Key name, const Value& fallback = {}) const;
    using StaticData::getImage;
    std::string getImage(int level) const { return getLevelProperty(level, "image"_k, "").text(); }
    /// The level's description, or the one of the state where the definition or the level has one.
    std::string getDescription(int level, std::string_view state = {}) const;
    std::vector<std::string> getZones() const;
    bool isAllowedInZone(int zone) const;
    std::string getTileAsset(int level) const { return getLevelProperty(level, "tile_asset"_k, "").text(); }
    std::optional<GatherInfo> getGatherInfo(int level) const;

    std::string category() const { return text("category"_k); }
    std::string donation_category() const { return text("donation_category"_k); }
    std::string donation_limit() const { return text("donation_limit"_k); }
    int tile_width() const { return integer("tile_width"_k, 1); }
    int tile_height() const { return integer("tile_height"_k, 1); }
    int effect_radius() const { return integer("effect_radius"_k); }
    bool self_powered() const { return flag("self_powered"_k); }
};

} // namespace veldrane
