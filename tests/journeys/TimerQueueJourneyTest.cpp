#include "base/Json.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/Building.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/production/CityBuildingQueue.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/city/timers/FakeCityTimer.h"
#include "game/cityscene/CityScene.h"
#include "game/diagnostics/BIClientController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/troops/TroopOrders.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/research/EmpireResearch.h"
#include "game/research/ResearchCityTimer.h"
#include "game/research/scene/ResearchSceneController.h"
#include "game/store/GoldStoreScene.h"
#include "platform/app/ServerTime.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fmt/core.h>

namespace veldrane {
namespace {

constexpr int kStronghold = 1;
/// Two studies of the sample's academy.
constexpr int kForestry = 1001;
constexpr int kAgriculture = 1002;

Ref<SyncedBuilding> stronghold() {
    return City::current()->getBuildingAtSlot(kStronghold);
}

/// With the timer bar folded, each queue is a small button that counts its work. While the one builder is busy, the
/// build queue's button leads to the building at work and opens its page.
TEST(TimerQueueJourney, TheFoldedBuildQueueLeadsToTheBuildingAtWorkWhenTheBuilderIsBusy) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    BuildingDocuments::TryShow("building_u_stronghold", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "upgrade_btn"));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("start_title"); }));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return stronghold()->isUpgrade() && !stronghold()->_expected(); }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("start_title"); }));
    Popup::CloseAll();
    ASSERT_TRUE(client.settle());
    closeAllNavDocuments();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("trap_button"); }));

    screen.tap("trap_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("idle_bar"); }));
    const auto count = [&] {
        const Ref<rml::Element> button = screen.find("action_build");
        const Ref<rml::Element> shown = button ? button->GetElementById("count") : nullptr;
        return shown ? shown->GetInnerText() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return count() == "1/1"; })) << count();
    client.frames(3);
    screen.shoot("timer_queues_folded");

    screen.tap("action_build");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("work_title"); }))
        << strings::join(screen.documents(), ", ");
    EXPECT_TRUE(screen.isOpen("build_stronghold_upgrade.rml"));
    client.frames(3);
    screen.shoot("timer_queue_leads_to_work");
}

/// A short upgrade's row in the timer bar finishes it for free. When the server refuses the first tap, the row stays as
/// it was, ready for the next, which finishes the upgrade.
TEST(TimerQueueJourney, AFreeFinishThatTheServerRefusesLeavesTheRowReadyForTheNextTap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;

    BuildingDocuments::TryShow("building_u_stronghold", {}, {}, {{"skip_radial_menu", true}});
    ASSERT_TRUE(showsSoon(client, screen, "upgrade_btn"));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("start_title"); }));
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([] { return stronghold()->isUpgrade() && !stronghold()->_expected(); }));
    Popup::CloseAll();
    ASSERT_TRUE(client.settle());
    closeAllNavDocuments();
    const auto freeRow = [&] {
        return screen.isVisible("timer_button_1") && screen.text("timer_button_1") == "Free" &&
               !screen.hasClass("timer_button_1", "disabled");
    };
    ASSERT_TRUE(client.runUntil(freeRow)) << screen.text("timer_button_1");

    journey.sandbox.fail({.match = "speedup_inventory/use_free_building_speedup", .count = 1});
    screen.tap("timer_button_1");
    ASSERT_TRUE(client.runUntil([&] {
        return std::ranges::count(journey.sandbox.requests(), "speedup_inventory/use_free_building_speedup") == 1;
    }));
    ASSERT_TRUE(client.runUntil([&] { return freeRow() && !stronghold()->_expected(); }, 20))
        << screen.text("timer_button_1");
    EXPECT_EQ(stronghold()->getLevel(), 1);
    EXPECT_TRUE(stronghold()->isUpgrade()) << "the refused finish leaves the upgrade running";
    client.frames(3);
    screen.shoot("timer_free_finish_refused");

    // The player reads the server's notice and taps the row again.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(screen.documents());
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("error_popup.rml"); }));
    screen.tap("timer_button_1");
    EXPECT_TRUE(client.runUntil([] { return stronghold()->getLevel() == 2 && !stronghold()->isInAction(); }, 20));
}

/// Where the server sells a second research queue, the timer bar keeps a locked place for it. A player without the
/// scholars who unlock it is offered them, and "Get more" leads to the gold store from that offer.
TEST(TimerQueueJourney, TheLockedSecondStudyOffersItsScholarsAndGetMoreLeadsToTheGoldStore) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"SecondResearchQueueFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("SecondResearchQueueFeature"); }));
    ASSERT_EQ(FavorItem::GetByUID("pi_second_scholars_1d")->getCount(), 0);
    Popup::CloseAll();
    closeAllNavDocuments();

    const auto secondStudy = [&] {
        for (const Ref<rml::Element>& row : screen.visibleWithClass("timer"))
            if (const std::string text = row->GetInnerText();
                text.find("Second research") != std::string::npos && text.find("Unlock") != std::string::npos)
                return row->GetElementById("timer_label");
        return Ref<rml::Element>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(secondStudy()); })) << screen.text("timers");
    screen.tap(secondStudy());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }));
    EXPECT_EQ(screen.text("title"), "Second Research Queue");
    ASSERT_EQ(screen.text("gold_btn"), "Get more");
    client.frames(3);
    screen.shoot("second_study_offered");

    screen.tap("gold_btn");
    ASSERT_TRUE(client.runUntil([] {
        return SceneManager::GetInstance().getActiveSceneName() == GoldStoreScene::kName;
    })) << testing::PrintToString(screen.documents());
    EXPECT_EQ(GoldStoreScene::getParams()["referrer"_k].integer(), BIClientController::kReferrerPageSecondResearch);
    client.frames(3);
    screen.shoot("second_study_gold_store");
}

/// With a second builder hired and both builders at work, the folded bar's build button leads to the building whose
/// work ends first and opens its page.
TEST(TimerQueueJourney, WithBothBuildersBusyTheFoldedBuildQueueLeadsToTheWorkThatEndsFirst) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    // The server sells a second builder where its gate is on.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"BuildQueueIconFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("BuildQueueIconFeature"); }));
    const FavorItem& crew = *FavorItem::GetByUID("pi_second_builder_1d");
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"EmpireInventory", {{std::to_string(crew.id()), {{"item_id", crew.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return crew.getCount() == 1; }));
    ItemUse::requestUse(crew.id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return City::current()->secondBuildQueueActive(); }));

    // At the stronghold's second level, the wall and the farm go up at once.
    journey.sandbox.setRecords(User::current()->id(), {{"building", {{"1.1", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([] { return stronghold()->getLevel() == 2; }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    const Ref<SyncedBuilding> wall = SyncedBuilding::GetFirstByUID("building_u_wall");
    const Ref<SyncedBuilding> farm = SyncedBuilding::GetFirstByUID("building_c_rural_farm");
    for (const Ref<SyncedBuilding>& building : {wall, farm}) {
        const BuildingContext context = BuildingUtils::GetCityBuildingContext(
            {.uid = building->uid(), .slot_id = building->slot(), .building = building}, BuildingUtils::kUpgrade);
        BuildingUtils::Upgrade(context, {}, BuildingUtils::GetDefaultUpgradeCallbacks(context));
        ASSERT_TRUE(client.runUntil([&] { return building->isInProgress() && !building->_expected(); }))
            << building->uid() << " " << testing::PrintToString(screen.documents());
        Popup::CloseAll();
    }
    const Ref<SyncedBuilding> first = farm->ends().value_or(0) < wall->ends().value_or(0) ? farm : wall;
    ASSERT_NE(farm->ends(), wall->ends());
    Popup::CloseAll();
    ASSERT_TRUE(client.settle());
    closeAllNavDocuments();

    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("trap_button"); }));
    screen.tap("trap_button");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("idle_bar"); }));
    const auto count = [&] {
        const Ref<rml::Element> button = screen.find("action_build");
        const Ref<rml::Element> shown = button ? button->GetElementById("count") : nullptr;
        return shown ? shown->GetInnerText() : std::string();
    };
    ASSERT_TRUE(client.runUntil([&] { return count() == "2/2"; })) << count();
    screen.tap("action_build");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("work_title"); }))
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(first->uid(), "building_c_rural_farm") << "the farm's level takes less time than the wall's";
    EXPECT_TRUE(screen.isOpen("build_farm_upgrade.rml")) << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.isOpen("build_wall_upgrade.rml"));
    client.frames(3);
    screen.shoot("timer_queue_leads_to_first_end");
}

/// A study that the server refuses to begin leaves the bar without it and the level where it was; the next tap on
/// Research begins it, and the bar lists it.
TEST(TimerQueueJourney, AStudyThatTheServerRefusesToBeginLeavesNoRowAndBeginsOnTheNextTap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto studyListed = [] {
        for (const Ref<CityTimerBase>& timer : CityTimerManager::GetTimersByType(ResearchCityTimer::kName))
            if (timer->key == std::to_string(kForestry))
                return true;
        return false;
    };
    const auto researchScene = [] {
        const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<ResearchSceneController>();
    };
    // An academy at the stronghold's second level.
    const int academy = Building::GetByUID("building_c_urban_academy")->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building", {{"1.1", {{"level", 2}}}, {"1.11", {{"building_id", academy}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> built = City::current()->getBuildingAtSlot(11);
        return built && built->uid() == "building_c_urban_academy" && built->isValid();
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();

    City::current()->openAcademy("research_technology");
    ASSERT_TRUE(client.runUntil([&] {
        return researchScene() && researchScene()->getState() == NodeProgressionSceneController::STATE::OPENED;
    }));
    ASSERT_TRUE(client.runUntil([&] { return bool(screen.find("research_t_forestry")); }));
    const auto openDetails = [&] {
        researchScene()->onClickResearchTopic("research_t_forestry");
        EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("v_research_popup_v3.rml"); }));
        screen.tap("details_btn");
        return client.runUntil([&] { return screen.isVisible("research_btn"); });
    };
    ASSERT_TRUE(openDetails());
    journey.sandbox.fail({.match = "city/start_research", .count = 1});
    screen.tap("research_btn");
    ASSERT_TRUE(
        client.runUntil([&] { return std::ranges::count(journey.sandbox.requests(), "city/start_research") == 1; }));
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(studyListed()) << "the refused study has no row";
    EXPECT_EQ(EmpireResearch::GetLevel("research_t_forestry"), 0);
    client.frames(3);
    screen.shoot("study_refused");

    Popup::CloseAll();
    closeAllNavDocuments();
    ASSERT_TRUE(openDetails());
    screen.tap("research_btn");
    EXPECT_TRUE(client.runUntil(studyListed));
}

/// The row of the timer bar whose text reads so, 0 when none shows.
int rowOf(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= 6; ++row) {
        if (screen.isVisible(fmt::format("timer_{}", row)) &&
            screen.text(fmt::format("timer_{}/timer_text", row)) == text)
            return row;
    }
    return 0;
}

/// Where each building runs a job of its own, the timer bar keeps a place for a second barracks. Its row leads to
/// building one; then each barracks trains an order of its own at the same time. The bar shows both orders, the menu
/// of each barracks counts down its own, and the order that ends first frees its barracks alone.
TEST(TimerQueueJourney, WithAJobForEachBuildingASecondBarracksTrainsBesideTheFirstOnItsOwnTimer) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const double opened = serverTime() - 1;
    const int barracks = Building::GetByUID(Building::kBarracksUid)->id();
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort",
                                 {{"Global",
                                   {{"OneTimerPerBuildingFeature", opened},
                                    {"BuildingHotel2", opened},
                                    {"BuildingContextualFeature", opened}}}}},
                                {"building", {{"1.11", {{"building_id", barracks}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> built = City::current()->getBuildingAtSlot(11);
        return built && built->isValid() && GameFeatureProvince::isActive("OneTimerPerBuildingFeature") &&
               GameFeatureProvince::isActive("BuildingHotel2");
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();

    // Without a second barracks its row offers to build one.
    const auto second = [] { return SyncedBuilding::GetFirstByUID("building_c_urban_barracks_2"); };
    const auto button = [](int row) { return fmt::format("timer_button_{}", row); };
    int row = 0;
    ASSERT_TRUE(client.runUntil([&] {
        return (row = rowOf(screen, "Second training")) > 0 &&
               screen.text(button(row)).find("Unlock") != std::string::npos;
    })) << screen.text("timers");
    screen.tap(button(row));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_new_building_page.rml"); }))
        << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.runUntil([&] { return screen.text("top_title") == "Second Barracks"; }))
        << screen.text("top_title");
    client.frames(2);
    screen.shoot("second_barracks_offered");
    screen.tap("upgrade_btn");
    ASSERT_TRUE(client.runUntil([&] { return second() && second()->ends(); }));
    journey.sandbox.advanceClockPast(second()->ends().value_or(0));
    ASSERT_TRUE(client.runUntil([&] { return second()->getLevel() == 1 && !second()->isInProgress(); }));
    const int secondSlot = second()->slot();
    ASSERT_NE(secondSlot, 11);
    Popup::CloseAll();
    closeAllNavDocuments();

    // Each idle row now opens a barracks that is free, and the two train at once.
    const auto orderAt = [](int slot) -> Ref<SyncedTraining> {
        for (const Ref<SyncedTraining>& order : City::current()->getTrainInProgress())
            if (order->building_id() == slot)
                return order;
        return nullptr;
    };
    std::vector<int> slots;
    for (const auto& [text, count] : {std::pair<std::string_view, int>{"No training", 5}, {"Second training", 10}}) {
        ASSERT_TRUE(client.runUntil([&] {
            return (row = rowOf(screen, text)) > 0 && screen.text(button(row)).find("Start") != std::string::npos;
        })) << text
            << ": " << screen.text("timers");
        screen.tap(button(row));
        ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("train_btn"); }))
            << testing::PrintToString(screen.documents());
        screen.find("train_count")->SetValue(std::to_string(count));
        screen.find("train_count")->DispatchEvent("change");
        client.frame();
        screen.tap("train_btn");
        ASSERT_TRUE(client.runUntil([&] {
            for (const int slot : {11, secondSlot})
                if (const Ref<SyncedTraining> order = orderAt(slot);
                    order && order->count() == count && std::ranges::find(slots, slot) == slots.end())
                    return slots.push_back(slot), true;
            return false;
        })) << text;
        ASSERT_TRUE(client.settle());
        Popup::CloseAll();
        closeAllNavDocuments();
    }
    ASSERT_EQ(slots.size(), 2U);
    EXPECT_NE(slots[0], slots[1]) << "each order has a barracks of its own";

    // Each order holds its own barracks, and the bar shows both.
    const auto heldBy = [](const Ref<SyncedTraining>& order) {
        const Ref<CityBuildingQueue> queue = CityBuildingQueue::GetQueueForAction(*City::current(), *order);
        return queue ? queue->building_id() : 0;
    };
    ASSERT_TRUE(client.runUntil([&] { return heldBy(orderAt(11)) == barracks && heldBy(orderAt(secondSlot)) > 0; }));
    EXPECT_EQ(heldBy(orderAt(secondSlot)), second()->building_id());
    EXPECT_TRUE(CityBuildingQueue::GetFreeCityBuildings(*City::current(), Building::kTypeTrain).empty());
    ASSERT_TRUE(client.runUntil([&] {
        return !rowOf(screen, "No training") && !rowOf(screen, "Second training") &&
               CityTimerManager::GetTimersByType(FakeCityTimer::TRAIN).size() == 2;
    })) << screen.text("timers");
    client.frames(3);
    screen.shoot("two_barracks_training");

    // The menu of each barracks counts down its own order.
    const auto menuTime = [&](int slot) {
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(slot, 0);
        client.advance(0.4);
        tapSlot(client, slot);
        EXPECT_TRUE(client.advanceUntil([&] { return screen.isVisible("work_time"); }, 2)) << slot;
        return screen.text("work_time");
    };
    for (const int slot : {11, secondSlot}) {
        const std::string shown = menuTime(slot);
        const double left = orderAt(slot)->ends().value_or(0) - serverTime();
        EXPECT_TRUE(shown == NumberFormatter::formatTimer(std::ceil(left)) ||
                    shown == NumberFormatter::formatTimer(std::floor(left)) ||
                    shown == NumberFormatter::formatTimer(std::ceil(left) + 1))
            << "barracks at " << slot << " shows " << shown << " with " << left << " s left";
        if (slot == secondSlot)
            screen.shoot("second_barracks_menu");
    }
    EXPECT_NE(menuTime(11), menuTime(secondSlot));

    // The shorter order ends: its barracks is free again while the other still trains.
    const int first = orderAt(11)->ends() < orderAt(secondSlot)->ends() ? 11 : secondSlot;
    const int other = first == 11 ? secondSlot : 11;
    journey.sandbox.advanceClockPast(orderAt(first)->ends().value_or(0));
    ASSERT_TRUE(
        client.runUntil([&] { return !orderAt(first) && CityBuildingQueue::CanUseQueue(*City::current(), first); }));
    EXPECT_TRUE(orderAt(other));
    EXPECT_FALSE(CityBuildingQueue::CanUseQueue(*City::current(), other));
    Popup::CloseAll();
    closeAllNavDocuments();
    EXPECT_TRUE(client.runUntil([&] { return rowOf(screen, "No training") > 0; })) << screen.text("timers");

    // Only the barracks still at work holds its upgrade back: the freed one's menu offers it again.
    const auto offersUpgrade = [&](int slot) {
        Popup::CloseAll();
        closeAllNavDocuments();
        CityScene::GetInstance()->moveToTarget(slot, 0);
        client.advance(0.4);
        tapSlot(client, slot);
        EXPECT_TRUE(client.advanceUntil([&] { return screen.isOpen("v_building_context_menu.rml"); }, 2)) << slot;
        client.frames(2);
        for (const Ref<rml::Element>& cell :
             screen.document("v_building_context_menu.rml")->GetElementById("actions")->Children())
            if (const Ref<rml::Element> face = cell->GetElementById("button");
                face && face->IsVisible() && face->GetInnerText().find("Upgrade") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(offersUpgrade(first)) << "the freed barracks at " << first;
    EXPECT_FALSE(offersUpgrade(other)) << "the barracks at " << other << " still trains";
}

/// What the academy journeys do with the timer bar and the research tree: find a row of the bar, open an academy's tree
/// from it, begin a study from a topic's details and leave the tree again.
struct AcademyTrees {
    TestClient& client;
    Screen& screen;

    static Ref<ResearchSceneController> scene() {
        const auto live = NodeProgressionSceneController::Instances().find(ResearchSceneController::kSceneId);
        return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                         : live->second.as<ResearchSceneController>();
    }
    static bool studying(int id) {
        const Ref<EmpireResearch> record = EmpireResearch::Get(id);
        return record && record->isActive();
    }
    /// The building that the study holds, 0 when it holds none.
    static int heldBy(int id) {
        const Ref<EmpireResearch> record = EmpireResearch::Get(id);
        const Ref<CityBuildingQueue> queue =
            record ? CityBuildingQueue::GetQueueForAction(*City::current(), *record) : nullptr;
        return queue ? queue->building_id() : 0;
    }
    /// The label of the bar's row whose text holds both `rowText` and `button`, null when none shows.
    Ref<rml::Element> rowLabel(std::string_view rowText, std::string_view button) {
        Ref<rml::Element> label;
        EXPECT_TRUE(client.runUntil([&] {
            for (const Ref<rml::Element>& row : screen.visibleWithClass("timer"))
                if (const std::string text = row->GetInnerText();
                    text.find(rowText) != std::string::npos && text.find(button) != std::string::npos)
                    return bool(label = row->GetElementById("timer_label"));
            return false;
        })) << rowText
            << " " << button << ": " << screen.text("timers");
        return label;
    }
    /// The bar's idle research row leads to the page of the academy named `name`; from there, into its tree.
    bool openTreeFrom(std::string_view rowText, std::string_view name) {
        closeAllNavDocuments();
        const Ref<rml::Element> start = rowLabel(rowText, "Start");
        if (!start)
            return false;
        screen.tap(start);
        EXPECT_TRUE(client.runUntil([&] {
            return screen.find("research_technology") && screen.text("top_title") == name;
        })) << screen.text("top_title");
        screen.tap("research_technology");
        return client.runUntil([&] {
            return scene() && scene()->getState() == NodeProgressionSceneController::STATE::OPENED &&
                   screen.find("research_t_forestry");
        });
    }
    /// Opens a topic's details from the tree, up to its research button.
    bool openDetails(std::string_view topic) {
        scene()->onClickResearchTopic(topic);
        EXPECT_TRUE(client.runUntil([&] { return screen.isOpen("v_research_popup_v3.rml"); }));
        screen.tap("details_btn");
        return client.runUntil([&] { return screen.isVisible("research_btn"); });
    }
    /// Taps Research on a topic's details.
    bool beginStudy(std::string_view topic) {
        if (!openDetails(topic))
            return false;
        screen.tap("research_btn");
        return true;
    }
    void leaveTree() {
        Popup::CloseAll();
        scene()->forceClose();
        ASSERT_TRUE(client.runUntil(
            [&] { return !scene() || scene()->getState() != NodeProgressionSceneController::STATE::OPENED; }));
        closeAllNavDocuments();
        ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }))
            << SceneManager::GetInstance().getActiveSceneName().value_or("none");
    }
};

/// Where each building runs a job of its own and the second queue is held, each academy studies one research: the study
/// begun from an academy's own page holds that academy, the research opened from each page shows only its own study,
/// and the bar counts both.
TEST(TimerQueueJourney, WithAJobForEachBuildingTwoAcademiesStudyAtOnceEachShowingItsOwnStudy) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSecondAcademySlot = 12;
    const double opened = serverTime() - 1;
    const int academy = Building::GetByUID(Building::kAcademyUid)->id();
    const int secondAcademy = Building::GetByUID("building_c_urban_academy_2")->id();
    const FavorItem& scholars = *FavorItem::GetByUID("pi_second_scholars_1d");
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort",
          {{"Global",
            {{"OneTimerPerBuildingFeature", opened},
             {"BuildingLab2", opened},
             {"SecondResearchQueueFeature", opened}}}}},
         {"building",
          {{"1.1", {{"level", 2}}},
           {"1.11", {{"building_id", academy}, {"level", 1}}},
           {std::to_string(1) + "." + std::to_string(kSecondAcademySlot),
            {{"building_id", secondAcademy}, {"level", 1}}}}},
         {"EmpireInventory", {{std::to_string(scholars.id()), {{"item_id", scholars.id()}, {"item_count", 1}}}}},
         // The third levels take longest, so that neither study ends before a slow machine has looked at both.
         {"research", {{"1001", {{"level", 2}}}, {"1002", {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<SyncedBuilding> second = City::current()->getBuildingAtSlot(kSecondAcademySlot);
        return second && second->isValid() && scholars.getCount() == 1 &&
               EmpireResearch::GetLevel("research_t_agriculture") == 2 &&
               GameFeatureProvince::isActive("OneTimerPerBuildingFeature");
    }));
    ItemUse::requestUse(scholars.id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return City::current()->secondResearchQueueActive(); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();

    AcademyTrees trees{client, screen};
    const auto study = [&](std::string_view topic, int id) {
        return trees.beginStudy(topic) && client.runUntil([&] { return trees.studying(id); });
    };
    const auto bars = [&] {
        int shown = 0;
        for (const char* bar : {"research_timer_1", "research_timer_2"})
            shown += screen.find(bar) && !screen.hasClass(bar, "hide");
        return shown;
    };

    ASSERT_TRUE(trees.openTreeFrom("No research", "Academy"));
    ASSERT_TRUE(study("research_t_forestry", kForestry));
    ASSERT_TRUE(client.runUntil([&] { return trees.heldBy(kForestry) == academy; }))
        << json::encode(journey.sandbox.savedPlayer(User::current()->id())["records"]["CityBuildingQueue"]);
    ASSERT_TRUE(client.runUntil([&] { return bars() == 1; })) << bars() << " bars";
    ASSERT_NO_FATAL_FAILURE(trees.leaveTree());

    // The second academy's research shows none of the first's work, and studies beside it.
    ASSERT_TRUE(trees.openTreeFrom("Second research", "Second Academy"));
    client.frames(2);
    EXPECT_EQ(bars(), 0) << "the first academy's study is not this one's";
    ASSERT_TRUE(study("research_t_agriculture", kAgriculture));
    ASSERT_TRUE(client.runUntil([&] { return trees.heldBy(kAgriculture) == secondAcademy && bars() == 1; })) << bars();
    client.frames(3);
    screen.shoot("second_academy_study");
    ASSERT_NO_FATAL_FAILURE(trees.leaveTree());
    EXPECT_TRUE(client.runUntil([] { return CityTimerManager::GetTimersByType(ResearchCityTimer::kName).size() == 2; }))
        << screen.text("timers");
    EXPECT_TRUE(CityBuildingQueue::GetFreeCityBuildings(*City::current(), Building::kTypeResearch).empty());

    // The second academy's study called off from the bar frees that academy alone: the bar offers it again, and its
    // page leads to a tree that shows none of the first academy's study.
    const std::string agriculture = EmpireResearch::Get(kAgriculture)->research()->localizedName();
    Ref<rml::Element> cancel;
    ASSERT_TRUE(client.runUntil([&] {
        for (const Ref<rml::Element>& row : screen.visibleWithClass("timer"))
            if (row->GetInnerText().find(agriculture) != std::string::npos)
                return bool(cancel = row->GetElementById("timer_cancel"));
        return false;
    })) << screen.text("timers");
    screen.tap(cancel);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_popup_no_image.rml"); }));
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !trees.studying(kAgriculture) && trees.heldBy(kAgriculture) == 0; }));
    EXPECT_TRUE(trees.studying(kForestry));
    EXPECT_EQ(trees.heldBy(kForestry), academy);
    const auto free = CityBuildingQueue::GetFreeCityBuildings(*City::current(), Building::kTypeResearch);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free.front()->getUID(), "building_c_urban_academy_2");
    ASSERT_TRUE(trees.openTreeFrom("Second research", "Second Academy"));
    client.frames(2);
    EXPECT_EQ(bars(), 0) << "the first academy's study is not this one's";
    // The kingdom took the second academy back too: the same study begins there again.
    ASSERT_TRUE(study("research_t_agriculture", kAgriculture));
    EXPECT_TRUE(client.runUntil([&] { return trees.heldBy(kAgriculture) == secondAcademy && bars() == 1; })) << bars();
    EXPECT_EQ(trees.heldBy(kForestry), academy);
    client.frames(3);
    screen.shoot("second_academy_study_again");
}

/// With a job for each building and both research queues, a study needs an academy that is free as well: while the
/// academy studies and the second academy is being raised, the bar's second research row leads to the academy at work,
/// and the kingdom refuses a study begun there, saying the scholars are busy.
TEST(TimerQueueJourney, WithEveryAcademyAtWorkTheKingdomRefusesTheStudyThatTheSecondRowLeadsTo) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSecondAcademySlot = 12;
    const double opened = serverTime() - 1;
    const int academy = Building::GetByUID(Building::kAcademyUid)->id();
    const int secondAcademy = Building::GetByUID("building_c_urban_academy_2")->id();
    const FavorItem& scholars = *FavorItem::GetByUID("pi_second_scholars_1d");
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort",
          {{"Global",
            {{"OneTimerPerBuildingFeature", opened},
             {"BuildingLab2", opened},
             {"SecondResearchQueueFeature", opened}}}}},
         {"building",
          {{"1.1", {{"level", 2}}},
           {"1.11", {{"building_id", academy}, {"level", 1}}},
           {"1." + std::to_string(kSecondAcademySlot),
            {{"building_id", secondAcademy},
             {"level", 1},
             {"action", "upgrade"},
             {"starts", opened},
             {"ends", opened + 3600}}}}},
         {"EmpireInventory", {{std::to_string(scholars.id()), {{"item_id", scholars.id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<SyncedBuilding> second = City::current()->getBuildingAtSlot(kSecondAcademySlot);
        return second && second->isValid() && second->isInAction() && scholars.getCount() == 1 &&
               GameFeatureProvince::isActive("OneTimerPerBuildingFeature");
    }));
    ItemUse::requestUse(scholars.id(), false, {});
    ASSERT_TRUE(client.runUntil([] { return City::current()->secondResearchQueueActive(); }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();

    AcademyTrees trees{client, screen};

    ASSERT_TRUE(trees.openTreeFrom("No research", "Academy"));
    ASSERT_TRUE(trees.beginStudy("research_t_forestry"));
    ASSERT_TRUE(client.runUntil([&] { return trees.studying(kForestry) && trees.heldBy(kForestry) == academy; }));
    ASSERT_NO_FATAL_FAILURE(trees.leaveTree());
    EXPECT_TRUE(CityBuildingQueue::GetFreeCityBuildings(*City::current(), Building::kTypeResearch).empty())
        << "the second academy is being raised";

    // No academy is free: the second row leads to the academy at work, whose study the kingdom will not add to.
    ASSERT_TRUE(trees.openTreeFrom("Second research", "Academy"));
    ASSERT_TRUE(trees.beginStudy("research_t_agriculture"));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_NE(screen.document("error_popup.rml")->GetInnerText().find("Your scholars are busy with another research."),
              std::string::npos)
        << screen.document("error_popup.rml")->GetInnerText();
    client.frames(3);
    screen.shoot("study_refused_no_free_academy");
    ASSERT_TRUE(client.settle());
    EXPECT_FALSE(trees.studying(kAgriculture));
    EXPECT_EQ(trees.heldBy(kAgriculture), 0);
    EXPECT_EQ(trees.heldBy(kForestry), academy) << "the academy keeps its own study";
    const Value rows = journey.sandbox.savedPlayer(User::current()->id())["records"]["CityBuildingQueue"];
    EXPECT_FALSE(rows[Key("1." + std::to_string(secondAcademy))].isTable()) << json::encode(rows);
    ASSERT_NO_FATAL_FAILURE(trees.leaveTree());
}

/// With a job for each building but one research queue, the second academy is offered and then opened from the bar,
/// yet the city studies one research at a time: the second academy's details name the study that keeps the scholars
/// busy.
TEST(TimerQueueJourney, WithOneResearchQueueTheSecondAcademyOpensFromTheBarButWaitsForTheFirstStudy) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr int kSecondAcademySlot = 12;
    const double opened = serverTime() - 1;
    const int academy = Building::GetByUID(Building::kAcademyUid)->id();
    const int secondAcademy = Building::GetByUID("building_c_urban_academy_2")->id();
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"OneTimerPerBuildingFeature", opened}, {"BuildingLab2", opened}}}}},
         {"building", {{"1.1", {{"level", 2}}}, {"1.11", {{"building_id", academy}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([] {
        const Ref<SyncedBuilding> built = City::current()->getBuildingAtSlot(11);
        return built && built->isValid() && GameFeatureProvince::isActive("BuildingLab2");
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();

    AcademyTrees trees{client, screen};
    // Without the second academy its row offers to build it.
    const Ref<rml::Element> unlock = trees.rowLabel("Second research", "Unlock");
    ASSERT_TRUE(unlock);
    screen.tap(unlock);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_new_building_page.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_TRUE(client.runUntil([&] { return screen.text("top_title") == "Second Academy"; }))
        << screen.text("top_title");
    closeAllNavDocuments();

    journey.sandbox.setRecords(
        User::current()->id(),
        {{"building", {{"1." + std::to_string(kSecondAcademySlot), {{"building_id", secondAcademy}, {"level", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<SyncedBuilding> second = City::current()->getBuildingAtSlot(kSecondAcademySlot);
        return second && second->isValid();
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();

    ASSERT_TRUE(trees.openTreeFrom("No research", "Academy"));
    ASSERT_TRUE(trees.beginStudy("research_t_forestry"));
    ASSERT_TRUE(client.runUntil([] { return AcademyTrees::studying(kForestry); }));
    ASSERT_NO_FATAL_FAILURE(trees.leaveTree());

    // The second academy is free and the bar leads there, but the one queue is taken.
    ASSERT_TRUE(trees.openTreeFrom("Second research", "Second Academy"));
    ASSERT_TRUE(trees.openDetails("research_t_agriculture"));
    EXPECT_TRUE(client.runUntil([&] {
        return screen.document("research_details.rml") &&
               screen.document("research_details.rml")->GetInnerText().find("Your scholars are busy") !=
                   std::string::npos;
    })) << screen.document("research_details.rml")->GetInnerText();
    EXPECT_TRUE(City::current()->isResearchQueueFull());
    client.frames(3);
    screen.shoot("second_academy_one_queue");
    ASSERT_NO_FATAL_FAILURE(trees.leaveTree());
}
} // namespace
} // namespace veldrane
