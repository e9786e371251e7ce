#pragma once

#include "base/Markup.h"
#include "base/math/Vector.h"
#include "framework/engine/audio/SoundEntry.h"

#include <map>
#include <optional>
#include <string>

namespace veldrane {

namespace rml {
class Document;
class Element;
} // namespace rml

class PrizeCaveSceneBase;

/// How the prize cave looks in this build: sizes for tablets and phones, flags, sounds and art. Worked out once a
/// start, from the device layout and the UI context of that moment.
struct PrizeCaveSceneVariant {
    double content_scale = 1;
    double monster_offset = 0;
    double monster_location_offset_x = 0;
    double monster_base_scale = 1;
    double chest_pile_offset = 0;
    double top = 0;
    double bot = 0;
    bool scale_monster_with_height = false;
    bool scale_monster_position_with_width = false;

    bool use_3d_scene = false;
    bool use_prefabs = false;
    double hit_base_scale = 2.5;
    double chest_pile_ratio = 1;
    bool show_vignette = false;
    bool sort_monster_on_top = false;
    bool death_per_hit = true;
    bool slide_monster = true;
    bool disable_rotate_hit_animation = false;
    bool always_show_close_monsters = true;
    double background_offset_x = -2.0;
    double weapon_hud_scale = 8;
    double weapon_hud_toggle_speed = 1000;
    double weapon_hud_toggle_offset = -540;
    Vector3f weapon_hud_offset;
    std::string itemCellBorder = "item_cell_border.png";
    bool disable_chatbar = false;
    bool disable_preshader = false;
    std::optional<Vector3f> diffuseLightOverride;
    std::optional<Vector3f> diffuseShadowLightOverride;

    // Read by the 3D scene only.
    int BACKGROUND_PIECES = 5;
    std::string BACKGROUND_MESH_EXT = ".cqddm";
    double BACKGROUND_PIECE_SCALE = 2.4;
    double BACKGROUND_PIECE_LENGTH = 750 * 2.4;
    double BACKGROUND_ROTATION = 1;
    bool USE_PBR_LIGHTING = false;
    double HERO_SCALE = 2;
    double HERO_ROTATION = 1;
    Vector3f MONSTER_DEFAULT_POSITION{40, 0, -200};

    SoundEntry caveAttacks;
    SoundEntry caveHrAttacks;
    SoundEntry caveUaAttacks;
    SoundEntry caveAttacksOnHud;
    SoundEntry caveHrAttacksOnHud;
    SoundEntry caveUaAttacksOnHud;
    SoundEntry caveMonsterEnter;
    SoundEntry caveMonsterDeath;

    static const PrizeCaveSceneVariant& Get();

    /// Animation name (the mode's prefix and the weapon's state) to its file. The monster is not looked at.
    static std::map<std::string, std::string> GetWeaponStateAnimations(std::string_view monsterUid);
    /// Elements of the scene's attack panel, or null.
    static Ref<rml::Element> GetHealthBar(const PrizeCaveSceneBase& scene);
    static Ref<rml::Element> GetProgressRatio(const PrizeCaveSceneBase& scene);
    /// Piece i counts from 1.
    static Vector3f GetBackgroundPosition(int piece);
};

/// The markup of the attack panel's health bar and autoplay switch, and the monster's name on it.
namespace PrizeCaveAttackVariant {
Markup HealthBarRML();
Markup AutoplayRML();
void UpdateForMonster(std::string_view monsterUid, rml::Document& document);
} // namespace PrizeCaveAttackVariant

/// The same hooks for the top panel, which has neither.
namespace PrizeCaveTopVariant {
inline std::optional<Markup> HealthBarRML() {
    return std::nullopt;
}
inline void UpdateForMonster(std::string_view, rml::Document&) {}
} // namespace PrizeCaveTopVariant

} // namespace veldrane
