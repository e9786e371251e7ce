/*
 * Drives the fishing mode from its definition sheets up to the hut page and checks what players
 * would read there. The fixture puts in a small level sheet; tests then push records with
 * syncRecord and read the outcome through static lookups, so records and sheets are the state
 * shared between calls. Timed openings are tested by moving the client's clock, which makes the
 * order of pushes and advances matter. The last test follows the whole path: tap, server request,
 * answer, and the record that finally changes the page.
 */
#include "../../city/CityFixture.h"
#include "framework/scene/SceneManager.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/items/currency/Currency.h"
#include "game/modes/attractions/FishingFishDef.h"
#include "game/modes/attractions/FishingLevel.h"
#include "game/modes/attractions/FishingLocationDef.h"
#include "game/modes/attractions/FishingLocationState.h"
#include "game/modes/attractions/FishingTarget.h"
#include "game/modes/attractions/screens/FishingScreens.h"
#include "support/ScriptedServer.h"

namespace veldrane {
namespace {

class Fishing : public CityFixture {
protected:
    Fishing() {
        // Experience in the sheet is a running total, while a record counts from the start of its
        // own level: level 2 runs from 100 to 250, so its bar is 150 long. Only level 3 has unlock
        // costs, which makes the step from 2 to 3 the one that can lock.
        defineSheet("FishingLevelDef", R"([
            {"id": 1, "experience": 0, "benefits": {"fishing_speed": 1}},
            {"id": 2, "experience": 100, "benefits": {"fishing_speed": 2}, "ordered_benefits": ["fishing_speed"]},
            {"id": 3, "experience": 250, "unlock_costs": {"cur_stone": 500}, "benefits": {"fishing_speed": 3}}])");
    }

    // Writes the same key on each call, so a later call replaces the player's standing instead of
    // adding a second record. The experience is what was gained within the given level.
    void level(int level, double experience) {
        syncRecord("FishingLevel", "100", {{"level", level}, {"experience", experience}});
    }
};

TEST_F(Fishing, WithoutARecordTheScreenShowsTheFirstLevelEmpty) {
    EXPECT_FALSE(FishingLevel::IsMaxed());
    EXPECT_FALSE(FishingLevel::IsLocked());
    const FishingLevel::FormattedData data = FishingLevel::GetFormattedData();
    EXPECT_EQ(data.curr_level, 1);
    EXPECT_EQ(data.next_level, 2);
    EXPECT_EQ(data.xp_text, "0/100");
    EXPECT_EQ(data.xp_progress, 0);
    EXPECT_EQ(data.next_data.benefits["fishing_speed"_k].number(), 2);
    // The next level exists but costs nothing, so the map is there and empty. At the last level
    // the value itself is absent.
    EXPECT_EQ(data.next_unlock_costs, CountMap{});
}

// A full bar alone does not lock: the next level must also carry unlock costs. The flag in the
// formatted data has to agree with IsLocked, since both are checked against the same expectation.
TEST_F(Fishing, AFullBarLocksOnlyBeforeALevelThatMustBePaidFor) {
    struct Case {
        int level;
        double experience;
        bool locked;
        double progress;
        std::string text;
    };
    // Level 2 needs 250 - 100 = 150, so 120 gives 120/150 = 0.8 and 150 fills the bar and locks
    // it. Level 1 is just as full at 100/100 but stays open, because level 2 has no price.
    const Case cases[] = {{2, 150, true, 1, "150/150"},
                          {2, 120, false, 0.8, "120/150"},
                          {1, 100, false, 1, "100/100"},
                          {1, 40, false, 0.4, "40/100"}};
    for (const Case& at : cases) {
        level(at.level, at.experience);
        const FishingLevel::FormattedData data = FishingLevel::GetFormattedData();
        EXPECT_EQ(FishingLevel::IsLocked(), at.locked) << at.level << " " << at.experience;
        EXPECT_EQ(data.is_level_locked, at.locked);
        EXPECT_FALSE(data.is_level_maxed);
        EXPECT_DOUBLE_EQ(data.xp_progress, at.progress);
        EXPECT_EQ(data.xp_text, at.text);
        EXPECT_FALSE(FishingLevel::IsMaxed());
    }
    // The loop ended on level 1, so the record has to go back to level 2 before the price of level
    // 3 can be read.
    level(2, 150);
    EXPECT_EQ(FishingLevel::GetFormattedData().next_unlock_costs, (CountMap{{"cur_stone", 500}}));
}

// With no next level there is nothing to measure against: the bar reads full and its text is empty
// even at 0 experience. IsLocked is true here too, so it cannot by itself tell a level waiting for
// payment from the last one; IsMaxed can.
TEST_F(Fishing, TheLastLevelIsMaxedAndLocked) {
    level(3, 0);
    EXPECT_TRUE(FishingLevel::IsMaxed());
    EXPECT_TRUE(FishingLevel::IsLocked());
    const FishingLevel::FormattedData data = FishingLevel::GetFormattedData();
    EXPECT_TRUE(data.is_level_maxed);
    EXPECT_EQ(data.xp_progress, 1);
    EXPECT_EQ(data.xp_text, "");
    EXPECT_FALSE(data.next_unlock_costs);
    EXPECT_EQ(data.curr_data.benefits["fishing_speed"_k].number(), 3);
}

TEST_F(Fishing, AnUpdateOfAnotherFishingRecordReachesThePlayersRecord) {
    level(1, 10);
    // The key differs from the player's, yet the values land in the record that current() returns,
    // which keeps its key "100".
    syncRecord("FishingLevel", "200", {{"level", 2}, {"experience", 30}});
    EXPECT_EQ(FishingLevel::current()->key(), "100");
    EXPECT_EQ(FishingLevel::current()->level(), 2);
    EXPECT_EQ(FishingLevel::current()->experience(), 30);
}

// Quality levels count from 1, so level 2 reads the second entry of the list. A level may be given
// as a number or as text, and a fish without a list has 0 levels.
TEST_F(Fishing, AFishShowsItsQualitiesAndFallsBackToItsOwnLook) {
    defineSheet("FishingFishDef", R"([{"id": 1, "uid": "fish_carp", "type": 2, "background": "bg_carp.png",
        "qualities": [{"background": "bg_carp_1.png", "points": 5}, {"points": 9}]},
        {"id": 2, "uid": "fish_boot", "type": 1}])");
    const FishingFishDef& carp = *FishingFishDef::GetByUID("fish_carp");
    EXPECT_EQ(carp.getMaxLevel(), 2);
    EXPECT_EQ(carp.getLevelProperty(2, "points"_k, 0).number(), 9);
    EXPECT_EQ(carp.getLevelProperty("1", "points"_k, 0).number(), 5);
    EXPECT_EQ(carp.getLevelProperty(3, "points"_k, -1).number(), -1) << "beyond the list";
    // The second quality names no background, and the general lookup then returns the caller's
    // default. Only getBackground goes on to the fish's own picture, for a quality without one as
    // well as for a level beyond the list.
    EXPECT_EQ(carp.getLevelProperty(2, "background"_k, "none").text(), "none");
    EXPECT_EQ(carp.getBackground(1), "bg_carp_1.png");
    EXPECT_EQ(carp.getBackground(2), "bg_carp.png");
    EXPECT_EQ(carp.getBackground(5), "bg_carp.png");
    EXPECT_FALSE(carp.isJunk());
    EXPECT_TRUE(FishingFishDef::GetByUID("fish_boot")->isJunk());
    EXPECT_EQ(FishingFishDef::GetByUID("fish_boot")->getMaxLevel(), 0);
}

TEST_F(Fishing, LocationsOpenForFreeForGoodOrForTheirDuration) {
    defineSheet("FishingLocationDef", R"([
        {"id": 1, "uid": "fl_pond", "priority": 3, "type": 0},
        {"id": 2, "uid": "fl_lake", "priority": 1, "type": 1, "entry_cost": {"cur_stone": 50, "cur_food": 10},
         "duration": 3600, "unlock_requirements": {"building_u_stronghold": 9}},
        {"id": 3, "uid": "fl_sea", "priority": 1, "type": 2, "entry_cost": {"pi_fishing_pass": 1}}])");
    std::vector<std::string> order;
    // Lower priorities come first: the lake and the sea with 1, then the pond with 3.
    for (const FishingLocationDef* location : FishingLocationDef::GetAllSorted())
        order.push_back(location->uid());
    EXPECT_EQ(order, (Texts{"fl_lake", "fl_sea", "fl_pond"})) << "equal priorities keep the sheet's order";

    const FishingLocationDef& pond = *FishingLocationDef::GetByUID("fl_pond");
    const FishingLocationDef& lake = *FishingLocationDef::GetByUID("fl_lake");
    EXPECT_TRUE(pond.isAlwaysAvailable());
    EXPECT_FALSE(pond.getEntryCost().uid);
    EXPECT_EQ(pond.getEntryCostImage(), "");
    EXPECT_FALSE(lake.isAlwaysAvailable());
    // Two currencies are listed, but a single pair is reported, so the order in which the sheet
    // writes them decides what the player sees.
    EXPECT_EQ(lake.getEntryCost().uid, "cur_stone") << "the sheet's first pair";
    EXPECT_EQ(lake.getEntryCost().amount, 50);
    EXPECT_EQ(lake.getEntryCostImage(), Currency::GetByUID("cur_stone")->image());
    // Being unlocked concerns the requirements in the sheet; being available, checked further
    // down, concerns the state record. The two are independent answers.
    EXPECT_TRUE(pond.isUnlocked());
    EXPECT_FALSE(lake.isUnlocked()) << "the stronghold is too low";

    // A timestamp of 0 leaves the free pond open, while the same 0 on the lake below means it was
    // never opened.
    syncRecord("fishing_location_state", "1", {{"unlock_timestamp", 0}});
    EXPECT_TRUE(FishingLocationState::Get("1")->isLocationAvailable()) << "the free default location";
    syncRecord("fishing_location_state", "3", {{"unlock_timestamp", kNow - 10}, {"duration", 0}});
    EXPECT_TRUE(FishingLocationState::Get("3")->isLocationAvailable()) << "open for good";
    syncRecord("fishing_location_state", "2", {{"unlock_timestamp", 0}, {"duration", 3600}});
    // The reference is fetched once and kept: the next push for key "2" must show through this
    // same object.
    const Ref<FishingLocationState> state = FishingLocationState::Get("2");
    EXPECT_EQ(state->location_id(), 2);
    EXPECT_FALSE(state->isLocationAvailable()) << "never unlocked";
    syncRecord("fishing_location_state", "2", {{"unlock_timestamp", kNow}, {"duration", 3600}});
    EXPECT_TRUE(state->isLocationAvailable());
    // The end is exclusive. After 3599 of 3600 seconds the lake is still open with 1 second left,
    // and at exactly 3600 it is closed.
    client.advance(3599);
    EXPECT_TRUE(state->isLocationAvailable());
    EXPECT_NEAR(state->getRemainingTime(), 1, 0.01);
    client.advance(1);
    EXPECT_FALSE(state->isLocationAvailable());
    client.advance(100);
    // The rest stops at 0 and does not go to -100 once the time has run out.
    EXPECT_EQ(state->getRemainingTime(), 0);
}

TEST_F(Fishing, BonusParametersLeaveOutWhatIsNotGiven) {
    const Value params = FishingTarget::GetParams("fl_lake", "fish_carp", std::nullopt, 2);
    EXPECT_EQ(params["location"_k].text(), "fl_lake");
    EXPECT_EQ(params["fish"_k].text(), "fish_carp");
    // An argument that is not given leaves no key behind, as opposed to a key with an empty value;
    // with nothing given the whole set is empty.
    EXPECT_FALSE(params["bait"_k].isPresent());
    EXPECT_EQ(params["quality_level"_k].number(), 2);
    EXPECT_TRUE(FishingTarget::GetParams({}, {}).empty());
}

// The places are not redefined here, so their names and prices differ from those of the location
// test above.
TEST_F(Fishing, TheHutOpensAPlaceOnlyThroughTheServerAndShowsItOnceTheRecordSaysSo) {
    SceneManager::GetInstance().initializeManagedScenes();
    SceneManager::ShowDefaultScene();
    client.advance(1.1);
    setFeature("FishingMinigame");
    syncBuilding(1, "building_u_stronghold", 2);
    syncBuilding(9, "building_u_fishing_hut", 1);
    level(1, 40);
    BuildingDocuments::TryShow("building_u_fishing_hut");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen(FishingScreens::kHutPage));
    EXPECT_EQ(screen.text("fishing_level"), "Fishing level 1");
    EXPECT_EQ(screen.text("fishing_xp_text"), "40/100");
    EXPECT_FALSE(screen.isVisible("fishing_unlock_btn"));
    ASSERT_TRUE(screen.find("fishing_open_2")) << "the lake has a price";
    EXPECT_FALSE(screen.find("fishing_open_3")) << "the sea needs a higher stronghold";

    screen.tap("fishing_open_2");
    ScriptedRequest& request = client.server().next("fishing/unlock_location");
    EXPECT_EQ(request.params["location_id"].integer(), 2);
    // The answer carries no data, and the button must survive it: the page follows the record, not
    // the reply.
    request.answer();
    client.frames(2);
    EXPECT_TRUE(screen.find("fishing_open_2")) << "nothing changes before the record does";
    syncRecord("fishing_location_state", "2", {{"unlock_timestamp", kNow}, {"duration", 3600}});
    client.frames(2);
    EXPECT_FALSE(screen.find("fishing_open_2"));
    // The place opened at kNow, and the clock has since run a little over a second, so slightly
    // less than an hour is left. The cut-off text accepts 59:50 to 59:59 and does not depend on
    // the exact number of frames.
    EXPECT_THAT(screen.text("fishing_place_fl_misty_lake"), testing::HasSubstr("Open for 59:5"));
}

} // namespace
} // namespace veldrane
