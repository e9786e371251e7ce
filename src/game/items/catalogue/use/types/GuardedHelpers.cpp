/*
 * Carries out renames, picture changes, quest refreshes, VIP subscriptions, gear and monster
 * experience, poison and bonus resets through guardedHelper, and production changes and building
 * moves through finalHelper. The guarded steps mostly test the state of the city, hero or owner
 * first, then send a request, open a screen that carries the use's handlers, or let a manager do
 * the sending. A step that stops early ends the use itself with release, fail or both, so a new
 * early return has to do the same.
 */
#include "game/items/catalogue/use/UseTables.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/Globals.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/city/monsters/MonsterLevelManager.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/items/catalogue/definition/ItemTypes.h"
#include "game/military/heroes/Hero.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

namespace {

using namespace UseSteps;

// Reads the first lock buff and ignores further ones; 0 means that the name is free.
double heroNameLockSeconds() {
    const auto locks = Buff::BuffsByType(Buff::kTypeLockHeroName);
    return locks.empty() ? 0 : Buff::GetBuffRemainingTime(locks.front()->uid());
}

void showHeroNameLock(double seconds) {
    // Both versions show the same texts and countdown. With the feature on, the popup also carries
    // the item that lifts the lock, and if that item is not in the catalogue the id is left empty
    // and the popup opens all the same.
    if (!GameFeatureProvince::isActive("UnlockHeroRenameFeature")) {
        CommonPopups::Error({.title = "hero_name_locked_title",
                             .description = "hero_name_locked_description",
                             .sub_description = "hero_name_locked_sub_description",
                             .countdown_time = seconds});
        return;
    }
    const FavorItem* key = FavorItem::GetByUID("pi_unlock_hero_rename");
    PageView::LoadModal("single_item_popup", {{"title", localize("hero_name_locked_title")},
                                              {"banner_bottom_text", localize("hero_name_locked_description")},
                                              {"countdown_text", localize("hero_name_locked_sub_description")},
                                              {"countdown_time", seconds},
                                              {"use_top_timer", true},
                                              {"item_id", key ? Value(key->id()) : Value()}});
}

void openRenameScreen(const Use& use) {
    platform::ZRNotificationCenter::GetInstance().post("itemshop.freebuttons", Value::map());
    // The screen finishes the use later: its callback passes the first argument on to succeed, and
    // its error goes to the use's own handler. The keys are read by two different documents below,
    // so a change to them concerns both.
    Value params = {{"type", use.item().type()},
                    {"item_id", use.item().id()},
                    {"buy", use.buy},
                    {"target", use.param("target")},
                    {"callback", Value::function([use](Arguments given) { use.succeed(given[0]); })},
                    {"nopopup", use.param("nopopup")},
                    {"_onError", use.data._onError.toValue()},
                    {"onClose", use.param("onClose")}};
    const bool isProfile = use.item().type() == FavorItem::kTypeRenameProfile;
    if (isProfile)
        params.set("generate_name"_k, Globals::GENERATE_PLAYER_NAME);
    // The popup form is limited to profile names and to builds that switch it on; hero and city
    // names go to the full document.
    if (isProfile && Globals::USE_PLAYER_RENAME_POPUP) {
        params.set("is_popup"_k, true);
        Popup::LoadModal("v_changing_name_popup.rml", params);
    } else {
        pushDocument("changing_name.rml", params);
    }
}

void useRenameTypeHelper(const Use& use) {
    // The lock holds back kTypeRenameHero alone. The other rename types get 0 and go to the screen
    // even while a lock buff runs.
    const double lockedFor = use.item().type() == FavorItem::kTypeRenameHero ? heroNameLockSeconds() : 0;
    if (lockedFor > 0)
        showHeroNameLock(lockedFor);
    else
        openRenameScreen(use);
    // Released on both paths, since the screen holds its own copy of the use and reports without
    // the button.
    use.release();
}

void useChangeImageHelper(const Use& use) {
    // An image_index means that the picture has already been picked, so the change is sent at
    // once. Without one the player is taken to a picker, and the feature decides which.
    if (use.param("image_index"))
        send(queued(use.request("inventory", "change_profile_image", use.params({"image_index", "adornment_index"}))));
    else if (GameFeatureProvince::isActive("EpicImageFeature"))
        handOver(use, "profile_change_image_sets.rml");
    else
        handOver(use, "profile_changeimage_popup.rml");
}

void useQuestRefreshHelper(const Use& use) {
    // Stops when there is a VIP record and it is inactive. With no record at all the refresh
    // request still goes out, as it does for daily and alliance quests.
    if (use.item().type() == FavorItem::kTypeRefreshVip && SyncedUserVip::Get() && !SyncedUserVip::isActive()) {
        Popup::LoadModal("quest_vip_popup.rml");
        return use.release();
    }
    send(withSound(use.request("inventory", "use_quest_refresh_item"), Sounds::questRefreshQuests));
}

void useVipSubscriptionHelper(const Use& use) {
    // requestUseVipSubscription makes the same test, but it is repeated here so that no request
    // leaves with the feature off, whichever way the use came.
    if (GameFeatureProvince::isActive("LegacyVipFeature"))
        return send(use.request("inventory", "use_vip_subscription"));
    showNotice("err_feature_not_enabled");
    use.releaseAndFail();
}

void useSetGearXpHelper(const Use& use) {
    const auto gearSet = use.param("owner_obj").as<StaticData>();
    const auto levelling = gearSet ? SetGearLevelManager::GetFormattedData(*gearSet) : std::nullopt;
    // Covers a missing gear set as well, because levelling stays empty then. The uses of *gearSet
    // below depend on this return.
    if (!levelling)
        return use.release();
    // A gated or maxed set explains itself in a popup and fails the use, so the item is not spent
    // on it from here.
    switch (levelling->state) {
    case SetGearLevelManager::STATE_ITEM_GATED:
        SetGearLevelManager::ShowItemGatePopup(*levelling, *gearSet);
        return use.fail();
    case SetGearLevelManager::STATE_MAXED: SetGearLevelManager::ShowMaxedPopup(); return use.fail();
    case SetGearLevelManager::STATE_UNLOCKED:
        // The manager is handed the item and both outcomes. Its error arrives as a NetError, of
        // which the use's handler gets the payload.
        SetGearLevelManager::UseSetGearXPItem(
            *gearSet, use.buy, [use](const Value& response) { use.succeed(response); },
            [use](const NetError& error) { use.data._onError(error.payload); }, use.item().id());
    }
}

void useMarchMonsterXpHelper(const Use& use) {
    const int toggleId = use.param("owner_obj")["id"_k].integer();
    const auto monster = CityMonsterToggle::Get(City::current()->id(), toggleId);
    // The owner's id has to belong to a monster in the current city; a stale or foreign one ends
    // the use before a request is built.
    if (!monster)
        return use.releaseAndFail();
    const NetRequest request = use.request("monster_march_inventory", "use_monster_xp_item",
                                           {{"monster_toggle_id", toggleId}, {"item_count", use.count()}});
    // The request is built beforehand but goes out when the manager calls back. The lambda keeps a
    // copy, as the local one is gone by the time a later answer comes.
    MonsterLevelManager(monster).addExpClicked([request] { send(request); }, use.data._onError);
}

/// The text key of why the hero cannot take the poison; empty when it can.
std::string_view poisonObstacle(const FavorItem& item) {
    // The first obstacle wins: a running cooldown hides the other two, and a hero who is not
    // captured hides the missing city bonus. That bonus has to be above 0.
    if (ItemTypes::isItemUsageLocked(item))
        return "hemlock_cooldown_in_effect";
    if (!Hero::current() || !Hero::current()->isCaptured())
        return "herocontroller_hero_is_not_captured";
    return City::current()->getCityBonus("unlock_executable") > 0 ? "" : "capturedhero_hero_cannot_be_executed";
}

void sendPoison(const Use& use) {
    send(use.request("inventory", "use_suicide"));
}

void useSuicideHelper(const Use& use) {
    if (const std::string_view obstacle = poisonObstacle(use.item()); !obstacle.empty()) {
        showError("error_title", obstacle);
        return use.fail();
    }
    // The hero can be used without a null test because poisonObstacle has just turned away the
    // case of no hero. If that check changes, this line needs one of its own.
    if (!Hero::current()->shouldApplyHemlockCooldown())
        return sendPoison(use);
    // The duration is read for the text of the warning. Sending waits for the player's consent,
    // while cancelling goes to the error handler.
    const double cooldown = SheetConstants::GetNumber("HERO", "HEMLOCK_COOLDOWN_DURATION");
    const auto popup = CommonPopups::Warning(
        {.title = "hemlock_cooldown_trigger_warning_title",
         .content = {"hemlock_cooldown_trigger_warning_desc", {{"time", NumberFormatter::formatTimer(cooldown)}}},
         .ok_title = "speeduppopup_use_button",
         .ok_func = use.later(sendPoison),
         .cancel_func = use.data._onError});
    // With no popup there is no button to answer through, so the use is failed here.
    if (!popup)
        use.fail();
}

void useSpecializedBonusResetHelper(const Use& use) {
    // During a special event the use fails without a message from this step.
    if (City::current()->inSpecialEvent(true))
        use.fail();
    else
        send(use.request("inventory", "use_reset_specialized_set_bonus", use.params({"set_id", "type"})));
}

void useProductionChangeHelper(const Use& use) {
    send(use.request("inventory", "use_production_change_item", use.params({"slot_id", "res_uid"})));
}

void useBuildingMoveHelper(const Use& use) {
    // Both slots are read as numbers, unlike the production change above, which picks its
    // parameters by name.
    send(use.request(
        "inventory", "use_building_move",
        {{"this_slot", use.param("this_slot").number()}, {"other_slot", use.param("other_slot").number()}}));
}

// Five rename types share one step, and so do the three quest refreshes; inside, the step looks at
// the type again to tell them apart.
constexpr UseTables::Entry kGuardedHelpers[] = {
    {FavorItem::kTypeRenameProfile, useRenameTypeHelper},
    {FavorItem::kTypeRenameHero, useRenameTypeHelper},
    {FavorItem::kTypeEnemyRenameHero, useRenameTypeHelper},
    {FavorItem::kTypeLockHeroName, useRenameTypeHelper},
    {FavorItem::kTypeRenameCity, useRenameTypeHelper},
    {FavorItem::kTypeChangeImage, useChangeImageHelper},
    {FavorItem::kTypeRefreshDaily, useQuestRefreshHelper},
    {FavorItem::kTypeRefreshVip, useQuestRefreshHelper},
    {FavorItem::kTypeRefreshAlliance, useQuestRefreshHelper},
    {FavorItem::kTypeVipSubscription, useVipSubscriptionHelper},
    {FavorItem::kTypeSetGearXP, useSetGearXpHelper},
    {FavorItem::kTypeMarchMonsterXP, useMarchMonsterXpHelper},
    {FavorItem::kTypeSuicide, useSuicideHelper},
    {FavorItem::kTypeSpecializedBonusReset, useSpecializedBonusResetHelper},
};

constexpr UseTables::Entry kFinalHelpers[] = {
    {FavorItem::kTypeProductionChange, useProductionChangeHelper},
    {FavorItem::kTypeBuildingMove, useBuildingMoveHelper},
};

} // namespace

Use::Step UseTables::guardedHelper(std::string_view type) {
    return find(kGuardedHelpers, Table::GuardedHelper, type);
}

Use::Step UseTables::finalHelper(std::string_view type) {
    return find(kFinalHelpers, Table::FinalHelper, type);
}

} // namespace veldrane
