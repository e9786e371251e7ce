#include "base/Json.h"
#include "base/Numbers.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceResearch.h"
#include "game/city/City.h"
#include "game/hud/UINavMenu.h"
#include "game/military/heroes/beasts/Pets.h"
#include "game/modes/dungeon/combat/ExplorerCombat.h"
#include "game/modes/dungeon/combat/ExplorerHero.h"
#include "game/modes/dungeon/combat/ExplorerMonster.h"
#include "game/modes/dungeon/model/DungeonHero.h"
#include "game/modes/dungeon/model/DungeonPartyFloorInfo.h"
#include "game/modes/dungeon/model/DungeonPetMonster.h"
#include "game/modes/dungeon/model/EmpireExplorerDungeon.h"
#include "game/modes/dungeon/model/ExplorerDungeonMove.h"
#include "game/modes/dungeon/scene/DungeonScene.h"
#include "game/research/Research.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "support/DungeonFight.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace veldrane {
namespace {

constexpr double kPatience = 60;
constexpr std::string_view kDungeon = "ed_city_crypt";
constexpr std::int64_t kUser = 1;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(const std::string& name) {
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

int requestsOf(const Journey& journey, std::string_view name) {
    int count = 0;
    for (const std::string& request : journey.sandbox.requests())
        count += request.find(name) != std::string::npos;
    return count;
}

/// The monsters' rooms of the floor plan, column after column.
std::vector<std::pair<int, int>> monsterRooms() {
    std::vector<std::pair<int, int>> rooms;
    const std::optional<Value> plan = json::decode(DungeonPartyFloorInfo::current()->text("map_data"_k));
    for (std::size_t x = 0; plan && x < (*plan)["data"_k].size(); ++x) {
        const Value column = (*plan)["data"_k].at(x);
        for (std::size_t y = 0; y < column.size(); ++y) {
            if (column.at(y).view() == "M")
                rooms.emplace_back(static_cast<int>(x), static_cast<int>(y));
        }
    }
    return rooms;
}

class DungeonJourney : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        EmpireExplorerDungeon::setSceneStarter([this](const Value& data) { starts.push_back(data); });
        ASSERT_TRUE(client.runUntil([] { return EmpireExplorerDungeon::current() && ExplorerDungeonMove::current(); },
                                    kPatience));
    }

    Ref<EmpireExplorerDungeon> record() const { return EmpireExplorerDungeon::current(); }

    void enter() {
        const std::size_t started = starts.size();
        journey.sandbox.setRecords(
            kUser, {{"ExplorerDungeonMove", Value{{"1", Value{{"moves", 10}, {"moves_updated_ts", serverTime()}}}}}});
        ASSERT_TRUE(client.runUntil([] { return ExplorerDungeonMove::current()->moves() >= 10; }, kPatience));
        record()->enterDungeon(1, std::string(kDungeon));
        ASSERT_TRUE(client.runUntil([&] { return starts.size() > started; }, kPatience));
        ASSERT_TRUE(client.settle());
    }

    void leave() {
        record()->leaveDungeon();
        ASSERT_TRUE(client.runUntil([this] { return !record()->isInDungeon(); }, kPatience));
        Popup::CloseAll();
        ASSERT_TRUE(client.settle());
    }

    /// The results of a fight in each of the floor's monster rooms, in order, the slime's capture among them when it
    /// comes.
    std::vector<int> fightEveryMonster() {
        std::vector<int> results;
        for (const std::pair<int, int>& room : monsterRooms()) {
            const Ref<ExplorerCombat> combat = fightIn(room, {{"hp", 100}, {"moves", 5}});
            EXPECT_TRUE(combat->startCombat());
            playOut(*combat);
            results.push_back(combat->result());
            EXPECT_TRUE(client.runUntil([] { return DungeonHero::current()->combat_id() == 0; }, kPatience));
        }
        std::ranges::sort(results);
        return results;
    }

    /// The player founds an alliance, which gives a pet slot once its menagerie has its first level.
    void foundAllianceWithAPetSlot() {
        NetController::GetInstance().netRequest(
            {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Keepers"}, {"tag", "KPR"}}});
        ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
        NetController::GetInstance().netRequest(
            {.controller = "allianceresearch",
             .action = "donate",
             .params = {{"research_id", Research::GetByUID("research_a_menagerie")->id()}, {"uid", "cur_food"}}});
        ASSERT_TRUE(client.runUntil([] { return EmpirePetMonster::GetMySlotCount() == 1; }, kPatience));
        ASSERT_TRUE(client.settle());
        Popup::CloseAll();
    }

    /// Puts the hero in the room, with the scene's hero and monster made from the records, and makes a fight.
    Ref<ExplorerCombat> fightIn(std::pair<int, int> room, const Value& heroFields = Value::map()) {
        Value fields = deepCopy(heroFields);
        fields.set("room_x"_k, room.first);
        fields.set("room_y"_k, room.second);
        journey.sandbox.setRecords(kUser, {{"DungeonHero", Value{{"1", fields}}}});
        EXPECT_TRUE(client.runUntil(
            [&] { return DungeonHero::getRoomX() == room.first && DungeonHero::getRoomY() == room.second; },
            kPatience));
        scene->hero = make<ExplorerHero>(Value{{"hero", DungeonHero::current()}}, ExplorerCombatant::Callbacks{});
        scene->hero->updateHero(*DungeonHero::current());
        // Only the room's answer names the monster's kind; either of the floor's two shows the fight alike.
        scene->monster =
            make<ExplorerMonster>(Value{{"monster_type_uid", "edm_rat"}, {"hp", 40}, {"mp", 0}}, scene.get());
        scene->defeat.reset();
        return scene->makeCombat();
    }

    /// Plays rounds until the fight is over, ending each action's display at once.
    void playOut(ExplorerCombat& combat) {
        std::uint64_t ended = 0;
        ASSERT_TRUE(client.runUntil(
            [&] {
                endActionDisplay(combat, ended);
                return combat.finished;
            },
            kPatience));
    }

    Journey journey;
    TestClient& client = journey.client;
    std::vector<Value> starts;
    Ref<RecordingDungeonScene> scene = make<RecordingDungeonScene>();
};

TEST_F(DungeonJourney, TheMoveViewCountsTheRefillAndStopsInARunAndWhenFull) {
    const double stored = std::floor(serverTime()) - 250;
    journey.sandbox.setRecords(
        kUser, {{"ExplorerDungeonMove", Value{{"1", Value{{"moves", 3}, {"moves_updated_ts", stored}}}}}});
    ASSERT_TRUE(
        client.runUntil([&] { return ExplorerDungeonMove::current()->moves_updated_ts() == stored; }, kPatience));
    // The refill counts on the real clock, so the countdown is checked against the clock as it was around the frame
    // that drew it: a loaded machine may let any number of seconds pass after the record is in.
    const double drawnAfter = serverTime();
    pushDocument("explorer_dungeon_root.rml", {{"uid", "building_u_explorer_dungeon"}, {"slot", 5}});
    client.frame();
    const std::string timer = journey.screen.text("timer_text");
    const double drawnBefore = serverTime();
    EXPECT_EQ(journey.screen.text("move_text"), "Moves 5/10") << "5.5 moves, and less than 50 s on";
    // Ten moves at 0.01 a second are reached 700 s after the three stored.
    const double fullAt = stored + 700;
    ASSERT_EQ(timer.size(), 5u) << timer;
    const int shown = std::stoi(timer.substr(0, 2)) * 60 + std::stoi(timer.substr(3, 2));
    EXPECT_GE(shown, std::floor(fullAt - drawnBefore) - 1) << timer;
    EXPECT_LE(shown, std::ceil(fullAt - drawnAfter) + 1) << timer;
    EXPECT_TRUE(journey.screen.isVisible("dungeon_list"));
    client.frames(3);
    shoot("dungeon_root");

    client.skip(450);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.text("move_text") == "Moves 10/10"; }, kPatience));
    EXPECT_FALSE(journey.screen.isVisible("timer_text")) << "a full pool has no countdown";

    journey.screen.tap("explore");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("explorer_dungeon_entry.rml"); }, kPatience));
    EXPECT_TRUE(journey.screen.isVisible("floor_list"));
    client.frames(3);
    shoot("dungeon_entry");
    // Without a move left no run begins: the player is told so, and nothing goes to the server.
    const auto setMoves = [&](double moves) {
        journey.sandbox.setRecords(
            kUser, {{"ExplorerDungeonMove",
                     Value{{"1", Value{{"moves", moves}, {"moves_updated_ts", std::floor(serverTime())}}}}}});
        return client.runUntil([&] { return ExplorerDungeonMove::GetCurrentDisplayMove() == moves; }, kPatience);
    };
    ASSERT_TRUE(setMoves(0));
    journey.screen.tap("enter");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("description"), localize("dungeon_no_move"));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "dungeon/enter_dungeon_v2"), 0);
    const Ref<rml::Element> buttons = journey.screen.document("error_popup.rml")->GetElementById("buttons");
    ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0) << "the notice has a button to close it";
    journey.screen.tap(buttons->GetChild(0));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(setMoves(10));
    journey.screen.tap("enter");
    ASSERT_TRUE(client.runUntil([this] { return !starts.empty(); }, kPatience)) << "the first floor needs no key";
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isVisible("run_panel"); }, kPatience));
    EXPECT_FALSE(journey.screen.isOpen("explorer_dungeon_entry.rml")) << "the run has begun";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "dungeon/enter_dungeon_v2"), 1);
    const std::string inRun = journey.screen.text("move_text");
    client.skip(300);
    client.frames(3);
    EXPECT_EQ(journey.screen.text("move_text"), inRun) << "a run holds the pool still";
    EXPECT_FALSE(journey.screen.isVisible("timer_text"));

    // Leaving from the building's page asks first; a cancel keeps the run, a confirmation ends it with its summary.
    journey.screen.tap("leave_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_confirm_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "Leave the dungeon");
    EXPECT_EQ(journey.screen.text("description"), "Leave the dungeon now? The run ends and what you found is kept.");
    EXPECT_EQ(journey.screen.text("ok_button"), "Leave");
    client.frames(3);
    shoot("dungeon_leave_confirm");
    journey.screen.tap("cancel_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("dungeon_confirm_popup.rml"); }, kPatience));
    EXPECT_TRUE(record()->isInDungeon()) << "a cancel sends nothing";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "dungeon/leave_dungeon"), 0);

    // A leave that the server refuses keeps the run, and the page lets the player try again.
    journey.sandbox.fail({.match = "dungeon/leave_dungeon", .count = 1});
    journey.screen.tap("leave_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_confirm_popup.rml"); }, kPatience));
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_FALSE(record()->isLeavingDungeon());
    EXPECT_TRUE(record()->isInDungeon());
    EXPECT_FALSE(journey.screen.isOpen("dungeon_victory_defeat_popup.rml"));
    {
        const Ref<rml::Element> notice = journey.screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(notice && notice->GetNumChildren() > 0);
        journey.screen.tap(notice->GetChild(0));
        ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    }

    journey.screen.tap("leave_btn");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_confirm_popup.rml"); }, kPatience));
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("dungeon_victory_defeat_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("title"), "You left the dungeon");
    EXPECT_EQ(journey.screen.text("ok_button"), "OK") << "the building's page stays open behind the summary";
    EXPECT_EQ(journey.screen.text("floor_value"), "1");
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "dungeon/leave_dungeon"), 2);
    EXPECT_FALSE(record()->isLeavingDungeon());
    client.frames(3);
    shoot("dungeon_left");
    journey.screen.tap("ok_button");
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isVisible("run_panel"); }, kPatience))
        << "the run is over";
    EXPECT_FALSE(record()->isInDungeon());
    EXPECT_FALSE(journey.screen.isOpen("dungeon_victory_defeat_popup.rml"));
}

TEST_F(DungeonJourney, EnteringStartsTheSceneOnceAndAResumeIsOffered) {
    enter();
    client.skip(1);
    client.frames(3);
    EXPECT_EQ(starts.size(), 1u) << "the reply and the hero record both came";
    EXPECT_EQ(starts[0]["dungeon_uid"_k].text(), kDungeon);
    EXPECT_EQ(starts[0]["floor_id"_k].integer(), 1);
    EXPECT_TRUE(record()->isInDungeon());
    ASSERT_TRUE(DungeonHero::current());
    EXPECT_EQ(DungeonHero::current()->dungeon_id(), record()->getDungeonId());
    EXPECT_FALSE(record()->pending_enter_data().truthy());
    EXPECT_FALSE(record()->isRequestingDungeon());

    record()->enterDungeon(1, std::string(kDungeon));
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("confirm_popup.rml"); }, kPatience))
        << "the server holds the run";
    EXPECT_FALSE(journey.screen.isOpen("error_popup.rml")) << "the offer takes the error's place";
    EXPECT_FALSE(record()->isRequestingDungeon());
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return starts.size() == 2; }, kPatience)) << "the offer re-enters";
    EXPECT_EQ(starts[1]["dungeon_id"_k].integer(), starts[0]["dungeon_id"_k].integer());
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "dungeon/reenter_dungeon"), 1);

    // A treasure whose use the server holds as unfinished is taken up again as soon as the record names it, once,
    // and the player is told.
    journey.sandbox.setRecords(kUser, {{"empire_explorer_dungeon", Value{{"1", Value{{"item_id_to_use", 4129}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("description"), localize("item_use_pending_cleared"));
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "inventory/resume_to_use_dungeon_treasure"), 1);
    journey.screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return record()->item_id_to_use() == 0; }, kPatience))
        << "the server cleared the item";
    client.frames(3);
    const auto resumes = [&] {
        return std::ranges::count(journey.sandbox.requests(), "inventory/resume_to_use_dungeon_treasure");
    };
    EXPECT_EQ(resumes(), 1);

    // A treasure whose resumption the server keeps refusing is tried again at each update, one try at a time, up to
    // five tries in all; the next update waits, and half a minute later the one after tries again.
    journey.sandbox.fail({.match = "inventory/resume_to_use_dungeon_treasure", .count = 4});
    const auto update = [&](int tick) {
        journey.sandbox.setRecords(kUser, {{"empire_explorer_dungeon",
                                            Value{{"1", Value{{"item_id_to_use", 4129}, {"journey_tick", tick}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return record()->integer("journey_tick"_k) == tick; }, kPatience));
    };
    for (int tick = 1; tick <= 4; ++tick) {
        update(tick);
        ASSERT_TRUE(client.runUntil([&] { return resumes() == 1 + tick; }, kPatience)) << "try " << tick;
        ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
        journey.screen.tap("ok");
        ASSERT_TRUE(client.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    }
    update(5);
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(resumes(), 5) << "the sixth update waits";
    client.skip(31);
    update(6);
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("ok_popup.rml"); }, kPatience));
    EXPECT_EQ(resumes(), 6) << "after the pause the next update tries again";
    EXPECT_EQ(journey.screen.text("description"), localize("item_use_pending_cleared"));
    journey.screen.tap("ok");
}

TEST_F(DungeonJourney, AFightEndsInDefeatVictoryOrCapture) {
    // A monster is caught only into a free pet slot, which the player's alliance gives.
    foundAllianceWithAPetSlot();
    enter();
    const std::vector<std::pair<int, int>> rooms = monsterRooms();
    ASSERT_EQ(rooms.size(), 2u) << "the rat and the slime";

    const Ref<ExplorerCombat> defeat = fightIn(rooms[0], {{"hp", 3}, {"moves", 1}});
    ASSERT_TRUE(defeat->startCombat());
    playOut(*defeat);
    EXPECT_EQ(defeat->result(), ExplorerCombat::kStateDefeat);
    ASSERT_TRUE(scene->defeat);
    EXPECT_TRUE(*scene->defeat) << "the last move was spent: the run is lost";
    ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->combat_id() == 0; }, kPatience));
    EXPECT_EQ(DungeonHero::current()->moves(), 0);

    std::vector<int> results;
    for (const std::pair<int, int>& room : rooms) {
        const Ref<ExplorerCombat> combat = fightIn(room, {{"hp", 100}, {"moves", 5}});
        ASSERT_TRUE(combat->startCombat());
        playOut(*combat);
        EXPECT_GE(combat->currentRound(), 2);
        results.push_back(combat->result());
        if (combat->result() == ExplorerCombat::kStateCaptured)
            EXPECT_TRUE(scene->monster->combatant->is_captured);
        ASSERT_TRUE(client.runUntil([] { return DungeonHero::current()->combat_id() == 0; }, kPatience));
        EXPECT_EQ(DungeonHero::current()->moves(), 6) << "a won fight gives back a move";
    }
    std::ranges::sort(results);
    EXPECT_EQ(results, (std::vector<int>{ExplorerCombat::kStateVictory, ExplorerCombat::kStateCaptured}));
    EXPECT_TRUE(DungeonPetMonster::hasPendingMonster()) << "the slime waits to be kept or let go";
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "dungeon/start_combat"), 3);
}

/// Pets are kept in the slots that an alliance's menagerie gives. Outside an alliance the slime is fought down, not
/// caught; once the player's alliance has researched the menagerie's two levels two slimes are caught and kept, the
/// next one is fought down while the slots are taken, and dismissing a pet from the pet list frees a slot again.
TEST_F(DungeonJourney, AnAlliancesMenagerieGivesTheSlotsInWhichCaughtMonstersAreKept) {
    using Results = std::vector<int>;
    const Results wonBoth{ExplorerCombat::kStateVictory, ExplorerCombat::kStateVictory};
    const Results caught{ExplorerCombat::kStateVictory, ExplorerCombat::kStateCaptured};
    const int slime = PetMonsterType::GetByUID("pmt_slime")->id();
    const auto openPets = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        DungeonScene::ShowPetManagement();
        return client.runUntil([&] { return journey.screen.isOpen("hallmonster_select_list.rml"); }, kPatience);
    };
    const auto slotsText = [](int count, int max) {
        return localize("pets_slots", {{"count", std::to_string(count)}, {"max", std::to_string(max)}});
    };
    /// A run in which the slime is caught, and the captured popup, which counts the slots, keeps it.
    const auto catchAndKeep = [&](int keptBefore) {
        enter();
        EXPECT_EQ(fightEveryMonster(), caught);
        ASSERT_TRUE(DungeonPetMonster::hasPendingMonster());
        pushDocument("dungeon_undead_captured_popup.rml", {{"pet_type_id", DungeonPetMonster::getPendingPetTypeId()}});
        ASSERT_TRUE(
            client.runUntil([&] { return journey.screen.isOpen("dungeon_undead_captured_popup.rml"); }, kPatience));
        EXPECT_EQ(journey.screen.text("pet_slots"), slotsText(keptBefore, 2));
        EXPECT_FALSE(journey.screen.isVisible("pets_full"));
        shoot("dungeon_pet_captured_" + std::to_string(keptBefore));
        journey.screen.tap("keep_button");
        ASSERT_TRUE(client.runUntil([&] { return std::ssize(EmpirePetMonster::GetMyPetsArray()) == keptBefore + 1; },
                                    kPatience));
        EXPECT_EQ(DungeonPetMonster::getCurrentPetTypeId(), slime) << "the kept slime is the hero's pet";
        leave();
    };

    // No alliance, no slot: the pet list says so, and the slime is not caught.
    ASSERT_TRUE(openPets());
    ASSERT_TRUE(
        client.runUntil([&] { return requestsOf(journey, "pet_monster/get_user_pet_monsters") == 1; }, kPatience))
        << "the list asks the server for the pets";
    EXPECT_EQ(journey.screen.text("pet_slots"), localize("pets_no_slots"));
    EXPECT_FALSE(journey.screen.isVisible("pets_full")) << "no slot is there to free";
    shoot("dungeon_pets_no_slots");
    closeAllNavDocuments();
    enter();
    EXPECT_EQ(fightEveryMonster(), wonBoth);
    EXPECT_FALSE(DungeonPetMonster::hasPendingMonster());
    leave();

    // The player founds an alliance and gives, from the menagerie's page, the food that each of its levels asks for.
    ASSERT_TRUE(foundAlliance(client, journey.screen, "Keepers", "KPR"));
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    for (const char* id : {"research_button", "research_a_menagerie", "details_btn"}) {
        ASSERT_TRUE(showsSoon(client, journey.screen, id)) << id;
        journey.screen.tap(id);
    }
    ASSERT_TRUE(client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }, kPatience));
    for (int level = 1; level <= 2; ++level) {
        ASSERT_TRUE(showsSoon(client, journey.screen, "req_cur_food/right_btn"));
        shoot("dungeon_menagerie_" + std::to_string(level));
        // The cost's cross counts the alliance's gifts, so the row says what was given beside what the player holds.
        EXPECT_EQ(journey.screen.text("req_cur_food/detail"),
                  localize("research_details_donated",
                           {{"have",
                             comma_format(AllianceResearch::GetItemDonationCount("research_a_menagerie", "cur_food"))},
                            {"need", level == 1 ? "600" : "900"},
                            {"owned", comma_format(std::floor(City::current()->getResourceByUID("cur_food")))}}));
        journey.screen.tap("req_cur_food/right_btn");
        ASSERT_TRUE(client.runUntil([level] { return AllianceResearch::GetLevel("research_a_menagerie") == level; },
                                    kPatience));
        ASSERT_TRUE(client.runUntil([level] { return EmpirePetMonster::GetMySlotCount() == level; }, kPatience))
            << "the kingdom gives the alliance's bonus to its member";
    }
    EXPECT_FALSE(EmpirePetMonster::AreMySlotsFull());

    // Two slimes are caught into the free slots, and kept.
    catchAndKeep(0);
    catchAndKeep(1);
    EXPECT_TRUE(EmpirePetMonster::AreMySlotsFull());

    // With the slots taken the next slime is fought down.
    enter();
    EXPECT_EQ(fightEveryMonster(), wonBoth);
    EXPECT_FALSE(DungeonPetMonster::hasPendingMonster());

    // The pet list shows the kept slimes in the full storage; one dismissed frees a slot, and the hero keeps its pet
    // while another slime is kept.
    ASSERT_TRUE(openPets());
    const std::vector<EmpirePetMonster::Row> pets = EmpirePetMonster::GetMyPetsArray();
    ASSERT_EQ(pets.size(), 2u);
    const std::string row = "pet_" + std::to_string(pets.front().id);
    ASSERT_TRUE(showsSoon(client, journey.screen, row + "/dismiss"));
    EXPECT_EQ(journey.screen.text(row + "/name"), localize(PetMonsterType::Get(slime)->getName()));
    EXPECT_EQ(journey.screen.text(row + "/level"), localize("pets_level", {{"level", "1"}}));
    EXPECT_TRUE(journey.screen.find("pet_" + std::to_string(pets.back().id)));
    EXPECT_EQ(journey.screen.text("pet_slots"), slotsText(2, 2));
    EXPECT_TRUE(journey.screen.isVisible("pets_full"));
    shoot("dungeon_pets_full");
    journey.screen.tap(row + "/dismiss");
    ASSERT_TRUE(client.runUntil([] { return EmpirePetMonster::GetMyPetsArray().size() == 1; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !journey.screen.find(row); }, kPatience)) << "the row goes with the pet";
    EXPECT_EQ(requestsOf(journey, "pet_monster/dismiss"), 1);
    EXPECT_EQ(journey.screen.text("pet_slots"), slotsText(1, 2));
    EXPECT_FALSE(journey.screen.isVisible("pets_full"));
    EXPECT_EQ(DungeonPetMonster::getCurrentPetTypeId(), slime) << "another slime is still kept";
    leave();

    // The freed slot takes the next slime.
    enter();
    EXPECT_EQ(fightEveryMonster(), caught);
    EXPECT_TRUE(DungeonPetMonster::hasPendingMonster());
}

} // namespace
} // namespace veldrane
