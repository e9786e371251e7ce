#pragma once

#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "game/crafting/CraftDefinitions.h"

#include <array>

namespace veldrane {

/// A treasure map or a piece of one; its qualities go by name rather than by number.
class TreasureMapCombinable : public Combinable {
public:
    static constexpr std::array<std::string_view, 6> quality_names = {"basic", "common", "uncommon",
                                                                      "rare",  "epic",   "legendary"};

    /// Empty, with a warning, for a quality outside 1 to 6.
    static std::string GetNameForQuality(const Value& quality);

    /// The kind's type, the quality's name and the suffix of maps or pieces.
    std::string getQualityUid(int quality) const override {
        return text("type"_k) + "_" + GetNameForQuality(quality) + std::string(getQualityUidSuffix());
    }
    virtual std::string_view getQualityUidSuffix() const = 0;
};

/// A piece of a treasure map.
class TreasureMapPiece final : public StaticRecord<TreasureMapPiece, TreasureMapCombinable> {
public:
    std::string_view getQualityUidSuffix() const override { return "_piece"; }
};

/// A map that summons a dig site.
class TreasureMapItem final : public StaticRecord<TreasureMapItem, TreasureMapCombinable> {
public:
    std::string_view getQualityUidSuffix() const override { return "_map"; }

    bool requiresBuilding() const {
        return SheetConstants::GetNumber("USER", "REQUIRE_DIG_SITE_SUMMONER") == 1 || flag("requires_building"_k);
    }
};

/// The player's stock of one treasure map, or of one piece of a map.
class EmpireTreasureMap final : public SyncedRecord<EmpireTreasureMap> {
public:
    static constexpr int PIECE = 1;
    static constexpr int MAP = 2;

    static std::vector<Ref<EmpireTreasureMap>> GetAllMaps() {
        std::vector<Ref<EmpireTreasureMap>> maps = GetAll();
        std::erase_if(maps, [](const Ref<EmpireTreasureMap>& owned) { return owned->type() != MAP; });
        return maps;
    }

    int type() const { return integer("type"_k); }
    int item_id() const { return integer("item_id"_k); }
    double item_count() const { return number("item_count"_k); }
};

} // namespace veldrane
