/*
 * Gives tests of the city's buildings short ways to read what the game holds and to work the gift
 * shrine. The first helpers read the current city's data; the others look at what the city scene
 * draws or at the toasts on show. Nothing is cached, so a call after some frames sees the new
 * state. The current city must be there before the data helpers run, and collecting from the
 * shrine also drives the journey's client and screen.
 */
#pragma once

#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/Globals.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/actions/DynamicBuilding.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/BuildingSlot.h"
#include "game/buildings/model/ExtraBuildingSlot.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/popups/BuildingPopups.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/buildings/screens/BuildingUICommon.h"
#include "game/buildings/screens/CityBuildingViewModel.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/RenderGiftBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/quests/gifts/GlobalGiftController.h"
#include "game/quests/gifts/SecretGiftController.h"
#include "game/store/GoldStoreScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/tiles/EmpireTileExpansion.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/Pixels.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace veldrane {

inline constexpr int kGiftShrineSlot = 34;

/// The sandbox's first secret gift is ready this long after the player's start.
inline constexpr double kSecretGiftDelay = 120;

inline Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

inline double wood() {
    return City::current()->getResourceByUID("cur_wood");
}

// The plot must hold a building, since its uid is read at once. Both lookups take place at the
// call, so the context describes the building as it stands then, and one taken before an upgrade
// should not be reused after it.
inline BuildingContext upgradeOf(int slot) {
    return BuildingUtils::GetCityBuildingContext({.uid = at(slot)->uid(), .slot_id = slot, .building = at(slot)},
                                                 BuildingUtils::kUpgrade);
}

/// Whether the art of the building at that plot has that state switched on.
inline bool shows(int slot, std::string_view state) {
    const Ref<RenderBuilding> building = CityScene::GetInstance()->getRenderSlotById(slot);
    // An undrawn plot and a view of another kind both end as null here, so the answer is false for
    // them instead of a crash. The city scene itself must exist.
    const Ref<CompositeBuildingView> view = building ? building->getView().as<CompositeBuildingView>() : nullptr;
    return view && view->getComposite()->isStateOn(state);
}

// Empty while no city scene is up, which lets a test poll this during loading.
inline Ref<RenderGiftBuilding> giftShrine() {
    const Ref<CityScene> scene = CityScene::GetInstance();
    return scene ? scene->getRenderSlotById(kGiftShrineSlot).as<RenderGiftBuilding>() : nullptr;
}

/// Taps the gift shrine, and closes the chest that it opens. Returns what the chest listed.
/// What the chest lists, after its header art, which tells the secret gift from the kingdom's.
inline std::string collectFromTheShrine(Journey& journey) {
    // The click goes to the scene by slot number, so neither the camera nor the shrine's place on
    // the screen matters.
    CityScene::GetInstance()->clickTarget(kGiftShrineSlot);
    // An empty result means that no chest opened in time. A chest that did open gives at least the
    // header part and the colon, so the two cases can't be confused.
    if (!journey.client.runUntil([&] { return journey.screen.isVisible("ok_button"); }))
        return {};
    journey.client.frames(3);
    const Ref<rml::Element> header = journey.screen.find("header_icon_img");
    // With a header source of "a.png" and rewards reading "5 Wood" this gives "a.png: 5 Wood";
    // without the element it gives "no header: 5 Wood". It has to be read before the tap on the
    // button below closes the chest.
    const std::string listed =
        (header ? header->GetAttribute("src") : std::string("no header")) + ": " + journey.screen.text("rewards");
    journey.screen.shoot("gift_shrine_chest");
    journey.screen.tap("ok_button");
    return listed;
}

// Compares the title before translation, so pass the key and not the words on the screen. The
// match is exact, and with no toasts the answer is false.
inline bool toasted(std::string_view title) {
    return std::ranges::any_of(Toasts::getToasts(),
                               [title](const Toast& toast) { return toast.unlocalized_title == title; });
}

} // namespace veldrane
