#include "game/alliance/screens/AllianceScreens.h"

#include "framework/engine/Localizator.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/TerritoryBuilding.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/world/TileLocation.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"

#include <fmt/core.h>
#include <map>

namespace veldrane::AllianceScreens {

namespace {

/// Where the province has no alliance territory, no rank builds there.
bool mayBuild() {
    const std::optional<int> rank = AllianceController::GetInstance().memberRank();
    return AllianceRank::isPermissionEnabled(AllianceRank::ALLIANCERANK_TERRITORY_BUILD) && rank &&
           *rank >= AllianceRank::getRequiredRank(AllianceRank::ALLIANCERANK_TERRITORY_BUILD);
}

/// Whether the alliance's research still allows one more building of the category.
bool hasRoom(const TerritoryBuildingUtils::CategoryInfo& info) {
    return info.placeable > 0 && info.count < info.limit;
}

/// Where a member places one of the alliance's buildings on a free tile: each kind, what its category still allows,
/// and whether the tile suits it. A tap on a kind shows on the map the land that it would claim from the tile.
class TerritoryBuildPopup final : public DocumentController {
    void onLoad() override {
        _tile = {param("province_id"_k).integer(), param("chunk_id"_k).integer(), param("tile_id"_k).integer()};
        setText("coordinates", param("coordinates"_k).text());
        onClick("close", [this] { close(); });
        on({}, Popup::kBackEvent, [this] { close(); });
        listenTo<AllianceTerritoryBuilding>([this] { refresh(); });
        refresh();
    }

    void onUnload() override {
        if (!_shown.empty())
            TerritoryManager::GetInstance().removeHighlight();
    }

    std::string tileKey() const { return fmt::format("{}.{}.{}", _tile.province_id, _tile.chunk_id, _tile.tile_id); }

    void refresh() {
        removeChildren("kinds");
        std::map<std::string, TerritoryBuildingUtils::CategoryInfo, std::less<>> categories;
        const bool permitted = mayBuild();
        for (const TerritoryBuilding* kind : TerritoryBuilding::GetAll()) {
            auto found = categories.find(kind->category());
            if (found == categories.end())
                found = categories.emplace(kind->category(), TerritoryBuildingUtils::GetCategoryInfo(kind->category()))
                            .first;
            const TerritoryBuildingUtils::CategoryInfo& info = found->second;
            // A building that draws its power from the territory must stand within it.
            const bool inReach = kind->self_powered() || inOwnLand();
            const Subtree row = append(
                "kinds", markup("<div id='kind_{}' class='row'><img id='icon' class='icon'/><div class='grow'>"
                                "<div id='name' class='bold'/><div id='detail' class='small muted'/>"
                                "<div id='note' class='small'/><div id='reach' class='small muted'/></div>"
                                "<div id='build' class='button compact primary'>territory_build_button</div></div>",
                                kind->uid()));
            row.setImage("icon", kind->getImage(1));
            row.setText("name", localize(kind->text("display_name"_k)));
            row.setText("detail", kind->getDescription(1));
            std::string note;
            if (!permitted)
                note = localize("territory_build_rank");
            else if (!hasRoom(info))
                note = localize("territory_build_no_allowance");
            else if (!inReach)
                note = localize("territory_error_outside_territory");
            else
                note = localize("territory_build_allowance",
                                {{"count", static_cast<int>(info.count)}, {"limit", static_cast<int>(info.limit)}});
            row.setText("note", note);
            const bool open = permitted && hasRoom(info) && inReach;
            row.setEnabled("build", open);
            if (open)
                row.onClick("build", [this, uid = kind->uid()] { build(uid); });
            row.onClick("icon", [this, uid = kind->uid()] { showReach(uid); });
            row.onClick("name", [this, uid = kind->uid()] { showReach(uid); });
            row.setClass({}, "selected", kind->uid() == _shown);
            row.setVisible("reach", kind->uid() == _shown);
            if (kind->uid() == _shown)
                row.setText("reach", reachText());
        }
    }

    /// Whether the tile lies in the alliance's land. The reach shown on the map counts as the alliance's while it is
    /// shown, but covers free land only.
    bool inOwnLand() const {
        const TerritoryManager& territory = TerritoryManager::GetInstance();
        return territory.isOwner(_tile.province_id, _tile.chunk_id, _tile.tile_id) &&
               !territory.getHighlight().contains(
                   TerritoryManager::GetCacheKeyFromTileKey(_tile.province_id, _tile.chunk_id, _tile.tile_id));
    }

    /// How much free land the kind shown on the map would claim; none where it would claim nothing new, or where it
    /// would touch no land of the alliance that it needs to draw its power from.
    static std::string reachText() {
        const TerritoryManager& territory = TerritoryManager::GetInstance();
        const auto claimed = static_cast<int>(territory.getHighlight().size());
        if (!territory.isHighlightingValid())
            return localize("territory_build_reach_none");
        return localize("territory_build_reach", {{"count", claimed}});
    }

    void showReach(const std::string& uid) {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(_tile.province_id, _tile.chunk_id, _tile.tile_id) : nullptr;
        if (!tile)
            return;
        TerritoryManager::GetInstance().addHighlight(*tile, uid);
        _shown = uid;
        refresh();
    }

    void build(const std::string& uid) {
        AllianceTerritoryController::BuildRequest(tileKey(), uid, this).next(guard([this](const Value&) { close(); }));
    }

    TileLocation _tile;
    /// The kind whose reach the map shows, if any.
    std::string _shown;
};

} // namespace

bool CanPlaceTerritory() {
    if (!AllianceController::GetInstance().hasAlliance() || !mayBuild())
        return false;
    for (const TerritoryBuilding* kind : TerritoryBuilding::GetAll())
        if (hasRoom(TerritoryBuildingUtils::GetCategoryInfo(kind->category())))
            return true;
    return false;
}

void OpenTerritoryBuild(const TileLocation& tile, const std::string& coordinates) {
    Popup::LoadModal(kTerritoryBuildPopup, {{"province_id", tile.province_id},
                                            {"chunk_id", tile.chunk_id},
                                            {"tile_id", tile.tile_id},
                                            {"coordinates", coordinates}});
}

void RegisterTerritoryPages() {
    Documents::Register<TerritoryBuildPopup>(kTerritoryBuildPopup);
}

} // namespace veldrane::AllianceScreens
