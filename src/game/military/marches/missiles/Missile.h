#pragma once

#include "framework/data/StaticData.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Element;
}
namespace scenegraph {
enum class PlayMode;
}

class City;
class PrefabRTTScene;
class WorldMapTile;

/// What a damage of a missile strikes, and its name.
class CombatDamage final : public StaticRecord<CombatDamage> {
public:
    static constexpr std::string_view kTargetShield = "fuel_shield";

    std::string name() const { return text("name"_k); }
    std::string target() const { return text("target"_k); }
};

/// The cells, numbered 1 to 25 over the five-by-five block around the aimed tile, that a missile strikes.
class MissileArea final : public StaticRecord<MissileArea> {
public:
    std::vector<int> area() const { return integers("area"_k); }
};

/// A kind of missile as the silo's model shows it.
class MissileType final : public StaticRecord<MissileType> {
public:
    /// The driven key of the silo's model that shows this kind.
    std::string prefab_type() const { return text("prefab_type"_k); }
};

/// Which targets a missile may strike.
class MissileAttackProfile final : public StaticRecord<MissileAttackProfile> {
public:
    static constexpr std::string_view TYPE_PVE_CITY = "pve_city";
    static constexpr std::string_view TYPE_PVE_MONSTER = "pve_monster";
    static constexpr std::string_view TYPE_USER_CITY = "user_city";
    static constexpr std::string_view TYPE_WONDER = "wonder";

    /// The keys of the set.
    std::vector<std::string> target_types() const;
    bool hasTargetType(std::string_view type) const;
    /// World-map object uids for the PvE types, combat damage uids for a shield attack.
    Value legal_targets() const { return field("legal_targets"_k); }
    /// The highest truce tier that the profile breaks; 0 when it breaks none.
    double shieldTier() const;

    bool isLegalTarget(int tileOverlay, int objectId) const;
    bool isLegalPveTarget(std::string_view targetUid, int pveType) const;
};

/// One kind and level of missile: what it costs and does, how fast and far it flies and what it may strike.
class Missile final : public StaticRecord<Missile> {
public:
    static constexpr std::string_view UNIT_ATTACK_STR = "unit_attack";
    static constexpr std::string_view CREATURE_ATTACK_STR = "creature_attack";
    static constexpr std::string_view AWARD_ITEM_STR = "award_item";
    static constexpr std::string_view DEDUCT_ITEM_STR = "deduct_item";
    static constexpr std::string_view SHIELD_ATTACK_STR = "shield_attack";

    static constexpr double MINIMUM_COST = 0;
    static constexpr double MINIMUM_PREP_TIME = 0;
    static constexpr double MINIMUM_COOLDOWN_TIME = 0;

    static constexpr std::string_view SHOW_WORLD_BAR_IN_SELECT_TARGET_MODE =
        "missile.show_world_bar_in_select_target_mode";
    static constexpr std::string_view CANCEL_WORLD_BAR_IN_SELECT_TARGET_MODE =
        "missile.cancel_world_bar_in_select_target_mode";
    static constexpr std::string_view UPDATE_SELECT_MODE_OVERLAY_WHEN_SCROLLING =
        "missile.update_select_mode_overlay_when_scrolling";
    static constexpr std::string_view UPDATE_CONFIRM_MODE_OVERLAY = "missile.update_confirm_mode_overlay";

    static constexpr std::string_view DEFAULT_PREFAB_MESH = "city_missile_silo_ui.qdpf";
    static constexpr double PREFAB_CATEGORY_TURN_ON = 100;
    static constexpr double PREFAB_CATEGORY_TURN_OFF = 0;

    /// The tile object kinds that each kind of missile may strike.
    static const std::array<int, 7> UNIT_ATTACK_OVERLAY;
    static const std::array<int, 1> CREATURE_ATTACK_OVERLAY;
    static const std::array<int, 1> AWARD_ITEM_OVERLAY;
    static const std::array<int, 1> DEDUCT_ITEM_OVERLAY;
    static const std::array<int, 1> SHIELD_ATTACK_OVERLAY;

    /// The tile object kinds that a missile of that kind may strike; a unit attack may strike resource tiles too.
    static std::vector<int> AREA_TILES_TYPE_STR_OVERLAY_MAP(std::string_view typeStr);

    /// The missile selected when the player has chosen none; null when the sheet lacks it.
    static const Missile* GetDefaultMissile();

    int level() const { return integer("level"_k); }
    std::string type_str() const { return text("type_str"_k); }
    std::vector<std::string> missile_attack_profile() const;
    std::string missile_area_uid() const { return text("missile_area_uid"_k); }
    Value damages() const { return field("damages"_k); }
    Value cost() const { return field("cost"_k); }
    double preparation_time() const { return number("preparation_time"_k); }
    double cooldown_time() const { return number("cooldown_time"_k); }
    double speed() const { return number("speed"_k); }
    /// In tiles of the world map's distance.
    double range() const { return number("range"_k); }
    bool hide() const { return flag("hide"_k) && number("hide"_k, 1) != 0; }
    std::string show_bonus() const { return text("show_bonus"_k); }
    std::string display_category() const { return text("display_category"_k); }

    /// Whether its launch counts as an attack, as the server also judges it.
    bool isOffensive() const;

    double getSpeed(const City& city) const;
    /// Item uid to amount, in the order of the sheet.
    std::vector<std::pair<std::string, double>> getCost(const City& city) const;
    double getPrepTime(const City& city) const;
    double getCooldownTime(const City& city) const;

    /// A text key or an item's name; nothing when the entry is not shown.
    std::optional<std::string> getDamageDisplayedName(std::string_view damageUid) const;
    std::string getLocalizedDamageStr() const;
    /// What the player owns of the cost against what it costs.
    std::string getCostStr() const;
    bool isCostRequired() const;
    bool shouldHideMissile() const;
    std::string getDisplayGroupName() const;

    // Aiming.

    /// The resolvable profiles.
    std::vector<const MissileAttackProfile*> attackProfiles() const;
    /// The tiles of its area around that tile that the world scene holds, in the area's order.
    std::vector<Ref<WorldMapTile>> getMissileAreaTiles(int province_id, int chunk_id, int tile_id) const;
    struct AreaCheck {
        bool valid = false;
        /// Why refused tiles were refused, where a reason was given.
        std::vector<std::string> reasons;
    };
    AreaCheck hasVaildTilesInMissileArea(int province_id, int chunk_id, int tile_id) const;
    struct TileCheck {
        bool valid = false;
        std::optional<std::string> reason;
    };
    TileCheck isTileValidInMissileArea(const Ref<WorldMapTile>& tile) const;
    /// A text key of why the aimed tile is refused, or nothing.
    std::optional<std::string> validateTargetTile(const Fields& tileData) const;
    std::optional<std::string> validateCreatureTarget(const Fields& tileData) const;
    /// Seconds of flight from the player's city.
    double getMarchDurationByTargetTile(const Fields& targetTile) const;

    // The silo's model.

    /// Registered with the scene manager until its owner removes it.
    static Ref<PrefabRTTScene> CreateMissilePrefabScene(const Ref<rml::Element>& imageXml,
                                                        std::string_view mesh = DEFAULT_PREFAB_MESH);
    static void SetMissileTypePrefab(const Ref<PrefabRTTScene>& scene, std::string_view selectedType);
    static void PlayMissileStatusPrefab(const Ref<PrefabRTTScene>& scene, std::string_view status,
                                        scenegraph::PlayMode mode);

private:
    TileCheck checkShieldTarget(const WorldMapTile& tile) const;
};

/// The offset of an area cell from the aimed tile, in the world map's visual coordinates.
struct MissileCellOffset {
    int x = 0;
    int y = 0;
    bool operator==(const MissileCellOffset&) const = default;
};
MissileCellOffset MissileAreaCellOffset(int cell);

} // namespace veldrane
