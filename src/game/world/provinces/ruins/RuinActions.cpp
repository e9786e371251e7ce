/*
 * Decides which actions on a ruin the player may take and starts them. The button checks read the
 * tile record, the ruin's definition and the current city, while the actions send a request to the
 * server, open a popup or hand a march to the formation scene or the shared world commands. An
 * upgrade passes through a fixed chain of refusals before its request goes out. Responses from the
 * server fill `remaining_counts`, which both the reinforce button and the reinforcement march
 * read, so one of the count or display requests has to be answered before reinforcing opens up.
 */
#include "base/Numbers.h"
#include "framework/data/SheetConstants.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEvents.h"
#include "game/items/EmpireInventory.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemShop.h"
#include "game/items/currency/Currency.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/military/heroes/CapturedHero.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/marches/rallies/ReinforceMarchDelegates.h"
#include "game/rules/bonuses/BonusSource.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/provinces/ruins/RuinPopupManager.h"
#include "game/world/tiles/delegates/RuinControlPointDelegate.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {

namespace {

// Callers treat 0 as "in no alliance".
int playerAllianceId() {
    return AllianceController::GetInstance().getAllianceId();
}

// A tile record may carry its id under either name. `tile_id` wins when present, so {tile_id: 7,
// id: 90} gives 7 and {id: 90} gives 90. Keys and lookups here go through this helper so that they
// agree on the tile.
int tileIdOf(const Fields& tile) {
    return tile.integer("tile_id"_k, tile.integer("id"_k));
}

/// The world map's tile of that record, which the shared march actions work on.
Ref<WorldMapTile> worldTileOf(const Fields& tile) {
    // There may be no world scene at the moment, and the result is then an empty Ref. Callers have
    // to test it before they dereference it.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    return world ? world->getWorldTileById(tile.integer("province_id"_k), tile.integer("chunk_id"_k), tileIdOf(tile))
                 : Ref<WorldMapTile>();
}

// Loading may yield no scene. The active scene then stays as it is, and nothing is reported to the
// caller.
void enterFormation(const Ref<MarchDelegate>& delegate) {
    if (const Ref<FormationScene> scene = FormationScene::LoadFormationScene(delegate))
        SceneManager::GetInstance().setActiveScene(scene);
}

} // namespace

// Joins province, chunk and tile id with dots, such as "3.14.7". The upgrade, abandon and recall
// requests name the ruin by this key, so the order of the parts matters.
std::string RuinPopupManager::tileKey(const Fields& tile) {
    return fmt::format("{}.{}.{}", tile.integer("province_id"_k), tile.integer("chunk_id"_k), tileIdOf(tile));
}

// A list of the states that permit action, so a newly added state counts as disabled until it is
// named here. The scout, war and attack buttons all depend on it.
bool RuinPopupManager::IsControlPointStateEnabled(int state) {
    return state == RuinControlPointState::NOT_APPLICABLE || state == RuinControlPointState::IDLE ||
           state == RuinControlPointState::CONTENTION;
}

// A ruin type that allows foreign owners passes at once. Otherwise the current city must stand in
// the ruin's own province. A ruin of unknown type has a null `ruin_type` and falls under the
// stricter rule, as does every type without the flag.
bool RuinPopupManager::provinceRuleHolds() const {
    if (ruin_type && ruin_type->ALLOW_FOREIGN_OWNER)
        return true;
    const Ref<City> city = City::current();
    return city && city->province_id() == tile.integer("province_id"_k);
}

// Needs the province rule, an alliance where the ruin can be rallied against, and room left in at
// least one deployment group. The constructor sets every group to 0, so the button stays off until
// a response has delivered the counts.
bool RuinPopupManager::getReinforceBtnEnabledState() const {
    if (!provinceRuleHolds())
        return false;
    if (ruin_data.able_to_rally() && !AllianceController::GetInstance().hasAlliance())
        return false;
    for (const auto& [group, count] : remaining_counts)
        if (count > 0)
            return true;
    return false;
}

// Scouting asks for neither an alliance nor an activated ruin, unlike the war and attack checks.
bool RuinPopupManager::getScoutBtnEnabledState() const {
    return provinceRuleHolds() && IsControlPointStateEnabled(getCurrentState());
}

// On top of the province rule and the state, a war needs an alliance and a city that has not
// already declared one.
bool RuinPopupManager::getWarBtnEnabledState() const {
    if (!provinceRuleHolds() || playerAllianceId() == 0)
        return false;
    const Ref<Empire> empire = Empire::current();
    const Ref<City> city = City::current();
    for (const Ref<AllianceWar>& war :
         AllianceWarController::GetInstance().getAttackList(AllianceWar::kAllianceWarCategoryNormal)) {
        // A war is matched to the player by empire name and city name together, so a war started
        // from another city of the same empire does not block this one. The ruin is not compared:
        // one normal war from this city, whatever its target, turns the button off.
        if (empire && city && war->attacker_empire() == empire->text("name"_k) &&
            war->attacker_city() == city->text("name"_k))
            return false;
    }
    return IsControlPointStateEnabled(getCurrentState());
}

// The alliance is demanded here by the ruin's type, whereas a war always demands one. A ruin of
// unknown type skips that test.
bool RuinPopupManager::getAttackBtnEnabledState() const {
    if (!isRuinActivated() || !provinceRuleHolds())
        return false;
    if (ruin_type && ruin_type->REQUIRE_ALLIANCE && playerAllianceId() == 0)
        return false;
    return IsControlPointStateEnabled(getCurrentState());
}

// Costs are stored on the level they lead to, so a ruin at level 3 is priced from the record of
// level 4.
RuinTarget::Costs RuinPopupManager::getRuinCostsForUpgrade(const SourceContext& source_context) const {
    return RuinTarget::ApplyItemCostBonuses(source_context, ruin_data, getCurrentRuinLevel() + 1);
}

// Having exactly the required amount is enough: 50 needed and 50 held passes. A level without
// costs passes too, while a positive cost whose uid is neither an item nor a currency fails, since
// its balance counts as 0.
bool RuinPopupManager::canUpgrade(const SourceContext& source_context) const {
    for (const auto& [uid, amount] : getRuinCostsForUpgrade(source_context))
        if (amount > GetCostBalance(uid))
            return false;
    return true;
}

// Looks for a captured hero whose army, sent from the current city, is busy and has this very tile
// as its destination. Heroes held by armies of the player's other cities are not found, because
// the army is looked up under the current city's id.
bool RuinPopupManager::hasCapturedHeroAtCurrentShrine() const {
    if (!isTileOwnedByCurrentUser())
        return false;
    const Ref<City> city = City::current();
    if (!city)
        return false;
    for (const Ref<CapturedHero>& hero : CapturedHero::GetAll()) {
        // An army id of 0 means that no army goes with this hero, so there is no destination to
        // compare.
        if (hero->army_id() == 0)
            continue;
        // Armies are keyed by city and army id, so army 5 of city 12 is "12.5".
        const Ref<Army> army = Army::Get(fmt::format("{}.{}", city->id(), hero->army_id()));
        // All three coordinates have to match, since the destination is given as province, chunk
        // and tile together.
        if (army && army->isBusy() && army->integer("dest_province_id"_k) == tile.integer("province_id"_k) &&
            army->integer("dest_chunk_id"_k) == tile.integer("chunk_id"_k) &&
            army->integer("dest_tile_id"_k) == tileIdOf(tile))
            return true;
    }
    return false;
}

// Gives the whole seconds left of the event the ruin belongs to, or one of two markers:
// NO_EVENT_BOUNDED for a ruin without an event, and EVENT_EXPIRED when the run is over or its
// record is not found. Callers must test for the markers before using the result as a time.
int RuinPopupManager::getEventTimeLeft() const {
    const int eventId = tile.integer("event_id"_k);
    if (eventId <= 0)
        return NO_EVENT_BOUNDED;
    const Ref<GameEvents> event = GameEvents::Get(std::to_string(eventId));
    if (!event)
        return EVENT_EXPIRED;
    // An event that runs again keeps its id, and its record moves on to the next run. A ruin stands only during a run,
    // and its tile keeps the end of its own: a record that has not started yet, or that ends later, is another run's.
    if (event->isPending())
        return EVENT_EXPIRED;
    // The earlier of the two ends counts. If the record now ends at 9000 but the tile's own run
    // ended at 5000, 5000 is used. A tile without an end of its own relies on the record alone.
    double ends = event->end_time();
    if (const double own = tile.number("event_end_time"_k); own > 0)
        ends = std::min(ends, own);
    // Rounding down means that a last fraction of a second is already over: 0.4 becomes 0 and is
    // reported as expired, while 10.7 becomes 10.
    const double left = std::floor(ends - serverTime());
    return left <= 0 ? EVENT_EXPIRED : toInt(left);
}

// Opening this popup ends the attempt made in `upgrade`; no request has been sent at that point.
// The popup receives the time left and this manager.
void RuinPopupManager::loadUpgradeWarningPopup() {
    Popup::LoadModal("ruin_despawn_confirm_popup.rml",
                     {{"event_time", getEventTimeLeft()}, {"ruin_manager", Value(static_cast<const Object*>(this))}});
}

void RuinPopupManager::LoadNotOwnerPopup() {
    CommonPopups::Ok({.title = "upgrade_not_owner_title", .description = "upgrade_not_owner_desc"});
}

void RuinPopupManager::LoadEventExpiredPopup() {
    CommonPopups::Ok({.title = "ruin_upgrade_event_expired_title", .description = "ruin_upgrade_event_expired_desc"});
}

void RuinPopupManager::LoadHasCapturedHeroPopup() {
    CommonPopups::Ok(
        {.title = "shrine_upgrade_has_captured_hero_title", .description = "shrine_upgrade_has_captured_hero_desc"});
}

// Walks the costs in uid order and keeps the texts of the last one that falls short, so with two
// shortages the popup names the later uid. A uid that is neither item nor currency ends the walk
// without a popup. Call it after a failed `canUpgrade`, because with nothing short the popup would
// open with empty texts.
void RuinPopupManager::LoadNotEnoughCostsPopup(std::optional<int> referrer, const RuinTarget::Costs& costs) {
    DisplayText title;
    DisplayText description;
    std::function<void()> action;
    for (const auto& [uid, amount] : costs) {
        if (const FavorItem* item = FavorItem::GetByUID(uid)) {
            // The same boundary as in `canUpgrade`: a balance equal to the amount is not a
            // shortage.
            if (EmpireInventory::CountItem(uid) < amount) {
                const Value name{{"name", item->localizedName()}};
                title = DisplayText("store_not_enough_favor_item", name);
                description = DisplayText("store_get_more_favor_item_desc", name);
                action = [] { ItemShop::OpenGoldStore(); };
            }
        } else if (const IDisplayable* currency = Currency::GetByUID(uid)) {
            if (EmpireCurrency::GetBalanceByUid(uid) < amount) {
                const Value name{{"name", localize(currency->getName())}};
                title = DisplayText("store_not_enough_currency", name);
                description = DisplayText("store_get_more_currency_desc", name);
                // The referrer is passed on to the store for currencies; the item branch above
                // opens the store without it. It is captured by value because the popup calls this
                // after the function has returned.
                action = [referrer] { ItemShop::OpenGoldStore({}, referrer); };
            }
        } else {
            return;
        }
    }
    CommonPopups::Ok({.title = title, .description = description, .show_close_btn = true, .callback = action});
}

// Each refusal opens its own popup and returns, so the player sees just the first reason that
// applies: ownership, a captured hero at a shrine, costs, then the event. The request is sent
// directly for a ruin not bound to an event; a ruin with time left gets the warning instead.
void RuinPopupManager::upgrade(const SourceContext& source_context) {
    if (!isTileOwnedByCurrentUser())
        return LoadNotOwnerPopup();
    // The hero test scans all captured heroes, so the type is compared first and other ruins skip
    // it.
    if (ruin_type && ruin_type->VALUE == RuinTypes::SHRINE.VALUE && hasCapturedHeroAtCurrentShrine())
        return LoadHasCapturedHeroPopup();
    // `canUpgrade` works out the costs again by itself; this copy is for the popup that names what
    // is missing.
    const RuinTarget::Costs costs = getRuinCostsForUpgrade(source_context);
    if (!canUpgrade(source_context))
        return LoadNotEnoughCostsPopup({}, costs);
    const int eventLeft = getEventTimeLeft();
    // The markers have to be told apart before the general case, as both are values of the same
    // int as a real time left.
    if (eventLeft == EVENT_EXPIRED)
        return LoadEventExpiredPopup();
    if (eventLeft != NO_EVENT_BOUNDED)
        return loadUpgradeWarningPopup();
    requestUpgrade();
}

// Sends the upgrade without repeating the checks of `upgrade`, so a caller that comes here
// directly must have made them.
void RuinPopupManager::requestUpgrade(Callback callback) const {
    NetController::GetInstance().netRequest(
        {.controller = "ruin",
         .action = "upgrade",
         .params = {{"expect_level", getCurrentRuinLevel() + 1}, {"tile_key", tileKey(tile)}},
         .callback =
             [callback](const Value& response) {
                 // The callback is optional, and calling an empty one would throw.
                 if (callback)
                     callback(response);
             },
         ._noqueue = true});
}

// Works from the record passed in and asks for no confirmation, so that belongs before the call.
void RuinPopupManager::RequestAbandon(const Fields& tile, Callback callback) {
    NetController::GetInstance().netRequest({.controller = "ruin",
                                             .action = "abandon",
                                             .params = {{"tile_key", tileKey(tile)}},
                                             .callback = [callback](const Value& response) {
                                                 if (callback)
                                                     callback(response);
                                             }});
}

// The army is named by the city and army ids in the tile record, joined as "12.5", the same form
// `Army::Get` is given above. No callback is attached.
void RuinPopupManager::RequestRecall(const Fields& tile) {
    NetController::GetInstance().netRequest({.controller = "march",
                                             .action = "recall",
                                             .params = {{"army_id", Value(tile.field("city_id"_k)).toString() + "." +
                                                                        Value(tile.field("army_id"_k)).toString()},
                                                        {"tile_key", tileKey(tile)}}});
}

// Merges the response into the counts. A group the response leaves out keeps its previous number,
// so a partial answer does not clear the rest.
void RuinPopupManager::applyRemainingCounts(const Value& response) {
    for (const auto& [group, count] : response["remaining_count"_k].fields())
        remaining_counts[std::string(group)] = count.number();
}

// Builds the request and leaves sending it to the caller. Until it is sent and answered,
// `remaining_counts` does not change.
NetRequest RuinPopupManager::buildRemainingReinforcementCountRequest(std::function<void()> callback) {
    return {.controller = "ruin",
            .action = "get_remaining_reinforcement_count_and_province_buff",
            .params = {{"province_id", tile.integer("province_id"_k)}, {"control_point_id", tile.field("object_id"_k)}},
            .callback = guard([this, callback](const Value& response) {
                // The counts are stored before the callback runs, so a callback that refreshes the
                // reinforce button sees the new numbers.
                applyRemainingCounts(response);
                if (callback)
                    callback();
            }),
            ._noqueue = true};
}

// Like the count request, this is returned unsent and updates the counts first. The callback here
// also gets the whole response, for the display data in it.
NetRequest RuinPopupManager::getRuinVassalDisplayData(bool check_reinforce, bool check_limit, bool check_can_attack,
                                                      Callback callback) {
    Value params{{"province_id", tile.integer("province_id"_k)}, {"control_point_id", tile.field("object_id"_k)}};
    // The server takes any flag that is present as set, so a flag that is off stays out.
    if (check_reinforce)
        params.set("check_reinforce", true);
    if (check_limit)
        params.set("check_limit", true);
    if (check_can_attack)
        params.set("check_can_attack", true);
    return {.controller = "ruin",
            .action = "get_ruin_vassal_display_info",
            .params = params,
            .callback = guard([this, callback](const Value& response) {
                applyRemainingCounts(response);
                if (callback)
                    callback(response);
            })};
}

// The shrine counterpart of the vassal request, without flags. It also refreshes the remaining
// counts before handing the response on.
NetRequest RuinPopupManager::getRuinShrineDisplayData(Callback callback) {
    return {.controller = "ruin",
            .action = "get_ruin_shrine_display_info",
            .params = {{"province_id", tile.integer("province_id"_k)}, {"control_point_id", tile.field("object_id"_k)}},
            .callback = guard([this, callback](const Value& response) {
                applyRemainingCounts(response);
                if (callback)
                    callback(response);
            })};
}

// Opens the formation scene for a reinforcement march, after checking the march and, where the
// tile demands it, the alliance. The world tile found at construction is preferred, and a fresh
// lookup covers a manager built before the world scene existed.
void RuinPopupManager::reinforceControlPoint() const {
    const Ref<WorldMapTile> target = world_tile ? world_tile : worldTileOf(tile);
    if (!target || !WorldPopupCommands::validMarch(*target))
        return;
    if (tile.flag("requires_alliance_membership"_k) && playerAllianceId() == 0) {
        CommonPopups::Error({.title = "armiespopupalert_title", .description = "wonderpopup_error_description"});
        return;
    }
    // The delegate gets the counts as they stand now; a response that arrives later does not reach
    // the limits of a march already being formed.
    Value limits = Value::map();
    for (const auto& [group, count] : remaining_counts)
        limits.set(group, count);
    enterFormation(make<ReinforceMarchDelegate>(&LegacyPublicWorldController::GetInstance(),
                                                WorldMapTileData(tile.values()), std::string(),
                                                isTileOwnedByCurrentUser(), limits));
}

// Runs `next` at once, or hands it to a popup as its callback when the target is a capital with
// limited ownership and the alliance already holds one. This is a notice and not a refusal. Since
// `next` may run after the caller has returned, it must hold what it needs by value.
void RuinPopupManager::warnOfCapital(const Fields& tile, std::function<void()> next) {
    const RuinTypes::Type* type = RuinTypes::FromValue(tile.integer("ruin_type"_k));
    const std::vector<OwnedCapital> owned = AllianceController::GetInstance().capitals_owned();
    // The test for an empty list also protects the popup below, which reads the first owned
    // capital.
    if (!type || !type->LIMIT_ALLIANCE_OWNERSHIP || type->TYPE_NAME != RuinTypes::CAPITAL.TYPE_NAME || owned.empty())
        return next();
    CommonPopups::Ok({.title = "alliance_already_owns_capital_title",
                      .description = DisplayText("alliance_already_owns_capital_description",
                                                 {{"owned_capital_name", localize(owned.front().ruin_name)},
                                                  {"owned_capital_id", owned.front().province_id}}),
                      .callback = std::move(next)});
}

// Starts a war rally on the ruin. The march is validated first, then the alliance, and the capital
// notice comes last, so a player who cannot declare war never sees that notice.
void RuinPopupManager::RequestWar(const Fields& tile) {
    const Ref<WorldMapTile> target = worldTileOf(tile);
    if (!target || !WorldPopupCommands::validMarch(*target))
        return;
    if (playerAllianceId() == 0) {
        Popup::LoadModal(CommonPopups::kErrorPopup, {{"title", "armiespopupalert_title"},
                                                     {"description", "wonderpopup_require_alliance"},
                                                     {"icon", SheetConstants::Get("ICONS", "BUFF_PEACE_ICON", "")}});
        return;
    }
    // The rally declaration takes the tile's id from `id`.
    Value record = deepCopy(tile.values());
    // Written to the copy, so the caller's record keeps its own `id`.
    record.set("id", tileIdOf(tile));
    const auto delegate = make<RallyStartMarchDelegate>(
        &LegacyPublicWorldController::GetInstance(), WorldMapTileData(record),
        std::string(WorldMapArmyGlobals::type::WAR), std::string(WorldMapArmyGlobals::type::WAR));
    // The delegate is captured by value, which keeps it alive while the capital notice is open.
    warnOfCapital(tile, [delegate] { enterFormation(delegate); });
}

// Goes through the capital notice like a war, but then leaves the march to the shared attack
// command. The lambda holds its own Ref to the tile because it may run later.
void RuinPopupManager::RequestAttack(const Fields& tile) {
    const Ref<WorldMapTile> target = worldTileOf(tile);
    if (!target)
        return;
    warnOfCapital(tile, [target] { WorldPopupCommands::onClickedAttack(*target); });
}

// Scouting takes nothing over, so the capital notice is left out. Without a world tile the call
// does nothing.
void RuinPopupManager::RequestScout(const Fields& tile) {
    if (const Ref<WorldMapTile> target = worldTileOf(tile))
        WorldPopupCommands::onClickedScout(*target);
}

void RuinPopupManager::LoadViewReinforcementPopup(const Fields& tile, bool canAllyReinforce) {
    PageView::Push("ruin_reinforcements_header", "wonders_reinforcements",
                   {{"context", "ruin"},
                    {"province_id", tile.integer("province_id"_k)},
                    {"control_point_id", tile.field("object_id"_k)},
                    {"canAllyReinforce", canAllyReinforce}});
}

// The reserves come from the world map's tile and not from the manager's record. If no world tile
// was found, the page gets an empty value for them, along with the tile's coordinates.
void RuinPopupManager::hireReserve() const {
    const Value reserves = world_tile ? world_tile->data.field("reserves"_k) : Value();
    PageView::Push("hire_reserves_btn_label", "troop_reserve_select",
                   {{"reserves", reserves},
                    {"tile",
                     {{"province_id", tile.integer("province_id"_k)},
                      {"chunk_id", tile.integer("chunk_id"_k)},
                      {"tile_id", tileIdOf(tile)}}}});
}

void RuinPopupManager::loadTransferOwnershipPopup() const {
    // The popup sends the transfer itself, so it is told which ruin it gives away.
    Popup::LoadModal("ruin_transfer_popup.rml",
                     {{"ruin_name", getRuinName()}, {"alliance_tag", getAllianceTag()}, {"tile_key", tileKey(tile)}});
}

// Uses the same id fallback as the tile key, so a record that has just `id` can still be
// bookmarked.
void RuinPopupManager::LoadBookmarkPopup(const Fields& tile, std::string_view name) {
    Popup::LoadModal("world_bookmark_popup.rml", {{"name", name},
                                                  {"province_id", tile.integer("province_id"_k)},
                                                  {"chunk_id", tile.integer("chunk_id"_k)},
                                                  {"tile_id", tileIdOf(tile)}});
}

} // namespace veldrane
