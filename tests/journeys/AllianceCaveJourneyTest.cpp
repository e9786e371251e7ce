#include "framework/data/User.h"
#include "framework/data/Watcher.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/net/NetController.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/items/icons/ItemComponents.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveCombatLog.h"
#include "game/modes/caves/alliance/AlliancePrizeCaveManager.h"
#include "game/scene/objects/SceneCharacter.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

Ref<AlliancePrizeCaveManager> visit() {
    return AlliancePrizeCaveManager::active_instance();
}

bool inCave() {
    return SceneManager::GetInstance().getActiveSceneName() == AlliancePrizeCaveManager::SCENE_NAME;
}

/// Joins the bots' alliance, open to all, by its tag.
bool joinTheBotsAlliance(Journey& member) {
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "join_or_apply_alliance_by_tag", .params = {{"tag", "IRW"}}});
    return member.client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience);
}

/// Opens the alliance's cave building and waits until the given button of its first cave shows and has settled.
bool showTheCaveButton(Journey& member, const char* button) {
    BuildingDocuments::TryShow("building_u_alliance_dungeon");
    if (!member.client.runUntil([&] { return member.screen.find(button) && member.screen.isVisible(button); }))
        return false;
    member.client.frames(3);
    return true;
}

/// A member of a bots' alliance watches its cave, where the bots' heroes fight rounds that the server ends, joins
/// with a cave key through the item prompt, and fights on to the last level, whose rewards and results show before
/// the cave is left.
TEST(AllianceCaveJourney, ASpectatorWatchesRoundsJoinsAndFightsToTheEnd) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_TRUE(joinTheBotsAlliance(journey));
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"3801", {{"item_id", 3801}, {"item_count", 3}}}}}});

    // A member's link to the cave in the alliance's room leads, from the message's menu, to the cave's key.
    ASSERT_TRUE(openChatTab(client, screen, "alliance"));
    const std::string linked = "Into the deep with me [link:1:1]";
    say(client, screen, linked);
    ASSERT_TRUE(client.runUntil([&] { return chatRowSaying("alliance", linked) != nullptr; }, kPatience));
    const Ref<UlvMsgCellData> row = chatRowSaying("alliance", linked);
    ASSERT_TRUE(client.runUntil([&] { return screen.find(row->onclickId) != nullptr; }, kPatience));
    screen.tap(row->onclickId);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("chat_admin_menu.rml"); }, kPatience));
    Ref<rml::Element> option;
    for (int index = 0; auto element = screen.find("option_" + std::to_string(index)); ++index)
        if (element->GetInnerText() == localize("apc_cave_hollow_name"))
            option = element;
    ASSERT_TRUE(option) << "the menu offers the linked cave";
    screen.shoot("journey_alliance_cave_link");
    screen.tap(option);
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience))
        << "the cave's page asks for its key";
    Popup::CloseAll();
    client.frames(2);

    ASSERT_TRUE(showTheCaveButton(journey, "apc_watch_1"));

    // Entering from the cave's row with its key seats the member's hero at once; the cave's back button leaves it and
    // frees the seat, so a later join is charged again.
    screen.tap("enter_cave_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit(); }, kPatience));
    EXPECT_FALSE(visit()->spectator_mode) << "entered, not watching";
    EXPECT_EQ(SceneMusicManager::GetInstance().getSceneMusic(),
              SoundEntry(SoundDefinition{.file = "music_depths.ogg", .group = std::string(AUDIOGROUP::MUSIC)}))
        << "the cave plays its own music";
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("apc_skill_bar.rml"); }, kPatience));
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["EmpireInventory"]["3801"]["item_count"].integer(), 2)
        << "the server charged the key";
    client.frames(3);
    screen.tap("apc_back");
    ASSERT_TRUE(client.runUntil([] { return !inCave(); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [&] { return std::ranges::count(journey.sandbox.requests(), "alliance_prize_cave/leave_cave") == 1; },
        kPatience));
    EXPECT_FALSE(screen.isOpen("apc_skill_bar.rml"));

    ASSERT_TRUE(showTheCaveButton(journey, "apc_watch_1"));
    screen.tap("apc_watch_1");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit(); }, kPatience));
    EXPECT_TRUE(visit()->spectator_mode);
    EXPECT_TRUE(screen.isOpen("apc_join_bar.rml"));
    client.frames(5);
    screen.shoot("journey_alliance_cave");

    // A round ends on the server's clock; its playback holds the cave until it has been shown.
    journey.sandbox.advanceClock(21);
    ASSERT_TRUE(client.runUntil([] { return visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    EXPECT_GT(visit()->combat_log->getLogInfos()->size(), 0u) << "the round's hits are in the log";
    EXPECT_GE(visit()->state->get("round_id"_k).integer(), 2);

    screen.tap("apc_join");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("accept") && screen.isVisible("accept"); }, kPatience));
    client.frames(2);
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] { return !visit()->spectator_mode; }, kPatience)) << "joined";
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("apc_skill_bar.rml"); }));
    EXPECT_FALSE(screen.isOpen("apc_join_bar.rml"));
    EXPECT_EQ(journey.sandbox.savedPlayer(user)["records"]["EmpireInventory"]["3801"]["item_count"].integer(), 1)
        << "the server charged the key";
    screen.shoot("journey_alliance_cave_joined");

    // The hero's strike sounds a moment after it swings, and the monster's attack a moment after it lunges.
    const SoundEntry strike = SoundDefinition{.file = "basic_dungeon_attack_1b.ogg", .group = AUDIOGROUP::SFX};
    const SoundEntry lunge = SoundDefinition{.file = "sfx_hum_low.ogg", .group = AUDIOGROUP::SFX};
    const auto sounding = [](const SoundEntry& sound) {
        return !AudioEngine::GetInstance().getActiveSoundChannels(sound).empty();
    };
    bool struck = false;
    bool lunged = false;
    bool rewardsShown = false;
    for (int round = 0; round < 20 && !screen.isOpen("apc_results_popup.rml"); ++round) {
        if (screen.find("apc_ability_1") && inCave()) {
            screen.tap("apc_ability_1");
            client.frames(2);
        }
        journey.sandbox.advanceClock(21);
        (void)client.runUntil(
            [&] {
                struck = struck || sounding(strike);
                lunged = lunged || sounding(lunge);
                if (!rewardsShown && screen.isOpen("apc_gift_collect_popup.rml"))
                    screen.shoot("journey_alliance_cave_rewards");
                rewardsShown = rewardsShown || screen.isOpen("apc_gift_collect_popup.rml");
                if (rewardsShown && screen.isOpen("apc_gift_collect_popup.rml") && screen.find("ok"))
                    screen.tap("ok");
                return screen.isOpen("apc_results_popup.rml") ||
                       (visit() && !visit()->state->get("playback_mode"_k).truthy() &&
                        visit()->state->get("level_forwarding"_k) != true);
            },
            kPatience);
        client.frames(3);
    }
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("apc_results_popup.rml"); }, kPatience));
    client.frames(3);
    screen.shoot("journey_alliance_cave_results");
    EXPECT_TRUE(rewardsShown) << "the last level's rewards came before the results";
    EXPECT_TRUE(struck) << "the hero's strike is heard";
    EXPECT_TRUE(lunged) << "the monster's attack is heard";
    EXPECT_FALSE(inCave()) << "the finished cave is left";
    screen.tap("ok");
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("apc_results_popup.rml"); }, kPatience));

    // The mail keeps a report of each level that the member's hero helped to clear; the last one says the cave is done.
    ASSERT_TRUE(
        openReport(client, screen, localize("apcreport_title", {{"level", 3}}), "apc_level_complete_report.rml"));
    EXPECT_EQ(screen.text("report_title"), localize("apcreport_heading"));
    EXPECT_EQ(screen.text("cave_name"), localize("apc_cave_hollow_name"));
    EXPECT_EQ(screen.text("cave_level"), localize("apcreport_level", {{"level", 3}, {"levels", 3}}));
    EXPECT_TRUE(screen.isVisible("cave_complete")) << "the last level ends the cave";
    const std::string share = ComItemTitle::GetTitle("pi_speedup_15m", std::nullopt, 3).value_or("?");
    EXPECT_NE(screen.text("rewards").find(share), std::string::npos) << screen.text("rewards");
    EXPECT_FALSE(screen.text("cave_heroes").empty()) << "the heroes who fought are named";
    EXPECT_EQ(screen.text("body_label"), localize("apcreport_body_complete"));
    client.frames(3);
    screen.shoot("mail_report_apc_level");
}

int requestsNamed(const Journey& journey, std::string_view name) {
    return static_cast<int>(std::ranges::count(journey.sandbox.requests(), name));
}

/// A watcher stays present by the cave's ping, and leaves when the game goes to the background; a hero that has
/// joined leaves from the skill bar's own button for the cave's building page.
TEST(AllianceCaveJourney, AWatcherPingsAndLeavesInTheBackgroundAndAHeroLeavesFromItsSkillBar) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_TRUE(joinTheBotsAlliance(journey));
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"3801", {{"item_id", 3801}, {"item_count", 3}}}}}});

    ASSERT_TRUE(showTheCaveButton(journey, "apc_watch_1"));
    screen.tap("apc_watch_1");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit() && visit()->spectator_mode; }, kPatience));
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(requestsNamed(journey, "alliance_prize_cave/spectator_ping_cave"), 0);
    client.advance(AlliancePrizeCaveManager::kPingSeconds + 1);
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/spectator_ping_cave") == 1; },
                                kPatience))
        << "the watcher tells the server it is still there";

    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationBackground);
    ASSERT_TRUE(client.runUntil([] { return !inCave(); }, kPatience)) << "the background leaves the cave";
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/spectator_leave_cave") == 1; },
                                kPatience));
    ZRNotificationCenter::GetInstance().post(platform::notifications::kApplicationForeground);
    ASSERT_TRUE(client.settle());

    ASSERT_TRUE(showTheCaveButton(journey, "enter_cave_1"));
    screen.tap("enter_cave_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit() && !visit()->spectator_mode; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("apc_skill_bar.rml"); }, kPatience));
    client.frames(3);
    // A choice of ability that the server refuses is undone, and the skill bar offers every ability again.
    journey.sandbox.fail({.match = "alliance_prize_cave/select_ability", .count = 1});
    screen.tap("apc_ability_1");
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/select_ability") == 1; }));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("apc_ability_1", "selected"); }, kPatience));
    EXPECT_FALSE(screen.hasClass("apc_ability_2", "disabled")) << "the others are offered again";
    for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        client.frames(2);
    }
    screen.tap("apc_ability_1");
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/select_ability") == 2; }));
    ASSERT_TRUE(client.settle());
    EXPECT_TRUE(screen.hasClass("apc_ability_1", "selected")) << "chosen again, and kept";
    EXPECT_TRUE(screen.hasClass("apc_ability_1", "apc_basic")) << "the basic attack stands out";

    // The war horn is paid with one of the cave's keys: its cell counts the keys held, and the horn rallies the hero,
    // whose condition then shows beside its health.
    const auto keys = [&] {
        return journey.sandbox.savedPlayer(user)["records"]["EmpireInventory"]["3801"]["item_count"].integer();
    };
    const std::int64_t held = keys();
    ASSERT_GT(held, 0);
    EXPECT_EQ(screen.text("apc_ability_count_3"), "x" + std::to_string(held));
    EXPECT_FALSE(screen.hasClass("apc_ability_3", "apc_no_item"));
    journey.sandbox.advanceClock(21);
    ASSERT_TRUE(client.runUntil([] { return visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    ASSERT_TRUE(client.runUntil([] { return !visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("apc_ability_1", "selected"); }, kPatience))
        << "a new round, a new choice";
    // The round may have finished a level, whose rewards come first.
    ASSERT_TRUE(client.runUntil(
        [&] {
            if (screen.isOpen("apc_gift_collect_popup.rml") && screen.find("ok"))
                screen.tap("ok");
            return !screen.isOpen("apc_gift_collect_popup.rml") && visit()->state->get("level_forwarding"_k) != true;
        },
        kPatience));
    screen.tap("apc_ability_3");
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/select_ability") == 3; }))
        << testing::PrintToString(screen.documents());
    ASSERT_TRUE(client.runUntil(
        [&] { return keys() == held - 1 && screen.text("apc_ability_count_3") == "x" + std::to_string(held - 1); },
        kPatience))
        << screen.text("apc_ability_count_3");
    EXPECT_TRUE(screen.hasClass("apc_ability_3", "selected"));
    journey.sandbox.advanceClock(21);
    ASSERT_TRUE(client.runUntil([&] { return screen.find("apc_own_condition_2") != nullptr; }, kPatience))
        << "the hero is rallied";
    client.frames(3);
    screen.shoot("journey_alliance_cave_war_horn");
    screen.tap("apc_leave");
    ASSERT_TRUE(client.runUntil([] { return !inCave(); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.find("enter_cave_1") && screen.isVisible("enter_cave_1"); }))
        << "the city comes back with the cave's building page";
}

/// The server's refusals in the cave: a refused watch or entry leaves the member on the building's page with the key
/// kept; a refused join leaves a watcher watching again, and when watching too is refused, out of the cave.
TEST(AllianceCaveJourney, ARefusedWatchOrEntryKeepsTheMemberOutAndARefusedJoinGoesBackToWatching) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    ASSERT_TRUE(joinTheBotsAlliance(journey));
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"3801", {{"item_id", 3801}, {"item_count", 3}}}}}});
    const auto keys = [&] {
        return journey.sandbox.savedPlayer(user)["records"]["EmpireInventory"]["3801"]["item_count"].integer();
    };
    // The refusal's notices (the request's, and for a watch the page's own as well), each closed by its button.
    const auto closeError = [&] {
        ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience)) << "the refusal";
        for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
            const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
            ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
            screen.tap(buttons->GetChild(0));
            client.frames(2);
        }
        ASSERT_FALSE(screen.isOpen("error_popup.rml"));
    };

    ASSERT_TRUE(showTheCaveButton(journey, "apc_watch_1"));
    journey.sandbox.fail({.match = "alliance_prize_cave/spectator_enter_cave", .count = 1});
    screen.tap("apc_watch_1");
    closeError();
    EXPECT_FALSE(inCave());

    journey.sandbox.fail({.match = "alliance_prize_cave/enter_cave", .count = 1});
    screen.tap("enter_cave_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    screen.tap("accept");
    closeError();
    EXPECT_FALSE(inCave());
    EXPECT_EQ(keys(), 3) << "a refused entry costs no key";

    screen.tap("apc_watch_1");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit() && visit()->spectator_mode; }, kPatience));
    ASSERT_TRUE(client.settle());
    const auto watches = [&] { return requestsNamed(journey, "alliance_prize_cave/spectator_enter_cave"); };
    const auto watched = watches();
    journey.sandbox.fail({.match = "alliance_prize_cave/enter_cave", .count = 1});
    screen.tap("apc_join");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("accept") && screen.isVisible("accept"); }, kPatience));
    client.frames(2);
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([&] { return watches() == watched + 1; }, kPatience)) << "it asks to watch again";
    ASSERT_TRUE(client.settle());
    if (screen.isOpen("error_popup.rml"))
        closeError();
    EXPECT_TRUE(inCave());
    EXPECT_TRUE(visit()->spectator_mode) << "still watching";
    EXPECT_TRUE(screen.isOpen("apc_join_bar.rml"));
    EXPECT_EQ(keys(), 3);

    journey.sandbox.fail({.match = "alliance_prize_cave/enter_cave", .count = 1});
    journey.sandbox.fail({.match = "alliance_prize_cave/spectator_enter_cave", .count = 1});
    screen.tap("apc_join");
    ASSERT_TRUE(client.runUntil([&] { return screen.find("accept") && screen.isVisible("accept"); }, kPatience));
    client.frames(2);
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] { return !inCave(); }, kPatience)) << "no longer watching, the cave is left";
}

/// A member who watches the cave sees another member's hero come in and, when that member leaves by the cave's back
/// button, go again: the cave's count of heroes follows both.
TEST(AllianceCaveJourney, AWatcherSeesAnotherMembersHeroComeAndGo) {
    Journey watcher;
    ASSERT_TRUE(watcher.reachGame());
    const auto joinFromItsOwnClient = [](Journey& member) {
        member.client.activate();
        return joinTheBotsAlliance(member);
    };
    ASSERT_TRUE(joinFromItsOwnClient(watcher));
    ASSERT_TRUE(showTheCaveButton(watcher, "apc_watch_1"));
    watcher.screen.tap("apc_watch_1");
    ASSERT_TRUE(watcher.client.runUntil([] { return inCave() && visit() && visit()->spectator_mode; }, kPatience));
    ASSERT_TRUE(watcher.client.runUntil([] { return visit()->state->get("player_count"_k).isNumber(); }, kPatience));
    ASSERT_TRUE(watcher.client.settle());
    const int before = visit()->state->get("player_count"_k).integer();

    Journey member(watcher.sandbox);
    ASSERT_TRUE(member.reachGame());
    const std::int64_t memberId = User::current()->id();
    ASSERT_TRUE(joinFromItsOwnClient(member));
    watcher.sandbox.setRecords(memberId, {{"EmpireInventory", {{"3801", {{"item_id", 3801}, {"item_count", 1}}}}}});
    ASSERT_TRUE(showTheCaveButton(member, "enter_cave_1"));
    member.screen.tap("enter_cave_1");
    ASSERT_TRUE(member.client.runUntil([&] { return member.screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    member.screen.tap("accept");
    ASSERT_TRUE(member.client.runUntil([] { return inCave() && visit() && !visit()->spectator_mode; }, kPatience));

    watcher.client.activate();
    ASSERT_TRUE(watcher.client.runUntil([&] { return visit()->state->get("player_count"_k).integer() == before + 1; },
                                        kPatience))
        << "the member's hero comes in";

    // The member's choice of an ability sends its hero to the watcher's frontline.
    const std::string memberKey = std::to_string(memberId);
    const auto onTheFrontline = [&] { return visit()->frontline_heroes()->has(Key(memberKey)); };
    member.client.activate();
    ASSERT_TRUE(member.client.runUntil([&] { return member.screen.find("apc_ability_1") != nullptr; }, kPatience));
    member.client.frames(3);
    member.screen.tap("apc_ability_1");
    watcher.client.activate();
    ASSERT_TRUE(watcher.client.runUntil(onTheFrontline, kPatience));

    member.client.activate();
    member.client.frames(3);
    member.screen.tap("apc_back");
    ASSERT_TRUE(member.client.runUntil([] { return !inCave(); }, kPatience));
    ASSERT_TRUE(member.client.settle());

    watcher.client.activate();
    ASSERT_TRUE(
        watcher.client.runUntil([&] { return visit()->state->get("player_count"_k).integer() == before; }, kPatience))
        << "and goes when its player leaves";
    // The next round is played without the hero, and its end gives the hero's place on the frontline back.
    watcher.sandbox.advanceClock(21);
    ASSERT_TRUE(watcher.client.runUntil([] { return visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    ASSERT_TRUE(watcher.client.runUntil([] { return !visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    EXPECT_TRUE(watcher.client.runUntil([&] { return !onTheFrontline(); }, kPatience));
    watcher.screen.shoot("journey_alliance_cave_hero_left");
}

/// A member in the cave mends the heroes at the front with its second ability, whose heal lands on them in green, and
/// sounds the War Horn, whose key the server takes and whose rally shows on the hero.
TEST(AllianceCaveJourney, AMembersMendHealsTheHeroesAndItsWarHornRalliesItsOwn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    const std::int64_t user = User::current()->id();
    const std::string own = std::to_string(user);
    ASSERT_TRUE(joinTheBotsAlliance(journey));
    journey.sandbox.setRecords(user, {{"EmpireInventory", {{"3801", {{"item_id", 3801}, {"item_count", 3}}}}}});
    ASSERT_TRUE(showTheCaveButton(journey, "enter_cave_1"));
    screen.tap("enter_cave_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    screen.tap("accept");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit() && !visit()->spectator_mode; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("apc_skill_bar.rml"); }, kPatience));
    const auto ownFigure = [&] { return visit()->objects->get(Key("hero_" + own)).as<SceneCharacter>(); };
    ASSERT_TRUE(client.runUntil([&] { return ownFigure() != nullptr; }, kPatience));
    const auto keys = [&] {
        return journey.sandbox.savedPlayer(user)["records"]["EmpireInventory"]["3801"]["item_count"].integer();
    };
    const int keysBefore = keys();

    // Rounds with the hero idle, until a monster that outlives the bots' blows wounds it, and it flinches. A level's
    // rewards, when the bots clear it, are taken on the way.
    bool flinched = false;
    const auto playRound = [&](const std::function<void()>& during) {
        journey.sandbox.advanceClock(21);
        EXPECT_TRUE(client.runUntil([] { return visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
        EXPECT_TRUE(client.runUntil(
            [&] {
                if (const Ref<SceneCharacter> figure = ownFigure()) {
                    const Value once = figure->data()->get("animation_once"_k);
                    flinched = flinched || (once.isTable() && once.at(0)["animation"_k] == "damaged");
                }
                during();
                if (screen.isOpen("apc_gift_collect_popup.rml") && screen.find("ok"))
                    screen.tap("ok");
                return !screen.isOpen("apc_gift_collect_popup.rml") &&
                       !visit()->state->get("playback_mode"_k).truthy() &&
                       visit()->state->get("level_forwarding"_k) != true;
            },
            kPatience));
        client.frames(3);
    };
    const auto ownRecord = [&] { return visit()->heroes->get(Key(own)).as<Watcher>(); };
    const auto damage = [&] { return ownRecord() ? ownRecord()->get("damage_taken"_k).number() : 0.0; };
    for (int round = 0; round < 4 && damage() <= 0; ++round)
        playRound([] {});
    const double wounded = damage();
    EXPECT_GT(wounded, 0) << "the monster's blow wounds the hero";
    EXPECT_TRUE(flinched) << "and the hero flinches";

    // Mend: the heal lands on the hero in green, with its particle, and the hero's heals name who healed it.
    screen.shoot("journey_alliance_cave_wounded");
    screen.tap("apc_ability_2");
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/select_ability") == 1; }));
    bool healedBySelf = false;
    playRound([&] {
        if (const Ref<Watcher> record = ownRecord())
            if (const Ref<Watcher> heals = record->get("heals"_k).as<Watcher>())
                healedBySelf = healedBySelf || heals->has(Key(own));
    });
    EXPECT_TRUE(healedBySelf) << "the hero's heals name its own Mend";
    const std::vector<std::string>& particles = ownFigure()->playedParticles;
    EXPECT_NE(std::ranges::find(particles, "apc_fx_heal.svg"), particles.end());
    EXPECT_LT(damage(), wounded) << "the Mend healed the blow";
    bool healLogged = false;
    for (const Value& line : visit()->combat_log->getLogInfos()->items()) {
        const std::string text = line["text"_k].text();
        EXPECT_EQ(text.find("Empire."), std::string::npos) << "every healed hero is named: " << text;
        healLogged = healLogged || text == localize("apc_log_action_heal", {{"actor", localize("battle_report_you")},
                                                                            {"target", localize("battle_report_you")},
                                                                            {"amount", "60"}});
    }
    EXPECT_TRUE(healLogged) << "the log tells of the Mend on the hero";
    screen.shoot("journey_alliance_cave_mend");

    // The War Horn costs a key; its rally stands on the hero once the round is played.
    screen.tap("apc_ability_3");
    ASSERT_TRUE(client.runUntil([&] { return requestsNamed(journey, "alliance_prize_cave/select_ability") == 2; }));
    EXPECT_EQ(keys(), keysBefore - 1) << "the horn's key is taken";
    bool rallied = false;
    playRound([&] {
        if (const Ref<SceneCharacter> figure = ownFigure())
            if (const Ref<Watcher> conditions = figure->data()->get("condition_ids"_k).as<Watcher>())
                rallied = rallied || conditions->has(Key("2"));
    });
    EXPECT_TRUE(rallied) << "the hero is rallied";
    EXPECT_NE(std::ranges::find(ownFigure()->playedParticles, "apc_fx_buff.svg"), ownFigure()->playedParticles.end());
    screen.shoot("journey_alliance_cave_war_horn");
}

/// Rounds that the server ends while one is being played back wait for it: each is played in turn, none over another,
/// and the cave ends up at the last one.
TEST(AllianceCaveJourney, RoundsThatEndDuringAPlaybackArePlayedOneAfterTheOther) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(joinTheBotsAlliance(journey));
    ASSERT_TRUE(showTheCaveButton(journey, "apc_watch_1"));
    screen.tap("apc_watch_1");
    ASSERT_TRUE(client.runUntil([] { return inCave() && visit() && visit()->spectator_mode; }, kPatience));
    ASSERT_TRUE(client.settle());
    // Only the journey's own steps end rounds from here on.
    journey.sandbox.holdClock();
    int playbacks = 0;
    const Connection counting = visit()->state->addListener(
        "playback_mode"_k, [&](const Watcher::Change& change) { playbacks += change.value.truthy(); });

    // The first round's playback starts; two more rounds end before it is over.
    journey.sandbox.advanceClock(21);
    ASSERT_TRUE(client.runUntil([] { return visit()->state->get("playback_mode"_k).truthy(); }, kPatience));
    journey.sandbox.advanceClock(21);
    journey.sandbox.advanceClock(21);
    std::size_t mostHeld = 0;
    ASSERT_TRUE(client.runUntil(
        [&] {
            mostHeld = std::max(mostHeld, visit()->cached_rtes.size());
            return playbacks == 3 && !visit()->state->get("playback_mode"_k).truthy() && visit()->cached_rtes.empty();
        },
        kPatience))
        << playbacks << " playbacks, " << visit()->cached_rtes.size() << " events held";
    EXPECT_GT(mostHeld, 0u) << "the later rounds were held while one played";
    ASSERT_TRUE(client.settle());
    EXPECT_EQ(playbacks, 3) << "each round played once, one after the other";
    EXPECT_TRUE(client.runUntil([] { return visit()->state->get("level_id"_k).integer() == 3; }, kPatience))
        << "the bots' blows took the cave to its third level, and the stage moves on to it";
}

/// A member without the cave's key is offered, in its prompt, to get more in place of entering; that leads to the
/// store.
TEST(AllianceCaveJourney, AMemberWithoutAKeyIsLedFromTheCavesPromptToTheStore) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(joinTheBotsAlliance(journey));
    ASSERT_TRUE(showTheCaveButton(journey, "enter_cave_1"));
    screen.tap("enter_cave_1");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("gold_btn"); }, kPatience)) << "no key is held";
    EXPECT_FALSE(screen.isVisible("accept"));
    EXPECT_EQ(screen.text("gold_btn"), localize("apc_enter_cave_popup_get_more"));
    screen.shoot("journey_alliance_cave_no_key");
    screen.tap("gold_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience))
        << "the sample sells no key on its own, so the store opens at its offers"
        << testing::PrintToString(screen.documents());
    EXPECT_FALSE(screen.isOpen("v_single_item_popup.rml"));
    client.frames(3);
    screen.shoot("journey_alliance_cave_get_keys");
    EXPECT_FALSE(inCave());
    EXPECT_EQ(requestsNamed(journey, "alliance_prize_cave/enter_cave"), 0);
}

} // namespace
} // namespace veldrane
