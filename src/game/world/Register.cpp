/*
 * Sets up the world feature in one straight run of registrations: data record classes, the hooks
 * and HUD toggle that connect shared systems to the world map, and the scenes, documents and
 * screens. Register runs without conditions and hands back no result, so a record, page or scene
 * added to this feature needs its own line here or inside one of the nested Register calls. Apart
 * from the small hook class for radial menus, the file holds no logic of its own and leaves the
 * work to the types it names.
 */
#include "game/world/Register.h"

#include "framework/data/KeyValueSheetModel.h"
#include "framework/render/RenderHooks.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/Documents.h"
#include "game/alliance/war/LocatePveAlliancePrivateTile.h"
#include "game/events/EmpireTeamType.h"
#include "game/hud/HudPieces.h"
#include "game/world/Watchtower.h"
#include "game/world/WorldScene.h"
#include "game/world/bookmarks/Bookmark.h"
#include "game/world/bookmarks/BookmarkScreens.h"
#include "game/world/icons/MapIconModels.h"
#include "game/world/model/MapController.h"
#include "game/world/model/UserAttackDataLimit.h"
#include "game/world/model/UserPrivateTile.h"
#include "game/world/model/WorldMapObjects.h"
#include "game/world/placement/MapObjectPlacementData.h"
#include "game/world/placement/MapPlacementConstants.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/provinces/RealmAdvancement.h"
#include "game/world/provinces/pantheon/CityPantheonToggle.h"
#include "game/world/provinces/pantheon/PantheonPage.h"
#include "game/world/provinces/realm/ProvinceDocuments.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "game/world/provinces/ruins/RuinData.h"
#include "game/world/provinces/ruins/RuinScreens.h"
#include "game/world/provinces/teleport/FuelTeleport.h"
#include "game/world/provinces/teleport/InviteRealmPage.h"
#include "game/world/provinces/teleport/TeleportItemUses.h"
#include "game/world/scene/RandomWorldEffect.h"
#include "game/world/scene/WorldBar.h"
#include "game/world/scene/WorldSceneHud.h"
#include "game/world/screens/WorldScreens.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "game/world/tiles/GatherType.h"
#include "game/world/tiles/ResourceGatherData.h"
#include "game/world/tiles/ResourceTileData.h"
#include "game/world/tiles/TileExpansion.h"
#include "game/world/tiles/Vanity.h"
#include "game/world/tiles/overlays/WarEmoji.h"
#include "game/world/tiles/resources/ResourceTilePopupScreen.h"

namespace veldrane::WorldFeature {

namespace {

/// Radial menus hang on the world map, and follow its zoom.
class WorldRadialMenuHooks final : public RadialMenuHooks {
    // Asks for the scene on each call instead of keeping it, so the hook holds no reference to a
    // world scene between calls. With no scene instance the answer is kPlainZoomLevel, which gives
    // callers a usable zoom outside the map.
    double getZoomLevel() const override {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        return world ? world->getZoomLevel() : kPlainZoomLevel;
    }
};

} // namespace

void Register() {
    TeleportItemUses::Register();
    // Binds the RadialMenuHooks interface to the class above, so code that knows only the
    // interface gets the world map's zoom without depending on WorldScene.
    Runtime::install<RadialMenuHooks, WorldRadialMenuHooks>();
    WonderBuff::Subclass();
    Vanity::Subclass();
    VanityCategory::Subclass();
    VanityBaseAttack::Subclass();
    Province::_subclass();
    // Registers the WatchtowerAlert records and starts listening to them; that is why the alert
    // class has no line of its own in this list.
    Watchtower::Register();
    // These two functions switch the `allowed` flag of the watchtower's display. Showing the piece
    // permits the warning, but a document appears only if the current city also has alerts.
    HudPieces::AddToggle(HudPiece::WatchtowerAlert, Watchtower::show, Watchtower::hide);
    ProvinceTitle::_subclass();
    RealmAdvancement::Subclass();
    ProvinceRealmAdvancement::_subclass();
    RuinControlPointData::Subclass();
    RuinTierData::Subclass();
    PantheonCategory::Subclass();
    PantheonCombatCategory::Subclass();
    PantheonToggle::Subclass();
    PantheonToggleTarget::Subclass();
    CityPantheonToggle::_subclass();
    Documents::Register<PantheonPage>(PantheonPage::kDocument);
    Documents::Register<InviteRealmPage>(InviteRealmPage::kDocument);
    FuelTeleport::Subclass();
    // This class is given a sheet name and a namespace as arguments, unlike the record classes
    // around it, which are registered by type alone.
    KeyValueSheetModel::Subclass("FuelTeleportSheetConstants", FuelTeleportSheetConstants::kNamespace);
    CityFuelTeleport::_subclass();
    Bookmark::_subclass();
    LocatePveAlliancePrivateTile::_subclass();
    CityFog::_subclass();
    UserPrivateTile::_subclass();
    UserAttackDataLimit::Subclass();
    WorldMapObjects::Subclass();
    WorldMapCombatObjects::Subclass();
    MapObjectPlacementData::Subclass();
    MapPlacementConstants::Subclass();
    RadarIntel::Subclass();
    TileObjectTypeLODDef::Subclass();
    ResourceTileData::Subclass();
    ResourceGatherData::Subclass();
    GatherType::Subclass();
    ResourceTileExpansion::Subclass();
    MonumentTileExpansion::Subclass();
    GarrisonTileExpansion::Subclass();
    EmpireTileExpansion::_subclass();
    EmpireTileExpansionRepairing::_subclass();
    WorldEffectDef::Subclass();
    EmpireTeamType::Subclass();
    WarEmoji::Subclass();
    // Both scenes are registered by type, so the scene manager is told of them here without an
    // instance being passed in.
    SceneManager::RegisterManagedScene<WorldScene>();
    SceneManager::RegisterManagedScene<ProvinceScene>();
    ProvinceDocuments::Register();
    Documents::Register<WorldSceneHud>(WorldSceneHud::kDocument);
    Documents::Register<WorldBar>(WorldBar::kDocument);
    BookmarkScreens::Register();
    WorldScreens::Register();
    ResourceTilePopupScreen::Register();
    RuinScreens::Register();
}

} // namespace veldrane::WorldFeature
