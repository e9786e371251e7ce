#pragma once

#include "framework/ui/documents/Subtree.h"
#include "framework/ui/documents/UIDocument.h"

#include <map>

namespace veldrane {

class CraftBanner;
class TimeBar;

namespace BannerStandHelper {

/// Equips the banner, or takes it out if it is the one in the slot; asks first while the slot's boost runs. The element
/// shows the wait, and the picker, if any, closes afterwards.
void EquipBanner(const Ref<rml::Element>& element, const CraftBanner& banner, int slotId, const Ref<UIDocument>& picker,
                 bool isSelectedEquipped);

} // namespace BannerStandHelper

/// How this deployment's banner stand looks.
namespace BannerStandVariant {

inline constexpr bool ShouldSetBannerBackground = true;
inline constexpr std::string_view EmptySlotFrame = "empty_slot.png";
inline constexpr std::string_view TIME_BAR =
    "<div id='active_timer' class='timer_bg hide'><div class='timer_frame progressbar'>"
    "<progress id='time_progress' starts='0' ends='0'><div id='timerbar_text'>"
    "<val id='timebar_text' class='research'/><h3><time id='time' class='time'><val "
    "id='time_val'>00:00</val></time></h3>"
    "</div></progress><div class='bar_bg'/></div></div>";

std::string TimeTextFormat();
void UpdateToActive(rml::Element& activateButton, const Subtree& slot);
/// Says that a locked slot needs a higher banner stand. False when that is not the reason.
bool ShowOverriddenUnlockSlotPopup(int slotId);

} // namespace BannerStandVariant

/// Runs the boost and cooldown bars in the cells of one list of banners.
class BannerListVariant {
public:
    static constexpr bool allowTypeTitles() { return false; }

    BannerListVariant();
    ~BannerListVariant();

    /// The cell has "banner_timer", "banner_active" and "banner_cooldown".
    void formatItem(const Subtree& cell, const CraftBanner& banner, int index);
    void recycleItem(int index);
    void cleanup();

private:
    void showCooldown(const Subtree& cell, const std::string& type, int index);

    std::map<int, Ref<TimeBar>> _bars;
};

} // namespace veldrane
