#pragma once

#include "game/buildings/model/SyncedBuilding.h"

namespace veldrane {

class BuildingBase;
class City;
class DocumentController;

/// Whether a building page is about a city building or a tile expansion, and which.
class BuildingHeaderContext {
public:
    static BuildingHeaderContext GetContext(const Value& data) { return BuildingHeaderContext(data); }

    bool isExpansion() const { return _isExpansion; }
    /// The class of the record.
    SyncedClass& synced_building() const;
    Ref<SyncedData> get_synced_building() const;
    /// Empty for a tile expansion.
    Ref<City> get_city_context() const;
    std::string_view speedup_title() const {
        return _isExpansion ? "favorpopup_speedup_tile_expansion" : "favorpopup_speedup_building";
    }

private:
    explicit BuildingHeaderContext(const Value& data) : _data(data), _isExpansion(data["location"_k] == "Expansion") {}

    Value _data;
    bool _isExpansion;
};

namespace BuildHeaderUtil {

/// Puts the level's banner at the head of the page.
void OnloadHelper(const DocumentController& page, const BuildingBase& building_type, int level);

} // namespace BuildHeaderUtil

} // namespace veldrane
