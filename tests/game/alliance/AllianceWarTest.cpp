/*
 * Drives alliance wars from server events and war records through to timers, toasts, popups and
 * pages. The helpers build a rally record and a slot record that share the key made of alliance
 * and war id, and tests either push them as events or hand them straight to the war controller.
 * The controller, the timer manager, the scene manager and the slot limit are reached through
 * static calls, so each test sets up what it relies on before it acts. Pushed events and screen
 * changes are read only after some frames have run. The last tests cover joining an alliance and
 * losing it, with everything that must be emptied then.
 */
#include "game/alliance/war/AllianceWar.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/war/AllianceWarCityTimer.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/city/Empire.h"
#include "game/city/timers/CityTimerManager.h"
#include "game/hud/UINavMenu.h"
#include "game/hud/screens/HudScreens.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/store/GoldStoreScene.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace veldrane {
namespace {

/// A rally of alliance 4 on the city of a player of alliance 9, led by "Osric".
Value rally(int warId, int state = AllianceWar::kAllianceWarStateRally, std::string_view leader = "Osric") {
    // Read once so that the times agree with each other: the phase began 350 s ago and ends in 250
    // s, which makes up the length of 600 s, and the timer field holds the same 250 s left. For
    // war 5 the key becomes 4.5.
    const double now = serverTime();
    return {
        {"war_key", "4." + std::to_string(warId)},
        {"alliance_id", 4},
        {"war_id", warId},
        {"role", AllianceWar::kAllianceWarRoleAttacker},
        {"war_type", AllianceWar::kAllianceWarTypeCity},
        {"war_group_type", "A"},
        {"state", state},
        {"timer_length", 600},
        {"timer", 250},
        {"timer_start", now - 350},
        {"timer_end", now + 250},
        {"attacker", {{"empire", leader}, {"alliance", "Iron Wardens"}, {"user_id", 7}, {"empire_id", 1}}},
        {"defender",
         {{"empire", "Brand"}, {"alliance", "Red Hand"}, {"alliance_tag", "RDH"}, {"user_id", 8}, {"empire_id", 1}}},
        {"shared_counts", {{"alliance_war_attack", 1}}}};
}

// The slot id doubles as the user id, so a test that needs the player's own user id in a slot has
// to overwrite that field. The key is built as in the rally record, which is what ties the slot to
// its war.
Value slotOf(int warId, int slotId, std::string_view empire, int status = 1) {
    return {{"war_key", "4." + std::to_string(warId)},
            {"alliance_id", 4},
            {"war_id", warId},
            {"slot_id", slotId},
            {"status", status},
            {"empire", empire},
            {"user_id", slotId},
            {"timer_length", 100},
            {"timer", 50},
            {"cur_counts", Value::map()},
            {"max_counts", {{"troop", 100}}}};
}

/// Saved where VELDRANE_SCREENSHOTS names a folder, to look at by eye.
void shoot(const std::string& name) {
    // With the variable unset nothing is written, so calls to this can stay in the tests without
    // affecting an ordinary run.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

class AllianceWarTest : public testing::Test {
protected:
    // The controller is fetched for its side effect alone: it exists from here on, before any test
    // pushes a rally event. The alliance id 4 matches the one in the rally records, and the timer
    // manager is set up last, once the login and the alliance have been taken in.
    AllianceWarTest() {
        client.server().logIn();
        syncPlainPlayer();
        client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        AllianceWarController::GetInstance();
        client.frames(2);
        CityTimerManager::Init();
    }

    AllianceWarController& wars() { return AllianceWarController::GetInstance(); }
    // Counts only the timers registered under the war timer's name, so other city timers on the
    // bar do not disturb the expected 0 or 1.
    int warTimers() { return CityTimerManager::GetTimersCountByType(AllianceWarCityTimer::kName); }

    TestClient client{{.game = true}};
};

TEST_F(AllianceWarTest, ABotRallyToastsJoinsTheTimerBarWhileThePlayerTakesPartAndLeavesItWhenItEnds) {
    // Declared before the connections, so it is destroyed after them and the observers' reference
    // to it stays valid as long as they are connected.
    std::vector<std::string> order;
    Connections observers;
    for (const std::string_view name : {"AllianceWarBegan", "AllianceWarEnded", "AllianceWarListUpdated"})
        observers += ZRNotificationCenter::GetInstance().addObserver(
            name, [&order](const Notification& note) { order.push_back(note.name); });

    client.server().pushEvent("EVENT_WAR_RALLY_BEGAN", rally(5));
    client.frames(2);
    // The key joins alliance id and war id with a dot: alliance 4, war 5.
    ASSERT_TRUE(wars().getWarById("4.5"));
    EXPECT_EQ(Toasts::getToasts().back().unlocalized_title, "alliancewarcontroller_toast_rally_began_title");
    EXPECT_EQ(AllianceController::GetInstance().getSharedCounts().at("alliance_war_attack"), 1);
    EXPECT_EQ(warTimers(), 0) << "the player has no part in it yet";

    // A slot under the player's empire name, Wren, is what brings the timer in; the rally alone,
    // led by Osric, left the count at 0.
    client.server().pushEvent("EVENT_WAR_RALLY_SLOT_UPDATE", slotOf(5, 11, "Wren"));
    client.frames(2);
    EXPECT_EQ(warTimers(), 1);

    // A second began event for the same war makes nothing new.
    client.server().pushEvent("EVENT_WAR_RALLY_BEGAN", rally(5));
    // Sent in the same batch as the repeated event, before any frame runs. Had the repeat posted
    // anything, it would show up in the recorded order below.
    client.server().pushEvent("EVENT_WAR_RALLY_ENDED", {{"war_key", "4.5"}, {"alliance_id", 4}, {"war_id", 5}});
    client.frames(2);
    EXPECT_EQ(warTimers(), 0);
    EXPECT_FALSE(wars().getWarById("4.5"));
    // The list is updated before a beginning is announced, but after an ending is. Four entries
    // for the whole run also show that neither the slot update nor the repeated beginning posted
    // any of the three.
    EXPECT_EQ(order, (std::vector<std::string>{"AllianceWarListUpdated", "AllianceWarBegan", "AllianceWarEnded",
                                               "AllianceWarListUpdated"}));
}

TEST_F(AllianceWarTest, TheLeadersOwnRallyLeavesTheBarOnceItMarchesAndNoToastShowsForIt) {
    // Toasts of earlier steps may still be in the list, so the test compares against the count at
    // the start instead of expecting none.
    const std::size_t toasts = Toasts::getToasts().size();
    client.server().pushEvent("EVENT_WAR_RALLY_BEGAN", rally(6, AllianceWar::kAllianceWarStateDelay, "Wren"));
    client.frames(2);
    EXPECT_EQ(Toasts::getToasts().size(), toasts);
    // The leader's slot is needed as well: the timer is counted once the player holds a place in
    // the war.
    client.server().pushEvent("EVENT_WAR_RALLY_SLOT_UPDATE", slotOf(6, 1, "Wren"));
    client.frames(2);
    EXPECT_EQ(warTimers(), 1);
    // The same war id with a new state updates the war in place. No ended event is sent, so it is
    // the march state alone that takes the timer off the bar.
    client.server().pushEvent("EVENT_WAR_RALLY_UPDATE", rally(6, AllianceWar::kAllianceWarStateMarch, "Wren"));
    client.frames(2);
    EXPECT_EQ(warTimers(), 0);
}

TEST_F(AllianceWarTest, SlotsTakePlacesInTheOrderTheyComeAndUnknownIdsPlaceNothing) {
    // The limit is static and shared by all wars. It is set before the war is added because the
    // war's list of places is expected to have this length from the start, filled or not.
    AllianceWar::SetMaxAllianceWarSlots(2);
    const Ref<AllianceWar> war = wars().addWar(rally(7));
    EXPECT_EQ(war->getSlots().size(), 2U);
    EXPECT_EQ(war->getNumUnlockedSlots(), 0);
    // With two places, id 7 takes the first and id 3 the second, unsorted. Id 9 finds no room and
    // is dropped, so it cannot be found afterwards and the unlocked count stops at 2.
    for (const int id : {7, 3, 9})
        war->updateSlot(slotOf(7, id, "Member " + std::to_string(id)));
    EXPECT_EQ(war->getSlots()[0]->slot_id().integer(), 7);
    EXPECT_EQ(war->getSlots()[1]->slot_id().integer(), 3);
    EXPECT_FALSE(war->findSlotById(9));
    EXPECT_EQ(war->getNumUnlockedSlots(), 2);

    // A clear or a speed-up of an id never seen changes no place.
    AllianceWar::SetMaxAllianceWarSlots(3);
    const Ref<AllianceWar> other = wars().addWar(rally(8));
    // All three places are still empty here. If either call with an unknown id claimed one, id 2
    // would land further back than the first place and the unlocked count would exceed 1.
    other->clearSlot({{"slot_id", 40}});
    other->slotSpeedup({{"slot_id", 41}, {"timer_length", 5}, {"timer", 5}});
    other->updateSlot(slotOf(8, 2, "Ada"));
    EXPECT_EQ(other->getSlots()[0]->slot_id().integer(), 2) << "the first real id takes the first place";
    EXPECT_EQ(other->getNumUnlockedSlots(), 1);

    // A configuration without a slot count keeps the one before.
    wars().handleAllianceWarMessage({{"config", Value::map()}, {"war_list", {{"1", Value::list({rally(9)})}}}});
    // The configuration in the message is an empty map, so the 3 set above stays, and war 9 from
    // the same message gets three places.
    EXPECT_EQ(AllianceWar::kMaxAllianceWarSlots(), 3);
    ASSERT_TRUE(wars().getWarById("4.9"));
    EXPECT_EQ(wars().getWarById("4.9")->getSlots().size(), 3U);
    EXPECT_FALSE(wars().getWarById("4.7")) << "a whole list replaces the wars";
}

TEST_F(AllianceWarTest, ADefenceClosesUpBehindAClearedReinforcement) {
    Value record = rally(10);
    // The role has to be in the record before the war is added. It marks the war as a defence,
    // whose places close up when one is cleared.
    record.set("role", AllianceWar::kAllianceWarRoleDefender);
    AllianceWar::SetMaxAllianceWarSlots(4);
    const Ref<AllianceWar> war = wars().addWar(record);
    // Reinforcements are identified by dotted strings rather than plain numbers. The three fill
    // places 0 to 2 of four.
    for (const std::string_view id : {"1.2.3", "1.2.4", "1.2.5"})
        war->updateSlot({{"slot_id", id}, {"status", 2}, {"empire", id}, {"cur_counts", Value::map()}});
    // Clearing the middle one moves 1.2.5 from place 2 to place 1 and leaves place 2 empty. The
    // list keeps its four entries, and a lookup by id has to find the moved slot at its new place.
    war->clearSlot({{"slot_id", "1.2.4"}});
    EXPECT_EQ(war->getSlots()[0]->empire(), "1.2.3");
    EXPECT_EQ(war->getSlots()[1]->empire(), "1.2.5");
    EXPECT_EQ(war->findSlotById("1.2.5"), war->getSlots()[1]);
    EXPECT_EQ(war->getSlots()[2]->status(), AllianceWarSlot::kAllianceWarSlotStatusEmpty);
    EXPECT_EQ(war->getSlots().size(), 4U);
}

TEST_F(AllianceWarTest, TheTargetIsNamedByItsKindOfWar) {
    const Ref<AllianceWar> city = wars().addWar(rally(11));
    // In a city war the defender's tag goes in front of the empire name.
    EXPECT_EQ(city->getTargetName(), "RDH Brand");

    Value lone = rally(12);
    // With an empty tag the name stands alone, with no space left over in front of it.
    lone.set("defender", {{"empire", "Brand"}, {"alliance", ""}, {"alliance_tag", ""}});
    EXPECT_EQ(wars().addWar(lone)->getTargetName(), "Brand");

    Value camp = rally(13);
    camp.set("war_type", AllianceWar::kAllianceWarTypeSuperEncampWar);
    // The defender map is copied, given a tile and put back, so the tag and the empire name stay
    // in the record next to the tile.
    Value campDefender = deepCopy(camp["defender"_k]);
    campDefender.set("tile", {{"province_id", 3}, {"chunk_id", 1}, {"tile_id", 1}});
    camp.set("defender", campDefender);
    // The position is added to the name. Province 3 gives K:3, and chunk 1 with tile 1 is the
    // origin, since both ids count from 1.
    EXPECT_EQ(wars().addWar(camp)->getTargetName(), "RDH Brand (K:3 X:0 Y:0)");

    // A regional great wonder goes by the wonder's name, not by its province's own.
    syncRecord("Province", "30", {{"status", Province::kStatusRegionalSuperWonder}, {"name", "Hollow Reach"}});
    Value wonder = rally(14);
    wonder.set("war_type", AllianceWar::kAllianceWarTypeWonder);
    wonder.set("defender", {{"empire", "Brand"}, {"tile", {{"province_id", 30}, {"chunk_id", 1}, {"tile_id", 1}}}});
    // The expected name is taken from the province itself. It must not be empty, or two missing
    // names would compare equal and the check would prove nothing.
    const std::string regional = Province::Get(30)->getRegionalSuperWonderName();
    ASSERT_FALSE(regional.empty());
    EXPECT_EQ(wars().addWar(wonder)->getTargetName(), regional);

    syncRecord("Province", "31", {{"status", Province::kStatusSuperWonder}, {"name", "Crown"}});
    // The record is reused for a second war, so the id and the key have to change together: 15
    // goes with 4.15.
    wonder.set("war_id", 15);
    wonder.set("war_key", "4.15");
    wonder.set("defender", {{"empire", "Brand"}, {"tile", {{"province_id", 31}, {"chunk_id", 1}, {"tile_id", 1}}}});
    // For this status the name is one fixed text, and the province's own name, Crown, plays no
    // part.
    EXPECT_EQ(wars().addWar(wonder)->getTargetName(), localize("superwonder_name"));
}

TEST_F(AllianceWarTest, AttackNowRefusesWithItsPopupsAndSendsWhenAllowed) {
    Screen screen{client};
    // Two rallies with equal timers that differ in their leader: Wren is the player, and the other
    // one keeps the default leader Osric.
    const Ref<AllianceWar> led = wars().addWar(rally(12, AllianceWar::kAllianceWarStateRally, "Wren"));
    const Ref<AllianceWar> foreign = wars().addWar(rally(13));

    // 250 s left of a 600 s phase: with half the phase as bonus the rally may go now, with a quarter in 100 s.
    syncCityBonuses({{"time_reduction_rally", 0.25}});
    client.frames(1);
    // A quarter of 600 s is 150 s, and 250 - 150 leaves 100 s to wait. The tolerance of 1 covers
    // the clock moving on between building the record and asking.
    EXPECT_NEAR(led->attackNowAvailableIn(), 100, 1);
    syncCityBonuses({{"time_reduction_rally", 0.5}});
    client.frames(1);
    // Half of 600 s is 300 s, more than the 250 s left, so nothing remains to wait for.
    EXPECT_TRUE(led->attackNowTimeOk());

    // This rally has the same timer and the same bonus, so time is no obstacle; it is refused
    // because the player does not lead it.
    foreign->attackNow();
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("error_popup.rml"));
    EXPECT_EQ(screen.text("description"), localize("alliancewarcontroller_not_owner_of_army"));
    // Closed so that the popup found next can only come from the second attempt.
    Popup::CloseAll();
    client.frames(1);

    led->attackNow();
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("confirm_popup.rml"));
    // Opening the confirmation sends nothing yet; the request goes out after the tap on ok, with
    // the id of the player's own rally.
    EXPECT_EQ(client.server().count("alliance_war/attack_now"), 0);
    screen.tap("ok");
    client.frames(2);
    EXPECT_EQ(client.server().next("alliance_war/attack_now").params["war_id"].integer(), 12);
}

TEST_F(AllianceWarTest, AttackNowSendsToTheMarchResearchOnlyWhereThatResearchIsOpen) {
    Screen screen{client};
    const Ref<AllianceWar> foreign = wars().addWar(rally(13));
    // The research row names a feature it depends on, and switching that feature is what the rest
    // of the test turns on.
    defineRow("ResearchCategory", {{"id", 9100}, {"uid", "research_march"}, {"reqFeature", "MarchResearchFeature"}});
    // With no bonus the rally still has its 250 s to wait, unlike in the test before, where the
    // time was already right.
    syncCityBonuses({{"time_reduction_rally", 0}});
    client.frames(1);

    // Shut off in this build, the research is no way out, and the usual refusal shows.
    setFeature("MarchResearchFeature", false);
    foreign->attackNow();
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("error_popup.rml"));
    EXPECT_FALSE(screen.isOpen("confirm_popup.rml"));
    Popup::CloseAll();
    client.frames(1);

    // Same war and same call, only the feature differs. The offer of the research now takes the
    // place of the refusal, although the player still does not lead this rally.
    setFeature("MarchResearchFeature", true);
    foreign->attackNow();
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("confirm_popup.rml"));
    EXPECT_FALSE(screen.isOpen("error_popup.rml"));
}

TEST_F(AllianceWarTest, TheWarPagesListTheWarsAndShowTheLeaderTheRallysMembersAndAttackNow) {
    Value led = rally(12, AllianceWar::kAllianceWarStateRally, "Wren");
    // Slots can come inside the war record itself, without separate slot events. One is ready and
    // one is still marching, and both are listed on the war's page further down.
    led.set("slots"_k, Value::list({slotOf(12, 1, "Wren", AllianceWarSlot::kAllianceWarSlotStatusReady),
                                    slotOf(12, 2, "Osric", AllianceWarSlot::kAllianceWarSlotStatusMarching)}));
    wars().addWar(led);
    // The second war has the sides swapped: the player's own empire and alliance defend here, so
    // the role and both parties are replaced together.
    Value defence = rally(13);
    defence.set("role"_k, AllianceWar::kAllianceWarRoleDefender);
    defence.set("attacker"_k, {{"empire", "Brand"}, {"alliance", "Red Hand"}});
    defence.set("defender"_k, {{"empire", "Wren"}, {"alliance", "Iron Wardens"}, {"alliance_tag", "IRW"}});
    wars().addWar(defence);
    // Half of 600 s covers the 250 s left, so the attack button may show on the page of the
    // player's rally.
    syncCityBonuses({{"time_reduction_rally", 0.5}});
    client.frames(1);

    Screen screen(client);
    screen.open("alliance.rml", {{"tab", "wars"}});
    client.frames(2);
    // While the list is asked for, the spinner shows over the rows and leaves them where they stand.
    ASSERT_TRUE(screen.isVisible(kLoadingSpinnerId));
    ASSERT_TRUE(screen.isVisible("war_4_12"));
    // Kept from before the answer and compared afterwards, so a spinner that pushed the rows down
    // while loading would be noticed. Row ids are made of alliance and war id with underscores.
    const double waitingTop = screen.find("war_4_12")->GetAbsoluteTop();
    shoot("alliance_wars_tab_waiting");
    // The answer groups the wars by key, the rally under 1 and the defence under 2. As a whole
    // list replaces the wars held, both have to be in it for their rows to remain.
    client.server().next("alliancewar/get_war_list").answer({{"1", Value::list({led})}, {"2", Value::list({defence})}});
    client.frames(3);
    // The spinner has to be gone from the page, not just hidden.
    EXPECT_FALSE(screen.find(kLoadingSpinnerId));
    EXPECT_DOUBLE_EQ(screen.find("war_4_12")->GetAbsoluteTop(), waitingTop);
    EXPECT_TRUE(screen.isVisible("war_4_12"));
    EXPECT_TRUE(screen.isVisible("war_4_13"));
    EXPECT_FALSE(screen.isVisible("wars_empty"));
    shoot("alliance_wars_tab");

    screen.open("alliance_war.rml", {{"alliance_id", 4}, {"war_id", 12}});
    client.frames(3);
    EXPECT_EQ(screen.text("war_target"), "RDH Brand");
    EXPECT_EQ(screen.childTexts("slot_list").size(), 2U) << "the leader and one joiner";
    ASSERT_TRUE(screen.isVisible("attack_now")) << "the rally's leader may send it";
    shoot("alliance_war");
    // The button takes the same way as the call on the war itself: a confirmation first, then the
    // request with the war's id.
    screen.tap("attack_now");
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("confirm_popup.rml"));
    screen.tap("ok");
    client.frames(2);
    EXPECT_EQ(client.server().next("alliance_war/attack_now").params["war_id"].integer(), 12);
}

TEST_F(AllianceWarTest, AMemberJoinsAGatheringRallyFromItsPageOnceAndNotAfterItSetsOut) {
    Value joined = rally(14);
    Value ownSlot = slotOf(14, 2, Empire::current()->getName());
    // The slot helper put the slot id, 2, into this field; the player's real user id replaces it
    // so that name and id both belong to the player.
    ownSlot.set("user_id"_k, static_cast<double>(Empire::current()->user_id()));
    joined.set("slots"_k, Value::list({slotOf(14, 1, "Osric", AllianceWarSlot::kAllianceWarSlotStatusReady), ownSlot}));
    wars().addWar(joined);
    // War 15 has set out and has no slots at all, so there the state alone rules out joining. War
    // 16 is still gathering and is the one to join.
    wars().addWar(rally(15, AllianceWar::kAllianceWarStateMarch));
    wars().addWar(rally(16));
    client.frames(1);
    Screen screen(client);
    // The player holds a place in one, and another has set out: there is nothing to join.
    for (const int warId : {14, 15}) {
        screen.open("alliance_war.rml", {{"alliance_id", 4}, {"war_id", warId}});
        client.frames(3);
        // Shows that the page did load, so the missing join button cannot be explained by an empty
        // page.
        EXPECT_TRUE(screen.isVisible("war_body")) << warId;
        EXPECT_FALSE(screen.isVisible("join_rally")) << warId;
        screen.pressBack();
        client.frames(2);
    }

    screen.open("alliance_war.rml", {{"alliance_id", 4}, {"war_id", 16}});
    client.frames(3);
    EXPECT_FALSE(screen.isVisible("attack_now")) << "only the leader sends it";
    ASSERT_TRUE(screen.isVisible("join_rally"));
    shoot("alliance_war_join");
    // Joining starts by choosing troops: the tap leads to the formation scene. The scene name is
    // asserted first, as the cast below relies on it.
    screen.tap("join_rally");
    client.frames(2);
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), FormationScene::kName);
    const Ref<FormationScene> formation =
        SceneManager::GetInstance().getScene(FormationScene::kName).as<FormationScene>();
    // The cast gives null for a scene of another type, so this has to hold before the formation
    // type is read.
    ASSERT_TRUE(formation);
    EXPECT_EQ(formation->getFormationType(), "rallyjoin");
}

TEST_F(AllianceWarTest, JoiningGreetsTheFirstAllianceWithItsRewardAndLightsTheBadge) {
    // An empty record takes away the alliance the fixture gave the player, who must be without one
    // when the joined event arrives.
    client.server().pushMessage("alliance", Value::map());
    client.frames(2);
    Screen screen(client);
    // Opened before the event, because the badge checked at the end sits on this bar.
    screen.open(HudScreens::kBottomBar);
    std::vector<std::string> joined;
    const Connection watch = ZRNotificationCenter::GetInstance().addObserver(
        AllianceController::kAllianceJoinedNotification,
        [&joined](const Notification& note) { joined.push_back(note.name); });
    // The first_alliance field is set here, and the popup below is expected to show its reward
    // line.
    client.server().pushEvent(
        "EVENT_ALLIANCE_JOINED",
        {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 1}, {"first_alliance", 1}});
    client.frames(2);
    ASSERT_TRUE(screen.isOpen("joined_alliance_popup.rml"));
    EXPECT_EQ(screen.text("message2"), localize("alliancemanagenoalliance_joined_gold"));
    EXPECT_FALSE(screen.hasClass("message_reward", "hide")) << "the reward of a first alliance";
    EXPECT_EQ(joined.size(), 1u);
    // Joining makes the client ask for the list of help requests. The answer holds two of them,
    // and that is the number the badge shows.
    client.server()
        .next("alliance/get_alliance_help_list")
        .answer(
            {{"help_requests", {{"5", {{"help_id", "5"}}}, {"6", {{"help_id", "6"}}}}}, {"user_helps", Value::map()}});
    client.frames(2);
    EXPECT_TRUE(screen.isVisible("nav_alliance_badge"));
    EXPECT_EQ(screen.text("nav_alliance_badge"), "2");
}

TEST_F(AllianceWarTest, AKickOrADisbandClosesTheAlliancePagesAndEmptiesWhatHungOnTheAlliance) {
    // The two ways to lose an alliance share one body; only the event, the notification and the
    // popup's texts differ.
    struct Case {
        const char* event;
        const char* notification;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"EVENT_ALLIANCE_KICKED", "AllianceUserKicked", "alliance_error", "alliancecontrollerclient_kicked"},
        {"EVENT_ALLIANCE_DISBANDED", "AllianceDisbanded", "alliancecontrollerclient_disbanded_title",
         "alliancecontrollerclient_disbanded"},
    };
    SceneManager::GetInstance().initializeManagedScenes();
    Screen screen(client);
    for (const Case& loss : cases) {
        SCOPED_TRACE(loss.event);
        // Pushed again on each pass, since the loss at the end of the pass before leaves the
        // player without an alliance.
        client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
        // Besides the war, this brings in the shared count of one attack, so there is something to
        // empty in both places.
        client.server().pushEvent("EVENT_WAR_RALLY_BEGAN", rally(5));
        // The gift expires 600 s from now, long enough to count as active until the event arrives.
        EmpireAllianceGift::LoadRawGifts(Value::list({Value{{"alliance_id", 4},
                                                            {"allianceawardedgift_id", 1},
                                                            {"tier", 1},
                                                            {"status", 1},
                                                            {"expires", serverTime() + 600}}}));
        // The group's owner is member 4, the player's alliance id, and so it is found as the
        // current group below.
        syncRecord("AllianceGroup", "3", {{"group_id", 3}, {"name", "Twin Crowns"}, {"owner_member_id", 4}});
        client.frames(2);
        // Checked before the loss as well, or the later checks that war and group are gone could
        // pass without either having been there.
        ASSERT_TRUE(wars().getWarById("4.5"));
        ASSERT_TRUE(AllianceGroup::Current());
        UINavMenu::GetInstance().loadAllianceUI();
        client.frames(2);
        ASSERT_TRUE(screen.isOpen("alliance.rml"));
        int posted = 0;
        // The explicit function type picks the observer form that takes no notification. The
        // connection lives inside the loop, so each pass listens for its own event only.
        const Connection watch = ZRNotificationCenter::GetInstance().addObserver(
            loss.notification, std::function<void()>([&posted] { ++posted; }));

        client.server().pushEvent(loss.event, Value::map());
        client.frames(2);
        EXPECT_EQ(posted, 1);
        EXPECT_FALSE(screen.isOpen("alliance.rml"));
        ASSERT_TRUE(screen.isOpen("alliance_btnone_popup.rml"));
        EXPECT_EQ(screen.text("title"), localize(loss.title));
        EXPECT_EQ(screen.text("description"), localize(loss.text));
        const AllianceController& alliance = AllianceController::GetInstance();
        EXPECT_FALSE(alliance.hasAlliance());
        EXPECT_TRUE(alliance.record().empty());
        EXPECT_FALSE(wars().getWarById("4.5"));
        EXPECT_TRUE(alliance.getSharedCounts().empty());
        EXPECT_TRUE(EmpireAllianceGift::GetAllNonInactive().empty());
        EXPECT_FALSE(AllianceGroup::Current());
        // The popup would otherwise still be open on the next pass and satisfy its check too
        // early.
        Popup::CloseAll();
        client.frames(2);
    }

    // The gold store opened over the alliance pages returns to the city once they are gone.
    client.server().pushMessage("alliance", {{"alliance_id", 4}, {"name", "Iron Wardens"}, {"member_rank", 2}});
    client.frames(2);
    UINavMenu::GetInstance().loadAllianceUI();
    client.frames(2);
    // The store remembers the scene it was opened from, so the alliance pages have to be the
    // active scene first.
    ASSERT_EQ(SceneManager::GetInstance().getActiveSceneName(), "UINav");
    GoldStoreScene::show();
    client.frames(2);
    ASSERT_EQ(GoldStoreScene::lastScene(), "UINav");
    client.server().pushEvent("EVENT_ALLIANCE_KICKED", Value::map());
    client.frames(2);
    // The remembered scene is cleared together with the alliance pages, leaving the store nothing
    // to go back to there.
    EXPECT_EQ(GoldStoreScene::lastScene(), std::nullopt);
}

} // namespace
} // namespace veldrane
