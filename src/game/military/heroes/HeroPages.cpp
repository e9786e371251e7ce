/*
 * Opens the page that fits a hero's state, asks the server to repair hero records that contradict
 * each other, and holds back a rename while a name is locked. With hero slots on, both page
 * functions hand over to HeroSelector and the repair check does nothing. Otherwise ShowHeroPage
 * sends the player's own current hero to loadHeroPage and opens any other hero by its ids.
 */
#include "game/military/heroes/HeroPages.h"

#include "base/Json.h"
#include "framework/data/GameFeatureCohort.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSelector.h"
#include "platform/app/ServerTime.h"

namespace veldrane::HeroPages {

void loadHeroPage(std::optional<int> id, const Value& params) {
    if (GlobalsVariant::kUseHeroSlots)
        return HeroSelector::LoadHeroPage(id, params);
    // Without an id and without a current hero there is nothing to show, so no page opens.
    if (!id) {
        const Ref<Hero> current = Hero::current();
        if (!current)
            return;
        id = current->id();
    }
    const Ref<Hero> hero = Hero::Get(*id);
    if (!hero)
        return;
    // Runs before the page is chosen, but the repair is only requested; the page opens without
    // waiting for the answer.
    if (GameFeatureCohort::isActive("MultiHeroFeature"))
        check_for_inactive_hero_bad_statuses();
    // Availability is asked first, then capture; whatever remains is shown as dead.
    if (hero->isAvailable())
        pushDocument("hero_equipment_V3.rml", {{"hero", hero}});
    else if (hero->isCaptured())
        pushDocument("hero_captured_profile.rml", {{"hero", hero}});
    else
        PageView::Push("heroprofile_sub_title", "hero_dead_profile", {{"hero", hero}});
}

void ShowHeroPage(double userId, double empireId, int heroId) {
    const Ref<Empire> empire = Empire::current();
    // Both ids must match: the same user in another empire is treated as another player.
    const bool own = empire && static_cast<double>(empire->user_id()) == userId && empire->empire_id() == empireId;
    // Here nullopt stands for the player's own heroes, and the hero's id is not passed on.
    if (GlobalsVariant::kUseHeroSlots)
        return HeroSelector::ShowHeroPage(own ? std::nullopt : std::optional(std::pair(userId, empireId)));
    const Ref<Hero> current = Hero::current();
    // One of the player's own heroes that is not the current one takes the path below, like a hero
    // of another player.
    if (own && current && current->id() == heroId)
        return loadHeroPage(heroId);
    // The page receives ids instead of a hero object, since the hero may not be among the player's
    // records.
    const Value override = {{"user_id", userId}, {"empire_id", empireId}, {"id", heroId}};
    pushDocument("hero_equipment_V3.rml",
                 {{"override_hero", override}, {"user_id", userId}, {"empire_id", empireId}, {"hero_id", heroId}});
}

void check_for_inactive_hero_bad_statuses() {
    if (GlobalsVariant::kUseHeroSlots)
        return;
    const Ref<Hero> current = Hero::current();
    int active = 0;
    bool bad = false;
    for (const Ref<Hero>& hero : Hero::GetAll()) {
        active += hero->isActive();
        // The current hero must be active; any other must be inactive and available. If A is
        // current and active and B is active too, B ends the loop and the repair is requested.
        // Without a current hero, any active one is enough.
        if (current && hero->id() == current->id())
            bad = !hero->isActive();
        else
            bad = hero->isActive() || !hero->isAvailable();
        // Stopping early leaves `active` incomplete, which does no harm because `bad` alone then
        // decides.
        if (bad)
            break;
    }
    if (!bad && active <= 1)
        return;
    NetController::GetInstance().netRequest({.controller = "hero", .action = "repair_hero_records", ._noqueue = true});
}

// True means that the name is locked and a popup has been shown, so the caller must not go on with
// the rename.
bool CheckLockedRename(double lockEnd, const Value& useTarget, std::function<void()> callback) {
    if (!GameFeatureProvince::isActive("LockHeroNameFeature"))
        return false;
    // Both times use the same unit: a lock that ends at 500 leaves 60 at server time 440, and one
    // that ends exactly now is over.
    const double remaining = lockEnd - serverTime();
    if (remaining <= 0)
        return false;
    if (GameFeatureProvince::isActive("UnlockHeroRenameFeature")) {
        // The item may be missing from the catalogue; the popup then opens without an item id.
        const FavorItem* item = FavorItem::GetByUID("pi_unlock_hero_rename");
        PageView::LoadModal("single_item_popup",
                            {{"title", localize("enemy_hero_name_locked_title")},
                             {"banner_bottom_text", localize("enemy_hero_name_locked_description")},
                             {"countdown_text", localize("enemy_hero_name_locked_sub_description")},
                             {"countdown_time", remaining},
                             {"use_top_timer", true},
                             {"item_id", item ? Value(item->id()) : Value()},
                             {"use_custom_gold_btn", true},
                             {"only_replace_buy_btn", true},
                             {"gold_btn_label", localize("enemy_super_hero_rename_gold_btn")},
                             {"gold_btn_callback", scriptValue([callback] {
                                  // The caller's callback runs before the store opens, and it may
                                  // be empty.
                                  if (callback)
                                      callback();
                                  ItemShop::OpenGoldStore();
                              })},
                             {"callback", scriptValue([callback] {
                                  if (callback)
                                      callback();
                              })},
                             {"target", useTarget.isPresent() ? json::encode(useTarget) : std::string("[]")}});
    } else {
        // Without the unlock feature the popup only explains and counts down; neither the callback
        // nor the target is used.
        CommonPopups::Error({.title = "enemy_hero_name_locked_title",
                             .description = "enemy_hero_name_locked_description",
                             .sub_description = "enemy_hero_name_locked_sub_description",
                             .countdown_time = remaining,
                             .show_close_btn = false});
    }
    return true;
}

} // namespace veldrane::HeroPages
