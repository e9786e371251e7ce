#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/QuestLimits.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/items/currency/EmpireCurrency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/troops/SyncedCityUnit.h"
#include "game/military/troops/TroopOrders.h"
#include "game/military/troops/Unit.h"
#include "game/quests/model/TimedQuestRecords.h"
#include "platform/app/ServerTime.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace veldrane {
namespace {

/// What the daily quests page says of the time left in the quests' period, as it stands now.
std::string periodTimeText() {
    const Ref<DailyQuestTime> period = DailyQuestTime::Get();
    const double left = (period ? period->start() : 0) + QuestLimits::GetInstance().g_kQuestTimeSpan - serverTime();
    return Localizator::Localize("quests_next_period", {{"time", NumberFormatter::formatTimer(std::max(0.0, left))}});
}

/// The daily quests page, open while the quests' period runs out, goes on to the next period: its time starts again
/// from the whole span, with the new period's quests.
TEST(QuestJourney, TheDailyQuestsPageGoesOnToTheNextPeriodWhenItsTimeRunsOut) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return !DailyQuest::GetAll().empty() && DailyQuestTime::Get(); }));
    const double started = DailyQuestTime::Get()->start();
    journey.screen.tap("nav_quests");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("daily_tab"); }));
    journey.screen.tap("daily_tab");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("period_time"); }));

    // The quests' period runs out with the page open.
    const double left = started + QuestLimits::GetInstance().g_kQuestTimeSpan - journey.sandbox.advanceClock(0);
    journey.sandbox.advanceClock(left + 60);
    ASSERT_TRUE(journey.client.runUntil([&] { return DailyQuestTime::Get()->start() > started; }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("period_time") == periodTimeText(); }))
        << journey.screen.text("period_time") << " for " << periodTimeText();
    const double span = QuestLimits::GetInstance().g_kQuestTimeSpan;
    EXPECT_GT(DailyQuestTime::Get()->start() + span - serverTime(), span - 30) << "a whole period lies ahead";
    EXPECT_FALSE(DailyQuest::GetAll().empty()) << "with its quests";
    EXPECT_TRUE(journey.screen.isVisible("quest_list"));
    journey.screen.shoot("daily_quests_next_period");
}

/// While one daily quest runs, the others' grey Start says why it does nothing: a line on the page, and a tap tells
/// that one quest of a kind runs at a time, and starts nothing.
TEST(QuestJourney, AWaitingDailyQuestsGreyStartSaysThatOneRunsAtATime) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return DailyQuest::GetAll().size() >= 2; }));
    const std::string first = DailyQuest::GetAll()[0]->key();
    const std::string second = DailyQuest::GetAll()[1]->key();
    const auto asked = [&](std::string_view action) { return std::ranges::count(journey.sandbox.requests(), action); };
    const std::string why = Localizator::Localize("quests_one_at_a_time");

    screen.tap("nav_quests");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("daily_tab"); }));
    screen.tap("daily_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("start_button_" + first); }));
    EXPECT_FALSE(screen.isVisible("one_at_a_time")) << "nothing runs yet";
    screen.tap("start_button_" + first);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/start_quest") == 1 && client.isQuiet(); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("start_button_" + second); }));
    EXPECT_TRUE(screen.isVisible("one_at_a_time"));
    EXPECT_EQ(screen.text("one_at_a_time"), why);

    screen.tap("start_button_" + second);
    EXPECT_TRUE(client.runUntil([&] {
        return std::ranges::any_of(
            Toasts::getToasts(), [&](const Toast& toast) { return toast.unlocalized_title == "quests_one_at_a_time"; });
    })) << "the grey Start told nothing";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(asked("timed_quest/start_quest"), 1) << "the grey Start sent a start";
    screen.shoot("daily_quest_one_at_a_time");
}

/// The daily quest that maps the pass pays Crown Shards, the empire's second premium currency, beside its ore and
/// gold: the player starts it from its row, it runs its time out, and the claim on its row adds them to the balance.
TEST(QuestJourney, TheDailyQuestThatMapsThePassPaysCrownShards) {
    constexpr int kMapThePass = 2004;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto quest = [] {
        for (const Ref<DailyQuest>& given : DailyQuest::GetAll())
            if (given->quest_id() == kMapThePass)
                return given;
        return Ref<DailyQuest>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(quest()); })) << "the day's quests hold the pass";
    const std::string key = quest()->key();
    const double shards = EmpireCurrency::GetBalanceByUid("cur_crown_shard");
    const auto asked = [&](std::string_view action) { return std::ranges::count(journey.sandbox.requests(), action); };

    screen.tap("nav_quests");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("daily_tab"); }));
    screen.tap("daily_tab");
    screen.tap("start_button_" + key);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/start_quest") == 1 && client.isQuiet(); }));
    journey.sandbox.advanceClock(120);
    screen.tap("claim_button_" + key);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/claim_quest") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(client.runUntil([&] { return EmpireCurrency::GetBalanceByUid("cur_crown_shard") >= shards + 2; }))
        << "the claim paid no Crown Shards: " << EmpireCurrency::GetBalanceByUid("cur_crown_shard");
    EXPECT_EQ(quest()->claimed(), 1);
    screen.shoot("daily_quest_pays_crown_shards");
}

/// The daily quest that scouts the ruins shows hero experience among its rewards, and its claim gives the leading hero
/// that much: the hero's experience rises by the amount that the quest's detail showed.
TEST(QuestJourney, TheDailyQuestThatScoutsTheRuinsPaysTheHeroTheExperienceItShows) {
    constexpr int kScoutTheRuins = 2001;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto quest = [] {
        for (const Ref<DailyQuest>& given : DailyQuest::GetAll())
            if (given->quest_id() == kScoutTheRuins)
                return given;
        return Ref<DailyQuest>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(quest()) && Hero::current(); })) << "the day's quests hold the ruins";
    const std::string key = quest()->key();
    const auto asked = [&](std::string_view action) { return std::ranges::count(journey.sandbox.requests(), action); };

    screen.tap("nav_quests");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("daily_tab"); }));
    screen.tap("daily_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.find(key) != nullptr; }));
    screen.tap(key);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hide_" + key); })) << "the quest's detail";
    // The detail's hero experience: the number that follows its image.
    const std::string detail = screen.find("hide_" + key)->GetInnerRML().str();
    const std::size_t image = detail.find("hero_xp_s.png");
    ASSERT_NE(image, std::string::npos) << "no hero experience in " << detail;
    const std::size_t from = detail.find('>', image) + 1;
    const std::string shownText(strings::trim(detail.substr(from, detail.find('<', from) - from)));
    const double shown = std::stod(shownText);
    EXPECT_GT(shown, 0) << shownText;
    screen.shoot("daily_quest_shows_hero_experience");

    const double experience = Hero::current()->experience();
    screen.tap("start_button_" + key);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/start_quest") == 1 && client.isQuiet(); }));
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("claim_button_" + key); }));
    screen.tap("claim_button_" + key);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/claim_quest") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(client.runUntil([&] { return Hero::current()->experience() >= experience + shown; }))
        << "the claim gave the hero " << Hero::current()->experience() - experience << " of the " << shown << " shown";
    EXPECT_EQ(Hero::current()->experience() - experience, shown);
    EXPECT_EQ(quest()->claimed(), 1);
}

/// The number that follows a reward's image in a timed quest's detail, as the page writes it.
std::string shownReward(Screen& screen, const std::string& key, std::string_view image) {
    const std::string detail = screen.find("hide_" + key)->GetInnerRML().str();
    const std::size_t at = detail.find(image);
    if (at == std::string::npos)
        return {};
    const std::size_t from = detail.find('>', at) + 1;
    return std::string(strings::trim(detail.substr(from, detail.find('<', from) - from)));
}

/// A finer quality and a higher stronghold make the ruins' scouting worth 2 x 1.2 x 2 = 4.8 hero experience: the
/// quest's detail writes 5, and the claim gives the hero those 5.
TEST(QuestJourney, AFinerDailyQuestPaysTheWholeHeroExperienceItsDetailWrites) {
    constexpr int kScoutTheRuins = 2001;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto quest = [] {
        for (const Ref<DailyQuest>& given : DailyQuest::GetAll())
            if (given->quest_id() == kScoutTheRuins)
                return given;
        return Ref<DailyQuest>();
    };
    ASSERT_TRUE(client.runUntil([&] { return bool(quest()) && Hero::current(); })) << "the day's quests hold the ruins";
    const std::string key = quest()->key();
    const auto stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    journey.sandbox.setRecords(User::current()->id(), {{"daily_quest", {{key, {{"quality", 2}}}}},
                                                       {"building", {{stronghold.building->key(), {{"level", 2}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return quest()->quality() == 2 && Empire::getLevel() == 2; }));
    // The stronghold's new level tells of itself first.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_stronghold_levelup_popup.rml"); }));
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isOpen("build_stronghold_levelup_popup.rml"))
            screen.pressBack();
        return !screen.isOpen("build_stronghold_levelup_popup.rml");
    }));
    const auto asked = [&](std::string_view action) { return std::ranges::count(journey.sandbox.requests(), action); };

    screen.tap("nav_quests");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("daily_tab"); }))
        << strings::join(screen.documents(), ", ");
    screen.tap("daily_tab");
    ASSERT_TRUE(client.runUntil([&] { return screen.find(key) != nullptr; }));
    screen.tap(key);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("hide_" + key); })) << "the quest's detail";
    EXPECT_EQ(shownReward(screen, key, "hero_xp_s.png"), "5");
    screen.shoot("daily_quest_finer_hero_experience");

    const double experience = Hero::current()->experience();
    screen.tap("start_button_" + key);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/start_quest") == 1 && client.isQuiet(); }));
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("claim_button_" + key); }));
    screen.tap("claim_button_" + key);
    ASSERT_TRUE(client.runUntil([&] { return asked("timed_quest/claim_quest") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(client.runUntil([&] { return Hero::current()->experience() != experience; }));
    EXPECT_EQ(Hero::current()->experience() - experience, 5) << "the detail wrote 5";
    EXPECT_EQ(quest()->claimed(), 1);
}

/// With the stronghold at its third level the hospital's story quest writes its 800 ore three times over, and its
/// claim from the story list pays what the list wrote.
TEST(QuestJourney, AStoryQuestPaysTheResourcesItsListWritesAtTheEmpiresLevel) {
    constexpr int kHospitalQuest = 1008;
    constexpr int kLevel = 3;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto stronghold = City::current()->getHighestLevelBuildingWithUID("building_u_stronghold");
    ASSERT_TRUE(stronghold.building);
    journey.sandbox.setRecords(User::current()->id(),
                               {{"building", {{stronghold.building->key(), {{"level", kLevel}}}}},
                                {"empire_quest", {{std::to_string(kHospitalQuest), {{"status", 2}, {"claimed", 0}}}}}});
    ASSERT_TRUE(client.runUntil([] { return Empire::getLevel() == kLevel; }));
    ASSERT_TRUE(client.runUntil([&] {
        if (screen.isOpen("build_stronghold_levelup_popup.rml"))
            screen.pressBack();
        return !screen.isOpen("build_stronghold_levelup_popup.rml");
    }));
    const auto asked = [&](std::string_view action) { return std::ranges::count(journey.sandbox.requests(), action); };

    screen.tap("nav_quests");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("story_tab"); }))
        << strings::join(screen.documents(), ", ");
    if (!screen.isOpen("empire_quest.rml"))
        screen.tap("story_tab");
    const std::string row = "quest_" + std::to_string(kHospitalQuest);
    ASSERT_TRUE(client.runUntil([&] { return screen.find(row) != nullptr; })) << "the hospital's quest waits";
    const std::string rewards = screen.find(row)->GetElementById("rewards")->GetInnerRML().str();
    EXPECT_NE(rewards.find(NumberFormatter::abbreviateNum(800 * kLevel)), std::string::npos) << rewards;
    screen.shoot("story_quest_reward_at_level");

    const double ore = City::current()->getResourceByUID("cur_ore");
    screen.tap(screen.find(row)->GetElementById("action"));
    ASSERT_TRUE(client.runUntil([&] { return asked("quest/claim_empire_quest") == 1 && client.isQuiet(); }));
    EXPECT_TRUE(client.runUntil([&] { return City::current()->getResourceByUID("cur_ore") >= ore + 800 * kLevel; }))
        << "the list wrote " << 800 * kLevel << " ore; the claim paid "
        << City::current()->getResourceByUID("cur_ore") - ore;
    EXPECT_LT(City::current()->getResourceByUID("cur_ore"), ore + 800 * (kLevel + 1));
}

/// The quest bar's way to the training quest leads to the barracks, except while the barracks trains already: then go
/// has no building to show and opens the story quests, and once the training is over it lights the barracks.
TEST(QuestJourney, TheTrainingQuestsWayWaitsWhileTheBarracksTrains) {
    constexpr int kBarracks = 11;
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const auto barracks = [] { return City::current()->getBuildingAtSlot(kBarracks); };
    BuildingUtils::BuildNow(BuildingUtils::GetCityBuildingContext(
                                {.uid = "building_c_urban_barracks", .slot_id = kBarracks}, BuildingUtils::kBuild),
                            {{"cur_favor", 1}});
    ASSERT_TRUE(client.runUntil([&] { return barracks() && barracks()->isValid() && !barracks()->inInstantAction(); }));
    ASSERT_TRUE(client.runUntil([] { return City::current()->getHeroBonus("troop_queue") > 0; }));

    // The story quests before it are behind the player, who has sent every swordsman away.
    Value claimed = Value::map();
    for (int id = 1001; id <= 1010; ++id)
        claimed.set(std::to_string(id), Value{{"status", 2}, {"claimed", 1}});
    Value away = Value::map();
    for (const Ref<SyncedCityUnit>& troops : City::current()->allUnits(Unit::Location::BARRACK))
        away.set(Key(troops->key()), {{"unit_count", 0}});
    journey.sandbox.setRecords(User::current()->id(), {{"empire_quest", claimed}, {"city_unit", away}});
    ASSERT_TRUE(GameFeatureProvince::isActive("RecommendedQuestFeature")) << "the kingdom opens the quests' guidance";
    ASSERT_TRUE(client.runUntil([&] { return screen.text("quest_name") == localize("quest_train_troops"); }))
        << screen.text("quest_name");
    EXPECT_EQ(screen.text("quest_state"), localize("quests_go"));

    // The barracks trains a batch of swordsmen.
    const auto training = [] { return !City::current()->getTrainInProgress().empty(); };
    BuildingDocuments::TryShow("building_c_urban_barracks");
    ASSERT_TRUE(client.runUntil([&] {
        if (training())
            return true;
        if (NetController::GetInstance().pendingCount() == 0 && screen.isVisible("train_btn")) {
            screen.find("train_count")->SetValue("50");
            screen.find("train_count")->DispatchEvent("change");
            client.frame();
            screen.tap("train_btn");
            client.advance(1);
        }
        return false;
    }));
    ASSERT_TRUE(client.settle());
    Popup::CloseAll();
    closeAllNavDocuments();
    const Ref<CityScene> city = CityScene::GetInstance();
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("quest_bar"); }));

    // While the work that the quest asks for runs, go has no building to lead to, and opens the story quests instead.
    ASSERT_TRUE(training());
    screen.tap("quest_bar");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("empire_quest.rml"); }))
        << strings::join(screen.documents(), ", ");
    ASSERT_TRUE(training()) << "the training still runs";
    EXPECT_FALSE(city->getFlickerColor(kBarracks)) << "the barracks is busy with the quest's work already";
    closeAllNavDocuments();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("empire_quest.rml"); }));

    // Once the training is over, go lights the barracks.
    journey.sandbox.advanceClockPast(City::current()->getTrainInProgress().front()->ends().value_or(0), 5);
    ASSERT_TRUE(client.runUntil([&] { return !training(); })) << "the kingdom ends the training";
    ASSERT_TRUE(client.settle());
    screen.tap("quest_bar");
    EXPECT_TRUE(client.runUntil([&] { return city->getFlickerColor(kBarracks).has_value(); }))
        << "the way leads to the barracks once it is idle: " << strings::join(screen.documents(), ", ");
    EXPECT_FALSE(screen.isOpen("empire_quest.rml"));
    screen.shoot("quest_train_way_to_barracks");
}

} // namespace
} // namespace veldrane
