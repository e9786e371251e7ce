/*
 * Sends the requests that declare a rally or join one, and handles what comes back. In both
 * classes Open checks the target, builds a delegate and makes a formation scene active with it;
 * the formation then calls formationSceneDidRequestMarch, which sends the request and starts the
 * scene's wait. Replies can arrive after the screen has gone, so the callbacks hold weak
 * references to the scene and the delegate. A join whose reply carries an error goes on to offer
 * one more slot, and claiming that slot sends the same troops again.
 */
#include "game/military/marches/rallies/RallyMarchDelegates.h"

#include "base/Json.h"
#include "base/Log.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/app/PlayerContext.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroSlot.h"
#include "game/military/marches/MarchUtil.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyChecks.h"
#include "game/world/WorldMapTileData.h"
#include "game/world/WorldScene.h"

namespace veldrane {

namespace {

// Encodes the amounts as one JSON object keyed by unit, so 10 of unit a and 5 of unit b become
// {"a":10,"b":5}. The request carries this as a single string parameter.
std::string troopsJson(const MarchDelegate::Troops& troops) {
    Value map = Value::map();
    for (const auto& [unit, count] : troops)
        map.set(Key(unit), count);
    return json::encode(map);
}

// Puts a comma before each name once the text has begun, so "x" and "y" give "x,y" and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string>& monsters) {
    std::string text;
    for (const std::string& monster : monsters)
        text += (text.empty() ? "" : ",") + monster;
    return text;
}

/// Tells the formation of a failed request, if it is still there.
void reportError(const Weak<FormationScene>& owner, bool hideLoading) {
    // The request may outlive the formation; with the scene gone there is no timer or document
    // left to deal with here.
    const Ref<FormationScene> scene = owner.lock();
    if (!scene)
        return;
    // The wait was started after the request went out, so it is ended first, whichever way the
    // error is then shown.
    scene->cancelWaitMarchRTETimer();
    // A formation that has a document handles the failure in its own onError script. The loading
    // screen is touched only without a document, and only for callers that ask for it: leading a
    // rally does, joining one does not.
    if (const Ref<UIDocument> document = scene->getPopup().as<UIDocument>())
        callScript(document, "onError");
    else if (hideLoading)
        RallyStartMarchDelegate::RallyJoinQueueError(*scene);
}

/// Syncs the marches when the error says that the client's view of them is behind, whether or not the screen is up.
void resyncAfter(const std::string& error) {
    // The error text decides whether a sync is needed; other errors leave the marches as they are.
    if (!City::syncMarchCheck(error))
        return;
    if (const Ref<City> city = City::current())
        city->syncMarch();
}

} // namespace

// Leading a rally.

RallyStartMarchDelegate::RallyStartMarchDelegate(WorldController* worldController, WorldMapTileData target,
                                                 std::string armyType, std::string warType,
                                                 std::optional<std::string> warGroupType)
    : MarchDelegate(worldController), war_type(std::move(warType)), war_group_type(std::move(warGroupType)) {
    *tile = std::move(target);
    // Both fields are inherited, so they are set in the body and not in the initializer list.
    army_type = std::move(armyType);
    type = "rallystart";
}

// The province check runs with its popup on, so the player has already been told why when this
// returns early.
void RallyStartMarchDelegate::Open(WorldController* worldController, const WorldMapTileData& tile) {
    if (!MarchUtil::ValidateProvinceStatus(tile.integer("province_id"_k)))
        return;
    // The same value serves as army type and war type. The war group type is left unset, which
    // keeps war_group_type out of the request.
    const std::string war(WorldMapArmyGlobals::type::WAR);
    const auto delegate = make<RallyStartMarchDelegate>(worldController, tile, war, war);
    SceneManager::GetInstance().setActiveScene(FormationScene::LoadFormationScene(delegate));
}

// Both timers are cancelled before the loading screen is hidden, so that a spinner still waiting
// for its timer cannot come up afterwards.
void RallyStartMarchDelegate::RallyJoinQueueError(FormationScene& scene) {
    scene.cancelShowSpinnerTimer();
    scene.cancelWaitMarchRTETimer();
    LoadingScreenManager::HideLoadingScreen();
}

// Declares the war with everything the player chose. The heroes are marked pending before the
// request leaves, and both the success and the error callback clear the mark, so a new way out of
// this request has to clear it too.
void RallyStartMarchDelegate::formationSceneDidRequestMarch(FormationScene& scene,
                                                            const std::string& preset_status_json, const Troops& troops,
                                                            const std::vector<std::string>& monster_toggles,
                                                            const std::vector<Ref<Hero>>& selected_heroes,
                                                            const Extra& extra) {
    // The war type picks the server action; anything other than the super encampment war is
    // declared as an ordinary war.
    const std::string action = war_type == kSuperEncampWar ? "declare_super_encamp_war" : "declare_war";
    MarchUtil::SetHeroesPending(selected_heroes, true);
    const WorldMapTileData& target = *tile;
    // The tile's number may be stored under "id" or "tile_id", and "id" wins when both are there:
    // a tile with id 7 and tile_id 3 sends "7". When no hero mapping can be made, "{}" is sent in
    // its place.
    Value params{{"province_id", std::to_string(target.integer("province_id"_k))},
                 {"chunk_id", std::to_string(target.integer("chunk_id"_k))},
                 {"tile_id", std::to_string(target.has("id"_k) ? target.integer("id"_k) : target.integer("tile_id"_k))},
                 {"troops", troopsJson(troops)},
                 {"rally_time_option", extra.rally_time_option},
                 {"monster_ids", joined(monster_toggles)},
                 {"hero_slot_ids_to_hero_ids",
                  HeroSlotUtil::CreateJsonMappingForList(selected_heroes, HeroSlot::TYPE_MARCHING).value_or("{}")},
                 {"preset_status_json", preset_status_json}};
    // The key is left out altogether when no group type was given, rather than sent empty.
    if (war_group_type)
        params.set("war_group_type"_k, *war_group_type);
    // Only the plain war type carries this flag: 1 with at least one hero selected, 0 with none.
    if (war_type == WorldMapArmyGlobals::type::WAR)
        params.set("use_hero"_k, selected_heroes.empty() ? 0 : 1);
    // Taken before the request so that the error callback can find out whether the formation still
    // exists, without keeping it alive.
    const Weak<FormationScene> owner(&scene);
    NetController::GetInstance().netRequest(
        {.controller = "alliancewar",
         .action = action,
         .params = params,
         .callback = [selected_heroes](const Value&) { MarchUtil::SetHeroesPending(selected_heroes, false); },
         ._onError =
             [owner, selected_heroes](const NetError& error) {
                 // Comes before the scene is looked up, since the heroes must be released even
                 // when the formation is gone.
                 MarchUtil::SetHeroesPending(selected_heroes, false);
                 reportError(owner, true);
                 resyncAfter(error.error);
             }});
    // Starts the wait that reportError cancels if the request fails.
    scene.createWaitMarchRTETimer();
    scene.premptMarch();
}

void RallyStartMarchDelegate::formationSceneDidClose() {
    // The base class finishes its own closing first; after that the player is taken to the world
    // map, wherever the formation was opened from.
    MarchDelegate::formationSceneDidClose();
    SceneManager::GetInstance().setActiveScene(WorldScene::GetName(), true);
}

// Joining one.

RallyJoinMarchDelegate::RallyJoinMarchDelegate(WorldController* worldController, Ref<AllianceWar> joined,
                                               bool useReservedSlot)
    : MarchDelegate(worldController), war(std::move(joined)), use_reserved_slot(useReservedSlot) {
    army_type = std::string(WorldMapArmyGlobals::type::RALLY);
    type = "rallyjoin";
    // A delegate without a war keeps the default tile and no limits. isHeroEnabled and sendJoin
    // test for this case as well.
    if (!war)
        return;
    *tile = WorldMapTileData(war->attacker_tile());
    // What is left is the maximum less what has already joined: a maximum of 1000 with 300 present
    // leaves 700, and a group that nobody has sent yet keeps the full 1000. The counts are taken
    // once, at construction, and do not follow later joins.
    for (const auto& [group, most] : war->max_counts()) {
        const auto current = war->cur_counts().find(group);
        unit_limits[group] = most - (current == war->cur_counts().end() ? 0 : current->second);
    }
}

// A null war is dropped silently, while a refused one has already shown its reason through
// ValidateJoinRally.
void RallyJoinMarchDelegate::Open(Ref<AllianceWar> war) {
    if (!war || !MarchUtil::ValidateJoinRally(*war))
        return;
    const Ref<WorldScene> world = WorldScene::GetInstance();
    // The controller is null when there is no world scene. The join request does not depend on it,
    // because sendJoin goes straight to NetController.
    WorldController* controller = world ? world->getController().get() : nullptr;
    const auto delegate = make<RallyJoinMarchDelegate>(controller, std::move(war));
    SceneManager::GetInstance().setActiveScene(FormationScene::LoadFormationScene(delegate));
}

// Heroes are allowed only to the player who stands for their side of the war, found by comparing
// empire names. Other members who join get false, as does a missing war or empire.
bool RallyJoinMarchDelegate::isHeroEnabled() const {
    const Ref<Empire> empire = Empire::current();
    if (!war || !empire)
        return false;
    const std::string self = empire->getName();
    const bool attacker = war->role() == AllianceWar::kAllianceWarRoleAttacker;
    const bool defender = war->role() == AllianceWar::kAllianceWarRoleDefender;
    switch (war->type()) {
    case AllianceWar::kAllianceWarTypeCity:
    case AllianceWar::kAllianceWarTypeSolo:
        return (attacker && war->attacker_empire() == self) || (defender && war->defender_empire() == self);
    case AllianceWar::kAllianceWarTypeWonder:
        // A wonder's defending side is represented by the owner of the player's alliance, not by
        // the war's defender_empire. A defending member whose name differs from owner_name
        // therefore cannot send heroes.
        return (attacker && war->attacker_empire() == self) ||
               (defender && PlayerContext::alliance()["owner_name"_k].text() == self);
    default: return false;
    }
}

void RallyJoinMarchDelegate::formationSceneDidRequestMarch(FormationScene& scene, const std::string& preset_status_json,
                                                           const Troops& troops, const std::vector<std::string>&,
                                                           const std::vector<Ref<Hero>>&, const Extra& extra) {
    // Monsters and heroes passed by the formation are not part of a join; only the troops and the
    // preset status go on.
    sendJoin(scene, preset_status_json, troops, extra.error_callback);
}

// Serves both the first attempt and the retry with a reserved slot; the two differ in
// use_reserved_slot and in the error callback, which the retry leaves empty.
void RallyJoinMarchDelegate::sendJoin(FormationScene& scene, const std::string& preset_status_json,
                                      const Troops& troops, std::function<void()> error_callback) {
    if (!war)
        return;
    const Weak<FormationScene> owner(&scene);
    // The reply needs the delegate as well as the scene, and either may be gone by then.
    const Weak<RallyJoinMarchDelegate> self(this);
    NetController::GetInstance().netRequest({.controller = "alliancewar",
                                             .action = "join_war",
                                             .params = {{"war_id", war->war_id()},
                                                        {"troops", troopsJson(troops)},
                                                        {"use_reserved_slot", use_reserved_slot ? 1 : 0},
                                                        {"preset_status_json", preset_status_json},
                                                        {"alliance_id", war->getAllianceId()}},
                                             .callback =
                                                 [owner, self, preset_status_json, troops](const Value& reply) {
                                                     const Ref<FormationScene> formation = owner.lock();
                                                     const Ref<RallyJoinMarchDelegate> delegate = self.lock();
                                                     // A reply can arrive through the success callback
                                                     // and still carry an "error" field, which is what
                                                     // leads to the slot offer. Without that field there
                                                     // is nothing more to do here.
                                                     if (!formation || !delegate || !reply["error"_k].isPresent())
                                                         return;
                                                     delegate->offerReservedSlot(*formation, preset_status_json,
                                                                                 troops);
                                                 },
                                             ._onError =
                                                 [owner, error_callback](const NetError& error) {
                                                     // Passing false leaves the loading screen alone when
                                                     // the formation has no document.
                                                     reportError(owner, false);
                                                     // Runs whether or not the formation still exists, so
                                                     // the callback must not assume that it does.
                                                     if (error_callback)
                                                         error_callback();
                                                     resyncAfter(error.error);
                                                 }});
    scene.createWaitMarchRTETimer();
    scene.premptMarch();
}

void RallyJoinMarchDelegate::offerReservedSlot(FormationScene& scene, const std::string& preset_status_json,
                                               const Troops& troops) {
    // The slot was taken. The spinner may already be up, so the loading screen comes down whatever the timers did.
    scene.cancelWaitMarchRTETimer();
    scene.cancelShowSpinnerTimer();
    LoadingScreenManager::HideLoadingScreen();
    // Asks for the price of the next slot: with 3 unlocked, the cost of the 4th.
    const std::optional<AllianceWar::SlotCost> cost = war->getCostBySlotCount(war->getNumUnlockedSlots() + 1);
    const FavorItem* item = cost ? FavorItem::GetByUID(cost->item) : nullptr;
    // The item is null both when there is no cost for that slot and when the catalogue lookup
    // finds nothing. Past this check cost is known to hold a value, which the popup below relies
    // on.
    if (!item) {
        log::warning("No rally slot is left to unlock for war %s", war->war_key());
        if (const Ref<UIDocument> document = scene.getPopup().as<UIDocument>())
            callScript(document, "onError");
        return;
    }
    const Ref<EmpireInventory> owned = EmpireInventory::GetByItemId(item->id());
    // An item that cannot be bought gets a different popup, with no claim callback, so the join is
    // not sent again from here.
    if (!item->isPurchasable()) {
        // The popup tells how many of the item the player holds, not how many the place asks for.
        AllianceWar::ShowCommissionPopup(*item, owned ? owned->item_count() : 0);
        return;
    }
    const Weak<FormationScene> owner(&scene);
    const Weak<RallyJoinMarchDelegate> self(this);
    // With unlock_after_purchase set, the popup claims by itself once the bag holds num_required
    // of the item. The troops and preset status are copied into the claim callback, so the retry
    // sends the same march.
    Popup::LoadModal("alliance_war_commission_popup.rml",
                     {{"item", Value(item)},
                      {"item_count", owned ? owned->item_count() : 0},
                      {"num_required", cost->count},
                      {"war_id", war->war_id()},
                      {"alliance_id", war->getAllianceId()},
                      {"num_unlocked_slots", war->getNumUnlockedSlots()},
                      {"main_text_table", Value::list({"alliancewarcontrollerpopup_slot_already_claimed"})},
                      {"unlock_after_purchase", true},
                      {"use_reserved_slot", true},
                      {"claimCallback", scriptFunction([owner, self, preset_status_json, troops] {
                           const Ref<FormationScene> formation = owner.lock();
                           const Ref<RallyJoinMarchDelegate> delegate = self.lock();
                           if (!formation || !delegate)
                               return;
                           // Has to be set before sendJoin, which reads it while building the
                           // request. It stays set on this delegate, so later joins through it
                           // also ask for the reserved slot.
                           delegate->use_reserved_slot = true;
                           delegate->sendJoin(*formation, preset_status_json, troops, {});
                       })},
                      {"cancelCallback", scriptFunction([self] {
                           // Giving up the slot leaves the formation in the same way as closing
                           // it.
                           if (const Ref<RallyJoinMarchDelegate> delegate = self.lock())
                               delegate->formationSceneDidClose();
                       })}});
}

void RallyJoinMarchDelegate::formationSceneDidClose() {
    MarchDelegate::formationSceneDidClose();
    const Ref<UINavScene> nav = UINavScene::GetInstance();
    // A missing navigation scene counts as an empty stack. With nothing to go back to the player
    // lands in the city; with one or more screens stacked, the navigation scene is shown again.
    const bool emptyStack = !nav || nav->getStackSize() == 0;
    SceneManager::GetInstance().setActiveScene(emptyStack ? "City" : "UINav", true);
}

} // namespace veldrane
