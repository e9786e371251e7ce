#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// What can stand on a tile: creatures, PvE cities, custom resources. A tile names one by its `object_id`.
class WorldMapObjects final : public StaticRecord<WorldMapObjects> {
public:
    /// The combat record of the object, found by the object's `ref_uid`; null for objects that do not fight.
    static const class WorldMapCombatObjects* GetCombatObject(int objectId);

    /// The resource tile definition, combat object or other record that the object stands for.
    std::string ref_uid() const { return text("ref_uid"_k); }
    std::string name() const { return text("name"_k); }
    /// The art drawn on the tile: an image, a prefab or a mesh, by its file's name.
    std::string image() const { return text("image"_k); }
    std::string prefab() const { return text("prefab"_k); }
    std::string mesh() const { return text("mesh"_k); }
};

/// How a creature or PvE city fights, and at what level.
class WorldMapCombatObjects final : public StaticRecord<WorldMapCombatObjects> {
public:
    static constexpr int kPveTypeNormal = 0;
    static constexpr int kPveTypeAncient = 2;

    int level() const { return integer("level"_k); }
    int pve_type() const { return integer("pve_type"_k); }
    double max_health() const { return number("max_health"_k); }
};

inline const WorldMapCombatObjects* WorldMapObjects::GetCombatObject(int objectId) {
    const WorldMapObjects* object = Get(objectId);
    return object ? WorldMapCombatObjects::GetByUID(object->ref_uid()) : nullptr;
}

} // namespace veldrane
