/*
 * Checks the list of caves from which the player enters one: the order and markup of its cells,
 * the tutorial's lookup of an enter button, and the opened screen itself. The first tests define
 * cave rows and read the markup straight from PrizeCaveRootVariantV2 without a screen. The last
 * one shows the dungeon building's document, answers its request for the cave list and then looks
 * at scroll position and button state.
 */
#include "framework/scene/SceneManager.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/modes/caves/entry/PrizeCaveRootVariant.h"
#include "game/modes/caves/model/EmpireDungeon.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/tutorial/TutorialGetElementHelper.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

/// The ids of the cells, in the order of the markup.
std::vector<int> cellIds(const std::vector<Markup>& cells) {
    // A cell must contain the prize_cave_cell_ prefix. std::stoi reads the digits right after it
    // and stops at the first character that is no digit, so the rest of the markup does no harm.
    std::vector<int> ids;
    for (const Markup& cell : cells) {
        const std::string& text = cell.str();
        const std::size_t at = text.find("prize_cave_cell_") + std::string_view("prize_cave_cell_").size();
        ids.push_back(std::stoi(text.substr(at)));
    }
    return ids;
}

class PrizeCaveEntryTest : public testing::Test {
protected:
    PrizeCaveEntryTest() {
        client.server().logIn();
        client.frame();
        syncPlainPlayer();
        // The managed scenes are set up before the city, one of them, is made active.
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::GetInstance().setActiveScene("City");
        syncRecord("empire_dungeon", "1", {{"dark_energy_count", 50}});
    }

    // A locked cave asks for a stronghold of 30, which the plain player does not have; an unlocked
    // one has an empty map of requirements.
    static void defineCave(int id, int priority, bool locked, int type = 0) {
        defineRow("PrizeCave", {{"id", id},
                                {"uid", "cave_" + std::to_string(id)},
                                {"type", type},
                                {"priority", priority},
                                {"normal_cost", 1200},
                                {"title", "cave"},
                                {"banner_art", "banner"},
                                {"unlock_requirements", locked ? Value{{"building_u_stronghold", 30}} : Value::map()}});
    }

    // Without the sample sheets the rows defined by a test are the only ones, so a list can be
    // compared in full.
    TestClient client{{.game = true, .sampleSheets = false}};
    Screen screen{client};
};

TEST_F(PrizeCaveEntryTest, UnlockedCavesComeByPriorityThenTheLockedOnesAndAnEventCaveFirst) {
    defineCave(1, 1, false);
    defineCave(2, 3, false);
    defineCave(3, 2, true);
    defineCave(4, 1, false);
    defineCave(9, 0, true, EmpireDungeon::kEventPrizeCaveType);
    const PrizeCaveRootVariant& list = PrizeCaveRootVariantV2;
    // Caves 1 and 4 share priority 1 and come before cave 2 with 3. Cave 3 has priority 2 but is
    // locked, so it goes last. Cave 9 is an event cave and is left out while no event offers it.
    EXPECT_THAT(cellIds(list.getPrizeCaveList(Value::list())), ElementsAre(1, 4, 2, 3));
    // The offer puts cave 9 first, although it is locked.
    const Value offered = Value::list({Value{{"cave_id", 9}, {"event_id", 77}, {"event_type", 1}}});
    EXPECT_THAT(cellIds(list.getPrizeCaveList(offered)), ElementsAre(9, 1, 4, 2, 3));
    // There is no row for cave 42, so its entry is passed over and the normal list remains.
    EXPECT_THAT(cellIds(list.getPrizeCaveList(Value::list({Value{{"cave_id", 42}, {"event_id", 77}}}))),
                ElementsAre(1, 4, 2, 3))
        << "an unknown cave in the first entry";

    // A locked event cave still gets the gold title, but its action leads to the lock and not into
    // the cave.
    const std::string locked = list.getCaveRml(*PrizeCave::Get(9), 77, 1).str();
    EXPECT_THAT(locked, testing::HasSubstr("title_gold"));
    EXPECT_THAT(locked, testing::HasSubstr("lock_enter_cave()"));
    EXPECT_THAT(locked, testing::Not(testing::HasSubstr("timer_9"))) << "the event has no time left";
    // The cost of 1200 is shown with a thousands separator.
    EXPECT_THAT(list.getCaveRml(*PrizeCave::Get(2), 0, 0).str(), testing::HasSubstr("1,200"));
}

TEST_F(PrizeCaveEntryTest, TheTutorialFindsTheEnterButtonOfACaveByItsUid) {
    defineCave(7, 1, false);
    defineRow("Building", {{"id", 20}, {"uid", "building_u_dungeon"}});
    // Resolve takes the whole call as text, with its quoted argument, and yields the id of the
    // button element.
    EXPECT_EQ(TutorialGetElementHelper::Resolve("GetSpeedDungeonId('cave_7')"), "prize_cave_enter_7");
    EXPECT_EQ(TutorialGetElementHelper::GetSpeedDungeonId("building_u_dungeon"), "") << "a uid that is no cave";
    // No row defines cave_8, and the lookup answers an empty id instead of failing.
    EXPECT_EQ(TutorialGetElementHelper::GetSpeedDungeonId("cave_8"), "");
}

TEST_F(PrizeCaveEntryTest, ATeaserCaveHasNoActionAndNoCost) {
    // The row names a feature that the test never turns on, so the teaser name and art are used.
    // It has no cost and no requirements.
    defineRow("PrizeCave", {{"id", 5},
                            {"uid", "cave_5"},
                            {"priority", 1},
                            {"title", "cave"},
                            {"teaser_name", "soon"},
                            {"teaser_banner_art", "teaser"},
                            {"activate_feature", "NoSuchCaveFeature"}});
    const std::string cell = PrizeCaveRootVariantV2.getCaveRml(*PrizeCave::Get(5), 0, 0).str();
    EXPECT_THAT(cell, testing::HasSubstr("teaser.png"));
    // This text is also part of "lock_enter_cave(", so the check rules out both the entering and
    // the locked action.
    EXPECT_THAT(cell, testing::Not(testing::HasSubstr("enter_cave(")));
    EXPECT_THAT(cell, testing::HasSubstr("cave_cost hide"));
    EXPECT_THAT(cell, testing::HasSubstr("cave_lock hide")) << "its requirements are met";
}

TEST_F(PrizeCaveEntryTest, TheListOpensAtTheHighestUnlockedCaveAndShowsTheCaveBeingEntered) {
    // Caves 1 to 4 are unlocked and 5 to 12 locked. Priority equals id, so the cells stand in the
    // order of their ids, with enough of them below cave 4 to scroll it to the top.
    for (int id = 1; id <= 12; ++id)
        defineCave(id, id, id > 4);
    // The sample sheets are off, so the building and its slot have to be defined before the
    // building can be synced and shown.
    defineRow("Building", {{"id", 20},
                           {"uid", "building_u_dungeon"},
                           {"location", "dungeon"},
                           {"levels", Value::list({Value{{"level", 1}}})}});
    defineRow("BuildingSlot", {{"id", 8}, {"location", "dungeon"}, {"auto_build_uid", "building_u_dungeon"}});
    syncBuilding(8, "building_u_dungeon", 1);
    BuildingDocuments::TryShow("building_u_dungeon", {}, {}, {{"skip_radial_menu", true}});
    // An empty list offers no event cave, which leaves cave 4 as the fourth cell.
    client.server().next("prize_cave/get_caves").answer(Value::list());
    // The cells have to be built and laid out before their positions mean anything.
    client.frames(4);
    ASSERT_TRUE(screen.find("prize_cave_cell_4"));
    const Ref<rml::Element> frame = screen.find("scroll_frame");
    EXPECT_GT(frame->GetScrollTop(), 0);
    EXPECT_NEAR(screen.find("prize_cave_cell_4")->GetAbsoluteTop(), frame->GetAbsoluteTop(), 1)
        << "cave 4 stands at the top, the locked ones below it";

    // While the request is open the other enter buttons must not start a second one, and the
    // spinner marks only the cave that was tapped.
    screen.tap("prize_cave_enter_3");
    EXPECT_EQ(client.server().next("prize_cave/enter_cave_v2").params["cave_id"], "3");
    EXPECT_TRUE(screen.find("prize_cave_enter_1")->IsClassSet("ignore-clicks"));
    EXPECT_TRUE(screen.find("prize_cave_enter_3")->GetElementById("dynamic_loading_spinner"));
    EXPECT_FALSE(screen.find("prize_cave_enter_1")->GetElementById("dynamic_loading_spinner"));
}

} // namespace
} // namespace veldrane
