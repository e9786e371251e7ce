#pragma once

#include "framework/data/SheetConstants.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"

namespace veldrane {

/// A map that summons a dig site.
class TreasureMapItem final : public StaticRecord<TreasureMapItem> {
public:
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
