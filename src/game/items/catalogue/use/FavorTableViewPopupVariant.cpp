/*
 * Supports the item popups with the parts that depend on game state: how many items are of use,
 * which button uses them, the VIP countdown and the hero's next level. The countdown is attached
 * to its document, so that a later update can stop the timer an earlier one started. The other
 * functions keep no state and work from their arguments and the current game data.
 */
#include "game/items/catalogue/use/FavorTableViewPopupVariant.h"

#include "base/Numbers.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/views/ViewModel.h"
#include "framework/ui/widgets/timers/PlainTimer.h"
#include "game/app/GameUtils.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/display/ChestOpening.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Document.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kResourcePage = "resource_selection_page.rml";
constexpr std::string_view kVipStatus = "vip_active_text";
constexpr std::string_view kVipTimer = "vip_header_timer";

// Ties a running timer to a document, so that unloading the document stops it.
class VipCountdown final : public Object {
public:
    explicit VipCountdown(rml::Document& document) : _unloading(document.AddUnloadListener([this] { stop(); })) {}

    void stop() {
        // The field is emptied before the cleanup, so a second stop, as on unload after an update,
        // finds nothing to do.
        if (const Ref<PlainTimer> timer = std::exchange(plainTimer, {}))
            timer->cleanup();
    }

    Ref<PlainTimer> plainTimer;

private:
    Connection _unloading;
};

void showVipStatus(const Subtree& header, std::string_view textKey, bool isActive) {
    header.setLocalizedText(kVipStatus, textKey);
    header.setClass(kVipStatus, "red_text", !isActive);
    header.setClass(kVipTimer, "invisible", !isActive);
}

// All the conditions must hold: an energy item, both features active, and a current hero who can
// exceed the cap.
bool carriesEnergyOver(const FavorItem& item) {
    return item.type() == FavorItem::kTypeHeroEnergy && GameFeatureProvince::isActive("SliderFeature") &&
           GameFeatureProvince::isActive("HeroEnergyItemCarryOverFeature") && Hero::current() &&
           Hero::current()->canExceedEnergyCap();
}

} // namespace

void FavorTableViewPopupVariant::ResourcePopup(rml::Document& document) {
    // Read before the document stack is changed below.
    const Value type = document.GetData()["favor_type"_k];
    if (const auto page = GameUtils::getDocumentInStack(kResourcePage)) {
        Value data = page->GetData();
        data.set("favor_type"_k, type);
        popToDocument(kResourcePage);
    }
    popDocument();
    pushDocument(kResourcePage, {{"title", "favorpopup_purchase_resources"}, {"favor_type", type}});
}

double FavorTableViewPopupVariant::GetNumberOfItemsUseable(int itemId, double timeLeft, bool speedupTimer) {
    const FavorItem* item = FavorItem::Get(itemId);
    if (!item)
        return 0;
    // Here the time left sets no limit, so the whole stock can be used.
    if (carriesEnergyOver(*item) || (!speedupTimer && ChestOpening::needToShowSliderForItem(itemId)))
        return item->getCount();
    // Rounds up so that the last item covers the rest: 250 left at 60 each gives 5, or 3 if only 3
    // are owned. A value of 0 or less gives 0 and avoids the division, and a negative time left is
    // clamped to 0.
    return item->value() > 0 ? clamp(std::ceil(timeLeft / item->value()), 0, item->getCount()) : 0;
}

// A missing argument or an amount of 0 is refused; an amount equal to the usable one passes.
bool FavorTableViewPopupVariant::ValidateUseX(const EmpireInventory* owned, std::optional<double> amount,
                                              std::optional<double> usableAmount) {
    return owned && amount && usableAmount && *amount > 0 && *amount <= *usableAmount;
}

Ref<rml::Element> FavorTableViewPopupVariant::GetButtonForUseX(rml::Document& document, const EmpireInventory& owned) {
    const FavorItem* item = owned.getDefinition();
    return item ? document.GetElementById("use_btn_" + item->uid()) : nullptr;
}

void FavorTableViewPopupVariant::UpdateVipTimer(rml::Document& document) {
    auto& countdown = document.attachment<VipCountdown>();
    // Comes before the early returns, so that permanent or inactive VIP leaves no old countdown
    // running.
    countdown.stop();
    const Subtree header(&document);
    if (SyncedUserVip::isPermanentVip())
        return showVipStatus(header, "vip_always_on", true);

    // Serves both VIP that is inactive now and VIP that runs out while the header is on show. It
    // holds its own copy of the header, since the timer calls it later.
    const auto showInactive = [header] { showVipStatus(header, "vip_inactivate_text", false); };
    if (!SyncedUserVip::isActive())
        return showInactive();
    showVipStatus(header, "vip_activate_text", true);
    const double left = SyncedUserVip::current()->vip_subscription_expires() - serverTime();
    countdown.plainTimer = make<PlainTimer>(header.find(kVipTimer), left, showInactive);
}

void SingleItemPopupVariant::showHeroLevel(ViewModel& popup, const Value& params) {
    const auto hero = params["hero"_k].as<Hero>();
    const int level = hero ? hero->level() : GetCurrentHeroLevel();
    // Capped at the maximum: if that is 50, level 49 shows 50 as next, while level 50 gives 50
    // again and the function leaves the popup untouched.
    const int next = std::min(level + 1, GetMaxHeroLevel());
    if (level == next)
        return;
    popup.child("hero_level").setVisible(true);
    popup.child("current_level").setText("herolevelpopup_level_txt", {{"hero_level", level}});
    popup.child("next_level").setText("herolevelpopup_level_txt", {{"hero_level", next}});
}

} // namespace veldrane
