/*
 * Plays whole alliance stories through the game's own screens against a sandbox kingdom: founding,
 * joining, helping, ranks, leaving, disbanding, territory buildings and shared research. A Journey
 * brings together a client, its screen and a sandbox; a further player is a Journey built on the
 * first one's sandbox, so that what one player does can be awaited on the other's pages.
 * Singletons such as AllianceController and UINavMenu take no client argument, so the tests call
 * activate() on a client when they turn back to that player. The pages are tapped and typed into
 * as a player would, while savedPlayer, setRecords, fail, kingdom and advanceClock read or steer
 * the sandbox directly. The steps of a test build on one another: ASSERT guards what later steps
 * need, EXPECT the facts that may fail alone.
 */
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceRank.h"
#include "game/alliance/AllianceResearch.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/war/AllianceTerritoryBuilding.h"
#include "game/alliance/war/TerritoryManager.h"
#include "game/alliance/war/TerritoryVISMap.h"
#include "game/app/Globals.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroesSourceContext.h"
#include "game/research/Research.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/provinces/teleport/TeleportMenuRenderer.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Node.h"
#include "support/CityTaps.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace veldrane {
namespace {

// The limit of a single wait, not of a test: each runUntil that is given it starts afresh, so a
// test with many waits may take many times this long before it fails.
constexpr double kPatience = 60;
// 86400 seconds. The last test moves time on by kDay + 1, one second past a full day, so that a
// limit which lasts a day has run out whenever within the run it began.
constexpr double kDay = 24 * 60 * 60;

/// With VELDRANE_SCREENSHOTS set, the screen goes into that folder.
void shoot(TestClient& client, const std::string& name) {
    // The frames run whether or not a folder is set, so a run with screenshots passes through the
    // same frames as one without, and they let the latest change on the page be drawn first.
    client.frames(3);
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// Opens, from the alliance's menu, the details of the Shared Harvest study in the alliance's research.
bool openSharedHarvestDetails(Journey& journey) {
    // Popups and pages left over from the step before are closed first, so the walk starts from
    // the same place whatever the test was looking at, be it the items page or an earlier details
    // page.
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    // The ids form one path: each tap opens what holds the next id, so each is awaited before it
    // is tapped. The first one that does not show ends the walk with false.
    for (const char* id : {"research_button", "research_a_harvest", "details_btn"}) {
        if (!showsSoon(journey.client, journey.screen, id))
            return false;
        journey.screen.tap(id);
    }
    // The last tap is answered by the details page opening, so true means that the page is there
    // and its cost rows can be looked for.
    return journey.client.runUntil([&] { return journey.screen.isOpen("research_details.rml"); }, kPatience);
}

// The story of two players in one kingdom, whose parts feed one another. The second player's
// running upgrade gives the founder something to help, that help earns the loyalty spent in the
// store, and the founder's leaving makes the second player the leader who may later send him out.
TEST(AllianceJourney, OnePlayerFoundsAnAllianceAnotherJoinsByTagAndTheFirstHelpsTheSecond) {
    Journey journey;
    TestClient& first = journey.client;
    ASSERT_TRUE(journey.reachGame());
    // Read while the first client is the current one. The same call further down, after the second
    // player has reached the game, gives the second player's id.
    const std::int64_t firstId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, journey.screen, "create_btn"));
    EXPECT_TRUE(showsSoon(first, journey.screen, "alliance_1")) << "the kingdom's alliances are offered";
    shoot(first, "alliance_none");
    // "STH" is the tag of the kingdom's own Silver Thorn: the kingdom refuses it and says why, and the form stays.
    journey.screen.type("name_field", "Stone Hands");
    journey.screen.type("tag_field", "STH");
    journey.screen.tap("create_btn");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(journey.screen.text("description"), "Another alliance has that tag.");
    shoot(first, "alliance_tag_taken");
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_FALSE(AllianceController::GetInstance().hasAlliance());
    ASSERT_TRUE(journey.screen.isVisible("create_btn"));
    EXPECT_EQ(journey.screen.text("tag_field"), "STH");
    // The refused entries are still in the fields, as the line above checks for the tag, so both
    // are emptied before typing; otherwise the new text could run together with "Stone Hands" and
    // "STH".
    journey.screen.find("name_field")->SetValue("");
    journey.screen.find("tag_field")->SetValue("");
    journey.screen.type("name_field", "Night Owls");
    journey.screen.type("tag_field", "OWL");
    journey.screen.tap("create_btn");
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().getTag() == "OWL"; }, kPatience));
    ASSERT_TRUE(showsSoon(first, journey.screen, "alliance_name"));
    shoot(first, "alliance_overview");

    // Built on the first journey's sandbox, so both players live in the same kingdom. From here on
    // the singletons speak for the second player until another client takes its turn.
    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    const std::int64_t secondId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "join_button"));
    // Typed in small letters though the alliance's tag is "OWL": joining by tag must not depend on
    // the case.
    screen.type("join_tag", "owl");
    screen.tap("join_button");
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    EXPECT_TRUE(second.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    shoot(second, "alliance_joined_popup");
    screen.tap("ok");
    // The founder's open page counts the newcomer's power in the alliance's, as the kingdom's statistics tell it.
    const auto empirePower = [&](std::int64_t userId) {
        return journey.sandbox.savedPlayer(userId)["records"]["empire"]["1"]["power"].number();
    };
    // Declared outside the wait so that, if it fails, the message can print the text that the page
    // showed last.
    std::string shownPower;
    EXPECT_TRUE(first.runUntil(
        [&] {
            // The expected sum is worked out anew on each try, since either player's power may
            // change during the wait. With 1200 and 300 the page must show the localized line for
            // 1500, written by comma_format. Asking that the sum exceed the founder's own power
            // keeps the page from passing while the newcomer still counts for nothing.
            const double both = empirePower(firstId) + empirePower(secondId);
            shownPower = journey.screen.text("alliance_power");
            return both > empirePower(firstId) &&
                   shownPower == localize("alliance_power", {{"power", comma_format(both)}});
        },
        kPatience))
        << shownPower;
    second.activate();
    // The slot of the building whose upgrade was started, with 0 taken as none. It runs through
    // the rest of the test: the building's menu, the key of the help request, the building's
    // record and the id of the help's row are all reached by it.
    const int slot = startUpgrade(second);
    ASSERT_NE(slot, 0);
    // The newcomer asks for the alliance's help from the menu of the building at work.
    journey.sandbox.setRecords(
        secondId, {{"GameFeatureCohort", {{"Global", {{"BuildingContextualFeature", serverTime() - 1}}}}}});
    // The start time written above lies one second in the past, so the feature is already due. The
    // client must have taken it over before the building is tapped, because the help is looked for
    // in the menu that this tap opens.
    ASSERT_TRUE(second.runUntil([] { return GameFeatureProvince::isActive("BuildingContextualFeature"); }));
    closeAllNavDocuments();
    // The camera is brought to the building and given a moment to arrive, so that the tap on the
    // slot lands where the building is then drawn.
    CityScene::GetInstance()->moveToTarget(slot, 0);
    second.advance(0.4);
    tapSlot(second, slot);
    ASSERT_TRUE(second.advanceUntil([&] { return screen.isVisible("menu_header"); }, 2));
    // The help action is found by its position, the fourth child of "actions" counting from zero.
    // A change in the order of the menu's actions therefore needs a change here; the next check
    // makes sure that the entry has a button at all.
    const Ref<rml::Element> help =
        screen.document("v_building_context_menu.rml")->GetElementById("actions")->Children().at(3);
    ASSERT_TRUE(help->GetElementById("button"));
    shoot(second, "building_menu_help");
    screen.tap(help->GetElementById("button"));
    // The city keeps the request under this key with the key itself as the value, so the wait
    // below checks both. The request counts as made once the city's own record holds it, not when
    // the button has been tapped.
    const std::string mark = AllianceUtils::formatHelpKey(g_kBuildingHelp, slot);
    ASSERT_TRUE(second.runUntil(
        [&] {
            const auto found = City::current()->user_helps.find(mark);
            return found != City::current()->user_helps.end() && found->second == mark;
        },
        kPatience));
    // The open menu looks again each second, and counts the work down.
    const std::string workLeft = screen.text("work_time");
    // Two and a half seconds take in at least two of the menu's looks, wherever within a second
    // the text above was read, so a text that is still the same means that nothing counts down.
    second.advance(2.5);
    EXPECT_NE(screen.text("work_time"), workLeft);
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "alliance_name"));
    ASSERT_TRUE(second.settle());
    // The kingdom keeps a building's record under the prefix "1." and its slot: slot 12 is kept
    // under "1.12". Key wraps the text for the lookup into the record.
    const std::string buildingKey = "1." + std::to_string(slot);
    // The end of the work as the kingdom keeps it before anyone has helped. The failed help must
    // leave exactly this number, and the one that goes through must lower it.
    const double ends = journey.sandbox.savedPlayer(secondId)["records"]["building"][Key(buildingKey)]["ends"].number();

    first.activate();
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, journey.screen, "tab_members"));
    journey.screen.tap("tab_members");
    const std::string secondRow = "member_" + std::to_string(secondId);
    EXPECT_TRUE(showsSoon(first, journey.screen, secondRow));
    shoot(first, "alliance_members");
    // Behind the newcomer's manage button the leader may write to them: the letter page opens with their name, and
    // is given up unsent.
    const auto openActions = [&] {
        if (!journey.screen.isVisible(secondRow + "/write"))
            journey.screen.tap(secondRow + "/manage_button");
        return showsSoon(first, journey.screen, secondRow + "/write");
    };
    ASSERT_TRUE(showsSoon(first, journey.screen, secondRow + "/manage_button"));
    EXPECT_FALSE(journey.screen.isVisible(secondRow + "/write")) << "the actions wait behind the button";
    EXPECT_FALSE(journey.screen.isVisible("member_" + std::to_string(firstId) + "/manage_button"))
        << "nothing to manage on the leader's own row";
    ASSERT_TRUE(openActions());
    EXPECT_FALSE(journey.screen.isVisible(secondRow + "/demote")) << "no rank lies below the lowest";
    shoot(first, "alliance_member_manage");
    {
        // The name comes from the kingdom's saved record and serves as the measure for two places
        // on the founder's client: the row in the member list and the address of the letter.
        const std::string secondName = journey.sandbox.savedPlayer(secondId)["records"]["empire"]["1"]["name"].text();
        EXPECT_EQ(journey.screen.text(secondRow + "/player_name"), secondName);
        journey.screen.tap(secondRow + "/write");
        ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
        // The field is awaited instead of read once, as the page may be open before the name has
        // been filled in. The message prints what stood there instead.
        ASSERT_TRUE(
            first.runUntil([&] { return journey.screen.find("to_field")->GetValue() == secondName; }, kPatience))
            << journey.screen.find("to_field")->GetValue();
        journey.screen.tap("cancel_button");
        // Giving up the letter asks first: the page closes after the ok of that question, and then
        // the member list is back for the steps on rank.
        ASSERT_TRUE(first.runUntil([&] { return journey.screen.isVisible("ok"); }, kPatience));
        journey.screen.tap("ok");
        ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_compose.rml"); }, kPatience));
        ASSERT_TRUE(showsSoon(first, journey.screen, secondRow));
    }
    // The leader raises the newcomer a rank and takes it back, from the same actions; the row's crown follows.
    const auto rowSays = [&](int rank) {
        // The picture's name carries the rank, so rank 2 is expected as
        // "alliance_crownrank2_icon.png". The crown is looked up anew on each call, and a row or
        // crown that cannot be found counts as not there yet instead of being dereferenced.
        const Ref<rml::Element> crown = journey.screen.find(secondRow + "/rank_icon");
        return crown && crown->GetAttribute("src") == fmt::format("alliance_crownrank{}_icon.png", rank);
    };
    ASSERT_TRUE(openActions());
    ASSERT_TRUE(showsSoon(first, journey.screen, secondRow + "/promote"));
    journey.screen.tap(secondRow + "/promote");
    ASSERT_TRUE(first.runUntil([&] { return rowSays(2); }, kPatience)) << journey.screen.text(secondRow);
    ASSERT_TRUE(showsSoon(first, journey.screen, secondRow + "/demote")) << "the actions stay open for the next";
    journey.screen.tap(secondRow + "/demote");
    ASSERT_TRUE(first.runUntil([&] { return rowSays(1); }, kPatience)) << journey.screen.text(secondRow);
    // A member of the lowest rank manages nobody: the list shows the members as the public one does, with a letter
    // to each but the member themselves.
    second.activate();
    screen.tap("tab_members");
    const std::string founderRow = "member_" + std::to_string(firstId);
    ASSERT_TRUE(showsSoon(second, screen, founderRow + "/email_button"));
    // This asks that the button be absent from the page altogether, whereas the check of the
    // member's own letter button two lines down is content with one that is hidden.
    EXPECT_FALSE(screen.find(founderRow + "/manage_button"));
    EXPECT_EQ(screen.text(founderRow + "/status"), localize(AllianceRank::Get(AllianceRank::getMaxRank())->getName()));
    EXPECT_FALSE(screen.isVisible(secondRow + "/email_button"));
    shoot(second, "alliance_members_as_member");
    first.activate();
    // A note that names the alliance's helps brings the leader from the city to their tab.
    closeAllNavDocuments();
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("alliance.rml"); }, kPatience));
    // Plays the order in which an app comes back through a tapped note: background, foreground,
    // the note delivered, then active. The note's "data" is itself JSON kept as text, in which
    // "uid" names the destination and "option" the tab to open there.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_city_advice"},
           {"delivered", 1700000000},
           {"data", R"({"uid":"AllianceGotoDestination","option":"tab_helps"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    // The tab is looked for before its class is asked, because the page was closed above and it
    // takes the note to open it again. The selected class shows that the note led to this tab and
    // not just to the page.
    ASSERT_TRUE(first.runUntil(
        [&] { return journey.screen.find("tab_helps") && journey.screen.hasClass("tab_helps", "selected"); },
        kPatience));
    // The id of a help's row joins the asking player, a 1 and the slot: player 1002 with slot 12
    // gives "1002_1_12", shown in the row "help_1002_1_12".
    const std::string helpId = std::to_string(secondId) + "_1_" + std::to_string(slot);
    ASSERT_TRUE(showsSoon(first, journey.screen, "help_" + helpId));
    shoot(first, "alliance_helps");
    // A help that the server fails helps nobody, and the button comes back for another try.
    journey.sandbox.fail({.match = "alliance/help_all", .count = 1});
    // The failure set above has a count of one, so it meets this tap, and the second tap on the
    // same button further down goes through.
    journey.screen.tap("help_all");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    // The popup has to be gone before the button behind it is judged and tapped again. The wait
    // after this one shows that the failed request has released the button.
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.hasClass("help_all", "disabled"); }, kPatience))
        << "the button stays held";
    EXPECT_TRUE(journey.screen.isVisible("help_" + helpId)) << "the request is still to help";
    // Compared for equality with the time read before any help: the failed request must not have
    // taken a single second off the work.
    EXPECT_EQ(journey.sandbox.savedPlayer(secondId)["records"]["building"][Key(buildingKey)]["ends"].number(), ends);
    journey.screen.tap("help_all");
    ASSERT_TRUE(first.runUntil(
        [&] {
            const Value saved = journey.sandbox.savedPlayer(secondId);
            // The help must take at least a minute off: an end of 5000 has to come down to 4940 or
            // less. More is accepted, so the check does not hang on the exact size of the help.
            return saved["records"]["building"][Key(buildingKey)]["ends"].number() <= ends - 60;
        },
        kPatience));
    ASSERT_TRUE(first.settle());

    // The help earned the founder loyalty, which buys from the alliance's store.
    ASSERT_TRUE(first.runUntil([] { return Empire::current() && Empire::current()->loyalty() >= 10; }, kPatience));
    // Noted before buying, because the item costs exactly 10: a loyalty of 25 must end at 15. The
    // wait above for at least 10 makes sure that the founder can pay.
    const double loyalty = Empire::current()->loyalty();
    journey.screen.tap("tab_overview");
    ASSERT_TRUE(showsSoon(first, journey.screen, "store_button"));
    journey.screen.tap("store_button");
    ASSERT_TRUE(showsSoon(first, journey.screen, "resources_tab"));
    journey.screen.tap("resources_tab");
    ASSERT_TRUE(showsSoon(first, journey.screen, "button_pi_alliance_food_5k"));
    shoot(first, "alliance_store");
    journey.screen.tap("button_pi_alliance_food_5k");
    const auto bought = [] { return FavorItem::GetByUID("pi_alliance_food_5k")->getCount() >= 1; };
    // The purchase may go through at once or ask first, and either is accepted. The ok is tapped
    // below when the item has not arrived yet, which answers the question without assuming that it
    // is put.
    ASSERT_TRUE(first.runUntil([&] { return bought() || journey.screen.isVisible("ok"); }, kPatience));
    if (!bought())
        journey.screen.tap("ok");
    ASSERT_TRUE(first.runUntil(bought, kPatience));
    EXPECT_TRUE(first.runUntil([&] { return Empire::current()->loyalty() == loyalty - 10; }, kPatience))
        << Empire::current()->loyalty();
    // Back leaves the store for the alliance page, whose tabs the loop below goes through.
    journey.screen.pressBack();
    ASSERT_TRUE(showsSoon(first, journey.screen, "tab_gifts"));
    for (const char* tab : {"gifts", "wars"}) {
        journey.screen.tap(std::string("tab_") + tab);
        ASSERT_TRUE(first.settle());
        shoot(first, std::string("alliance_") + tab);
    }

    // The founder leaves by the page's own button; the member who stays is told that the alliance is now theirs.
    journey.screen.tap("tab_overview");
    ASSERT_TRUE(showsSoon(first, journey.screen, "leave_button"));
    journey.screen.tap("leave_button");
    ASSERT_TRUE(showsSoon(first, journey.screen, "leave"));
    journey.screen.tap("leave");
    // Waited for on the founder's side first, so that he is out before the heir's client is asked
    // about its new rank.
    ASSERT_TRUE(first.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }, kPatience));
    second.activate();
    // The rank alone could change without a word, so the toast is asked for as well. It is matched
    // by its unlocalized title, which does not change with the language of the run.
    ASSERT_TRUE(second.runUntil(
        [] {
            return AllianceController::GetInstance().getMemberRank() == AllianceRank::getMaxRank() &&
                   std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
                       return toast.unlocalized_title == "alliancecontroller_received_leadership_title";
                   });
        },
        kPatience))
        << "the heir's rank is " << AllianceController::GetInstance().getMemberRank();
    const AllianceRank* leader = AllianceRank::Get(AllianceRank::getMaxRank());
    ASSERT_NE(leader, nullptr);
    // The heir has had the alliance page open since before the founder left, and nothing here
    // opens it again, so the page must take up the new rank by itself.
    EXPECT_TRUE(second.runUntil(
        [&] {
            return screen.isOpen("alliance.rml") &&
                   screen.text("alliance_rank") ==
                       localize("alliance_your_rank", {{"rank", localize(leader->getName())}});
        },
        kPatience))
        << "the page still says " << screen.text("alliance_rank");
    shoot(second, "alliance_received_leadership");

    // The founder comes back by the tag, and the new leader sends him out again from the member list.
    first.activate();
    // A popup from the leaving may still stand over the screen. It is tapped away if it is there
    // and not waited for, as its absence is fine too.
    if (journey.screen.isVisible("ok"))
        journey.screen.tap("ok");
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, journey.screen, "join_button"));
    journey.screen.type("join_tag", "OWL");
    journey.screen.tap("join_button");
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    ASSERT_TRUE(showsSoon(first, journey.screen, "ok"));
    journey.screen.tap("ok");

    second.activate();
    // Lets whatever came in while the other player was active show itself first. The look for the
    // level-up popup below does not wait, so without this it could come too early and leave the
    // popup in the way of the tab.
    ASSERT_TRUE(second.settle());
    // The upgrade that the founder helped has ended meanwhile, and its popup stands over the page.
    if (screen.isOpen("build_stronghold_levelup_popup.rml"))
        screen.tap("ok");
    screen.tap("tab_members");
    const std::string firstRow = "member_" + std::to_string(firstId);
    ASSERT_TRUE(showsSoon(second, screen, firstRow + "/manage_button"));
    screen.tap(firstRow + "/manage_button");
    ASSERT_TRUE(showsSoon(second, screen, firstRow + "/kick"));
    screen.tap(firstRow + "/kick");
    // There are two kick buttons. The one in the member's row opens this question, and the plain
    // "kick" on the question's own page, tapped below, sends the member out.
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("alliance_kick_member.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "kick"));
    shoot(second, "alliance_kick_member");
    screen.tap("kick");
    ASSERT_TRUE(second.runUntil([&] { return screen.find(firstRow) == nullptr; }, kPatience))
        << "the list still shows the member who was sent out";

    first.activate();
    // The founder taps nothing here: that he is out must reach him from the kingdom. State and
    // message are asked for in one condition, so neither can pass without the other.
    ASSERT_TRUE(first.runUntil(
        [&] {
            return !AllianceController::GetInstance().hasAlliance() &&
                   journey.screen.text("description") == localize("alliancecontrollerclient_kicked");
        },
        kPatience));
    shoot(first, "alliance_kicked");
}

// Follows one alliance from founding to disbanding over three clients. The ids of the alliance and
// of its members become row ids such as "alliance_7", "member_12" or "transfer_12", by which one
// player is found on another's page. Later steps rest on earlier ones: the profile and the disband
// question show the new name and tag, and the order of the hand-over page needs the third player's
// raised rank.
TEST(AllianceJourney, TheLeaderRenamesCountsAndHandsOverTheAllianceThatANewcomerFoundOnItsProfile) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& leaderScreen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t firstId = NetSession::GetCurrent().getUserId();
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Night Herons"}, {"tag", "HRN"}}});
    // The request above is answered later, so the alliance is awaited before its id is read; that
    // id names the alliance's row in the newcomer's list.
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    const int allianceId = AllianceController::GetInstance().getAllianceId();

    // The statistics count the founder alone.
    Popup::CloseAll();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, leaderScreen, "stats_button"));
    leaderScreen.tap("stats_button");
    ASSERT_TRUE(showsSoon(first, leaderScreen, "alliance_stats_member_count"));
    EXPECT_EQ(leaderScreen.text("alliance_stats_member_count"), "1");
    EXPECT_EQ(leaderScreen.text("alliance_stats_territory_donation_count"), "0");
    shoot(first, "alliance_stats");
    leaderScreen.pressBack();

    // The leader writes a description and takes a new name and tag, buying the charter that renaming takes.
    ASSERT_TRUE(showsSoon(first, leaderScreen, "edit_button"));
    leaderScreen.tap("edit_button");
    ASSERT_TRUE(showsSoon(first, leaderScreen, "description_field"));
    leaderScreen.type("description_field", "We fish at dawn.");
    // A save that the server fails keeps the old description and lets the leader save again.
    journey.sandbox.fail({.match = "alliance/edit_description", .count = 1});
    leaderScreen.tap("description_button");
    ASSERT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isOpen("error_popup.rml"); }, kPatience));
    // The save holds its button while the request is under way, and a failure must let it go
    // again. The second save waits for that, since a tap on a held button would be lost.
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("description_button", "disabled"); }, kPatience));
    // Read from the alliance's record and not from the field, where the leader's typed text still
    // stands after the failure.
    EXPECT_NE(AllianceController::GetInstance().record()["description"_k].text(), "We fish at dawn.");
    EXPECT_FALSE(leaderScreen.isVisible("edit_result")) << "nothing was saved";
    // Nothing is typed again, so the text must have stayed in the field through the failed save
    // for this second one to send it.
    leaderScreen.tap("description_button");
    ASSERT_TRUE(first.runUntil(
        [] { return AllianceController::GetInstance().record()["description"_k].text() == "We fish at dawn."; },
        kPatience));
    ASSERT_TRUE(showsSoon(first, leaderScreen, "alliance_name"));
    EXPECT_TRUE(leaderScreen.hasClass("rename_button", "disabled")) << "nothing to rename yet";
    // The leader writes over the current name and tag. A tag with a sign in it is refused by the kingdom, which
    // leaves the alliance as it was and lets the leader try again.
    const auto writeOver = [&](std::string_view field, std::string_view text) {
        // Selecting everything first makes the typing replace the old text. Without it the new tag
        // would be added to the current "HRN" instead of taking its place.
        leaderScreen.tap(field);
        input::Input::GetInstance().pressKey(input::Key::SelectAll);
        leaderScreen.type(field, text);
    };
    writeOver("alliance_name", "Grey Herons");
    writeOver("alliance_tag", "G!H");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    // The measure for three later steps: the purse must be the same after the refused rename, is
    // set back to this amount after the empty one, and must be lower after the rename that goes
    // through.
    const double favorBefore = Currency::GetByUID("cur_favor")->getCount();
    leaderScreen.tap("rename_button");
    ASSERT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(leaderScreen.text("description"), localize("alliance_error_tag_invalid"));
    leaderScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    EXPECT_EQ(AllianceController::GetInstance().getTag(), "HRN");
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), favorBefore) << "nothing is paid for a refused rename";
    // The tag alone is written over. The name typed before the refusal must still stand in its
    // field, for the alliance ends up as "Grey Herons" without its being typed again.
    writeOver("alliance_tag", "GRH");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    EXPECT_EQ(leaderScreen.text("tag_counter"), "1");
    shoot(first, "alliance_edit");
    // Short of the gold that the charter costs, the rename says so and offers the store; turned down, it leaves the
    // alliance as it was and lets the leader try again.
    const auto setFavor = [&](double favor) {
        // Writes the amount into the founder's record in the sandbox and returns once the client
        // counts the same, so the next tap on rename already meets the new purse.
        journey.sandbox.setRecords(firstId, {{"user", {{std::to_string(firstId), {{"favor", favor}}}}}});
        return first.runUntil([&] { return Currency::GetByUID("cur_favor")->getCount() == favor; }, kPatience);
    };
    ASSERT_TRUE(setFavor(0));
    leaderScreen.tap("rename_button");
    ASSERT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("confirm_popup.rml"); }, kPatience));
    EXPECT_EQ(leaderScreen.text("title"), "Not Enough Gold");
    ASSERT_TRUE(showsSoon(first, leaderScreen, "cancel"));
    leaderScreen.tap("cancel");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isOpen("confirm_popup.rml"); }, kPatience));
    // Turning the store down sends no rename, so the button has to be released without an answer
    // from the kingdom to a rename. It is tapped again once the gold is back.
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    EXPECT_EQ(AllianceController::GetInstance().getTag(), "HRN");
    ASSERT_TRUE(setFavor(favorBefore));
    leaderScreen.tap("rename_button");
    // The tag is awaited first; name, price and the page's own notice are then checked as parts of
    // the same rename.
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().getTag() == "GRH"; }, kPatience));
    EXPECT_EQ(AllianceController::GetInstance().record()["name"_k].text(), "Grey Herons");
    EXPECT_LT(Currency::GetByUID("cur_favor")->getCount(), favorBefore) << "the charter is bought with the rename";
    EXPECT_TRUE(showsSoon(first, leaderScreen, "edit_result"));

    // A newcomer finds the alliance in the list, of one member, and joins from its profile.
    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    const std::int64_t secondId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    // A slash reaches an element inside a row: for alliance 7 the profile button is
    // "alliance_7/profile" and the line with the count of members "alliance_7/detail".
    const std::string row = "alliance_" + std::to_string(allianceId);
    ASSERT_TRUE(showsSoon(second, screen, row + "/profile"));
    EXPECT_EQ(screen.text(row + "/detail"), "1 member");
    screen.tap(row + "/profile");
    ASSERT_TRUE(showsSoon(second, screen, "profile_join"));
    EXPECT_EQ(screen.text("profile_name"), "(GRH) Grey Herons");
    EXPECT_EQ(screen.text("profile_description"), "We fish at dawn.");
    const std::string leaderRow = "member_" + std::to_string(firstId);
    ASSERT_TRUE(showsSoon(second, screen, leaderRow));
    // The expected name is taken from the leader's row on the same page, so the heading and the
    // member list must agree without the test knowing how the player is called.
    EXPECT_EQ(screen.text("profile_leader"),
              localize("alliance_leader", {{"name", screen.text(leaderRow + "/player_name")}}));
    shoot(second, "alliance_public_profile");
    // The leader's row offers to write to them: the letter page opens with their name, and is given up unsent.
    {
        const std::string leaderName = screen.text(leaderRow + "/player_name");
        ASSERT_TRUE(screen.isVisible(leaderRow + "/email_button"));
        screen.tap(leaderRow + "/email_button");
        ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("mail_compose.rml"); }, kPatience));
        ASSERT_TRUE(second.runUntil([&] { return screen.find("to_field")->GetValue() == leaderName; }, kPatience))
            << screen.find("to_field")->GetValue();
        screen.tap("cancel_button");
        ASSERT_TRUE(second.runUntil([&] { return screen.isVisible("ok"); }, kPatience));
        screen.tap("ok");
        ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("mail_compose.rml"); }, kPatience));
        // The profile must be back after the letter is given up, since the newcomer joins by its
        // button in the next step.
        ASSERT_TRUE(showsSoon(second, screen, "profile_join"));
    }
    screen.tap("profile_join");
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().getTag() == "GRH"; }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, kPatience));
    // The greeting closes from its corner as well as by its button.
    ASSERT_TRUE(showsSoon(second, screen, "close"));
    screen.tap("close");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("joined_alliance_popup.rml"); }, kPatience));

    // A third player joins after the newcomer, and the leader raises them a rank.
    Journey late(journey.sandbox);
    TestClient& third = late.client;
    ASSERT_TRUE(late.reachGame());
    const std::int64_t thirdId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(third, late.screen, row + "/profile"));
    late.screen.tap(row + "/profile");
    ASSERT_TRUE(showsSoon(third, late.screen, "profile_join"));
    late.screen.tap("profile_join");
    ASSERT_TRUE(third.runUntil([] { return AllianceController::GetInstance().getTag() == "GRH"; }, kPatience));
    first.activate();
    // The leader's client has stood still while the others played, so it first takes in what has
    // happened. Popups and pages are then closed, and the member list is opened afresh with the
    // new members in it.
    ASSERT_TRUE(first.settle());
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, leaderScreen, "tab_members"));
    leaderScreen.tap("tab_members");
    const std::string thirdRow = "member_" + std::to_string(thirdId);
    ASSERT_TRUE(showsSoon(first, leaderScreen, thirdRow + "/manage_button"));
    leaderScreen.tap(thirdRow + "/manage_button");
    ASSERT_TRUE(showsSoon(first, leaderScreen, thirdRow + "/promote"));
    leaderScreen.tap(thirdRow + "/promote");
    // The new rank must have reached the leader's client before the hand-over page is opened, as
    // that page puts its rows in order by rank.
    ASSERT_TRUE(first.runUntil(
        [&] {
            const Ref<rml::Element> crown = leaderScreen.find(thirdRow + "/rank_icon");
            return crown && crown->GetAttribute("src") == "alliance_crownrank2_icon.png";
        },
        kPatience));

    // The leader hands the alliance to the newcomer from the hand-over page, which lists the higher rank first.
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, leaderScreen, "transfer_button"));
    leaderScreen.tap("transfer_button");
    const std::string heirRow = "transfer_" + std::to_string(secondId);
    ASSERT_TRUE(showsSoon(first, leaderScreen, heirRow));
    {
        const Ref<rml::Element> list = leaderScreen.find("transfer_list");
        // Three members make two rows, so the leader is not offered the alliance that is already
        // his. The count is asserted because the children are then taken by index.
        ASSERT_TRUE(list && list->GetNumChildren() == 2);
        EXPECT_EQ(list->GetChild(0)->GetId(), "transfer_" + std::to_string(thirdId)) << "the raised member leads";
        EXPECT_EQ(list->GetChild(1)->GetId(), heirRow) << "the newcomer, of the lowest rank, follows";
    }
    shoot(first, "alliance_transfer");
    leaderScreen.tap(heirRow);
    ASSERT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("confirm_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(first, leaderScreen, "ok"));
    leaderScreen.tap("ok");
    // Two separate waits: first the rank falls below the highest, then the open page drops the
    // button that belongs to the leader.
    ASSERT_TRUE(first.runUntil(
        [] { return AllianceController::GetInstance().getMemberRank() < AllianceRank::getMaxRank(); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isVisible("transfer_button"); }, kPatience));
    second.activate();
    ASSERT_TRUE(second.runUntil(
        [] {
            return AllianceController::GetInstance().getMemberRank() == AllianceRank::getMaxRank() &&
                   std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
                       return toast.unlocalized_title == "alliancecontroller_received_leadership_title";
                   });
        },
        kPatience));

    // A member's question before leaving offers no disband; it is given up.
    first.activate();
    ASSERT_TRUE(showsSoon(first, leaderScreen, "leave_button"));
    leaderScreen.tap("leave_button");
    ASSERT_TRUE(showsSoon(first, leaderScreen, "leave"));
    EXPECT_FALSE(leaderScreen.isVisible("disband"));
    // The same question has two texts: a plain member reads this one, and the leader, a few steps
    // further down, the one that goes with the disband button.
    EXPECT_EQ(leaderScreen.text("description"), localize("alliance_leave_body"));
    leaderScreen.tap("cancel");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isOpen("alliance_leave_alliance.rml"); }, kPatience));

    // The new leader disbands the alliance from the same question, after a second one; both are left without it.
    second.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "leave_button"));
    screen.tap("leave_button");
    ASSERT_TRUE(showsSoon(second, screen, "disband"));
    EXPECT_EQ(screen.text("description"), localize("alliance_leave_body_leader"));
    shoot(second, "alliance_leave_as_leader");
    screen.tap("disband");
    // Disbanding asks a second time, on the warning form of the popup, whose title names the
    // alliance with its tag. The alliance goes after the ok of this one.
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("confirm_popup_warning.rml"); }, kPatience));
    EXPECT_EQ(screen.text("title"), localize("alliance_disband_title", {{"name", "(GRH) Grey Herons"}}));
    shoot(second, "alliance_disband_question");
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    screen.tap("ok");
    // Takes the client and its screen because the same outcome is asked of both members: the one
    // who disbanded and the one who just hears of it. The lost alliance and the popup that tells
    // of it are required together.
    const auto disbanded = [](TestClient& client, Screen& shown) {
        return client.runUntil(
            [&] {
                return !AllianceController::GetInstance().hasAlliance() && shown.isOpen("alliance_btnone_popup.rml") &&
                       shown.text("description") == localize("alliancecontrollerclient_disbanded");
            },
            kPatience);
    };
    EXPECT_TRUE(disbanded(second, screen));
    EXPECT_FALSE(screen.isOpen("alliance.rml")) << "the alliance's pages are closed";
    shoot(second, "alliance_disbanded");
    first.activate();
    EXPECT_TRUE(disbanded(first, leaderScreen));
    // The message is put away first; the alliance menu must then lead to the page for players
    // without an alliance.
    leaderScreen.tap("ok");
    UINavMenu::GetInstance().loadAllianceUI();
    EXPECT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("alliance_noalliance.rml"); }, kPatience));
}

/// A place of the province as the sandbox lays it out: chunks of 16 by 16 tiles, three chunks to a row.
struct MapPoint {
    // Column and row counted from zero over the whole province, so 0 to 47 on the map. A point
    // made by adding an offset may lie outside until placeOf has tested it.
    int x = 0;
    int y = 0;
};
// Ids of chunks and tiles start at one and run row by row. Three chunks of 16 make a province 48
// tiles wide, and placeOf applies the same bound to the rows, so the province is treated as a
// square.
constexpr int kChunkSide = 16;
constexpr int kChunkColumns = 3;

// Turns the ids into one pair of coordinates, so that distances can be taken across the borders of
// chunks. Chunk 6, tile 35 become 5 and 34 from zero: x is 2 * 16 + 2 = 34 and y is 1 * 16 + 2 =
// 18. The province is dropped, so compare points of the same province.
MapPoint pointOf(const TileLocation& place) {
    const int chunk = place.chunk_id - 1;
    const int tile = place.tile_id - 1;
    return {(chunk % kChunkColumns) * kChunkSide + tile % kChunkSide,
            (chunk / kChunkColumns) * kChunkSide + tile / kChunkSide};
}

// The inverse of pointOf: (34, 18) gives chunk 1 * 3 + 2 + 1 = 6 and tile 2 * 16 + 2 + 1 = 35. The
// bounds are tested first because division and remainder round toward zero: (-1, 0) would
// otherwise come out as chunk 1, tile 0, which is no tile.
std::optional<TileLocation> placeOf(int province, MapPoint point) {
    if (point.x < 0 || point.y < 0 || point.x >= kChunkSide * kChunkColumns || point.y >= kChunkSide * kChunkColumns)
        return std::nullopt;
    return TileLocation{province, (point.y / kChunkSide) * kChunkColumns + point.x / kChunkSide + 1,
                        (point.y % kChunkSide) * kChunkSide + point.x % kChunkSide + 1};
}

// The larger of the two differences, so a diagonal step counts as one: from (2, 3) to (5, 4) it is
// 3. Everything within a given reach of a tile is therefore a square around it, not a circle.
int reach(MapPoint one, MapPoint other) {
    return std::max(std::abs(one.x - other.x), std::abs(one.y - other.y));
}

/// Land on which something may be built: empty, and neither water, mountain nor impassable.
bool isOpenLand(const TileLocation& place) {
    // The world scene itself must be up when this is called. Its controller may still be missing,
    // and then no tile counts as open.
    WorldController* world = WorldScene::GetInstance()->controller.get();
    if (!world)
        return false;
    // A tile whose chunk has not come yet reads as empty land.
    if (!WorldScene::GetInstance()->getWorldTileById(place.province_id, place.chunk_id, place.tile_id))
        return false;
    const WorldMapLocation::Id id = WorldMapLocation::IdFromParts(place.province_id, place.chunk_id, place.tile_id);
    // What stands on a tile and what the ground is are two separate questions, and both must allow
    // building. These four kinds of ground are accepted; a tile of another kind is refused even
    // when it is empty.
    const int terrain = world->getTileTerrain(id).kind;
    return WorldMapTileData::GetTileType(world->getTileData(id)) == WorldMapTileData::Type::None &&
           (terrain == 2 || terrain == 3 || terrain == 5 || terrain == 6);
}

/// The open tile nearest the city, whose square of `width` tiles eastward and southward is open land too, within
/// `within` tiles of `centre`, and clear of the province's wonder.
std::optional<TileLocation> openPlaceNear(const TileLocation& centre, int width, int within,
                                          const std::vector<TileLocation>& avoid = {}, int margin = 0) {
    const MapPoint middle = pointOf(centre);
    // The wonders are gathered once, before the search, from the tiles that the scene holds at
    // this moment. Each candidate is then measured against this short list, without going through
    // the scene's tiles again.
    std::vector<MapPoint> wonders;
    for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
        if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::Wonder)
            wonders.push_back(pointOf(tile->data.location()));
    // Searches outward ring by ring, so the first fit is also one of the nearest. The centre is
    // left out, as the rings start at 1. Within a ring the rows go from the lowest y and along
    // each from the lowest x, so the same map gives the same answer each time.
    for (int ring = 1; ring <= within; ++ring)
        for (int dy = -ring; dy <= ring; ++dy)
            for (int dx = -ring; dx <= ring; ++dx) {
                const MapPoint anchor{middle.x + dx, middle.y + dy};
                // The loops walk the full square around the centre, and this keeps what lies on
                // its edge: at ring 2 that is 16 of 25 tiles, the other nine having been tried or
                // left out before.
                bool open = reach(anchor, middle) == ring;
                // Tests the square of the building with a border of `margin` around it. Width 2
                // and margin 1 run from -1 to 2 both ways, 16 tiles in all; width 1 without a
                // margin is the anchor alone. One unfit tile ends both loops.
                for (int oy = -margin; open && oy < width + margin; ++oy)
                    for (int ox = -margin; open && ox < width + margin; ++ox) {
                        const MapPoint point{anchor.x + ox, anchor.y + oy};
                        const std::optional<TileLocation> place = placeOf(centre.province_id, point);
                        // Applies to every tile tested, not just to the anchor. A point beyond the
                        // province has no place and fails; a wonder must be at least 5 tiles away
                        // and a place to avoid at least 3. With (10, 10) to be avoided, (12, 12)
                        // is refused and (13, 10) passes.
                        open =
                            place && isOpenLand(*place) &&
                            std::ranges::none_of(wonders, [&](MapPoint wonder) { return reach(wonder, point) <= 4; }) &&
                            std::ranges::none_of(
                                avoid, [&](const TileLocation& taken) { return reach(pointOf(taken), point) <= 2; });
                    }
                // The answer is the anchor, the corner of the square with the lowest x and y, from
                // which the building spreads; the margin is not part of it.
                if (open)
                    return placeOf(centre.province_id, anchor);
            }
    // No place fits. As tiles that have not come yet count as not open, the same call may succeed
    // a little later, which is why it can be polled.
    return std::nullopt;
}

/// Brings the tile into view, taps it, and places the building from the free tile's popup.
/// What the build popup said of the land that the kind would claim, and how many tiles the map showed claimed.
struct Reach {
    // The line of the tapped kind's row, to be compared with the localized text for the number of
    // tiles.
    std::string text;
    // Taken from the map's highlight and not read out of the text, so that the two can be held
    // against each other.
    std::size_t claimed = 0;
    // The territory manager's own verdict on the highlighted land, taken at the same moment as the
    // count.
    bool valid = false;
    /// What the watchtower's row said meanwhile: the reach shown is no land of the alliance's to build in.
    std::string towerNote;
};

// Returns false at the first step that does not come about. `reach` is filled in once the popup
// has shown the claim, so after an earlier failure it still holds what the caller had in it. Use
// it for a kind of which the alliance has none yet, since success means a count of exactly one.
// `shownBy` names the part of the kind's row that is tapped to show the claim.
[[nodiscard]] bool placeTerritory(Journey& journey, const TileLocation& place, const std::string& uid, Reach& reach,
                                  std::string_view shownBy = "name") {
    TestClient& client = journey.client;
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(place.province_id, place.chunk_id, place.tile_id);
    // The tile may be there only after the map has moved to it. It is dereferenced for the tap
    // below, so its presence has to be certain first.
    if (!client.runUntil(
            [&] { return bool(world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id)); }))
        return false;
    client.advance(0.5);
    tapTile(client, *world->getWorldTileById(place.province_id, place.chunk_id, place.tile_id));
    if (!showsSoon(client, journey.screen, "territory_btn"))
        return false;
    shoot(client, "alliance_territory_tile_" + uid);
    journey.screen.tap("territory_btn");
    if (!showsSoon(client, journey.screen, "kind_" + uid + "/build"))
        return false;
    // A tap on the kind shows on the map, behind the popup, the land that it would claim from the tile.
    journey.screen.tap("kind_" + uid + "/" + std::string(shownBy));
    if (!showsSoon(client, journey.screen, "kind_" + uid + "/reach"))
        return false;
    // Read before build is tapped, because the popup and the highlight on the map go away
    // together. The watchtower's note is taken along whichever kind is being placed.
    reach = {.text = journey.screen.text("kind_" + uid + "/reach"),
             .claimed = TerritoryManager::GetInstance().getHighlight().size(),
             .valid = TerritoryManager::GetInstance().isHighlightingValid(),
             .towerNote = journey.screen.text("kind_territory_tower/note")};
    shoot(client, "alliance_territory_" + uid);
    journey.screen.tap("kind_" + uid + "/build");
    // Both must hold: the client counts the new building, and the popup has closed, so that the
    // caller finds the map free for its next tap.
    return client.runUntil(
        [&] {
            return AllianceTerritoryBuilding::CountForBuilding(uid) == 1 &&
                   !journey.screen.isOpen("territory_build_popup.rml");
        },
        kPatience);
}

// One founder's way through the territory, where each part makes room for the next. The donation
// lifts the limit for gathering buildings, the banner's land gives the farmstead its place, and
// the fortress gives the Territory Teleport its target. The sandbox's clock jumps forward to bring
// on the ends of building, repair and ruin, so the order of these jumps belongs to the test.
TEST(AllianceJourney, DonationsToTheTerritoryResearchLetTheFounderRaiseABannerAndAFarmsteadWithinItsLand) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Tillers"}, {"tag", "TIL"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    // The state before any donation, to be held against the same category further down: placeable
    // goes from 0 to 1, and the entry in donatable is gone.
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_gather").placeable, 0);
    EXPECT_EQ(
        TerritoryBuildingUtils::GetCategoryInfo("territory_gather").donatable.at("alliance_research_donated_territory"),
        2)
        << "the territory research's own limit is still untouched";

    // The alliance page leads to its territory research, whose details take the members' donations.
    Popup::CloseAll();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(client, screen, "territory_button"));
    EXPECT_TRUE(screen.isVisible("territory_badge")) << "donations are still open";
    shoot(client, "alliance_overview_links");
    screen.tap("territory_button");
    ASSERT_TRUE(showsSoon(client, screen, "research_a_homesteads"));
    client.advance(1);
    shoot(client, "alliance_research_territory");
    screen.tap("research_a_homesteads");
    ASSERT_TRUE(showsSoon(client, screen, "details_btn"));
    screen.tap("details_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("research_details.rml"); }));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_wood/right_btn"));
    EXPECT_EQ(screen.text("daily_donation_text"), localize("daily_donation_text", {{"cur", 0}, {"max", 2}}));
    EXPECT_FALSE(screen.isVisible("research_btn")) << "a member donates; nobody starts the alliance's research";
    EXPECT_FALSE(screen.isVisible("countdown_container"));
    EXPECT_FALSE(screen.isVisible("benefits_heading")) << "the homesteads give no bonus to list";
    shoot(client, "alliance_research_donate");
    screen.tap("req_cur_wood/right_btn");
    // A single payment of wood completes this level at once; there is no running time to wait for,
    // unlike Bulwark in a later test.
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_homesteads") == 1; }, kPatience));
    // The count on the page is awaited on its own, as it may be renewed a moment after the level.
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("daily_donation_text") == localize("daily_donation_text", {{"cur", 1}, {"max", 2}}); },
        kPatience));
    EXPECT_TRUE(screen.isVisible("countdown_container")) << "the day's limit counts down once used";
    client.advance(1.5);
    EXPECT_FALSE(screen.text("countdown_timer").empty());
    shoot(client, "alliance_research_donated");

    // A donation to the alliance's growth counts against the founder's own daily limit, which the donation reset that a
    // new player holds gives back, used from the player's items.
    const auto donations = [] {
        // A missing limit gives -1, so that it cannot be mistaken for a limit of which nothing is
        // used yet, which is 0.
        const AllianceResearchLimit* limit = AllianceResearchUtils::getAllianceResearchLimit();
        return limit ? limit->getTimesUsed() : -1;
    };
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    // Still 0 although wood was given a moment ago: donations to the territory research do not
    // count against this limit.
    ASSERT_EQ(donations(), 0);
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_food/right_btn"));
    screen.tap("req_cur_food/right_btn");
    ASSERT_TRUE(client.runUntil([&] { return donations() == 1; }, kPatience));
    const auto resets = [] { return FavorItem::GetByUID("pi_donation_reset")->getCount(); };
    // Exactly one is held, so a count of 0 after the use shows that this one was spent.
    ASSERT_EQ(resets(), 1);
    Popup::CloseAll();
    closeAllNavDocuments();
    for (const char* id : {"nav_items", "my_items_tab", "misc_tab"}) {
        ASSERT_TRUE(showsSoon(client, screen, id));
        screen.tap(id);
        client.advance(0.5);
    }
    // The list makes cells only for the rows in view, so a player scrolls up, then down, to the item.
    for (int drag = 0; drag < 20 && !screen.find("use_btn_pi_donation_reset"); ++drag) {
        // The first five drags pull the list down toward its top, and up to fifteen more pull it
        // the other way, so the item is found wherever the list stood. The search ends as soon as
        // the row's button exists, and a miss after twenty drags is caught by the check that
        // follows.
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        client.advance(0.5);
    }
    ASSERT_TRUE(showsSoon(client, screen, "use_btn_pi_donation_reset"));
    screen.tap("use_btn_pi_donation_reset");
    // The item must be gone and the limit must be back at 0; either alone would be half a use.
    ASSERT_TRUE(client.runUntil([&] { return resets() == 0 && donations() == 0; }, kPatience));
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    // The day's limit can include a bonus, so the expected number is read from the limit itself
    // and not written into the test.
    const double most = AllianceResearchUtils::getAllianceResearchLimit()->getMaxLimitWithBonus();
    EXPECT_TRUE(client.runUntil(
        [&] {
            return screen.text("daily_donation_text") == localize("daily_donation_text", {{"cur", 0}, {"max", most}});
        },
        kPatience))
        << screen.text("daily_donation_text");
    shoot(client, "alliance_research_donation_reset");

    const TerritoryBuildingUtils::CategoryInfo gathering = TerritoryBuildingUtils::GetCategoryInfo("territory_gather");
    EXPECT_EQ(gathering.placeable, 1);
    EXPECT_EQ(gathering.count, 0);
    EXPECT_EQ(gathering.limit, 1) << "one research of the category counts toward the placing limit";
    EXPECT_TRUE(gathering.donatable.empty()) << "the researched level leaves nothing to donate toward";
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_hub").placeable, 2) << "a banner and a fortress";
    // The sum over the kinds: two in the hub category, the banner and the fortress, and one each
    // for the watchtower and the farmstead. After a banner and a farmstead are placed, the same
    // count must be 2.
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 4)
        << "the founder may place a banner, a fortress, a watchtower and a farmstead";

    // The founder's profile counts the donation among the alliance's territory donations.
    Popup::CloseAll();
    ASSERT_TRUE(showsSoon(client, screen, "nav_more"));
    screen.tap("nav_more");
    ASSERT_TRUE(showsSoon(client, screen, "more_profile"));
    screen.tap("more_profile");
    ASSERT_TRUE(showsSoon(client, screen, "stat_alliance_territory_donation_count"));
    // The founder has donated twice by now, wood to the homesteads and food to Shared Harvest, and
    // only the first belongs to the territory. The total of 1500 below is therefore the wood
    // alone.
    EXPECT_EQ(screen.text("stat_alliance_territory_donation_count"), "1");
    EXPECT_EQ(screen.text("stat_alliance_territory_donation_amounts_total"), NumberFormatter::localize(1500));
    EXPECT_EQ(screen.text("note_battles_won"), "Battles the player has won.");
    EXPECT_EQ(screen.text("note_win_lose_ratio"), "Battles won for each battle lost.");
    shoot(client, "alliance_profile_donations");
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("profile.rml"); }, kPatience));

    // On the map, the banner claims the land around it, within which the farmstead may then stand.
    Popup::CloseAll();
    UINavMenu::GetInstance().loadWorldScene();
    // The city's place on the map is optional and may come later than the scene. It is
    // dereferenced in the next line, so both are awaited.
    ASSERT_TRUE(client.runUntil([] { return WorldScene::GetInstance() && City::current()->map(); }, kPatience));
    const TileLocation city = *City::current()->map();
    // Polled because tiles that have not come yet do not count as open; the search is repeated
    // below once it is known to succeed. The banner takes a single tile, at most 4 from the city.
    ASSERT_TRUE(client.runUntil([&] { return openPlaceNear(city, 1, 4).has_value(); }, kPatience));
    const TileLocation bannerPlace = *openPlaceNear(city, 1, 4);
    Reach reach;
    ASSERT_TRUE(placeTerritory(journey, bannerPlace, "territory_banner", reach));
    EXPECT_TRUE(reach.valid) << "a banner powers itself on free land";
    EXPECT_GT(reach.claimed, 1u);
    EXPECT_EQ(reach.text, localize("territory_build_reach", {{"count", static_cast<double>(reach.claimed)}}));
    EXPECT_EQ(reach.towerNote, localize("territory_error_outside_territory"));
    EXPECT_TRUE(TerritoryManager::GetInstance().getHighlight().empty()) << "the shown reach goes with the popup";
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_hub").count, 1);
    // Moves the kingdom on by 61 seconds at once, so that the banner's land can become the
    // alliance's without the test sitting through that time.
    journey.sandbox.advanceClock(61);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return TerritoryManager::GetInstance().isOwner(bannerPlace.province_id, bannerPlace.chunk_id,
                                                           bannerPlace.tile_id);
        },
        kPatience))
        << "the banner's land is the alliance's";
    // The farmstead stands on a square of 2 by 2 tiles, given here by its corner. It is looked for
    // close to the banner, because it must stand in land that the alliance already holds.
    const std::optional<TileLocation> farmPlace = openPlaceNear(bannerPlace, 2, 3);
    ASSERT_TRUE(farmPlace);
    ASSERT_TRUE(placeTerritory(journey, *farmPlace, "territory_farmstead", reach));
    EXPECT_EQ(reach.text, "Claims no new land here.") << "a farmstead claims nothing beyond the banner's land";
    client.advance(1);
    shoot(client, "alliance_territory_map");
    EXPECT_EQ(TerritoryBuildingUtils::GetBadgeCount(), 2) << "the fortress and the watchtower are still to place";

    // The founder sees the alliance's land in its own colour; a player of no alliance who looks there sees it in the
    // colour of a rival's.
    const auto tinted = [](const TerritoryVISMap::Texel& colour) {
        // Looks through the map's colour texels for exactly this colour. It tells that the colour
        // occurs somewhere, not on which tile.
        return std::ranges::find(TerritoryVISMap::GetInstance().colorTexels(), colour) !=
               TerritoryVISMap::GetInstance().colorTexels().end();
    };
    const auto ownAlliance =
        static_cast<TerritoryVISMap::AllianceId>(AllianceController::GetInstance().getAllianceId());
    // Both colours are worked out from the founder's alliance id, and the stranger's map is tested
    // against the same two values: what is friendly for the founder must turn up there as the
    // rival's.
    const TerritoryVISMap::Texel friendly = TerritoryVISMap::colorForFriendAlliance(ownAlliance);
    const TerritoryVISMap::Texel rival = TerritoryVISMap::colorForEnemyAlliance(ownAlliance);
    // Were the two colours the same, the checks for the presence of one and the absence of the
    // other could not both hold, so this is settled before they are used.
    ASSERT_NE(friendly, rival);
    EXPECT_TRUE(tinted(friendly));
    EXPECT_FALSE(tinted(rival));
    {
        // The stranger lasts for this block alone. While it plays, the singletons answer for it,
        // so the founder's client has to be activated again after the block, before his buildings
        // are asked for.
        Journey stranger(journey.sandbox);
        ASSERT_TRUE(stranger.reachGame());
        Popup::CloseAll();
        UINavMenu::GetInstance().loadWorldScene();
        ASSERT_TRUE(stranger.client.runUntil([] { return WorldScene::GetInstance() != nullptr; }, kPatience));
        // The map is led to the banner, so that the land around it is loaded and coloured on the
        // stranger's client too.
        WorldScene::OpenTo(bannerPlace);
        ASSERT_TRUE(stranger.client.runUntil([&] { return tinted(rival); }, kPatience))
            << "the stranger sees the alliance's land as a rival's";
        EXPECT_FALSE(tinted(friendly));
        stranger.client.advance(1);
        shoot(stranger.client, "alliance_territory_rival");
    }
    client.activate();

    // Once it stands, the bots' raids wear the farmstead down, and the founder repairs it from its tile's menu.
    const auto farmstead = [&] { return AllianceTerritoryBuilding::GetByTile(*farmPlace); };
    journey.sandbox.advanceClock(91);
    // The building is looked up anew on each call and may be missing, so that is tested before it
    // is asked whether it stands.
    ASSERT_TRUE(client.runUntil([&] { return farmstead() && farmstead()->isConstructed(); }, kPatience));
    EXPECT_FALSE(farmstead()->canRepair()) << "nothing to repair yet";
    const std::int64_t founder = NetSession::GetCurrent().getUserId();
    // Past the new player's shield, and open to the bots' acts for the while.
    setNewPlayerShield(journey.sandbox, founder, false);
    journey.sandbox.kingdom({{"bots_act_on_players", true}});
    // The bots raid in turn until one has struck it, as the kingdom keeps it; a further blow could bring it down.
    const auto struck = [&] {
        // Reads the kingdom's own record, so the raids can stop right after the blow, without
        // waiting for the client to hear of it. The records are gone through to find the one on
        // the farmstead's tile, and an amount below the starting one means that it was struck.
        for (const auto& [key, kept] :
             journey.sandbox.savedPlayer(founder)["records"]["AllianceTerritoryBuilding"].fields())
            if (kept["chunk_id"].integer() == farmPlace->chunk_id && kept["tile_id"].integer() == farmPlace->tile_id)
                return kept["drain"]["updated_amount"].number() < kept["drain"]["start_amount"].number();
        return false;
    };
    // Checks before each raid, so no further one follows the blow that counted. Ninety raids are
    // the limit; if none has struck by then, the wait for canRepair below reports it.
    for (int turn = 0; turn < 90 && !struck(); ++turn)
        journey.sandbox.kingdom({{"act", 0}, {"move", "raid_territory"}});
    // The bots are held back again before the repair, so that no raid wears the farmstead down
    // while it is being mended.
    journey.sandbox.kingdom({{"bots_act_on_players", false}});
    ASSERT_TRUE(client.runUntil([&] { return farmstead()->canRepair(); }, kPatience)) << "no raid reached it";
    const Ref<WorldScene> world = WorldScene::GetInstance();
    world->moveMapToTile(farmPlace->province_id, farmPlace->chunk_id, farmPlace->tile_id);
    client.advance(0.5);
    // The tap opens the tile's radial menu on the map, and the second after it gives the menu time
    // to unfold before its button is looked for by its localized label.
    tapTile(client, *world->getWorldTileById(farmPlace->province_id, farmPlace->chunk_id, farmPlace->tile_id));
    client.advance(1);
    tapRadialButton(client, localize("radial_repair"));
    ASSERT_TRUE(client.runUntil([&] { return farmstead()->number("repairing"_k) > 0; }, kPatience));
    EXPECT_FALSE(farmstead()->canRepair()) << "a repair under way takes no other";

    // A Territory Teleport from the bag leads to the alliance's fortress on the map, where a teleport would use it;
    // while there is none it says so.
    const FavorItem* teleport = FavorItem::GetByUID("pi_alliance_territory_teleport");
    ASSERT_TRUE(teleport);
    journey.sandbox.setRecords(
        founder,
        {{"EmpireInventory", {{std::to_string(teleport->id()), {{"item_id", teleport->id()}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return teleport->getCount() == 1; }, kPatience));
    // Finds the item in the bag's combat tab and taps its use button. True means that the tap was
    // made, not that the item worked: the first call is followed by a refusal, the second by the
    // map moving.
    const auto useTeleport = [&] {
        Popup::CloseAll();
        closeAllNavDocuments();
        for (const char* id : {"nav_items", "my_items_tab", "combat_tab"}) {
            if (!showsSoon(client, screen, id))
                return false;
            screen.tap(id);
            client.advance(0.5);
        }
        const std::string use = "use_btn_pi_alliance_territory_teleport";
        for (int drag = 0; drag < 20 && !screen.find(use); ++drag) {
            screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
            client.advance(0.5);
        }
        if (!showsSoon(client, screen, use))
            return false;
        screen.tap(use);
        return true;
    };
    ASSERT_TRUE(useTeleport());
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("no_crew_hq"));
    screen.tap("ok");
    // A refused use must not cost the item, which the later steps still need.
    EXPECT_EQ(teleport->getCount(), 1);
    // The fortress claims land of its own, a little way from the banner.
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadWorldScene();
    ASSERT_TRUE(client.runUntil([] { return bool(WorldScene::GetInstance()); }, kPatience));
    world->moveMapToTile(bannerPlace.province_id, bannerPlace.chunk_id, bannerPlace.tile_id);
    ASSERT_TRUE(client.settle());
    // Clear of the farmstead, whose tiles beyond its anchor the map shows as open land.
    const std::optional<TileLocation> fortressPlace =
        openPlaceNear(bannerPlace, 2, 12, {*farmPlace, bannerPlace, city}, 1);
    // Width 2 with a margin of 1 asks for 16 open tiles, each at least 3 away from the farmstead's
    // corner, the banner and the city. The search goes as far as 12 tiles from the banner, as the
    // fortress need not stand in its land.
    ASSERT_TRUE(fortressPlace);
    // The tile's popup of alliance buildings closes from its corner and by the back key, building nothing.
    for (const bool byBack : {false, true}) {
        // The same tile is tapped in both rounds, so the second one also shows that closing the
        // popup by its corner has left the tile as it was.
        tapTile(client,
                *world->getWorldTileById(fortressPlace->province_id, fortressPlace->chunk_id, fortressPlace->tile_id));
        ASSERT_TRUE(showsSoon(client, screen, "territory_btn"));
        screen.tap("territory_btn");
        ASSERT_TRUE(showsSoon(client, screen, "kind_territory_fortress_01/build"));
        if (byBack)
            screen.pressBack();
        else
            screen.tap("close");
        ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("territory_build_popup.rml"); }, kPatience))
            << (byBack ? "back" : "close");
        ASSERT_TRUE(client.settle());
    }
    EXPECT_EQ(AllianceTerritoryBuilding::CountForBuilding("territory_fortress_01"), 0);
    // Its picture shows the reach as its name does.
    ASSERT_TRUE(placeTerritory(journey, *fortressPlace, "territory_fortress_01", reach, "icon"))
        << screen.text("description");
    EXPECT_TRUE(reach.valid) << "a fortress powers itself";
    EXPECT_GT(reach.claimed, 1u);
    shoot(client, "alliance_territory_fortress");
    // From the player's own city, the item now brings the map to the fortress, and is kept for the teleport.
    world->moveMapToTile(city.province_id, city.chunk_id, city.tile_id);
    client.advance(0.5);
    ASSERT_TRUE(useTeleport());
    // Finds the loaded tile closest to the camera's position on the plane of the map. Squared
    // distances are enough, since they are merely compared, and with no tiles loaded the answer is
    // empty.
    const auto nearestToTheMiddle = [] {
        const Ref<WorldScene> scene = WorldScene::GetInstance();
        std::optional<TileLocation> found;
        double nearest = 0;
        const Vector3f middle = scene->getCameraPosition();
        for (const auto& [id, tile] : scene->getWorldTiles()) {
            const Vector3f place = tile->getWorldPosition();
            const double away =
                (place.x - middle.x) * (place.x - middle.x) + (place.y - middle.y) * (place.y - middle.y);
            if (!found || away < nearest) {
                found = tile->data.location();
                nearest = away;
            }
        }
        return found;
    };
    // The use starts from the bag, so the active scene is asked first, and the map was taken to
    // the city beforehand, so it has to travel. One tile of difference is allowed: with the
    // fortress at (20, 14), a middle of (21, 13) passes and (22, 14) does not.
    ASSERT_TRUE(client.runUntil(
        [&] {
            if (SceneManager::GetInstance().getActiveSceneName() != WorldScene::GetName())
                return false;
            const std::optional<TileLocation> middle = nearestToTheMiddle();
            if (!middle)
                return false;
            const MapPoint seen = pointOf(*middle);
            const MapPoint fortress = pointOf(*fortressPlace);
            return std::max(std::abs(seen.x - fortress.x), std::abs(seen.y - fortress.y)) <= 1;
        },
        kPatience))
        << "the map stands at its fortress";
    EXPECT_EQ(teleport->getCount(), 1);
    shoot(client, "alliance_territory_teleport_to_fortress");

    // The farmstead's repair fills it up again over its time.
    journey.sandbox.advanceClock(601);
    // The repair is over when its mark has gone and the strength is back at its total; one without
    // the other would be a repair broken off or one still running.
    ASSERT_TRUE(client.runUntil(
        [&] {
            const AllianceTerritoryBuilding::Drain drain = farmstead()->getDrainInfo();
            return farmstead()->number("repairing"_k) <= 0 && drain.amount >= drain.total;
        },
        kPatience))
        << "the repair ended";

    // Raids bring it down; it stands as a ruin on its tile for an hour, and then its land is open again.
    const auto keptFarmstead = [&] {
        // Matches the record by its tile, as the check for the first blow does, but hands back the
        // whole record, or an empty Value when the kingdom keeps none there.
        for (const auto& [key, kept] :
             journey.sandbox.savedPlayer(founder)["records"]["AllianceTerritoryBuilding"].fields())
            if (kept["chunk_id"].integer() == farmPlace->chunk_id && kept["tile_id"].integer() == farmPlace->tile_id)
                return kept;
        return Value();
    };
    journey.sandbox.kingdom({{"bots_act_on_players", true}});
    // Far more raids are allowed than for the first blow, because all of the farmstead's strength
    // has to go. The loop ends as soon as the kingdom has noted the time of its fall.
    for (int turn = 0; turn < 600 && keptFarmstead()["destroyed_ts"].number() <= 0; ++turn)
        journey.sandbox.kingdom({{"act", 0}, {"move", "raid_territory"}});
    journey.sandbox.kingdom({{"bots_act_on_players", false}});
    ASSERT_TRUE(client.runUntil([&] { return farmstead() && farmstead()->number("destroyed_ts"_k) > 0; }, kPatience))
        << "no raids brought it down";
    EXPECT_FALSE(farmstead()->canRepair()) << "a ruin is not repaired";
    world->moveMapToTile(farmPlace->province_id, farmPlace->chunk_id, farmPlace->tile_id);
    client.advance(1);
    shoot(client, "alliance_territory_ruin");
    // The tile is fetched afresh on each call, because the map may replace or drop its tiles while
    // it moves. The result can be null, which the waits below test before using it.
    const auto farmTile = [&] {
        return WorldScene::GetInstance()->getWorldTileById(farmPlace->province_id, farmPlace->chunk_id,
                                                           farmPlace->tile_id);
    };
    ASSERT_TRUE(client.runUntil(
        [&] { return farmTile() && farmTile()->data.overlay() == WorldMapTileObject::kObjectAllianceTerritory; },
        kPatience));
    // The level plaques drawn in the tile's level layer.
    const auto plaques = [&] {
        // Counts the children of the layer's children; a tile without the layer gives 0. The tile
        // must be loaded, as it is dereferenced here, so both uses come after a wait that has
        // found it.
        std::size_t count = 0;
        if (const Ref<scenegraph::Node> levels = WorldTileDelegate::getLevelOverlayNode(*farmTile()))
            for (const Ref<scenegraph::Node>& node : levels->getChildren())
                count += node->getChildren().size();
        return count;
    };
    EXPECT_GT(plaques(), 0u) << "the ruin keeps its plaque";
    // One second past the hour that a ruin stands, so it is due to be cleared.
    journey.sandbox.advanceClock(3601);
    ASSERT_TRUE(client.runUntil([&] { return !farmstead(); }, kPatience)) << "the ruin is gone";
    ASSERT_TRUE(client.runUntil(
        [&] { return farmTile() && farmTile()->data.overlay() == WorldMapTileObject::kObjectNone; }, kPatience))
        << "the tile is open land again";
    EXPECT_EQ(plaques(), 0u) << "the building's plaque went with it";
    // With the ruin gone, the farmstead no longer takes up the one place that the research allows.
    EXPECT_EQ(TerritoryBuildingUtils::GetCategoryInfo("territory_gather").count, 0);
    client.advance(1);
    shoot(client, "alliance_territory_ruin_cleared");

    // In the alliance's land the map's teleport takes the Territory Teleport kept in the bag, and the city moves there
    // with it.
    ASSERT_EQ(teleport->getCount(), 1);
    world->moveMapToTile(fortressPlace->province_id, fortressPlace->chunk_id, fortressPlace->tile_id);
    client.advance(1);
    std::vector<Ref<WorldMapTile>> inLand;
    ASSERT_TRUE(client.runUntil(
        [&] {
            // Collected from scratch on each try, so that tiles from an earlier look do not stay
            // in the list. Three things are asked of a tile: nothing stands on it, its ground can
            // be built on, and it belongs to the alliance.
            inLand.clear();
            for (const auto& [id, tile] : world->getWorldTiles()) {
                const TileLocation at = tile->data.location();
                if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::None &&
                    takesBuildings(*tile) &&
                    TerritoryManager::GetInstance().isOwner(at.province_id, at.chunk_id, at.tile_id))
                    inLand.push_back(tile);
            }
            return !inLand.empty();
        },
        kPatience))
        << "open land in the alliance's territory";
    // Null until the open menu is the teleport menu and is set to use the Territory Teleport. A
    // menu that offered another item would thus never give a button, and the wait for it would
    // fail.
    const auto confirmButton = [&] {
        const Ref<TeleportMenuRenderer> menu = WorldRadialMenu::current().as<TeleportMenuRenderer>();
        return menu && menu->data() && menu->data()->item_uid == "pi_alliance_territory_teleport"
                   ? world->tileObjectLayer()->findNamedSubNode("btn_confirm_radial_Image1")
                   : nullptr;
    };
    bool moved = false;
    // A city wants room around it, which a free tile may lack: the kingdom says so, and the next one is tried.
    for (std::size_t tried = 0; !moved && tried < inLand.size() && tried < 8; ++tried) {
        // Up to eight tiles are tried in turn. The target is kept as a plain location, with which
        // the city's place is compared after the press.
        const TileLocation target = inLand[tried]->data.location();
        world->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
        client.advance(0.5);
        tapTile(client, *inLand[tried]);
        client.advance(1);
        ASSERT_TRUE(screen.isOpen("v_world_tile_popup.rml")) << strings::join(screen.documents(), ", ");
        screen.tap("teleport_btn");
        ASSERT_TRUE(client.runUntil([&] { return bool(confirmButton()); }, kPatience))
            << "the placement menu takes the Territory Teleport";
        if (tried == 0) {
            client.advance(0.5);
            shoot(client, "alliance_territory_teleport_menu");
        }
        // The confirm button belongs to the map's scene and not to a page, so it is pressed by
        // hand: its place is projected through the camera, turned from window into device
        // coordinates and given to the scene as a released press.
        input::Cursor press;
        press.phase = input::CursorPhase::Up;
        press.changedLocation = ZRGraphics::windowToDevice(confirmButton()->getScreenPosition(*world->getCamera()));
        world->onCursorPress(press);
        // Waits for either answer, the city standing on the target or the refusal. A city without
        // a place on the map is unequal to the target, so it does not pass for a move.
        ASSERT_TRUE(client.runUntil(
            [&] { return City::current()->map() == target || screen.isOpen("error_popup.rml"); }, kPatience));
        moved = City::current()->map() == target;
        // Only this refusal is expected, and its popup is put away before the next tile is tapped.
        if (!moved) {
            EXPECT_EQ(screen.text("description"), "That tile is taken.");
            screen.tap("ok");
            client.advance(0.5);
        }
    }
    ASSERT_TRUE(moved) << "the city stands in the alliance's land";
    // At least one and not exactly one, because tiles refused on the way may have sent the same
    // request.
    EXPECT_GE(std::ranges::count(journey.sandbox.requests(), "inventory/use_alliance_territory_teleport"), 1);
    EXPECT_TRUE(client.runUntil([&] { return teleport->getCount() == 0; }, kPatience)) << "the item is spent";
}

/// An alliance's research that takes time: the donation that pays its last cost starts it, the tree's bar counts it
/// down and offers the alliance's own speed-ups, no other research of the alliance takes donations meanwhile, and
/// every member is told when it ends.
TEST(AllianceJourney, AResearchOfTheAllianceRunsOnTheTreesBarIsSpedUpThereAndEndsWithANote) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Masons"}, {"tag", "MSN"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    const int bulwark = Research::GetByUID("research_a_bulwark")->id();
    // Without a record for the alliance the research counts as not running, so this may be asked
    // at any stage.
    const auto running = [bulwark] {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(bulwark);
        return record && record->isResearching();
    };
    // The same walk as openSharedHarvestDetails, for whichever research is named. It starts from
    // closed pages, so one research can be looked at straight after another.
    const auto openDetails = [&](const char* uid) {
        Popup::CloseAll();
        closeAllNavDocuments();
        UINavMenu::GetInstance().loadAllianceUI();
        for (const char* id : {"research_button", uid, "details_btn"}) {
            if (!showsSoon(client, screen, id))
                return false;
            screen.tap(id);
        }
        return client.runUntil([&] { return screen.isOpen("research_details.rml"); }, kPatience);
    };

    // The founder pays both of Bulwark's costs; the second starts its twenty minutes.
    ASSERT_TRUE(openDetails("research_a_bulwark"));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_stone/right_btn"));
    screen.tap("req_cur_stone/right_btn");
    // The first payment has to be counted before the second is made, so that it is the second one
    // which completes the cost and starts the research.
    ASSERT_TRUE(client.runUntil(
        [] { return AllianceResearch::GetItemDonationCount("research_a_bulwark", "cur_stone") > 0; }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_wood/right_btn"));
    screen.tap("req_cur_wood/right_btn");
    ASSERT_TRUE(client.runUntil(running, kPatience));
    EXPECT_EQ(AllianceResearch::GetLevel("research_a_bulwark"), 0) << "the level is not reached yet";
    // One running research fills the alliance's queue, which is why Shared Harvest has to wait in
    // the next step.
    EXPECT_TRUE(AllianceResearchUtils::isResearchQueueFull());
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("req_cur_wood/right_btn"); }, kPatience))
        << "a running research takes no donations";
    shoot(client, "alliance_research_running_details");

    // Another research of the alliance waits for the place: its costs take no donations, and it says how long.
    ASSERT_TRUE(openDetails("research_a_harvest"));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("mid_div").find(localize("research_queue_full")) != std::string::npos; }, kPatience))
        << screen.text("mid_div");
    EXPECT_FALSE(screen.isVisible("req_cur_food/right_btn"));
    shoot(client, "alliance_research_queue_full");

    // The tree's bar runs the research, with a speed-up and no call for help.
    ASSERT_TRUE(openDetails("research_a_bulwark"));
    // Back goes from the details to the tree beneath, where the bar is; closing the popups then
    // leaves the bar free to be tapped.
    screen.pressBack();
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("research_details.rml"); }, kPatience));
    Popup::CloseAll();
    ASSERT_TRUE(client.runUntil([&] { return !screen.hasClass("research_timer_1", "hide"); }, kPatience));
    ASSERT_TRUE(client.runUntil(
        [&] { return screen.text("research_timer_1/timebar_speedup_btn") == localize("timer_speedup_button"); },
        kPatience))
        << screen.text("research_timer_1");
    shoot(client, "alliance_research_timer");
    // The end before the speed-up, against which the new end is measured. The research was seen
    // running above, so both the record and its end are there.
    const double ends = *AllianceResearch::GetForAlliance(bulwark)->ends();
    screen.tap("research_timer_1/timebar_speedup_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("favor_tableview_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "button_pi_alliance_research_speedup_15m"));
    EXPECT_FALSE(screen.isVisible("use_btn_pi_research_speedup_5m")) << "only the alliance's own speed-ups";
    shoot(client, "alliance_research_speedups");
    screen.tap("button_pi_alliance_research_speedup_15m");
    const auto spedUp = [&] {
        const Ref<AllianceResearch> record = AllianceResearch::GetForAlliance(bulwark);
        // Fifteen minutes are 900 seconds: an end of 10000 has to become 9100 or less. An end that
        // is missing does not count as sped up.
        return record->ends() && *record->ends() <= ends - 900;
    };
    // The gold it costs may first be confirmed.
    ASSERT_TRUE(client.runUntil([&] { return spedUp() || screen.isVisible("ok"); }, kPatience));
    // The ok is tapped only if the time has not dropped yet, so the test passes with or without
    // the question about the price.
    if (!spedUp()) {
        shoot(client, "alliance_research_speedup_price");
        screen.tap("ok");
    }
    ASSERT_TRUE(client.runUntil(spedUp, kPatience)) << "bought and used at once";
    EXPECT_TRUE(running());

    // The kingdom ends it when its time is over, and the founder is told.
    Popup::CloseAll();
    closeAllNavDocuments();
    // Old toasts are cleared so that the note found below must have come from the end of this
    // research.
    Toasts::clearToastTable();
    // Twenty minutes are 1200 seconds, and the speed-up took 900 of them, so 300 are left at most;
    // 301 goes just past the end.
    journey.sandbox.advanceClock(301);
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_bulwark") == 1; }, kPatience));
    EXPECT_FALSE(running());
    EXPECT_FALSE(AllianceResearchUtils::isResearchQueueFull()) << "the place is free again";
    ASSERT_TRUE(client.runUntil(
        [] {
            return std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
                return toast.unlocalized_title == "toast_alliance_research_complete_title";
            });
        },
        kPatience));
    shoot(client, "alliance_research_complete");
    ASSERT_TRUE(openDetails("research_a_harvest"));
    EXPECT_TRUE(showsSoon(client, screen, "req_cur_food/right_btn")) << "the next research takes donations again";
}

/// A level of the alliance's research may ask for items as well as resources: the member gives them from the bag on
/// the details page, as a resource is given, and the row counts them as given.
TEST(AllianceJourney, AMemberGivesTheItemsThatALevelOfTheAlliancesResearchAsksFor) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Reapers"}, {"tag", "RPR"}}});
    ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    // The first level of Shared Harvest takes food and wood.
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    EXPECT_FALSE(screen.find("req_pi_harvest_boost")) << "the first level asks for no item";
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_food/right_btn"));
    screen.tap("req_cur_food/right_btn");
    // The two payments are made one after the other. This first one is seen in the count of what
    // was given, and the second is seen in the level itself, which is reached without any running
    // time.
    ASSERT_TRUE(client.runUntil(
        [] { return AllianceResearch::GetItemDonationCount("research_a_harvest", "cur_food") > 0; }, kPatience));
    ASSERT_TRUE(showsSoon(client, screen, "req_cur_wood/right_btn"));
    screen.tap("req_cur_wood/right_btn");
    ASSERT_TRUE(client.runUntil([] { return AllianceResearch::GetLevel("research_a_harvest") == 1; }, kPatience));

    // The second asks for two Harvest Boosts besides. With none in the bag, the row's button stays grey.
    const std::int64_t founder = NetSession::GetCurrent().getUserId();
    const FavorItem& boost = *FavorItem::GetByUID("pi_harvest_boost");
    // Writes the number of boosts into the founder's bag in the sandbox and returns once the
    // client counts the same, so the page opened next is built on that number.
    const auto hold = [&](int count) {
        journey.sandbox.setRecords(
            founder,
            {{"EmpireInventory", {{std::to_string(boost.id()), {{"item_id", boost.id()}, {"item_count", count}}}}}});
        return client.runUntil([&] { return boost.getCount() == count; }, kPatience);
    };
    ASSERT_TRUE(hold(0));
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_TRUE(showsSoon(client, screen, "req_pi_harvest_boost/right_btn"));
    EXPECT_TRUE(screen.hasClass("req_pi_harvest_boost/right_btn", "disabled")) << "nothing to give";
    ASSERT_TRUE(hold(3));
    // The page is opened again after the bag has changed, so its row is judged from the start with
    // three boosts at hand.
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_TRUE(
        client.runUntil([&] { return !screen.hasClass("req_pi_harvest_boost/right_btn", "disabled"); }, kPatience));
    // The button offers the two that the level asks for and not the three in the bag, which is why
    // one is left after the tap.
    EXPECT_EQ(screen.text("req_pi_harvest_boost/right_btn"),
              localize("research_details_donate", {{"amount", comma_format(2)}}));
    shoot(client, "alliance_research_item_cost");
    screen.tap("req_pi_harvest_boost/right_btn");
    ASSERT_TRUE(client.runUntil(
        [] { return AllianceResearch::GetItemDonationCount("research_a_harvest", "pi_harvest_boost") == 2; },
        kPatience));
    ASSERT_TRUE(client.runUntil([&] { return boost.getCount() == 1; }, kPatience)) << "two left the bag";
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("req_pi_harvest_boost/right_btn"); }, kPatience))
        << "the row is paid";
    EXPECT_EQ(AllianceResearch::GetLevel("research_a_harvest"), 1) << "food and wood are still missing";
    shoot(client, "alliance_research_item_given");

    // A day on, the day's donations start again: the countdown under them ends, and the page counts none used.
    ASSERT_TRUE(screen.isVisible("countdown_container"));
    const double most = AllianceResearchUtils::getAllianceResearchLimit()->getMaxLimitWithBonus();
    // The kingdom's clock and the client's time are moved separately and by the same amount, so
    // that the two still agree and the page's countdown reaches its end.
    journey.sandbox.advanceClock(kDay + 1);
    client.skip(kDay + 1);
    ASSERT_TRUE(client.runUntil(
        [&] {
            return screen.text("daily_donation_text") == localize("daily_donation_text", {{"cur", 0}, {"max", most}}) &&
                   !screen.isVisible("countdown_container");
        },
        kPatience))
        << screen.text("daily_donation_text");
    // The page opened again counts none used either, though the kingdom keeps the spent day's count until the next
    // donation.
    ASSERT_TRUE(openSharedHarvestDetails(journey));
    ASSERT_TRUE(showsSoon(client, screen, "daily_donation_text"));
    EXPECT_EQ(screen.text("daily_donation_text"), localize("daily_donation_text", {{"cur", 0}, {"max", most}}));
    EXPECT_FALSE(screen.isVisible("countdown_container"));

    // The founder disbands the alliance: the records of its research go with it.
    ASSERT_FALSE(AllianceResearch::GetAll().empty());
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(client, screen, "leave_button"));
    screen.tap("leave_button");
    ASSERT_TRUE(showsSoon(client, screen, "disband"));
    screen.tap("disband");
    ASSERT_TRUE(showsSoon(client, screen, "ok"));
    screen.tap("ok");
    // The records were seen to be there before the disbanding, so an empty list now shows that
    // they were removed with the alliance.
    ASSERT_TRUE(client.runUntil(
        [] { return !AllianceController::GetInstance().hasAlliance() && AllianceResearch::GetAll().empty(); },
        kPatience))
        << AllianceResearch::GetAll().size() << " records left";
}

} // namespace
} // namespace veldrane
