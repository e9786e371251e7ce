#pragma once

#include "framework/data/StaticData.h"

#include <array>
#include <optional>
#include <string>

namespace veldrane {

/// A monster of the alliance cave.
class AlliancePrizeCaveMonsterDef final : public StaticRecord<AlliancePrizeCaveMonsterDef> {
public:
    double hp() const { return number("hp"_k); }
    std::string model() const { return text("model"_k); }
    double model_scale() const { return number("model_scale"_k); }
    std::string anim_idle() const { return text("anim_idle"_k); }
    std::string anim_attack() const { return text("anim_attack"_k); }
    std::string anim_die() const { return text("anim_die"_k); }
    std::string anim_take_hit() const { return text("anim_take_hit"_k); }
    /// The frame rate of the attack animation; nothing for its own rate.
    std::optional<double> attackFps() const;
    std::string attack_audio() const { return text("attack_audio"_k); }
    double attack_audio_offset() const { return number("attack_audio_offset"_k); }
    double attack_landing_ts() const { return number("attack_landing_ts"_k); }
};

/// How a kind of hero looks in the alliance cave.
class AlliancePrizeCaveModelDef final : public StaticRecord<AlliancePrizeCaveModelDef> {
public:
    std::string model() const { return text("model"_k); }
    double model_scale() const { return number("model_scale"_k); }
    std::string anim_idle() const { return text("anim_idle"_k); }
    std::string anim_run() const { return text("anim_run"_k); }
    std::string anim_damaged() const { return text("anim_damaged"_k); }
};

/// The ground of one level.
class AlliancePrizeCaveMapDef final : public StaticRecord<AlliancePrizeCaveMapDef> {
public:
    std::string asset() const { return text("asset"_k); }
    double z_length() const { return number("z_length"_k); }
    double z_anchor() const { return number("z_anchor"_k); }
    /// Three numbers; 1, 1, 1 when the sheet gives none.
    std::array<double, 3> scale() const;
    double rotation() const { return number("rotation"_k); }
};

/// A condition on a hero or a monster, shown by its icon.
class AlliancePrizeCaveConditionDef final : public StaticRecord<AlliancePrizeCaveConditionDef> {
public:
    std::string icon() const { return text("icon"_k); }
};

/// What a hero can do in a round: an attack, a heal, a buff, an item.
class AlliancePrizeCaveAbilityDef final : public StaticRecord<AlliancePrizeCaveAbilityDef> {
public:
    bool is_item() const { return flag("is_item"_k); }
    bool is_basic_attack() const { return flag("is_basic_attack"_k); }
    double animation_order() const { return number("animation_order"_k); }
    CountMap use_costs() const { return counts("use_costs"_k); }
    std::string icon() const { return text("icon"_k); }
};

/// How one kind of hero plays one ability.
class AlliancePrizeCaveAbilityAnimationSetDef final : public StaticRecord<AlliancePrizeCaveAbilityAnimationSetDef> {
public:
    std::string ability_uid() const { return text("ability_uid"_k); }
    std::string custom_hero_uid() const { return text("custom_hero_uid"_k); }
    std::string animation() const { return text("animation"_k); }
    double anim_fps() const { return number("anim_fps"_k); }
    std::string audio() const { return text("audio"_k); }
    std::optional<double> audio_offset() const { return optionalNumber("audio_offset"_k); }
    double landing_time() const { return number("landing_time"_k); }
    /// The particle of one kind of effect ("attack", "heal", "buff", "stamina"): `file`, `pos`, `duration`.
    Fields scene_effect(Key kind) const;

    static const AlliancePrizeCaveAbilityAnimationSetDef* Find(std::string_view abilityUid, std::string_view heroUid);
};

/// The rewards for merit in a cave, which its pages show.
class AlliancePrizeCaveMeritRewardDef final : public StaticRecord<AlliancePrizeCaveMeritRewardDef> {};
/// A sky behind a cave's grounds.
class AlliancePrizeCaveSkyDef final : public StaticRecord<AlliancePrizeCaveSkyDef> {};

} // namespace veldrane
