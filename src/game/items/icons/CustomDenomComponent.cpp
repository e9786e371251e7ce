/*
 * Builds the VIP badge in two forms from one description. vipBadge() picks the image, digits and
 * alignment for a level; GetVipRML() turns them into new markup through ItemDenom, while
 * initializeVipDenom() writes them into an existing fragment. initializeDenom() does that filling
 * for any pictures and value.
 */
#include "game/items/icons/CustomDenomComponent.h"

#include "base/Strings.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/documents/Subtree.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/icons/CustomDenomVariant.h"
#include "game/items/icons/ItemDenomUtils.h"

namespace veldrane::CustomDenomComponent {

namespace {

// With the feature off, the badge is a ready-made icon without digits. Otherwise levels below 1
// are drawn as 1, and a locked level gets the background alone. The lock is tested on the level as
// given, not on the raised one. Level 999 uses "vip_text", level 1000 the four-digit class
// "vip_text_4".
ItemDenom::Custom vipBadge(int level, bool isOtherUser) {
    if (!GameFeatureProvince::isActive("DynamicVIPDenom"))
        return {.image_url = SyncedUserVip::getVipIcon(level, isOtherUser)};

    const int shown = std::max(level, 1);
    if (SyncedUserVip::IsLocked(level, isOtherUser))
        return {.image_url = GetVipBackground(shown)};
    return {.image_url = GetVipBackground(shown),
            .display_value = std::to_string(shown),
            .text_url = std::string(CustomDenomVariant::VipTextRml),
            .alignment = std::string(shown < 1000 ? CustomDenomVariant::VipTextClass : "vip_text_4")};
}

} // namespace

// The level's row is consulted only if the variant has VipCustomBackground set; otherwise all
// levels share VipBackground.
std::string GetVipBackground(std::optional<int> vip_level) {
    const VipLevel* level = CustomDenomVariant::VipCustomBackground && vip_level ? VipLevel::Get(*vip_level) : nullptr;
    return level ? level->text("bg_image"_k) : std::string(CustomDenomVariant::VipBackground);
}

Markup GetVipRML(int vip_level, bool is_other_user) {
    return ItemDenom::CustomDenom(vipBadge(vip_level, is_other_user));
}

void setVipIcon(const Ref<rml::Element>& icon_elem, std::optional<int> vip_level, bool is_other_user) {
    if (icon_elem && vip_level)
        icon_elem->SetInnerRML(GetVipRML(*vip_level, is_other_user));
}

// Empty background and foreground URLs leave the fragment's own images in place, but the main
// image is set in any case. Digits are appended, so "frame" should hold none beforehand.
void initializeDenom(rml::Element& fragment, const Pictures& pictures, std::string_view display_value,
                     std::string_view alignment) {
    const Subtree icon(&fragment);
    if (!pictures.background_url.empty())
        icon.setAttribute("background", "src", pictures.background_url);
    if (!pictures.foreground_url.empty())
        icon.setAttribute("foreground", "src", pictures.foreground_url);
    icon.setAttribute("dynamic_image", "src", pictures.image_url);

    for (const char character : strings::lower(display_value)) {
        const std::string source = CustomDenomVariant::VipNumbers(ItemDenomUtils::GetCharacterKey(character));
        if (!source.empty())
            icon.append("frame", markup(R"(<img class="num_{}" src="{}"/>)", alignment, source));
    }
    if (!pictures.frame_css.empty())
        icon.setClass("frame", pictures.frame_css);
    icon.setClass("frame", CustomDenomVariant::GetAlignmentClass(alignment));
}

// An absent or negative level leaves the fragment untouched.
void initializeVipDenom(rml::Element& vip_icon, Pictures pictures, std::optional<int> vip_level, bool is_other_user) {
    if (!vip_level || *vip_level < 0)
        return;
    const ItemDenom::Custom badge = vipBadge(*vip_level, is_other_user);
    if (pictures.image_url.empty())
        pictures.image_url = badge.image_url;
    initializeDenom(vip_icon, pictures, badge.display_value, badge.alignment);
}

} // namespace veldrane::CustomDenomComponent
