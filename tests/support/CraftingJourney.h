/*
 * Prepares a player for crafting tests and reads back what the client then knows. The fixture
 * starts a journey, waits for the game and remembers the player's id; its give methods write
 * records for that id into the sandbox, and the static readers look at the client's own copies.
 * The two sides meet only after frames have run, so a test must wait between giving and reading
 * unless the helper does so itself. The free functions read the city's lab art and the item
 * counts.
 */
#pragma once

#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/city/buffs/CityActivePotion.h"
#include "game/city/buffs/CityBuff.h"
#include "game/city/empire/SyncedUserVip.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/cityscene/buildings/views/CompositeBuildingView.h"
#include "game/crafting/Craft.h"
#include "game/crafting/CraftDefinitions.h"
#include "game/crafting/CraftItemQuality.h"
#include "game/crafting/CraftSet.h"
#include "game/crafting/CraftVial.h"
#include "game/crafting/EmpireCraftItem.h"
#include "game/crafting/EmpireCraftResource.h"
#include "game/crafting/GearBuff.h"
#include "game/crafting/SetGearLevelManager.h"
#include "game/crafting/SyncedCrafting.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/store/GoldStoreScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "platform/gfx/Window.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/Records.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>

namespace veldrane {

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
inline void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// Where the hall that these journeys give the player stands.
inline constexpr int kHallSlot = 12;
/// The plot of the city's alchemy lab.
inline constexpr int kAlchemyLabSlot = 93;

/// The art of the alchemy lab in the city, once the city draws the lab on its plot.
inline Ref<scenegraph::CompositeSprite> labArt() {
    const Ref<CityScene> city = CityScene::GetInstance();
    const Ref<RenderBuilding> lab = city ? city->getRenderSlotById(kAlchemyLabSlot) : nullptr;
    // The resource name is checked because the plot may be drawn with other art, whose states
    // would say nothing about the lab. Until it matches, the result is null, so callers can poll.
    const Ref<CompositeBuildingView> view =
        lab && lab->getResource() == "bld_alchemy_lab.xml" ? lab->getView().as<CompositeBuildingView>() : nullptr;
    return view ? view->getComposite() : nullptr;
}

// False while the lab isn't drawn, so a false answer alone doesn't prove that the state is off.
inline bool labShows(std::string_view state) {
    const Ref<scenegraph::CompositeSprite> art = labArt();
    return art && art->isStateOn(state);
}

inline double coins() {
    return Currency::GetByUID("cur_coin")->getCount();
}

inline double owned(std::string_view uid) {
    return FavorItem::GetByUID(uid)->getCount();
}

// Returns its argument unchanged. Its use is to turn a braced list into one Value at the call, so
// that the list nested in another keeps its meaning as a record.
inline Value record(const Value& fields) {
    return fields;
}

class CraftingJourney : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test's body, so tests may rely on
        // a running game and a valid user id.
        ASSERT_TRUE(journey.reachGame());
        user = static_cast<std::int64_t>(User::current()->id());
    }

    /// Gives the player records of one class, as the server would have made them.
    void give(std::string_view classKey, const Value& records) {
        journey.sandbox.setRecords(user, {{classKey, records}});
    }

    /// A finished piece of a storm recipe in that slot.
    void giveItem(int slot, int recipe, int quality) {
        // The slot number as text is the record's key, the same one that item looks up: a piece
        // given to slot 3 is read back with item(3). This doesn't wait for the client to receive
        // it.
        give("craftitem", {{std::to_string(slot), record(craftedPiece(slot, recipe, quality))}});
    }

    static Ref<EmpireCraftItem> item(int slot) { return EmpireCraftItem::Get(std::to_string(slot)); }

    static double stock(int id) {
        // A resource without a record counts as 0, so a wait for a count can begin before the
        // first record arrives.
        const Ref<EmpireCraftResource> held = EmpireCraftResource::Get(id);
        return held ? held->item_count() : 0;
    }

    /// Owned craftables by definition id, as the server keeps them.
    void giveStock(std::initializer_list<std::pair<int, int>> counts) {
        // The list {{7, 5}, {8, 2}} becomes the records "7" with a count of 5 and "8" with a count
        // of 2, and the wait below ends once stock(8) is 2.
        Value records = Value::map();
        for (const auto& [id, count] : counts)
            records.set(std::to_string(id), record({{"item_id", id}, {"item_count", count}}));
        give("EmpireCraftResource", records);
        // The list must not be empty, since its last pair is read here. All the records go out in
        // one call, so the last one stands for the whole set.
        const int last = std::prev(counts.end())->first;
        const int lastCount = std::prev(counts.end())->second;
        ASSERT_TRUE(journey.client.runUntil([&] { return stock(last) == lastCount; }));
    }

    Journey journey;
    // Stays 0 until SetUp has reached the game, so nothing can be given before that.
    std::int64_t user = 0;
};

} // namespace veldrane
