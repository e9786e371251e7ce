/*
 * Follows three screens that must keep up with changes made while they are open: the beast's skill
 * tree, the hero hall's summon list and the realm's march list. Each test puts the sandbox into a
 * known state, waits until the client shows it, changes one thing and compares the screen with
 * what was noted before. Where timing matters the sandbox's clock is held and moved by computed
 * amounts, so an event starts or a march arrives only when the test says so.
 */
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "game/city/City.h"
#include "game/cityscene/CityScene.h"
#include "game/events/GameEventSolo.h"
#include "game/military/heroes/beasts/SyncedBeastUnit.h"
#include "game/military/marches/Army.h"
#include "game/progression/nodepage/NodeProgressionSceneController.h"
#include "game/skills/BoundSkills.h"
#include "game/skills/beast/BeastSkillScene.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace veldrane {
namespace {

using STATE = NodeProgressionSceneController::STATE;

// The city slot whose building opens build_hero_hall_upgrade.rml when clicked.
constexpr int kHallSlot = 36;
/// The kingdom's solo events: one each period, shown half an hour before it starts; each kill event names the hall's
/// event summon.
constexpr double kSoloPeriod = 3 * 3600;
constexpr double kVisibleAhead = 1800;

// Ids of neighbouring periods lie two apart: period 5 gives 100010 and period 6 gives 100012. The
// cast drops fractions, and the caller passes a period that is already rounded down.
std::string killEventId(double period) {
    return std::to_string(100000 + static_cast<std::int64_t>(period) * 2);
}

/// The sample drake's learned skill page, live once opened.
Ref<BeastSkillSceneController> drakePage() {
    // Null until the page has been opened, so the test polls this and then also waits for the
    // OPENED state before touching the tree.
    const auto live = NodeProgressionSceneController::Instances().find("beast_drakebeast_skill_category_drake");
    return live == NodeProgressionSceneController::Instances().end() ? nullptr
                                                                     : live->second.as<BeastSkillSceneController>();
}

} // namespace

/// A finger on a skill's label in the beast's tree, rather than on its node, opens that skill, and what is learned
/// there shows on the label at once.
TEST(SecondReadingHallJourney, ATapOnABeastSkillsLabelOpensItsSkillAndTheLabelFollowsTheLearn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t user = User::current()->id();
    const std::string city = std::to_string(City::current()->id());
    // Gives the player a drake in this city with five skill points to spend. The record's key
    // joins the city id and the beast id, as in 12.1 for city 12.
    journey.sandbox.setRecords(
        user,
        {{"beast_unit",
          {{city + ".1",
            {{"beast_id", 1}, {"id", 1}, {"level", 2}, {"is_in_city", true}, {"total_skill_points_beast", 5}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return bool(SyncedBeastUnit::GetByBeastId(1)); }));

    SyncedBeastUnit::OpenSkillPage("beast_drake", std::nullopt);
    ASSERT_TRUE(journey.client.runUntil([] { return drakePage() && drakePage()->getState() == STATE::OPENED; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("bskill_bite"); }))
        << "the label takes its skill's uid";
    EXPECT_EQ(journey.screen.text("bskill_bite/research_topic_title"), "Savage Bite");
    EXPECT_EQ(journey.screen.text("bskill_bite/progress"), "0/3");
    EXPECT_FALSE(journey.screen.isOpen("v_hero_skill_purchase_popup.rml"));
    // The tap goes to the label's element, which bears the skill's uid, and the popup was checked
    // to be closed just before, so its opening is this tap's result.
    journey.screen.tap("bskill_bite");
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    journey.screen.tap("learn_button");
    ASSERT_TRUE(journey.client.runUntil([&] {
        // The key 1.302 is beast 1 and skill 302, the same pair given to BoundBeastSkill::Get
        // below. The sandbox's saved copy is awaited first, then the client is settled and its own
        // copy compared.
        return journey.sandbox.savedPlayer(user)["records"]["boundbeastskill"][Key("1.302")]["level"].integer() == 1;
    }));
    ASSERT_TRUE(journey.client.settle());
    EXPECT_EQ(BoundBeastSkill::Get(1, 302)->level(), 1);
    journey.screen.tap("close_button");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_hero_skill_purchase_popup.rml"); }));
    EXPECT_TRUE(journey.client.runUntil([&] { return journey.screen.text("bskill_bite/progress") == "1/3"; }))
        << journey.screen.text("bskill_bite/progress");
    // One of the five points from the record above has been spent.
    EXPECT_EQ(SyncedBeastUnit::GetByBeastId(1)->getAvailSkillPoints("Beast"), 4);
}

/// The next period's kill event comes while the hall shows: shown ahead of its start, it offers nothing yet, and the
/// hall keeps the running event's summon as it stands; once it runs and the first has ended, its summon is the same
/// one, listed once.
TEST(SecondReadingHallJourney, TheNextSoloEventComingWhileTheHallShowsKeepsItsOneEventSummon) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([] { return bool(City::current()->getBuildingAtSlot(kHallSlot)); }));
    CityScene::GetInstance()->clickTarget(kHallSlot);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("build_hero_hall_upgrade.rml"); }));
    ASSERT_TRUE(client.runUntil([&] { return screen.text("summon_name") == "Hunt Summon"; }))
        << "the running kill event's summon: " << screen.text("summon_name");
    // Collects the ids of the visible rows in the order they come. Comparing whole lists later
    // catches an added, lost, doubled or moved row alike.
    const auto rows = [&] {
        std::vector<std::string> ids;
        for (const Ref<rml::Element>& row : screen.visibleWithClass("summon_row"))
            ids.push_back(row->GetId());
        return ids;
    };
    const std::vector<std::string> before = rows();
    ASSERT_EQ(std::count(before.begin(), before.end(), "hero_summon_cards_event"), 1);
    // Held so that the later comparison can tell whether the very same element is still there, and
    // not merely one with the same id.
    const Ref<rml::Element> eventRow = screen.find("hero_summon_cards_event");

    const double now = journey.sandbox.holdClock();
    // Periods are counted from clock zero, so the next one starts at (period + 1) * kSoloPeriod.
    const double period = std::floor(now / kSoloPeriod);
    const std::string running = killEventId(period);
    const std::string next = killEventId(period + 1);
    ASSERT_FALSE(GameEventSolo::Get(next)) << "not shown before its time";
    // Moves to one minute after the next event becomes visible. With now at 12000, period is 1 and
    // the next start is 21600, so the step is 21600 - 1800 + 60 - 12000 = 7860 and the clock reads
    // 19860, still 1740 seconds before the start.
    journey.sandbox.advanceClock((period + 1) * kSoloPeriod - kVisibleAhead + 60 - now);
    ASSERT_TRUE(client.runUntil([&] { return bool(GameEventSolo::Get(next)); })) << "the next event is shown";
    ASSERT_TRUE(screen.isOpen("build_hero_hall_upgrade.rml"));
    EXPECT_FALSE(GameEventSolo::Get(next)->isRunning());
    // A few frames let the hall react to the new event, so that an unwanted change would have time
    // to appear.
    client.frames(3);
    EXPECT_EQ(rows(), before) << "an event that has not started offers no summon";
    EXPECT_EQ(screen.find("hero_summon_cards_event"), eventRow) << "the row stands as it was";

    // Another half hour puts the clock a minute past the start: 19860 + 1800 = 21660 in the
    // example above.
    journey.sandbox.advanceClock(kVisibleAhead);
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<GameEventSolo> first = GameEventSolo::Get(running);
        const Ref<GameEventSolo> second = GameEventSolo::Get(next);
        // The ended event may be gone from the client or still be there but no longer running, and
        // either will do. The second must exist and run.
        return (!first || !first->isRunning()) && second && second->isRunning();
    })) << "the next period runs and the first has ended";
    client.frames(3);
    EXPECT_EQ(rows(), before) << "the new event names the same summon, listed once";
    EXPECT_EQ(screen.text("summon_name"), "Hunt Summon");
}

/// The march button over the realm overview follows the player's armies as they change: a march that reaches its
/// camp while the list is open reads as camped there.
TEST(SecondReadingHallJourney, TheRealmsMarchListFollowsAnArmyThatReachesItsCamp) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::optional<TileLocation> home = City::current()->map();
    ASSERT_TRUE(home);
    ASSERT_TRUE(seesCityOnTheMap(journey, *home, User::current()->id()));
    // Held before the march sets out, so that it stays on its way until the clock is moved on
    // purpose.
    journey.sandbox.holdClock();

    // Five soldiers set out to camp on the nearest open land that the kingdom lets them.
    const Ref<WorldScene> world = WorldScene::GetInstance();
    const Vector3f from = world->getWorldTileById(home->province_id, home->chunk_id, home->tile_id)->getWorldPosition();
    std::vector<std::pair<double, TileLocation>> land;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        const TileLocation place = tile->data.location();
        // Keeps only tiles of type None in the player's own province. Whether the kingdom accepts
        // a camp there is found out by asking.
        if (place.province_id != home->province_id ||
            WorldMapTileData::GetTileType(tile->data) != WorldMapTileData::Type::None)
            continue;
        const Vector3f to = tile->getWorldPosition();
        // The squared distance is enough for sorting and needs no root: 3 across and 4 up gives
        // 25.
        land.push_back({(to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y), place});
    }
    // Sorts by the distance alone through the projection, so the locations themselves are never
    // compared.
    std::ranges::sort(land, {}, [](const auto& entry) { return entry.first; });
    bool sent = false;
    for (const auto& [distance, place] : land) {
        // Empty means no answer yet, true accepted and false refused. It is new for each tile, so
        // an earlier refusal cannot be taken for this one's answer.
        std::optional<bool> answered;
        NetController::GetInstance().netRequest({.controller = "march",
                                                 .action = "encamp",
                                                 .params = {{"province_id", place.province_id},
                                                            {"chunk_id", place.chunk_id},
                                                            {"tile_id", place.tile_id},
                                                            {"troops", {{"1", 5}}}},
                                                 .callback = [&](const Value&) { answered = true; },
                                                 ._onError = [&](const NetError&) { answered = false; },
                                                 ._noqueue = true,
                                                 ._silent = true});
        ASSERT_TRUE(client.runUntil([&] { return answered.has_value(); }));
        // Assigns and tests at once: the first accepted tile ends the search, and sent stays false
        // if all of them are refused.
        if ((sent = *answered))
            break;
    }
    ASSERT_TRUE(sent) << "no open land took the camp";
    ASSERT_TRUE(client.runUntil([] { return Army::GetAll().size() == 1; }));
    const Ref<Army> march = Army::GetAll().front();
    // Noted while the army is still marching, because the text changes once it camps.
    const std::string marching = localize(march->getDisplayAction());

    screen.tap("realm_btn");
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<ProvinceScene> realm = ProvinceScene::GetInstance();
        return SceneManager::GetInstance().getActiveSceneName() == "Province" && realm &&
               !realm->provinceEntries().empty() && screen.isVisible("armies_btn");
    })) << "the march button over the realm";
    EXPECT_EQ(screen.text("armies_count"), "1");
    screen.tap("armies_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("army_list"); }));
    // Gives the text of the list's first row, or an empty string while there is none, so it can be
    // polled safely while the list is being rebuilt.
    const auto row = [&] {
        const Ref<rml::Element> list = screen.find("army_list");
        return list && list->GetChild(0) ? list->GetChild(0)->GetInnerText() : std::string();
    };
    EXPECT_NE(row().find(marching), std::string::npos) << row();

    // Moving the clock by 0 only reads it. With arrival at 5000 and the clock at 4700 the step is
    // 300 + 1, one second past arrival, and max keeps it from going backwards.
    journey.sandbox.advanceClock(std::max(0.0, march->dest_time() - journey.sandbox.advanceClock(0)) + 1);
    ASSERT_TRUE(client.runUntil([&] { return Army::GetAll().size() == 1 && Army::GetAll().front()->isEncampment(); }))
        << "the army camps";
    const std::string camped = localize(Army::GetAll().front()->getDisplayAction());
    // The two texts must differ, or finding the second in the row would not show that the row had
    // changed.
    ASSERT_NE(camped, marching);
    EXPECT_TRUE(client.runUntil([&] { return row().find(camped) != std::string::npos; })) << row();
    EXPECT_EQ(screen.text("armies_count"), "1");
}

} // namespace veldrane
