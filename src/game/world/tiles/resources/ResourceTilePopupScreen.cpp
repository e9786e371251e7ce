/*
 * Shows the popup of one resource tile and keeps it current while it is open. onLoad fills in what
 * stays fixed, ties the buttons to world commands and starts a one-second timer. Each tick fetches
 * the tile's record again through the controller and derives the buttons, the progress bar and the
 * quantity from it. Two flags remember what was seen earlier, since the record alone no longer
 * tells it once a march has gone.
 */
#include "game/world/tiles/resources/ResourceTilePopupScreen.h"

#include "framework/core/format/NumberFormatter.h"
#include "framework/ui/documents/Documents.h"
#include "game/items/currency/Currency.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldPopupCommands.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/resources/ResourceTilesPopupUtil.h"
#include "platform/app/ServerTime.h"

#include <algorithm>
#include <cmath>

namespace veldrane::ResourceTilePopupScreen {

namespace {

/// A resource tile: what it holds, and while a march gathers there, how far it has come and how long it has left.
/// It reads the tile's record again on each refresh, since the world replaces its records as answers come in.
class ResourceTileInfoPopup final : public ResourceTilePopup {
    void onLoad() override {
        // The location must be known first: the title, the record and the commands are all looked
        // up by it.
        _locationId = param("location_id"_k).integer64();
        // The record passed in supplies the resource uid and gather data that refreshRecord
        // carries over.
        tile = WorldMapTileData(param("tile"_k));
        const Ref<WorldScene> scene = WorldScene::GetInstance();
        if (const Ref<WorldMapTile> shown = scene ? scene->getWorldTile(_locationId) : nullptr)
            _title = ResourceTileData::getDisplayName(*shown).value_or("");
        // Ownership is judged on the controller's present record, so this comes before
        // _openedByOccupier is set.
        refreshRecord();
        _openedByOccupier = isOwner();
        // showStatics draws a loot tile with this object's image, so it is looked up before that
        // call.
        object_data = WorldMapObjects::Get(tile.object_id());
        const ResourceTileData* definition = ResourceTileData::GetByUID(tile.text("resource_uid"_k));
        is_war_only_tile = definition && definition->isWarOnlyTile(tile.r_level());
        showStatics(definition);
        ResourceTilesPopupUtil::ShowResourceSelection(*this);
        if (WorldController* controller = controllerOf(); controller && isOwner())
            ResourceTilesPopupUtil::initMyTile(*this, *controller);
        ResourceTilesPopupUtil::initVipLevel(*this, "vip_icon");
        onClick("btn1", [this](rml::Event&) { act(&WorldPopupCommands::onClickedResourceOccupy); });
        onClick("btn2", [this](rml::Event&) { act(&WorldPopupCommands::onClickedResourceRecall); });
        onClick("btn4", [this](rml::Event&) { act(&WorldPopupCommands::onClickedAttack); });
        closeOnClick("close_btn");
        // The first refresh is made by hand, so the popup is filled before the timer's first tick.
        refresh();
        resource_timer = every(1, [this] { refresh(); });
    }

    void onUnload() override { ResourceTilesPopupUtil::customUnload(); }

    ResourceInfo getResourceInfo() const override {
        ResourceInfo info{.maxLoad = tile.number("army_load"_k), .amount = tile.number("r_amount"_k)};
        const double start = tile.number("r_gather_start_time"_k);
        const double duration = tile.number("r_gather_duration"_k);
        // A tile without a running gathering skips this, which also avoids dividing by zero. The
        // clamp holds the share at 1 after the end and at 0 before the start.
        if (start > 0 && duration > 0)
            info.progress = std::clamp((serverTime() - start) / duration, 0.0, 1.0);
        // Whole units only: a load of 5001, started at 1000 for 600 seconds, is at 0.25 when the
        // time is 1150 and counts 1250 as gathered.
        info.gathered = std::floor(info.maxLoad * info.progress);
        return info;
    }

    // Null when there is no scene or it has no controller. It is asked for on each use and not
    // stored, as the scene may go while the popup is open.
    WorldController* controllerOf() const {
        const Ref<WorldScene> scene = WorldScene::GetInstance();
        return scene && scene->controller ? scene->controller.get() : nullptr;
    }

    bool isOwner() const {
        WorldController* controller = controllerOf();
        // The answer follows the record last fetched, so it can change from one refresh to the
        // next.
        return controller && controller->isOwnedByCurrentPlayer(tile);
    }

    void refreshRecord() {
        if (WorldController* controller = controllerOf()) {
            // Both values are read before the assignment replaces the record they come from.
            // Without a controller the old record simply stays.
            const std::string uid = tile.text("resource_uid"_k);
            const Value gather = tile.field("resource_gather_data_uid"_k);
            tile = controller->getTileData(_locationId);
            Value record = tile.values();
            if (record.isTable() && !uid.empty())
                record.set("resource_uid", uid);
            if (record.isTable() && gather.isPresent())
                record.set("resource_gather_data_uid", gather);
        }
    }

    void showStatics(const ResourceTileData* definition) {
        setText("popup_title", _title);
        const std::string uid = tile.text("resource_uid"_k);
        // A loot cache holds pieces of loot, no currency: they are counted as loot and drawn as the cache's own art.
        if (WorldMapTile::IsLootTile(tile)) {
            setText("rss_quantity_title",
                    ResourceTilesPopupUtil::GetQuantityTitle("resource_loot_name", uid, isOwner()));
            setImage("rss_image", object_data ? object_data->image() : std::string());
            return;
        }
        // With no definition the name is empty, and the title and image are chosen by the uid and
        // ownership.
        const std::string name = definition ? definition->getResourceName(tile.r_level()) : std::string();
        setText("rss_quantity_title", ResourceTilesPopupUtil::GetQuantityTitle(name, uid, isOwner()));
        const IDisplayable* currency = Currency::GetByName(name);
        // A name that matches no currency is passed on as it stands.
        setImage("rss_image", ResourceTilesPopupUtil::GetResourceImage(currency ? currency->getInternalName() : name,
                                                                       uid, isOwner()));
    }

    void refresh() {
        refreshRecord();
        const bool gathering = tile.number("r_gather_start_time"_k) > 0 && tile.number("r_gather_duration"_k) > 0;
        // Once gathering was seen the bar stays, even after the record drops its start time.
        setClass("progress_bar_container", "hide", !gathering && !_wasGathering);
        // One of the three buttons shows at a time: btn2 for the player's own tile, btn1 when the
        // record names no user, btn4 when it names another.
        setVisible("btn2", isOwner());
        setVisible("btn1", !isOwner() && !tile.has("user_id"_k));
        // Only another player's march on the tile is there to attack.
        setVisible("btn4", !isOwner() && tile.has("user_id"_k));
        _wasGathering = _wasGathering || gathering;
        // The second flag still counts the occupier as such when the new record has already lost
        // its owner.
        ResourceTilesPopupUtil::updateResourceQuantity(*this, isOwner() || _openedByOccupier);
    }

    void act(void (*command)(WorldMapTile&)) {
        const Ref<WorldScene> scene = WorldScene::GetInstance();
        // The tile is looked up afresh at the click. If the world no longer shows it, no command
        // runs and the popup just closes.
        if (const Ref<WorldMapTile> shown = scene ? scene->getWorldTile(_locationId) : nullptr) {
            // The commands' current tile is set before the command runs.
            WorldPopupCommands::setTile(shown);
            command(*shown);
        }
        close();
    }

    WorldMapLocation::Id _locationId = 0;
    // Read once on opening; it stays empty if the world did not show the tile then.
    std::string _title;
    /// Once a march was seen gathering here, the popup follows it to its end.
    bool _wasGathering = false;
    /// The occupier's popup closes once the tile is emptied, also when the tile's news of the march's return came
    /// first.
    bool _openedByOccupier = false;
};

} // namespace

// The popup class is hidden in the unnamed namespace, so other code reaches it through the
// document registered here.
void Register() {
    Documents::Register<ResourceTileInfoPopup>(kDocument);
}

} // namespace veldrane::ResourceTilePopupScreen
