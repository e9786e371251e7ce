#pragma once

#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"

namespace veldrane {

/// Whether a building page is about a city building or a tile expansion, and which.
class BuildingHeaderContext {
public:
    static BuildingHeaderContext GetContext(const Value& data) { return BuildingHeaderContext(data); }

    Ref<SyncedData> get_synced_building() const {
        if (_isExpansion)
            return _data["building"_k].as<SyncedData>();
        return City::current()->getBuildingAtSlot(_data["slot"_k].integer());
    }
    std::string_view speedup_title() const {
        return _isExpansion ? "favorpopup_speedup_tile_expansion" : "favorpopup_speedup_building";
    }

private:
    explicit BuildingHeaderContext(const Value& data) : _data(data), _isExpansion(data["location"_k] == "Expansion") {}

    Value _data;
    bool _isExpansion;
};

} // namespace veldrane
