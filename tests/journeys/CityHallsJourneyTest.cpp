#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/cityscene/CityScene.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/store/EmpireInAppSale.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Alert.h"
#include "platform/gfx/TextureCache.h"
#include "support/CityTaps.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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
     "Crafts the portraits and frames that adorn your profile."},
    {85, "GearEnchantment", "v_build_arcanaeum_upgrade.rml", "description",
     "Studies the enchantments that gear can carry."},
    {86, "TroopCommanderV2Feature", "v_build_commanders_hall_upgrade.rml", "description",
     "Schools the commanders who lead your troops."},
    {87, "RunecastHallFeature", "v_build_runecast_hall_upgrade.rml", "description",
     "Casts the runes that strengthen your troops."},
    {88, "BarracksConvertHallFeature", "v_build_barracks_convert_hall_upgrade.rml", "description",
     "Retrains troops of one kind into another."},
    // The two beast halls open the beast page, each for the beasts of its own kind.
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
    // Each hall is drawn in a picture of its own.
    CityScene::GetInstance()->moveToTarget(kHalls[4].slot, 0);
    client.advance(0.5);
    screen.shoot("city_halls_standing");

    for (const Hall& hall : kHalls) {
        SCOPED_TRACE(hall.gate);
        ASSERT_TRUE(opens(hall.slot, hall.opens)) << testing::PrintToString(screen.documents());
        ASSERT_TRUE(client.settle());
        EXPECT_EQ(screen.text(hall.element), hall.text);
    }
    client.frames(3);
    screen.shoot("city_hall_page");
}

/// Taps the standing hall on its plot until its page or popup opens. The day's login gift comes up over the city once
/// it idles; a tap that it caught is made again once the player has closed it.
bool openHallPage(Journey& journey, int slot, const std::string& document) {
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    for (int tries = 0; tries < 3; ++tries) {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
        CityScene::GetInstance()->moveToTarget(slot, 0);
        client.advance(0.3);
        tapSlot(client, slot);
        if (client.advanceUntil([&] { return screen.isOpen(document); }, 3))
            return client.settle();
        if (screen.isOpen("v_ulv_daily_login_popup.rml"))
            screen.tap("close_button");
    }
    return false;
}

/// Opens the kingdom's gates of these halls and waits until each stands on its plot.
bool openGates(Journey& journey, const std::vector<std::pair<const char*, int>>& gatesAndSlots) {
    Value gates = Value::map();
    for (const auto& [gate, slot] : gatesAndSlots)
        gates.set(gate, serverTime() - 1);
    journey.sandbox.setRecords(User::current()->id(), {{"GameFeatureCohort", {{"Global", gates}}}});
    return journey.client.runUntil([&] {
        return std::ranges::all_of(gatesAndSlots, [](const auto& hall) {
            const Ref<SyncedBuilding> building = City::current()->getBuildingAtSlot(hall.second);
            return building && building->getLevel() == 1;
        });
    }) && journey.client.settle();
}

/// The stables keep a steed and the conclave a talvek, each listed only in its own hall. Each becomes its hall's
/// active beast once unlocked there; the steed marches with the troops, the talvek guards the city and never leaves.
TEST(CityHallsJourney, TheStablesAndTheConclaveEachKeepABeastOfTheirOwnKind) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kStables = 89;
    constexpr int kConclave = 90;
    constexpr int kSteed = 3;
    constexpr int kTalvek = 4;
    ASSERT_TRUE(openGates(journey, {{"MountStablesFeature", kStables}, {"TalvekConclaveFeature", kConclave}}));

    const auto openHall = [&](int slot) { return openHallPage(journey, slot, "v_beast_main.rml"); };
    const auto unlockHere = [&](int beastId) {
        ASSERT_TRUE(screen.isVisible("unlock_btn"));
        screen.tap("unlock_btn");
        ASSERT_TRUE(client.runUntil([&] {
            const Ref<SyncedBeastUnit> beast = SyncedBeastUnit::GetByBeastId(beastId);
            return beast && beast->isActive();
        })) << "the kingdom unlocks it, the first of its hall, as the hall's active beast";
        ASSERT_TRUE(client.settle());
        EXPECT_EQ(screen.text("beast_state"), "Level 1, active");
    };

    ASSERT_TRUE(openHall(kStables)) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isVisible("beast_steed"));
    EXPECT_FALSE(screen.find("beast_drake")) << "the den's beasts stay in the den";
    EXPECT_FALSE(screen.find("beast_talvek"));
    EXPECT_EQ(screen.text("beast_name"), "Steed");
    EXPECT_EQ(screen.text("beast_march"), "Carries a hero on marches beside the troops.");
    EXPECT_EQ(screen.text("beast_cost"), "Unlocking costs 400 Food, 200 Wood.");
    unlockHere(kSteed);
    screen.shoot("city_hall_stables");

    ASSERT_TRUE(openHall(kConclave)) << testing::PrintToString(screen.documents());
    EXPECT_TRUE(screen.isVisible("beast_talvek"));
    EXPECT_FALSE(screen.find("beast_steed"));
    EXPECT_EQ(screen.text("beast_name"), "Talvek");
    EXPECT_EQ(screen.text("beast_march"), "Guards the city and never marches.");
    EXPECT_EQ(screen.text("beast_state"), "Not yet unlocked");
    unlockHere(kTalvek);
    screen.shoot("city_hall_conclave");
    EXPECT_TRUE(SyncedBeastUnit::GetByBeastId(kSteed)->isActive()) << "each hall keeps its own active beast";
}

/// The furnace says how it is opened: with a key from the gold store. The player buys the builder's bundle that holds
/// the key, uses the key from the bag, and the kingdom's unlock then lets the furnace open its own page.
TEST(CityHallsJourney, TheFusionFurnaceOpensOnceTheKeyFromTheGoldStoreIsUsed) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kFurnace = 80;
    const FavorItem& key = *FavorItem::GetByUID("pi_fusion_key_30d");
    ASSERT_TRUE(openGates(journey, {{"ItemFusionFeature", kFurnace}}));

    ASSERT_TRUE(openHallPage(journey, kFurnace, "unlock_popup.rml")) << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "Fusion furnace");
    EXPECT_EQ(screen.text("bottom_desc"), "Look for its key in the gold store.");
    EXPECT_TRUE(gfx::TextureCache::GetInstance().exists(screen.find("banner")->GetAttribute("src")))
        << "the furnace's banner is drawn as the placeholder";
    client.frames(3);
    screen.shoot("city_hall_fusion_locked");
    screen.tap("ok");
    ASSERT_TRUE(client.advanceUntil([&] { return !screen.isOpen("unlock_popup.rml"); }, 3));

    const auto press = [&](std::string_view id) {
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible(id); })) << id;
        screen.tap(id);
        client.advance(0.5);
    };
    // The list makes cells only for the rows in view: the player scrolls down to the key.
    const auto scrollTo = [&](const std::string& id) {
        for (int drag = 0; drag < 20 && !screen.isVisible(id); ++drag) {
            screen.drag("store_table", {0, -300.0f});
            client.advance(0.5);
        }
        press(id);
    };
    // The builder's bundle of the gold store carries the key.
    static constexpr std::int64_t kBundle = 9002;
    ASSERT_TRUE(client.runUntil([] { return bool(EmpireInAppSale::Get(kBundle)); }));
    press("favor_bar");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml") && screen.find("tab_1"); }));
    client.advance(1);
    // The store makes cells only for the sales near its view: each look that finds nothing moves the list a little
    // further down, and from its foot back to its head.
    const auto buy = [&] {
        const Ref<rml::Element> cell = screen.find("sale_" + std::to_string(kBundle));
        if (cell && cell->IsElementReallyVisible())
            for (const Ref<rml::Element>& frame : cell->GetElementsByTagName("iframe"))
                if (const Ref<rml::Document> document = frame->GetContentDocument())
                    if (Ref<rml::Element> button = document->GetElementById("buy_button"))
                        return button;
        if (const Ref<rml::Element> list = screen.find("sales_table"); list && list->IsElementReallyVisible()) {
            const bool atFoot = list->GetScrollTop() + list->GetClientHeight() >= list->GetScrollHeight() - 1;
            screen.drag("sales_table", {0, atFoot ? 3000.0f : -200.0f});
            client.advance(0.3);
        }
        return Ref<rml::Element>();
    };
    // It stands under a sub-tab of one of the store's tabs.
    const auto seekIn = [&](const std::string& tab) {
        if (screen.isVisible(tab)) {
            screen.tap(tab);
            client.advance(0.5);
        }
        return client.runUntil([&] { return bool(buy()); }, 10);
    };
    [&] {
        for (const EmpireInAppSale::Tab& tab : EmpireInAppSale::GetTabs()) {
            if (seekIn("tab_" + std::to_string(tab.tab_id)))
                return;
            for (int subtab = 1; subtab <= 8; ++subtab)
                if (screen.find("subtab_" + std::to_string(subtab)) && seekIn("subtab_" + std::to_string(subtab)))
                    return;
        }
    }();
    ASSERT_TRUE(buy()) << "the bundle is on a tab of the store";
    screen.tap(buy());
    ASSERT_TRUE(client.runUntil([] { return bool(gfx::Alert::Top()); }));
    gfx::Alert::Top()->dismiss(gfx::AlertResult::Confirm);
    ASSERT_TRUE(client.runUntil([&] { return key.getCount() == 1; })) << "the bundle brings the key";
    // Back leaves the store, and whatever the purchase brought up over it.
    for (int i = 0; i < 6 && screen.isOpen("gold_store_page.rml"); ++i) {
        Popup::CloseAll();
        screen.pressBack();
        client.advance(0.5);
    }
    ASSERT_FALSE(screen.isOpen("gold_store_page.rml"));

    press("nav_items");
    press("my_items_tab");
    press("misc_tab");
    scrollTo("use_btn_" + key.uid());
    ASSERT_TRUE(client.runUntil([&] { return key.getCount() == 0; })) << "the key is used";
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("unlock_fusion") > 0; }))
        << "the kingdom counts the key's unlock";
    EXPECT_TRUE(Buff::HasActiveBuff("buff_fusion_unlock"));

    ASSERT_TRUE(openHallPage(journey, kFurnace, "build_fusion_upgrade.rml"))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("description"),
              "Fuses items of one kind into a stronger one, once the furnace has been unlocked.");
    EXPECT_FALSE(screen.isOpen("unlock_popup.rml"));
    client.frames(3);
    screen.shoot("city_hall_fusion_furnace");
}

/// The convert lab's store turns items that the player can spare into others: five short speed-ups into a longer one,
/// and three food packs into an ore pack. The kingdom takes the one and gives the other; the lab's offer then waits
/// until the player holds enough again.
TEST(CityHallsJourney, TheConvertLabTurnsItemsThePlayerCanSpareIntoOthers) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kLab = 83;
    const auto count = [](std::string_view uid) { return FavorItem::GetByUID(uid)->getCount(); };
    ASSERT_TRUE(openGates(journey, {{"ConvertLabItemConvertFeature", kLab}}));
    const double shortWaits = count("pi_speedup_1m");
    const double longerWaits = count("pi_speedup_5m");
    ASSERT_GE(shortWaits, 5) << "a new player holds short speed-ups";

    ASSERT_TRUE(openHallPage(journey, kLab, "build_convert_lab_upgrade.rml"))
        << testing::PrintToString(screen.documents());
    // The store opens on a category with an offer that the player can take; the player picks the speed-ups.
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_tab_lab_speedups"); }));
    screen.tap("convert_tab_lab_speedups");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_btn_lab_quick_waits"); }));
    EXPECT_TRUE(screen.hasClass("convert_tab_lab_speedups", "selected"));
    EXPECT_TRUE(screen.isVisible("convert_tab_lab_packs"));
    EXPECT_FALSE(screen.find("convert_tab_oracle_boosts")) << "the oracle's offers stay at the oracle";
    EXPECT_EQ(screen.text("convert_name_lab_quick_waits"), FavorItem::GetByUID("pi_speedup_5m")->localizedName());
    EXPECT_EQ(screen.text("convert_progress_lab_quick_waits"), "2 of 2 met");
    EXPECT_FALSE(screen.isVisible("no_ingredients"));
    client.frames(3);
    screen.shoot("city_hall_convert_lab");

    screen.tap("convert_btn_lab_quick_waits");
    ASSERT_TRUE(client.runUntil([&] { return count("pi_speedup_1m") == shortWaits - 5; })) << "the lab takes five";
    ASSERT_TRUE(client.runUntil([&] { return count("pi_speedup_5m") == longerWaits + 1; })) << "and gives one";
    bool toasted = false;
    for (const Toast& toast : Toasts::getToasts())
        toasted = toasted || toast.unlocalized_title == "convert_lab_success";
    EXPECT_TRUE(toasted);

    const double food = count("pi_food_1k");
    const double ore = count("pi_ore_1k");
    ASSERT_GE(food, 3);
    screen.tap("convert_tab_lab_packs");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_btn_lab_ore_from_food"); }));
    EXPECT_FALSE(screen.isVisible("convert_btn_lab_quick_waits"));
    screen.tap("convert_btn_lab_ore_from_food");
    ASSERT_TRUE(client.runUntil([&] { return count("pi_food_1k") == food - 3 && count("pi_ore_1k") == ore + 1; }));
    if (food - 3 < 3) {
        ASSERT_TRUE(client.runUntil([&] { return screen.hasClass("convert_btn_lab_ore_from_food", "disabled"); }))
            << "too few food packs for another";
    }
}

/// The artificers' shop makes a portrait and a frame for the player's profile: the kingdom takes the resources and
/// unlocks each among the profile's own.
TEST(CityHallsJourney, TheArtificersShopMakesAPortraitAndAFrameForTheProfile) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kShop = 84;
    const std::int64_t user = User::current()->id();
    const auto unlocked = [&](const char* kind, const char* id) {
        return journey.sandbox.savedPlayer(user)["notes"]["unlocked_objects"][kind][id].truthy();
    };
    ASSERT_TRUE(openGates(journey, {{"ArtificersShop", kShop}}));
    ASSERT_FALSE(unlocked("avatar", "4"));

    ASSERT_TRUE(openHallPage(journey, kShop, "v_build_vanity_upgrade.rml"))
        << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_tab_artificer_portraits"); }));
    EXPECT_TRUE(screen.isVisible("convert_tab_artificer_frames"));
    screen.tap("convert_tab_artificer_portraits");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_btn_artificer_regent_portrait"); }));
    EXPECT_EQ(screen.text("convert_name_artificer_regent_portrait"), "The Regent's Portrait");
    EXPECT_FALSE(screen.hasClass("convert_btn_artificer_regent_portrait", "disabled"));
    client.frames(3);
    screen.shoot("city_hall_artificers_shop");

    const double stone = City::current()->getResourceByUID("cur_stone");
    screen.tap("convert_btn_artificer_regent_portrait");
    ASSERT_TRUE(client.runUntil([&] { return unlocked("avatar", "4"); })) << "the portrait is the player's";
    EXPECT_TRUE(client.runUntil([&] { return City::current()->getResourceByUID("cur_stone") <= stone - 500 + 1; }))
        << "and its stone is paid";

    screen.tap("convert_tab_artificer_frames");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("convert_btn_artificer_flame_frame"); }));
    EXPECT_EQ(screen.text("convert_name_artificer_flame_frame"), "Flame Frame");
    screen.tap("convert_btn_artificer_flame_frame");
    ASSERT_TRUE(client.runUntil([&] { return unlocked("adornment", "2"); })) << "so is the frame";
}

} // namespace
} // namespace veldrane
