/*
 * Ties the item types that move the city or bind it to a realm to the functions that carry out
 * their use, and enters them in three use tables. Most handlers turn the use into a server request
 * at once. The alliance leader teleport only asks for a tile and opens the teleport menu there,
 * where the player still has to confirm. The invite and join items first hand over to a page,
 * which uses the item again with the choice made.
 */
#include "game/world/provinces/teleport/TeleportItemUses.h"

#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/views/PageView.h"
#include "framework/ui/widgets/Popup.h"
#include "game/app/PlayerContext.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/use/UseTables.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/Teleportation.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane::TeleportItemUses {

namespace {

using namespace UseSteps;

void post(std::string_view notification) {
    platform::ZRNotificationCenter::GetInstance().post(notification);
}

void openTeleportMenu(const FavorItem& item, const Value& answer) {
    // Popups and documents are closed before anything else, as they would lie over the map on
    // which the menu appears.
    Popup::CloseAll();
    closeAllNavDocuments();
    const Fields place(answer);
    // The answer calls the tile "id", whereas the menu's own teleport request calls it "tile_id".
    const TileLocation tile{place.integer("province_id"_k), place.integer("chunk_id"_k), place.integer("id"_k)};
    // The world map comes up at the tile only once its entry has ended, so the menu waits for it; made earlier, it
    // would stand where the tile lay before the map moved to the city.
    if (SceneManager::GetInstance().getActiveSceneName() != WorldScene::GetName()) {
        // The callback runs after this function has returned, so it keeps its own copy of the
        // tile. The item is kept by address and must still exist when the transition closes.
        WorldScene::Enter(Ref<BaseWorldController>(&LegacyPublicWorldController::GetInstance()), tile,
                          {.show_transition = true,
                           .transition_closed_cb = [tile, item = &item] { TeleportMenuRenderer::OpenAt(tile, item); }});
        // The callback above opens the menu on this path; going on would open it a second time.
        return;
    }
    if (const Ref<WorldScene> world = WorldScene::GetInstance())
        world->moveMapToTile(tile);
    TeleportMenuRenderer::OpenAt(tile, &item);
}

void requestUseAllianceLeaderTeleport(const Use& use) {
    // Checked before the server is asked, since without an alliance there is no leader to stand
    // near. Both this and a failed request end the use through releaseAndFail.
    if (!PlayerContext::hasAlliance()) {
        PageView::Load("error_toast", {{"content", "alliancecontroller_not_in_alliance"}});
        return use.releaseAndFail();
    }
    send({.controller = "alliance",
          .action = "get_closest_empty_tile_from_leader",
          .callback = [use](const Value& tile) { openTeleportMenu(use.item(), tile); },
          ._onError = [use](const NetError&) { use.releaseAndFail(); },
          ._noqueue = true});
}

void useRandomTeleportTypeHelper(const Use& use) {
    NetRequest request = use.request("teleport_inventory", "use_random_teleport");
    // The request's own error handler is copied into the new one before it is replaced. A failure
    // is thus posted to the listeners first and still gets the handling that the use had set up.
    request._onError = [report = request._onError](const NetError& error) {
        post(TeleportationHelper::CITY_TELEPORT_REQUEST_FAILED_NOTIFICATION);
        report(error);
    };
    send(std::move(request));
    // Posted once the request is handed over, without waiting for the answer, so listeners learn
    // of the attempt and not of its success.
    post(TeleportationHelper::CITY_TELEPORT_REQUESTED_NOTIFICATION);
}

void useAncientKingdomBind(const Use& use) {
    NetRequest request = use.request("inventory", "use_ancient_kingdom_bind");
    // This callback takes the place of the one in the request, so the toast and the release of the
    // use both have to be done here.
    request.callback = [use](const Value&) {
        // The answer's records, the new home among them, are applied after this callback; the home that the bind
        // has made is the realm where the city stands.
        const Ref<City> city = City::current();
        const int home = city && city->map() ? city->province_id() : Empire::current()->home_province_id();
        const Value province = {{"province_id", home}, {"province_name", Province::getProvinceName(home)}};
        use.toast("title_success", {use.item().toastText(), province});
        use.release();
    };
    send(std::move(request));
}

// Runs twice for one invitation. The first use carries no "invite" context and opens the page; the
// page then uses the item again with that context and a user_id, and this time the request is
// sent.
void useProvinceInviteHelper(const Use& use) {
    if (!ProvinceTeleportHelper::isInviteFeatureAvailable())
        stopWithNotice(use, "err_feature_not_enabled");
    else if (use.param("context") == "invite")
        send(use.request("province_invite", "invite_user", use.params({"user_id"})));
    else
        handOver(use, "invite_realm.rml", {{"context", "invite"}});
}

// Works like the invite, but the page can come back with either of two contexts: "join_user" needs
// a user_id and "join_province" a province_id. Any other context opens the page again.
void useProvinceJoinHelper(const Use& use) {
    if (!ProvinceTeleportHelper::isJoinFeatureAvailable())
        stopWithNotice(use, "err_feature_not_enabled");
    else if (use.param("context") == "join_user")
        send(use.request("province_join", "join_user", use.params({"user_id"})));
    else if (use.param("context") == "join_province")
        send(use.request("province_join", "join_province", use.params({"province_id"})));
    else
        handOver(use, "invite_realm.rml", {{"context", "join"}});
}

constexpr UseTables::Entry kPrimaryFlows[] = {
    {FavorItem::kTypeAllianceLeaderTeleport, requestUseAllianceLeaderTeleport},
};

// The four random teleports share one handler, because nothing in it depends on which of them is
// used.
constexpr UseTables::Entry kRequestHelpers[] = {
    {FavorItem::kTypeRandomTeleport, useRandomTeleportTypeHelper},
    {FavorItem::kTypeOutsideRandomTeleport, useRandomTeleportTypeHelper},
    {FavorItem::kTypeAncientRandomTeleport, useRandomTeleportTypeHelper},
    {FavorItem::kTypeAncientRandomHomeTeleport, useRandomTeleportTypeHelper},
    {FavorItem::kTypeAncientKingdomBind, useAncientKingdomBind},
};

constexpr UseTables::Entry kFinalHelpers[] = {
    {FavorItem::kTypeProvinceInvite, useProvinceInviteHelper},
    {FavorItem::kTypeProvinceJoin, useProvinceJoinHelper},
};

} // namespace

void Register() {
    UseTables::Add(UseTables::Table::PrimaryFlow, kPrimaryFlows);
    UseTables::Add(UseTables::Table::RequestHelper, kRequestHelpers);
    UseTables::Add(UseTables::Table::FinalHelper, kFinalHelpers);
}

} // namespace veldrane::TeleportItemUses
