/*
 * Runs the questions, warnings and checks that come before an item is used, and leaves the use
 * itself to dispatch. primaryFlow and secondaryFlow each search their own table for the step. A
 * flow that has to wait for the player binds its next step with use.later or a lambda and gives it
 * to a popup, together with the error handler for cancelling. A flow that cannot go on has to give
 * the button back or report failure itself, as nothing after it will.
 */
#include "game/items/catalogue/use/UseTables.h"

#include "framework/core/containers/Collections.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/Globals.h"
#include "game/app/PlayerContext.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/items/catalogue/use/ChooseHeroFavorItemUtil.h"
#include "game/items/catalogue/use/FavorItemVariant.h"
#include "game/military/heroes/CustomHeroDefinition.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ServerTime.h"

namespace veldrane {

namespace {

using namespace UseSteps;

// Starts from a plain refusal with a single button and swaps it for a replace offer when the item
// lasts longer than what is left. A 7 day item against 3 remaining days offers the replacement; a
// 1 day item, or one without a duration, gets the refusal.
void askAboutRunningVip(const Use& use, double secondsLeft) {
    const Value onError = use.data._onError.toValue();
    Value params = {{"title", "vip_subscription_error_title"},
                    {"content", "vip_subscription_error_desc"},
                    {"ok_title", "btn_ok"},
                    {"ok_func", onError},
                    {"hide_cancel", true}};
    if (use.item().duration().value_or(0) > secondsLeft) {
        const Value names = {{"current_buff", localize("vip_vip_text")}, {"new_buff", localize("vip_subscription")}};
        params = {{"title", "replace_buff_title"},
                  {"content", DisplayText("buff_replace_warning", names).toValue()},
                  {"ok_title", "replace_btn_text"},
                  {"ok_func", Value::function(use.later(dispatch))}};
    }
    // Set after the branch, because the replace offer overwrites the whole of params and would
    // lose them.
    params.set("cancel_func"_k, onError);
    params.set("close_func"_k, onError);
    // A popup that did not open has no button to report through, so the failure is raised here.
    if (!Popup::LoadModal("vip_subscription_popup.rml", params))
        use.fail();
}

void requestUseVipSubscription(const Use& use) {
    if (!GameFeatureProvince::isActive("LegacyVipFeature")) {
        showNotice("err_feature_not_enabled");
        return use.releaseAndFail();
    }
    // A permanent VIP has nothing to gain from a subscription, so the use stops with a notice
    // worded for buying or for using an owned item.
    if (SyncedUserVip::isPermanentVip()) {
        showNotice(use.buy ? "vip_permanent_cannot_purchase_subscription" : "vip_permanent_sell_subscription");
        return use.releaseAndFail();
    }
    const auto vip = SyncedUserVip::current();
    // An expired subscription gives a negative number and a missing one gives 0; neither counts as
    // running, so both go straight to dispatch.
    const double left = vip ? vip->vip_subscription_expires() - serverTime() : 0;
    if (left > 0 && GameFeatureProvince::isActive("VipNonStackSubscribeFeature"))
        askAboutRunningVip(use, left);
    else
        dispatch(use);
}

void requestUseAncientKingdomBind(const Use& use) {
    // The four warnings become one text, a paragraph each, in the order of the list.
    Markup warning;
    for (const char* key : {"ancient_kingdom_bind_warning_1", "ancient_kingdom_bind_warning_2",
                            "ancient_kingdom_bind_warning_3", "ancient_kingdom_bind_warning_4"})
        warning += markup("<p class='white_text'>{}</p>", localizeMarkup(key));
    const auto popup = CommonPopups::Warning({.title = "qd_warning_title",
                                              .content = warning,
                                              .cancel_title = "btn_no",
                                              .ok_title = "btn_yes",
                                              .ok_func = use.later(dispatch),
                                              .cancel_func = use.data._onError});
    if (!popup)
        use.fail();
}

void requestUseCraftSwap(const Use& use) {
    // The button is released before the document opens, and the crafting screen takes over with
    // the item's uid; this flow does not dispatch.
    use.release();
    pushDocument("crafting_cores_pieces.rml", {{"use_favor_item_uid", use.item().uid()}});
}

void requestUseTileShield(const Use& use) {
    // Dispatch needs the tile that the shield is for. Opened from a place that passes none, the
    // item sends the player to the world map with an error instead.
    if (use.param("tile"))
        return dispatch(use);
    showError("error_title", "use_item_on_world_map");
    use.release();
}

// Errs on the side of yes: an item that names no hero kinds suits everyone, and a hero without a
// custom definition is accepted for any item.
bool isMeantFor(const FavorItem& item, const Hero& hero) {
    const std::vector<std::string> kinds = ChooseHeroFavorItemUtil::HeroKindsOf(item);
    const CustomHeroDefinition* kind = CustomHeroDefinition::Get(hero.id());
    return kinds.empty() || !kind || collections::contains(kinds, kind->uid());
}

// True when the experience bar is exactly full and the next level is still locked.
bool waitsForUnlock(const Hero& hero) {
    const auto progress = hero.levelProgress();
    return progress.percent == 1 && progress.nextLevelLocked;
}

void requestUseXp(const Use& use) {
    Ref<Hero> hero = Hero::current();
    if (GameFeatureProvince::isActive("ChooseHeroForXpFI")) {
        // The flow passes itself on as the step to run later, so a run started that way goes
        // through all the checks again with the same Use. An empty result ends the present run
        // without dispatching.
        hero = ChooseHeroFavorItemUtil::ValidateItemAndData(use.item(), resourceCount(use), use.data,
                                                            use.later(requestUseXp));
        if (!hero)
            return;
    }
    // The unlock popup needs all three: a hero, an item that suits him and a full bar behind a
    // lock. In the other cases the use goes ahead, even with no hero at all.
    if (!hero || !isMeantFor(use.item(), *hero) || !waitsForUnlock(*hero))
        return dispatch(use);
    hero->showUnlockLevelPopup();
    // Nothing is dispatched on this path, so the caller is told directly, by freeing the store
    // button or by an empty callback.
    if (use.data._releaseStoreButton)
        use.release();
    else
        use.data.callback();
}

void requestUseTeamEventToken(const Use& use) {
    use.release();
    pushDocument(FavorItemVariant::SelectEventTeamPage,
                 {{"team_type", use.item().subType()}, {"item_id", use.item().id()}});
}

void requestUseSelectChest(const Use& use) {
    const auto onChoice = [use](std::string uid) {
        Value context = use.data.context;
        // The name selected_item is the one that the select chest helper asks for when it builds
        // its request, so the two must stay the same.
        context.set("selected_item"_k, uid);
        dispatch(use);
    };
    const auto popup = Popup::LoadModal("select_chest_popup.rml", {{"item_id", use.item().id()},
                                                                   {"use_count", use.count()},
                                                                   {"cancel_func", use.data._onError.toValue()},
                                                                   {"callback", scriptFunction(onChoice)}});
    if (!popup)
        use.fail();
}

/// The text key of why the item cannot raise a hero's level; empty when it can.
std::string_view heroLevelObstacle(const FavorItem& item) {
    // The level is compared before the hero, which decides the message. For an item that raises to
    // level 30, a hero at 30 or above gets the level error even if he is the wrong one; at 29 the
    // hero check follows. No hero at all counts as the wrong hero.
    const StaticData* target = StaticData::FindClass("HeroLevelItem")->GetByUID(item.refUid());
    if (!target)
        return "cannot_use_hero_lv_item";
    const int heroId = target->integer("hero_id"_k);
    const Ref<Hero> hero = Globals::kUseHeroSlots ? Hero::Get(heroId) : Hero::current();
    if (hero && target->number("level"_k) <= hero->level())
        return "cannot_use_hero_lv_item_invalid_lv";
    return hero && hero->id() == heroId ? "" : "cannot_use_hero_lv_item_invalid_hero";
}

void requestUseHeroLevel(const Use& use) {
    use.release();
    // The view points at string literals, so it outlives the call that returned it.
    if (const std::string_view obstacle = heroLevelObstacle(use.item()); obstacle.empty())
        dispatch(use);
    else
        showError("error_title", obstacle);
}

constexpr UseTables::Entry kPrimaryFlows[] = {
    {FavorItem::kTypeVipSubscription, requestUseVipSubscription},
    {FavorItem::kTypeRandomTeleport, FavorItemVariant::requestUseTeleport},
    {FavorItem::kTypeOutsideRandomTeleport, FavorItemVariant::requestUseTeleport},
    {FavorItem::kTypeAncientRandomTeleport, FavorItemVariant::requestUseTeleport},
    {FavorItem::kTypeAncientRandomHomeTeleport, FavorItemVariant::requestUseTeleport},
    {FavorItem::kTypeAncientKingdomBind, requestUseAncientKingdomBind},
    {FavorItem::kTypeCraftSwap, requestUseCraftSwap},
    {FavorItem::kTypeResourceShield, requestUseTileShield},
    {FavorItem::kTypeDigsiteShield, requestUseTileShield},
    {FavorItem::kTypeResourceExpansionShield, requestUseTileShield},
};

// Select chest and hero level are listed in a helper table too: the step here asks or checks, and
// the one there sends the request.
constexpr UseTables::Entry kSecondaryFlows[] = {
    {FavorItem::kTypeXp, requestUseXp},
    {FavorItem::kTypeTeamEventToken, requestUseTeamEventToken},
    {FavorItem::kTypeSelectChest, requestUseSelectChest},
    {FavorItem::kTypeHeroLevel, requestUseHeroLevel},
};

} // namespace

Use::Step UseTables::primaryFlow(std::string_view type) {
    return find(kPrimaryFlows, Table::PrimaryFlow, type);
}

Use::Step UseTables::secondaryFlow(std::string_view type) {
    return find(kSecondaryFlows, Table::SecondaryFlow, type);
}

} // namespace veldrane
