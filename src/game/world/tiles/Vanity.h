#pragma once

#include "framework/data/StaticData.h"

#include <string>
#include <string_view>

namespace veldrane {

/// A kind of cosmetic, and whether the map shows those of its kind.
class VanityCategory final : public StaticRecord<VanityCategory> {
public:
    /// City skins.
    static constexpr std::string_view CityUID = "vanity_category_city";
    /// What a city shows after its defeat.
    static constexpr std::string_view EnemyDefeatUID = "vanity_category_enemy_defeat";
    /// What a city shows while its owner's attack sets out.
    static constexpr std::string_view BaseAttackUID = "vanity_category_base_attack";

    /// False for an unknown category.
    static bool GetByUIDMapEnabled(std::string_view uid);

    bool map_enabled() const { return flag("map_enabled"_k); }
};

/// A cosmetic that a player owns and shows on the map: a skin that replaces the art, or an effect over it.
class Vanity final : public StaticRecord<Vanity> {
public:
    static constexpr int VANITY_TYPE_CITY = 1;

    /// The cosmetic of that category, type and id; null when there is none.
    static const Vanity* GetById(std::string_view categoryUid, int type, int id);

    std::string category() const { return text("category"_k); }
    int vanity_type() const { return integer("vanity_type"_k); }
    int vanity_id() const { return integer("vanity_id"_k); }
    std::string skin_file() const { return text("skin_file"_k); }
    std::string effect_file() const { return text("effect_file"_k); }
};

/// The effect that a city shows for a while as its owner's attack march sets out.
class VanityBaseAttack final : public StaticRecord<VanityBaseAttack> {
public:
    /// Seconds from the march's start.
    double duration() const { return number("duration"_k); }
    std::string effect_file() const { return text("effect_file"_k); }
};

} // namespace veldrane
