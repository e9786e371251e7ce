#pragma once

#include "game/items/icons/ItemDenom.h"

/// Icons made from given images and a value, above all the VIP badge.
namespace veldrane::CustomDenomComponent {

std::string GetVipBackground(std::optional<int> vip_level);
Markup GetVipRML(int vip_level, bool is_other_user = false);
void setVipIcon(const Ref<rml::Element>& icon_elem, std::optional<int> vip_level, bool is_other_user = false);

/// What goes into a fragment that has the children "background", "foreground", "dynamic_image" and "frame".
struct Pictures {
    std::string image_url;
    std::string background_url;
    std::string foreground_url;
    std::string frame_css;
};

void initializeDenom(rml::Element& fragment, const Pictures& pictures, std::string_view display_value,
                     std::string_view alignment);
/// An empty `image_url` takes the level's own picture.
void initializeVipDenom(rml::Element& vip_icon, Pictures pictures, std::optional<int> vip_level,
                        bool is_other_user = false);

} // namespace veldrane::CustomDenomComponent
