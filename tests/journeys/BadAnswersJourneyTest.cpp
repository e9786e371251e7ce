#include "framework/engine/ZRGraphics.h"
#include "framework/net/Net.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/cityscene/buildings/RenderBuilding.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "platform/input/Input.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/WaysIn.h"

#include <gmock/gmock.h>

#include <cctype>
#include <random>

namespace veldrane {
namespace {

/// The classes of the city that a round of spoilt answers may leave wrong, and a fetch must put right.
const std::vector<std::string> kCityClasses{"user",     "empire",       "city",
                                            "building", "CityResource", "EmpireInventory",
                                            "citybuff", "citybonus",    "ExtraBuildingSlot"};
constexpr int kRounds = 60;
constexpr int kStepsPerRound = 12;

/// The lines that a spoilt answer may cause, and no others: records or classes that are not tables are skipped, a
/// building whose kind or level the sheets do not know has no art to show, a page of mail without its data fills
/// nothing, a province sync whose answers keep failing gives up until the next try, an event prize that names no
/// item is left out, and a map tile whose object the sheets do not know is drawn bare.
constexpr std::array kSpoiltAnswerLines{"Synced data: skipping an update that is not a map of classes",
                                        "skipping records that are not a map",
                                        "skipping malformed record",
                                        "Attempting to assign empty resource name",
                                        "ERROR in fillMailbox, no mailbox or no data",
                                        "Syncing provinces failed, retrying",
                                        "Error loading province data, giving up for now",
                                        "Missing (feature gated?) favor item with id",
                                        "Object Data doesn't exist for"};

class BadAnswersJourney : public testing::Test {
protected:
    static constexpr int kPlot = 11;

    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        for (const char* line : kSpoiltAnswerLines)
            client.allowLog(line);
        // The idle builders' Start follows a quest, whose guidance is done once the plot's list has shown its mark.
        journey.allowGuidanceOffItsWay();
    }

    static Ref<SyncedBuilding> at(int slot) {
        const Ref<City> city = City::current();
        return city ? city->getBuildingAtSlot(slot) : nullptr;
    }

    /// Lets the answers in flight arrive, then a little more time pass.
    void settle() {
        (void)client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, 5);
        client.advance(0.3);
    }

    void tapIfShown(std::string_view id) {
        if (journey.screen.isVisible(id)) {
            journey.screen.tap(id);
            settle();
        }
    }

    void tapSlot(int slot) {
        const Ref<CityScene> city = CityScene::GetInstance();
        if (!city || !city->getRenderSlotById(slot))
            return;
        const Vector3f position = city->getRenderSlotById(slot)->getPosition();
        input::Input::GetInstance().tap(ZRGraphics::windowToDevice(city->getCamera()->worldToWindow(position)));
        client.frame();
        settle();
    }

    void closePages() {
        Popup::CloseAll();
        closeAllNavDocuments();
        client.advance(0.4);
    }

    void useOwned(std::string_view uid) {
        const FavorItem* item = FavorItem::GetByUID(uid);
        if (item && item->getCount() > 0)
            ItemUse::requestUse(item->id(), false);
        settle();
        tapIfShown("ok");
    }

    void upgrade(int slot) {
        const Ref<SyncedBuilding> building = at(slot);
        if (!building || building->building_id() == 0 || building->isInProgress())
            return;
        const BuildingContext context = BuildingUtils::GetCityBuildingContext(
            {.uid = building->uid(), .slot_id = slot, .building = building}, BuildingUtils::kUpgrade);
        BuildingUtils::Upgrade(context, {}, BuildingUtils::GetDefaultUpgradeCallbacks(context));
        settle();
    }

    /// One thing that a player does: taps, builds, upgrades, uses or buys, or waits.
    void play(std::mt19937& random) {
        constexpr std::array kSlots{1, 2, kPlot, 21, 22, 23, 24};
        switch (std::uniform_int_distribution<int>(0, 10)(random)) {
        case 0:
            tapSlot(kSlots[std::uniform_int_distribution<std::size_t>(0, kSlots.size() - 1)(random)]);
            tapIfShown("upgrade_btn");
            return closePages();
        case 1:
            tapSlot(kPlot);
            client.advance(0.5);
            tapIfShown("building_c_urban_barracks");
            tapIfShown("upgrade_btn");
            if (const Ref<SyncedBuilding> plot = at(kPlot); plot && plot->building_id() == 0)
                BuildingUtils::Build(BuildingUtils::GetCityBuildingContext(
                    {.uid = "building_c_urban_barracks", .slot_id = kPlot}, BuildingUtils::kBuild));
            settle();
            return closePages();
        case 2: return upgrade(std::uniform_int_distribution<int>(0, 1)(random) ? 1 : 21);
        case 3: return useOwned(std::uniform_int_distribution<int>(0, 1)(random) ? "pi_ore_10k" : "pi_food_1k");
        case 4:
            if (const FavorItem* item = FavorItem::GetByUID("pi_speedup_5m"))
                ItemPurchase::purchaseItem(item->id(), {.count = 1});
            return settle();
        case 5:
            tapIfShown("nav_items");
            tapIfShown("my_items_tab");
            return closePages();
        case 6: tapIfShown("timer_button_1"); return closePages();
        case 7:
            if (const Ref<SyncedBuilding> plot = at(kPlot); plot && plot->isInProgress())
                plot->cancel();
            return settle();
        case 8:
            if (const Ref<SyncedBuilding> stronghold = at(1); stronghold && stronghold->isInProgress())
                stronghold->useFreeSpeedup({});
            settle();
            return closePages();
        case 9: return serverPushes(random);
        default:
            journey.sandbox.advanceClock(std::uniform_int_distribution<int>(10, 900)(random));
            client.advance(1);
            return settle();
        }
    }

    /// No screen shows the internal form of a value of the wrong kind, such as a table's address, whatever the answers.
    void expectNoInternalForms() {
        for (const std::string& name : journey.screen.documents()) {
            const Ref<UIDocument> document = journey.screen.document(name);
            const std::string text = document ? document->GetInnerText() : std::string();
            EXPECT_EQ(text.find(": 0x"), std::string::npos) << "an address in " << name << ": " << text;
            for (std::size_t at = text.find("nil"); at != std::string::npos; at = text.find("nil", at + 1)) {
                const auto letter = [&](std::size_t i) {
                    return i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]));
                };
                EXPECT_TRUE((at > 0 && letter(at - 1)) || letter(at + 3)) << "nil in " << name << ": " << text;
            }
        }
    }

    /// The server tells the client of a change of its own, which reaches it through the real-time channel.
    void serverPushes(std::mt19937& random) {
        const std::int64_t user = NetSession::GetCurrent().getUserId();
        const Value market{{"market", {{"id", 1}, {"type", "city"}}},
                           {"inventory_item", {{"market_item_id", 2}, {"quantity", 3}, {"price", 50}}}};
        const Value gift{{"item_id", FavorItem::GetByUID("pi_speedup_5m")->id()},
                         {"item_name", "Speed-up"},
                         {"empire_name", "Wren"}};
        switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0: journey.sandbox.pushEvent(user, "EVENT_CITY_NAME_CHANGED", {{"id", 1}, {"name", "Ashford"}}); break;
        case 1: journey.sandbox.pushEvent(user, "EVENT_RECEIVED_GIFTED_ITEM", gift); break;
        case 2: journey.sandbox.pushEvent(user, "EVENT_MARKET_INVENTORY_ITEM_UPDATE", market); break;
        case 3: journey.sandbox.pushEvent(user, "EVENT_EMPIRE_RECEIVED_NOTICE", {{"id", 31}, {"reason", "1"}}); break;
        case 4: journey.sandbox.setRecords(user, {{"city", {{"1", {{"name", "Ashford"}, {"state", 1}}}}}}); break;
        default:
            journey.sandbox.setRecords(
                user, {{"building", {{"1.1", {{"level", at(1) ? at(1)->getLevel() : 1}, {"ends", false}}}}}});
            break;
        }
        client.advance(0.5);
        settle();
        closePages();
    }

    /// Fetches the city's classes afresh, as after a return to the game, and waits until they are in place.
    [[nodiscard]] bool fetchCity() {
        bool applied = false;
        NetSession::GetCurrent().fetchClasses(kCityClasses, [&] { applied = true; }, {});
        return client.runUntil([&] { return applied; });
    }

    /// Every class that the sandbox keeps for the player but the sales: a sale whose contents a spoilt answer dropped
    /// keeps them dropped through a fetch of its class, which is the store's to put right.
    std::vector<std::string> classesButSales() const {
        std::vector<std::string> classes;
        for (const auto& [serverKey, records] :
             journey.sandbox.savedPlayer(NetSession::GetCurrent().getUserId())["records"].fields())
            if (serverKey != "empireinappsale")
                classes.emplace_back(serverKey);
        return classes;
    }

    Journey journey;
    TestClient& client = journey.client;
};

TEST_F(BadAnswersJourney, SpoiltAnswersAndPushesLeaveTheClientSoundAndAFetchPutsItRight) {
    for (int seed = 1; seed <= kRounds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        journey.sandbox.mutate({.seed = seed});
        for (int step = 0; step < kStepsPerRound; ++step)
            play(random);

        journey.sandbox.reset();
        closePages();
        settle();
        ASSERT_TRUE(fetchCity());
        ASSERT_TRUE(expectInStep(client, journey.sandbox, kCityClasses));
    }
    // Whatever the client sends after a spoilt answer, the sandbox refuses it in words, and never fails.
    EXPECT_THAT(journey.sandbox.log(), testing::Not(testing::HasSubstr(" failed: ")));
}

TEST_F(BadAnswersJourney, SpoiltAnswersInEveryFeatureLeaveTheClientSoundAndAFetchPutsItRight) {
    constexpr int kTapsPerFeature = 8;
    int seed = 100;
    int taps = 0;
    for (const WayIn& way : waysIn()) {
        SCOPED_TRACE(std::string("in the ") + way.name);
        std::mt19937 random(++seed);
        journey.sandbox.mutate({.seed = seed});
        way.go();
        settle();
        // The player taps what the feature shows, as it comes in spoilt.
        for (int tap = 0; tap < kTapsPerFeature; ++tap) {
            const std::vector<Ref<rml::Element>> buttons = journey.screen.visibleTapTargets();
            if (buttons.empty())
                break;
            journey.screen.tap(buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random)]);
            ++taps;
            settle();
        }
        expectNoInternalForms();
        journey.sandbox.reset();
        closePages();
        NavigationBarUtil::EnterCityScene();
        settle();
        ASSERT_TRUE(fetchAll(client, journey.sandbox));
        ASSERT_TRUE(expectInStep(client, journey.sandbox, classesButSales()));
    }
    EXPECT_GT(taps, int(waysIn().size()) * kTapsPerFeature / 2) << "most features showed buttons to tap";
    EXPECT_THAT(journey.sandbox.log(), testing::Not(testing::HasSubstr(" failed: ")));
}

/// The leaderboards show the server's places and values as they come: spoilt, they show as a dash or as nothing.
TEST_F(BadAnswersJourney, SpoiltLeaderboardsShowNoInternalFormOfAValue) {
    pushDocument(EventScreens::kLeaderboards);
    settle();
    ASSERT_TRUE(journey.screen.isOpen(EventScreens::kLeaderboards));
    for (int seed = 1; seed <= kRounds / 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        journey.sandbox.mutate({.seed = seed, .match = "leaderboard/"});
        const std::vector<Ref<rml::Element>> tabs = journey.screen.visibleWithClass("tab");
        ASSERT_FALSE(tabs.empty());
        journey.screen.tap(tabs[std::uniform_int_distribution<std::size_t>(0, tabs.size() - 1)(random)]);
        settle();
        expectNoInternalForms();
    }
    journey.sandbox.reset();
}

/// A change from the server may take the city's record away, as a spoilt one can, until the next brings it back.
/// Meanwhile the player goes on, and nothing that the city's pages, its scene or an item's use do leans on the absent
/// city; a fetch brings it back.
TEST_F(BadAnswersJourney, AChangeThatTakesTheCityAwayLeavesTheClientSoundAndAFetchBringsItBack) {
    const Value cityGone{{"type", "sync"}, {"content", {{"data", {{"city", {{"1", false}}}}}}}};
    for (int seed = 1; seed <= 30; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        for (int step = 0; step < kStepsPerRound; ++step) {
            if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
                Net::deliver(cityGone);
            play(random);
        }
        closePages();
        settle();
        ASSERT_TRUE(fetchCity());
        ASSERT_TRUE(City::current()) << "the fetch brings the city back";
    }
    EXPECT_TRUE(expectInStep(client, journey.sandbox, kCityClasses));
}

} // namespace
} // namespace veldrane
