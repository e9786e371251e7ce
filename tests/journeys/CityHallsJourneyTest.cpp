#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "platform/app/ServerTime.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace veldrane {
namespace {

/// A hall of the city that stands on a plot of its own once the kingdom opens the plot's gate.
struct Hall {
    int slot;
    const char* gate;
    /// The page or popup that a tap on the standing hall opens.
    const char* opens;
    /// What that page or popup says, in the element named.
    const char* element;
    const char* text;
};

const std::vector<Hall> kHalls = {
    // The furnace is not open to a player without its unlock, and says so instead of opening its page.
    {80, "ItemFusionFeature", "unlock_popup.rml", "title", "Fusion furnace"},
    {81, "MythicForgeFeature", "build_mythic_forge_upgrade.rml", "description",
     "Forges gear of legend from what the realm's wonders yield."},
    {82, "TroopPromotionFeature", "v_build_troop_promo_hall_upgrade.rml", "description",
     "Raises seasoned troops to a higher rank."},
    {83, "ConvertLabItemConvertFeature", "build_convert_lab_upgrade.rml", "description",
     "Turns items you do not need into ones you do."},
    {84, "ArtificersShop", "v_build_vanity_upgrade.rml", "description",
     "Crafts the ornaments that change how your city looks."},
    {85, "GearEnchantment", "v_build_arcanaeum_upgrade.rml", "description",
     "Studies the enchantments that gear can carry."},
    {86, "TroopCommanderV2Feature", "v_build_commanders_hall_upgrade.rml", "description",
     "Schools the commanders who lead your troops."},
    {87, "RunecastHallFeature", "v_build_runecast_hall_upgrade.rml", "description",
     "Casts the runes that strengthen your troops."},
    {88, "BarracksConvertHallFeature", "v_build_barracks_convert_hall_upgrade.rml", "description",
     "Retrains troops of one kind into another."},
    // The two beast halls open the beast page, each for the beasts of its own kind, of which the sample has none.
    {89, "MountStablesFeature", "v_beast_main.rml", "description",
     "Stables the mounts that carry your heroes to battle."},
    {90, "TalvekConclaveFeature", "v_beast_main.rml", "description",
     "Where the talveks gather; they guard your city but never march."},
};

/// Until the kingdom opens their gates the halls' plots are only coming; then the halls stand on them, and a tap on
/// each opens its own page, or the notice of a hall that the player has yet to unlock.
TEST(CityHallsJourney, EachHallStandsOnceItsGateOpensAndATapOpensItsPage) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto standsAt = [](int slot) {
        const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(slot);
        return building && building->building_id() != 0 && building->getLevel() == 1;
    };
    for (const Hall& hall : kHalls)
        EXPECT_FALSE(standsAt(hall.slot)) << "no hall stands before its gate opens: " << hall.gate;

    // The day's login gift comes up over the city once it idles; a tap that it caught is made again once the player
    // has closed it.
    constexpr const char* kLoginGift = "v_ulv_daily_login_popup.rml";
    const auto opens = [&](int slot, const std::string& document) {
        for (int tries = 0; tries < 3; ++tries) {
            Popup::CloseAll();
            closeAllNavDocuments();
            client.advance(0.4);
            CityScene::GetInstance()->moveToTarget(slot, 0);
            client.advance(0.3);
            tapSlot(client, slot);
            if (client.advanceUntil([&] { return screen.isOpen(document); }, 3))
                return true;
            if (screen.isOpen(kLoginGift))
                screen.tap("close_button");
        }
        return false;
    };

    // Until then the furnace's plot says only that something is coming.
    ASSERT_TRUE(opens(kHalls.front().slot, "msg_popup.rml")) << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Coming soon");
    EXPECT_EQ(screen.text("description"), "This place is not open yet.");
    screen.tap("button_0");
    client.advance(0.4);
    EXPECT_FALSE(screen.isOpen("msg_popup.rml"));

    Value gates = Value::map();
    for (const Hall& hall : kHalls)
        gates.set(hall.gate, serverTime() - 1);
    journey.sandbox.setRecords(User::current()->id(), {{"GameFeatureCohort", {{"Global", gates}}}});
    ASSERT_TRUE(client.runUntil([&] {
        return std::ranges::all_of(kHalls, [&](const Hall& hall) { return standsAt(hall.slot); });
    })) << "the client asks for each hall once its gate opens";
    ASSERT_TRUE(client.settle());

    for (const Hall& hall : kHalls) {
        SCOPED_TRACE(hall.gate);
        ASSERT_TRUE(opens(hall.slot, hall.opens)) << testing::PrintToString(screen.documents());
        ASSERT_TRUE(client.settle());
        EXPECT_EQ(screen.text(hall.element), hall.text);
    }
    client.frames(3);
    screen.shoot("city_hall_page");
}

} // namespace
} // namespace veldrane
