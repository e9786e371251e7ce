/*
 * Provides the common ground for building tests: a client with a screen, and helpers that sync
 * buildings and items, build contexts and take requests from the scripted server. A test shapes
 * the city through synced records, acts on it, and then takes the resulting request with request
 * or refuse.
 */
#pragma once

#include "framework/scene/SceneManager.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {

/// A plain player with the sample sheets and a stronghold of level 5.
class BuildingFixture : public testing::Test {
protected:
    static constexpr const char* kStronghold = "building_u_stronghold";
    static constexpr const char* kWall = "building_u_wall";
    static constexpr const char* kFarm = "building_c_rural_farm";
    static constexpr const char* kQuarry = "building_c_rural_quarry";
    static constexpr const char* kBarracks = "building_c_urban_barracks";

    BuildingFixture() {
        syncPlainPlayer();
        syncBuilding(1, kStronghold, 5);
    }

    static Ref<SyncedBuilding> at(int slot) { return City::current()->getBuildingAtSlot(slot); }
    static HeroesSourceContext source() { return HeroesSourceContext::CreateLegacyContext(); }
    // Describes work that starts now in server time, so working("upgrade", 60) has 60 seconds left
    // until the clock is advanced.
    static Value working(const char* action, double seconds) {
        return {{"action", action}, {"starts", serverTime()}, {"ends", serverTime() + seconds}};
    }
    // The item has to exist in the FavorItem sheet already, since its id is read from there.
    static void own(std::string_view itemUid, double count) {
        const int id = FavorItem::GetByUID(itemUid)->id();
        syncRecord("EmpireInventory", std::to_string(id), {{"item_id", id}, {"item_count", count}});
    }
    static BuildingContext buildContext(const char* uid, int slot) {
        return BuildingUtils::GetBuildingContext({.uid = uid, .slot_id = slot}, false, BuildingUtils::kBuild);
    }
    // The slot must hold a building, whose uid is read here; buildContext is the counterpart for
    // an empty slot.
    static BuildingContext upgradeContext(int slot) {
        return BuildingUtils::GetBuildingContext({.uid = at(slot)->uid(), .slot_id = slot, .building = at(slot)}, false,
                                                 BuildingUtils::kUpgrade);
    }

    // Runs a frame before looking for the request, so a caller can ask for it straight after the
    // action that causes it.
    ScriptedRequest& request(std::string_view name) {
        client.frame();
        return client.server().next(name);
    }
    // The second frame lets the game handle the failure before the test goes on.
    void refuse(std::string_view name) {
        request(name).fail("building_error_busy");
        client.frame();
    }

    // The client must stay declared ahead of the screen, which is constructed from it; members are
    // initialised in the order of declaration.
    TestClient client{{.game = true}};
    Screen screen{client};
};

} // namespace veldrane
