/*
 * Sends the request that puts a banner into a slot or takes it out, explains slots that need a
 * higher banner stand, and runs the timers of the banner list. EquipBanner goes straight to the
 * server unless the banner now in the slot has an active boost; then the player has to confirm
 * first. The list keeps one bar per row index in _bars, and when the bar of an active row ends,
 * the row moves on to its cooldown.
 */
#include "game/buildings/special/BannerStand.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/timers/TimeBar.h"
#include "game/buildings/special/CityBanner.h"
#include "game/city/City.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

void BannerStandHelper::EquipBanner(const Ref<rml::Element>& element, const CraftBanner& banner, int slotId,
                                    const Ref<UIDocument>& picker, bool isSelectedEquipped) {
    // Without a picker there is nothing to close, and the sound alone is played.
    const auto onEquipped = [picker](const Value&) {
        if (picker) {
            picker->Close();
            popDocument();
        }
        AudioEngine::GetInstance().playSound(Sounds::heroEquip);
    };
    // Holds copies, because the warning may run it after this method has returned. The banner
    // comes in by reference, so its id is taken out now.
    const auto send = [=, bannerId = banner.id()] {
        WaitRequest(element, {.controller = "citybanner",
                              .action = isSelectedEquipped ? "unequip_banner" : "equip_banner",
                              .params = {{"banner_id", bannerId}, {"slot_id", slotId}},
                              .callback = onEquipped});
    };
    // The banner already in the slot is asked about, not the chosen one, since its running boost
    // is what the warning concerns.
    if (CityBannerActivation::GetStatus(CityBanner::GetInSlot(slotId)) != CityBannerActivation::ACTIVE)
        return send();
    CommonPopups::Warning({.title = "banner_equip_warning_title",
                           .content = markup("{}<br/><br/>{}", localizeMarkup("banner_equip_warning_body"),
                                             localizeMarkup("banner_equip_warning_remove")),
                           .cancel_title = "btn_no",
                           .ok_title = "btn_yes",
                           .ok_func = send});
}

namespace BannerStandVariant {

std::string TimeTextFormat() {
    return localize("banner_boost");
}

void UpdateToActive(rml::Element& activateButton, const Subtree& slot) {
    for (const std::string_view name : {"gold_btn", "disabled_btn", "ignore-clicks"})
        activateButton.AddClass(name);
    slot.setLocalizedText("button_text", "boost_active_btn");
}

bool ShowOverriddenUnlockSlotPopup(int slotId) {
    const int level = City::current()->highestLevelForBuilding("building_u_banner_stand");
    std::string_view content;
    // Slot 3 at level 1 shows the popup if MonumentBuilding2 is on, and at level 2 the method
    // returns false. Slot 4 does the same below level 3 with its own feature. False means that no
    // popup was shown.
    if (slotId == 3 && level < 2 && GameFeatureProvince::isActive("MonumentBuilding2"))
        content = "banner_stand_go_upgrade_desc";
    else if (slotId == 4 && level < 3 && GameFeatureProvince::isActive("BannerStand4Feature"))
        content = "banner_stand_go_upgrade3_desc";
    else
        return false;
    CommonPopups::Confirm({.title = CommonPopups::kNoticeTitle,
                           .content = content,
                           .ok_title = "ed_go_to_gold",
                           .cancel_btn_class = "hide",
                           .ok_btn_class = "gold_btn",
                           .ok_func = [] { ItemShop::OpenGoldStore(); }});
    return true;
}

} // namespace BannerStandVariant

BannerListVariant::BannerListVariant() = default;

BannerListVariant::~BannerListVariant() {
    // The bars hold a plain pointer to this list in their callbacks, so they are cancelled before
    // it goes.
    cleanup();
}

void BannerListVariant::formatItem(const Subtree& cell, const CraftBanner& banner, int index) {
    // Otherwise the bar of the row's former banner could still end and change a cell that now
    // shows another one.
    recycleItem(index);
    const std::string type = banner.type();
    if (CityBannerActivation::GetStatusByType(type) != CityBannerActivation::ACTIVE)
        return showCooldown(cell, type, index);

    const Ref<CityBannerActivation> boost = CityBannerActivation::GetActivationByType(type);
    cell.show("banner_active");
    cell.hide("banner_cooldown");
    cell.show("banner_timer");
    _bars[index] =
        make<TimeBar>(cell.find("banner_timer"), boost->activate_time(), boost->deactivate_time(),
                      TimeBarOptions{.onEnds = [=, this] { showCooldown(cell, type, index); }, .drains = true});
}

void BannerListVariant::showCooldown(const Subtree& cell, const std::string& type, int index) {
    const auto setResting = [cell](bool resting) {
        cell.setVisible("banner_cooldown", resting);
        cell.setVisible("banner_timer", resting);
    };
    const double cooldown = CityBannerActivation::GetCooldownRemainingTime(type);
    cell.hide("banner_active");
    setResting(cooldown > 0);
    // The cooldown is a remaining time, so the bar starts now: at server time 1000 with 60 left it
    // runs from 1000 to 1060, then hides both parts.
    if (cooldown > 0)
        _bars[index] = make<TimeBar>(cell.find("banner_timer"), serverTime(), serverTime() + cooldown,
                                     TimeBarOptions{.onEnds = [setResting] { setResting(false); }});
}

void BannerListVariant::recycleItem(int index) {
    // An index without a bar gives an empty handle, and nothing happens.
    if (const auto bar = _bars.extract(index))
        bar.mapped()->cancel();
}

void BannerListVariant::cleanup() {
    // Starts from the front each time, because recycleItem removes the entry and an iterator to it
    // would no longer be valid.
    while (!_bars.empty())
        recycleItem(_bars.begin()->first);
}

} // namespace veldrane
