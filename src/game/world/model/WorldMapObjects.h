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
    /// The character's art on its tile: an image, or a prefab (a ".qdpf" file).
    std::string tile_image() const { return text("tile_image"_k, image()); }
    std::string tile_sub_image() const { return text("tile_sub_image"_k); }
    /// A text key.
    std::string display_name() const { return text("display_name"_k, name()); }

    /// The limit on attacks at it, alone (`rally` false) or in a rally; each answers 0 where no limit is known.
    std::string attackDataLimitUid(bool rally) const;
    std::string solo_attack_data_limit_uid() const { return attackDataLimitUid(false); }
    int getMaxAttacksAllowed(bool rally) const;
    int getAttacksRemaining(bool rally) const;
    /// Seconds until the next attack comes back.
    double getAttackTimer(bool rally) const;
};

/// How a creature or PvE city fights, and at what level.
class WorldMapCombatObjects final : public StaticRecord<WorldMapCombatObjects> {
public:
    static constexpr int kPveTypeNormal = 0;
    static constexpr int kPveTypeAncient = 2;

    /// Levels at or above the sheet's WORLD `HEROIC_MONSTER_LEVEL` are those of world bosses; without it none is.
    static bool isHeroicMonsterLevel(int level);

    int level() const { return integer("level"_k); }
    int pve_type() const { return integer("pve_type"_k); }
    /// A text key: the kind of creature.
    std::string type() const { return text("type"_k); }
    /// The base name of its picture.
    std::string idle() const { return text("idle"_k); }
    double ui_scale() const { return number("ui_scale"_k); }
    /// Empty where it has no such limit.
    std::string solo_attack_data_limit_uid() const { return text("solo_attack_data_limit_uid"_k); }
    std::string rally_attack_data_limit_uid() const { return text("rally_attack_data_limit_uid"_k); }
    double max_health() const { return number("max_health"_k); }

    static constexpr int kTypeRadarIntelAttack = 10;
    static constexpr int kTypeRadarIntelRecruit = 11;
    static constexpr int kTypeRadarIntelRTC = 12;

    // How the tiles draw it. A state's field (`idle`, `damage`, `dead`) names its animation: a skeleton stem of a
    // mesh, a sequence or driven key of a prefab, or a sprite's image or frame animation.
    std::string anim_format() const { return text("anim_format"_k); }
    std::string mesh() const { return text("mesh"_k); }
    std::string stateAnimation(std::string_view state) const { return text(Key(state)); }
    /// Effect name to slot, from 1.
    Value stateEffects(std::string_view state) const { return field(Key(std::string(state) + "_effects")); }
    std::string color() const { return text("color"_k); }
    std::string tint() const { return text("tint"_k); }
    std::optional<double> node_scale() const { return optionalNumber("node_scale"_k); }
    bool lock_rotation() const { return flag("lock_rotation"_k); }
    bool hide_name() const { return flag("hide_name"_k); }
    std::string shadow_image() const { return text("shadow_image"_k); }
    std::string shadow_offset() const { return text("shadow_offset"_k); }
    std::string shadow_scale() const { return text("shadow_scale"_k); }
    std::string object_icon() const { return text("object_icon"_k); }
    std::string object_icon_scale() const { return text("object_icon_scale"_k); }
    double object_icon_x_offset() const { return number("object_icon_x_offset"_k); }
    bool display_level_on_icon() const { return flag("display_level_on_icon"_k); }
};

inline const WorldMapCombatObjects* WorldMapObjects::GetCombatObject(int objectId) {
    const WorldMapObjects* object = Get(objectId);
    return object ? WorldMapCombatObjects::GetByUID(object->ref_uid()) : nullptr;
}

} // namespace veldrane
