#pragma once

#include "framework/data/StaticData.h"

namespace veldrane {

/// One cave of the single-player prize cave: what its hits cost, how it looks and what unlocks it.
class PrizeCave final : public StaticRecord<PrizeCave> {
public:
    int type() const { return integer("type"_k); }
    /// Empty for the default energy.
    std::string currency() const { return text("currency"_k); }
    double normal_cost() const { return number("normal_cost"_k); }
    std::optional<double> hr_cost() const { return optionalNumber("hr_cost"_k); }
    std::optional<double> ultimate_cost() const { return optionalNumber("ultimate_cost"_k); }
    std::string title() const { return text("title"_k); }
    std::string description() const { return text("description"_k); }
    std::string display_name() const { return text("display_name"_k); }
    std::string lock_description() const { return text("lock_description"_k); }
    std::string teaser_name() const { return text("teaser_name"_k); }
    std::string banner_art() const { return text("banner_art"_k); }
    std::string teaser_banner_art() const { return text("teaser_banner_art"_k); }
    std::string background() const { return text("background"_k); }
    std::string background_mask() const { return text("background_mask"_k); }
    std::string background_mesh() const { return text("background_mesh"_k); }
    std::string activate_feature() const { return text("activate_feature"_k); }
    double priority() const { return number("priority"_k); }
    /// Six hex digits, RRGGBB; anything else hides the mask.
    std::string color() const { return text("color"_k); }

    /// Whether every requirement that unlocks it is met.
    bool isUnlocked() const;
};

/// One monster of the prize cave: its hits and its art in each mode.
class PrizeCaveMonster final : public StaticRecord<PrizeCaveMonster> {
public:
    std::optional<int> num_hits() const { return optionalInteger("num_hits"_k); }
    std::string display_name() const { return text("display_name"_k); }
    /// "png", "3D", or anything else for animation files.
    std::string image_type() const { return text("image_type"_k); }
    std::string mesh() const { return text("mesh"_k); }
    std::optional<double> node_scale() const { return optionalNumber("node_scale"_k); }
    std::string monster_shader() const { return text("monster_shader"_k); }
    std::string shadow_shader() const { return text("shadow_shader"_k); }
};

} // namespace veldrane
