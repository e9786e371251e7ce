/*
 * Plays two long stories of alliance life, with several players in one kingdom and one process. A
 * Journey made with another's sandbox shares its kingdom, and the global controllers speak for
 * whichever client is active, so the tests switch with activate() before they read or tap for
 * another player. A step is usually a tap followed by runUntil, which keeps the client going until
 * the screen, a controller or the sandbox's saved record shows the result, or kPatience runs out.
 * The sandbox also plays the server's part: it fails chosen requests, writes records and gives
 * back what was saved. Each story is a chain, in which later steps rely on the ranks, open pages
 * and ids that earlier ones left.
 */
#include "support/AllianceJourney.h"

// Alliances: founding, joining by tag, help, renaming, counting and handing over.

namespace veldrane {
namespace {

// The stages hang together: the upgrade started by the second player is what the founder helps,
// the help earns the loyalty spent in the store, and the founder's leaving makes the second player
// the leader who can then send him out. A stage moved or dropped takes away the ground of those
// after it, which is why most waits are ASSERT and end the test.
TEST(AllianceJourney, OnePlayerFoundsAnAllianceAnotherJoinsByTagAndTheFirstHelpsTheSecond) {
    Journey journey;
    TestClient& first = journey.client;
    ASSERT_TRUE(journey.reachGame());
    // The id is read while the founder is the current session. Once the second journey has reached
    // the game, the same call answers with the second player's id.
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
    // Closing is waited for, not assumed, so that the checks after it look at the form itself and
    // not at the popup over it.
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_FALSE(AllianceController::GetInstance().hasAlliance());
    ASSERT_TRUE(journey.screen.isVisible("create_btn"));
    EXPECT_EQ(journey.screen.text("tag_field"), "STH");
    // The refused name and tag are still in their fields, as the check above shows, so both are
    // emptied and the second try holds just the new words.
    journey.screen.find("name_field")->SetValue("");
    journey.screen.find("tag_field")->SetValue("");
    journey.screen.type("name_field", "Night Owls");
    journey.screen.type("tag_field", "OWL");
    journey.screen.tap("create_btn");
    // The wait is on the controller's tag and not on the page: the alliance exists for this client
    // once the tag is there, and the page is checked after it.
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().getTag() == "OWL"; }, kPatience));
    ASSERT_TRUE(showsSoon(first, journey.screen, "alliance_name"));
    shoot(first, "alliance_overview");

    // The second journey is given the first one's sandbox, so that both players live in the same
    // kingdom. With a sandbox of its own, this player would find no alliance with the founder's
    // tag.
    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    const std::int64_t secondId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "join_button"));
    // The tag was founded as "OWL" and is typed here in small letters, so the join also shows that
    // the case of the letters does not matter.
    screen.type("join_tag", "owl");
    screen.tap("join_button");
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    EXPECT_TRUE(second.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    shoot(second, "alliance_joined_popup");
    screen.tap("ok");
    // The founder's open page counts the newcomer's power in the alliance's, as the kingdom's statistics tell it.
    const auto empirePower = [&](std::int64_t userId) {
        // The power comes from the saved record of the given player, so the page is compared with
        // what the kingdom keeps and not with the client's own copy.
        return journey.sandbox.savedPlayer(userId)["records"]["empire"]["1"]["power"].number();
    };
    // Declared outside the wait so that the text last seen on the page can be printed when the
    // wait fails.
    std::string shownPower;
    EXPECT_TRUE(first.runUntil(
        [&] {
            // Both powers are read again at every look, since the saved values may change while
            // the client runs.
            const double both = empirePower(firstId) + empirePower(secondId);
            shownPower = journey.screen.text("alliance_power");
            // The sum must exceed the founder's own power. A newcomer still saved with 0 would
            // otherwise let the old text pass: with 500 and 0 the page already reads 500, while
            // with 500 and 120 it has to read 620.
            return both > empirePower(firstId) &&
                   shownPower == localize("alliance_power", {{"power", comma_format(both)}});
        },
        kPatience))
        << shownPower;
    second.activate();
    const int slot = startUpgrade(second);
    // A slot of 0 means that no upgrade was started. The number is needed well beyond this step:
    // it is part of the help's mark, of the building's record key and of the request's id in the
    // helps tab.
    ASSERT_NE(slot, 0);
    // The newcomer asks for the alliance's help from the menu of the building at work.
    journey.sandbox.setRecords(
        secondId, {{"GameFeatureCohort", {{"Global", {{"BuildingContextualFeature", serverTime() - 1}}}}}});
    // The feature was written into the saved records with a start one second before the server's
    // time. The client has to take it up before the menu is opened, because the help action is
    // looked for there.
    ASSERT_TRUE(second.runUntil([] { return GameFeatureProvince::isActive("BuildingContextualFeature"); }));
    closeAllNavDocuments();
    // The building is brought into the middle of the view, and the short advance lets the camera
    // arrive, before a tap is aimed at the slot.
    CityScene::GetInstance()->moveToTarget(slot, 0);
    second.advance(0.4);
    tapSlot(second, slot);
    ASSERT_TRUE(second.advanceUntil([&] { return screen.isVisible("menu_header"); }, 2));
    // The help action is found by its place, the fourth child of "actions", and its button is then
    // looked up inside that child. Another action put before it in the menu would make this index
    // pick the wrong one.
    const Ref<rml::Element> help =
        screen.document("v_building_context_menu.rml")->GetElementById("actions")->Children().at(3);
    ASSERT_TRUE(help->GetElementById("button"));
    shoot(second, "building_menu_help");
    screen.tap(help->GetElementById("button"));
    // The request is kept in the city's user_helps under this mark, with the mark as the value
    // too, so the wait below compares both the key and what it holds.
    const std::string mark = AllianceUtils::formatHelpKey(g_kBuildingHelp, slot);
    ASSERT_TRUE(second.runUntil(
        [&] {
            const auto found = City::current()->user_helps.find(mark);
            return found != City::current()->user_helps.end() && found->second == mark;
        },
        kPatience));
    // The open menu looks again each second, and counts the work down.
    const std::string workLeft = screen.text("work_time");
    // Two and a half seconds span at least two of the menu's one-second looks, so the text must
    // have changed whatever moment the first reading fell on.
    second.advance(2.5);
    EXPECT_NE(screen.text("work_time"), workLeft);
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "alliance_name"));
    ASSERT_TRUE(second.settle());
    // Building records are keyed by "1." and the slot, so slot 7 gives "1.7".
    const std::string buildingKey = "1." + std::to_string(slot);
    // The end of the upgrade is noted before anyone helps. The failed help must leave exactly this
    // value, and the successful one must bring it down.
    const double ends = journey.sandbox.savedPlayer(secondId)["records"]["building"][Key(buildingKey)]["ends"].number();

    first.activate();
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, journey.screen, "tab_members"));
    journey.screen.tap("tab_members");
    // Rows carry the player's id, so player 42 has "member_42". A path such as "member_42/write"
    // then names an element inside that row, which keeps apart the buttons that several rows have
    // in common.
    const std::string secondRow = "member_" + std::to_string(secondId);
    EXPECT_TRUE(showsSoon(first, journey.screen, secondRow));
    shoot(first, "alliance_members");
    // Behind the newcomer's manage button the leader may write to them: the letter page opens with their name, and
    // is given up unsent.
    const auto openActions = [&] {
        // The button is tapped only while the actions are hidden, so the helper can be called with
        // them open or closed, as it is before the letter and again after it.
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
        // The name is taken from the saved record, which gives the row and the letter page
        // something independent to be compared with.
        const std::string secondName = journey.sandbox.savedPlayer(secondId)["records"]["empire"]["1"]["name"].text();
        EXPECT_EQ(journey.screen.text(secondRow + "/player_name"), secondName);
        journey.screen.tap(secondRow + "/write");
        ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("mail_compose.rml"); }, kPatience));
        // The page may open before its name is filled in, so the field's value gets a wait of its
        // own after the wait for the page.
        ASSERT_TRUE(
            first.runUntil([&] { return journey.screen.find("to_field")->GetValue() == secondName; }, kPatience))
            << journey.screen.find("to_field")->GetValue();
        journey.screen.tap("cancel_button");
        // Cancelling asks first, and the letter page goes once that question is answered with
        // "ok".
        ASSERT_TRUE(first.runUntil([&] { return journey.screen.isVisible("ok"); }, kPatience));
        journey.screen.tap("ok");
        ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("mail_compose.rml"); }, kPatience));
        ASSERT_TRUE(showsSoon(first, journey.screen, secondRow));
    }
    // The leader raises the newcomer a rank and takes it back, from the same actions; the row's crown follows.
    const auto rowSays = [&](int rank) {
        // The rank is read from the crown's picture: rank 2 is "alliance_crownrank2_icon.png". A
        // row without a crown counts as not there yet, so the waits go on instead of reading from
        // nothing.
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
    // This asks that the button does not exist at all, which is stricter than being hidden. The
    // member's own letter button below is only asked to be out of sight.
    EXPECT_FALSE(screen.find(founderRow + "/manage_button"));
    EXPECT_EQ(screen.text(founderRow + "/status"), localize(AllianceRank::Get(AllianceRank::getMaxRank())->getName()));
    EXPECT_FALSE(screen.isVisible(secondRow + "/email_button"));
    shoot(second, "alliance_members_as_member");
    first.activate();
    // A note that names the alliance's helps brings the leader from the city to their tab.
    closeAllNavDocuments();
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("alliance.rml"); }, kPatience));
    // These posts play an app that goes to the background and is brought back by a tapped note.
    // The note is delivered after the return to the foreground and before the app is active, and
    // the wait for the tab starts once the last post is made.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    // The destination travels as JSON text inside the note's "data" field: its uid names where to
    // go and its option names the tab to select there.
    platform::PushService::GetInstance().deliverNotification(
        {{"qd",
          {{"uid", "pushnote_city_advice"},
           {"delivered", 1700000000},
           {"data", R"({"uid":"AllianceGotoDestination","option":"tab_helps"})"}}}});
    center.post(platform::notifications::kApplicationActive);
    // The tab is looked for before its class is read, because the alliance page was closed and is
    // still to be opened by the note.
    ASSERT_TRUE(first.runUntil(
        [&] { return journey.screen.find("tab_helps") && journey.screen.hasClass("tab_helps", "selected"); },
        kPatience));
    // The row of a request joins the asker's id, 1 and the slot with underscores, so player 42
    // with slot 7 gives "help_42_1_7".
    const std::string helpId = std::to_string(secondId) + "_1_" + std::to_string(slot);
    ASSERT_TRUE(showsSoon(first, journey.screen, "help_" + helpId));
    shoot(first, "alliance_helps");
    // A help that the server fails helps nobody, and the button comes back for another try.
    journey.sandbox.fail({.match = "alliance/help_all", .count = 1});
    journey.screen.tap("help_all");
    ASSERT_TRUE(first.runUntil([&] { return journey.screen.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return !journey.screen.hasClass("help_all", "disabled"); }, kPatience))
        << "the button stays held";
    EXPECT_TRUE(journey.screen.isVisible("help_" + helpId)) << "the request is still to help";
    EXPECT_EQ(journey.sandbox.savedPlayer(secondId)["records"]["building"][Key(buildingKey)]["ends"].number(), ends);
    journey.screen.tap("help_all");
    ASSERT_TRUE(first.runUntil(
        [&] {
            // The saved player is fetched anew at each look, as a value read once would not
            // change. The help must take at least 60 seconds off: an end of 5000 has to become
            // 4940 or earlier.
            const Value saved = journey.sandbox.savedPlayer(secondId);
            return saved["records"]["building"][Key(buildingKey)]["ends"].number() <= ends - 60;
        },
        kPatience));
    ASSERT_TRUE(first.settle());

    // The help earned the founder loyalty, which buys from the alliance's store.
    ASSERT_TRUE(first.runUntil([] { return Empire::current() && Empire::current()->loyalty() >= 10; }, kPatience));
    const double loyalty = Empire::current()->loyalty();
    journey.screen.tap("tab_overview");
    ASSERT_TRUE(showsSoon(first, journey.screen, "store_button"));
    journey.screen.tap("store_button");
    ASSERT_TRUE(showsSoon(first, journey.screen, "resources_tab"));
    journey.screen.tap("resources_tab");
    ASSERT_TRUE(showsSoon(first, journey.screen, "button_pi_alliance_food_5k"));
    shoot(first, "alliance_store");
    journey.screen.tap("button_pi_alliance_food_5k");
    // The item counts as bought when the bag holds at least one.
    const auto bought = [] { return FavorItem::GetByUID("pi_alliance_food_5k")->getCount() >= 1; };
    // The purchase may go through at once or ask for a confirmation, so the wait ends on either.
    // The question is answered only if the item has not arrived, and the common wait after it
    // covers both ways.
    ASSERT_TRUE(first.runUntil([&] { return bought() || journey.screen.isVisible("ok"); }, kPatience));
    if (!bought())
        journey.screen.tap("ok");
    ASSERT_TRUE(first.runUntil(bought, kPatience));
    // The price must be taken exactly once: a balance of 25 has to end at 15.
    EXPECT_TRUE(first.runUntil([&] { return Empire::current()->loyalty() == loyalty - 10; }, kPatience))
        << Empire::current()->loyalty();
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
    // The controller of the leaving player is checked before the switch to the other one, since
    // the same call then answers for the member who stays.
    ASSERT_TRUE(first.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }, kPatience));
    second.activate();
    ASSERT_TRUE(second.runUntil(
        [] {
            // The new rank and the toast must both be there in the same look. The toast is matched
            // by its key and not by its text, so the wording may change freely.
            return AllianceController::GetInstance().getMemberRank() == AllianceRank::getMaxRank() &&
                   std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
                       return toast.unlocalized_title == "alliancecontroller_received_leadership_title";
                   });
        },
        kPatience))
        << "the heir's rank is " << AllianceController::GetInstance().getMemberRank();
    // The top rank's record is fetched and checked for null here because the wait below reads its
    // name for the expected text.
    const AllianceRank* leader = AllianceRank::Get(AllianceRank::getMaxRank());
    ASSERT_NE(leader, nullptr);
    // The second player's alliance page has been open since before the founder left, so this shows
    // that it takes up the new rank by itself, without being opened again.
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
    // A popup with an "ok" may still be up from the leaving. It is tapped away only if it is
    // there, so that it does not cover the page opened next.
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
    ASSERT_TRUE(second.settle());
    // The upgrade that the founder helped may have ended meanwhile: its popup came before the page, or waits for the
    // pages to go.
    if (screen.isOpen("build_stronghold_levelup_popup.rml"))
        screen.tap("ok");
    screen.tap("tab_members");
    const std::string firstRow = "member_" + std::to_string(firstId);
    // The second player saw a letter button on this row while of the lowest rank. As leader they
    // now get the manage button, and behind it the action that sends a member out.
    ASSERT_TRUE(showsSoon(second, screen, firstRow + "/manage_button"));
    screen.tap(firstRow + "/manage_button");
    ASSERT_TRUE(showsSoon(second, screen, firstRow + "/kick"));
    screen.tap(firstRow + "/kick");
    // The row's action only opens a question. The member is sent out by the "kick" button on that
    // page, which is why there are two taps.
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("alliance_kick_member.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "kick"));
    shoot(second, "alliance_kick_member");
    screen.tap("kick");
    // The row must be gone from the list and not merely hidden.
    ASSERT_TRUE(second.runUntil([&] { return screen.find(firstRow) == nullptr; }, kPatience))
        << "the list still shows the member who was sent out";

    first.activate();
    ASSERT_TRUE(first.runUntil(
        [&] {
            // The founder did nothing on this client, so both the loss of the alliance and the
            // message have to reach it from the kingdom.
            return !AllianceController::GetInstance().hasAlliance() &&
                   journey.screen.text("description") == localize("alliancecontrollerclient_kicked");
        },
        kPatience));
    shoot(first, "alliance_kicked");
}

// The alliance changes its name, then its leader, and is then disbanded by the new one. The
// newcomer and the third player must join after the renaming, because their steps look for the new
// tag, name and description.
TEST(AllianceJourney, TheLeaderRenamesCountsAndHandsOverTheAllianceThatANewcomerFoundOnItsProfile) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& leaderScreen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t firstId = NetSession::GetCurrent().getUserId();
    // The alliance is founded by a plain request instead of through the form, since this story
    // starts with an alliance that already stands.
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Night Herons"}, {"tag", "HRN"}}});
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    // The id is kept because the list shown to players without an alliance names its rows by it:
    // alliance 12 is "alliance_12".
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
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("description_button", "disabled"); }, kPatience));
    // The record is compared as well as the page, so a text that merely stays in the field does
    // not pass for a saved one.
    EXPECT_NE(AllianceController::GetInstance().record()["description"_k].text(), "We fish at dawn.");
    EXPECT_FALSE(leaderScreen.isVisible("edit_result")) << "nothing was saved";
    leaderScreen.tap("description_button");
    ASSERT_TRUE(first.runUntil(
        [] { return AllianceController::GetInstance().record()["description"_k].text() == "We fish at dawn."; },
        kPatience));
    ASSERT_TRUE(showsSoon(first, leaderScreen, "alliance_name"));
    EXPECT_TRUE(leaderScreen.hasClass("rename_button", "disabled")) << "nothing to rename yet";
    // The leader writes over the current name and tag. A tag with a sign in it is refused by the kingdom, which
    // leaves the alliance as it was and lets the leader try again.
    const auto writeOver = [&](std::string_view field, std::string_view text) {
        leaderScreen.tap(field);
        // Selecting everything first makes the typed text replace the old one. The field starts
        // with the current tag "HRN", and must hold "GRH" alone afterwards.
        input::Input::GetInstance().pressKey(input::Key::SelectAll);
        leaderScreen.type(field, text);
    };
    writeOver("alliance_name", "Grey Herons");
    writeOver("alliance_tag", "G!H");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    // The balance before any renaming serves three times: the refused try must leave it whole, it
    // is given back after the try without gold, and the successful rename must leave less.
    const double favorBefore = Currency::GetByUID("cur_favor")->getCount();
    leaderScreen.tap("rename_button");
    ASSERT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(leaderScreen.text("description"), localize("alliance_error_tag_invalid"));
    leaderScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    EXPECT_EQ(AllianceController::GetInstance().getTag(), "HRN");
    EXPECT_EQ(Currency::GetByUID("cur_favor")->getCount(), favorBefore) << "nothing is paid for a refused rename";
    // Only the tag is written again. The name typed before the refusal has to survive in its
    // field, which the check for "Grey Herons" after the rename confirms.
    writeOver("alliance_tag", "GRH");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    EXPECT_EQ(leaderScreen.text("tag_counter"), "1");
    shoot(first, "alliance_edit");
    // Short of the gold that the charter costs, the rename says so and offers the store; turned down, it leaves the
    // alliance as it was and lets the leader try again.
    const auto setFavor = [&](double favor) {
        // The amount is written into the saved records, and the helper then waits until the client
        // shows the same. A tap before that would still be judged by the old balance.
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
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.hasClass("rename_button", "disabled"); }, kPatience));
    EXPECT_EQ(AllianceController::GetInstance().getTag(), "HRN");
    // The former balance is put back, as the next try has to be able to pay for the charter.
    ASSERT_TRUE(setFavor(favorBefore));
    leaderScreen.tap("rename_button");
    ASSERT_TRUE(first.runUntil([] { return AllianceController::GetInstance().getTag() == "GRH"; }, kPatience));
    EXPECT_EQ(AllianceController::GetInstance().record()["name"_k].text(), "Grey Herons");
    // The check asks for less than before and not for a certain sum, so it holds whatever the
    // charter costs.
    EXPECT_LT(Currency::GetByUID("cur_favor")->getCount(), favorBefore) << "the charter is bought with the rename";
    EXPECT_TRUE(showsSoon(first, leaderScreen, "edit_result"));

    // A newcomer finds the alliance in the list, of one member, and joins from its profile.
    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    const std::int64_t secondId = NetSession::GetCurrent().getUserId();
    UINavMenu::GetInstance().loadAllianceUI();
    const std::string row = "alliance_" + std::to_string(allianceId);
    ASSERT_TRUE(showsSoon(second, screen, row + "/profile"));
    EXPECT_EQ(screen.text(row + "/detail"), "1 member");
    screen.tap(row + "/profile");
    ASSERT_TRUE(showsSoon(second, screen, "profile_join"));
    EXPECT_EQ(screen.text("profile_name"), "(GRH) Grey Herons");
    EXPECT_EQ(screen.text("profile_description"), "We fish at dawn.");
    const std::string leaderRow = "member_" + std::to_string(firstId);
    ASSERT_TRUE(showsSoon(second, screen, leaderRow));
    // The leader line is compared with the name shown in the leader's own row, so the two places
    // on the profile must agree.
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
        // With the letter given up, the profile must be back beneath it, because the join button
        // is tapped there next.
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
    ASSERT_TRUE(first.settle());
    // The leader's popups and pages from before are cleared, and the alliance page is opened anew,
    // so that the member list is reached from a known start.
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
    ASSERT_TRUE(first.runUntil(
        [&] {
            // The crown may be missing at a look, so it is tested before its picture is read. Rank
            // 2 must be reached here, because the order on the hand-over page depends on it.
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
        // Two rows for three members: the leader is not offered as their own heir. The list itself
        // is tested first, since its children are read right after.
        ASSERT_TRUE(list && list->GetNumChildren() == 2);
        // The third player joined after the newcomer, so an order by joining would put the
        // newcomer on top. Only the raised rank explains this place.
        EXPECT_EQ(list->GetChild(0)->GetId(), "transfer_" + std::to_string(thirdId)) << "the raised member leads";
        EXPECT_EQ(list->GetChild(1)->GetId(), heirRow) << "the newcomer, of the lowest rank, follows";
    }
    shoot(first, "alliance_transfer");
    // Tapping a row chooses the heir but hands nothing over yet; the confirmation below does that.
    leaderScreen.tap(heirRow);
    ASSERT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("confirm_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(first, leaderScreen, "ok"));
    leaderScreen.tap("ok");
    ASSERT_TRUE(first.runUntil(
        [] { return AllianceController::GetInstance().getMemberRank() < AllianceRank::getMaxRank(); }, kPatience));
    // The open page must also drop the hand-over button by itself, which shows that it follows the
    // changed rank.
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
    // The question has one text for members and another for the leader, so this text and the
    // missing button together show that the former leader is now asked as a member.
    EXPECT_EQ(leaderScreen.text("description"), localize("alliance_leave_body"));
    leaderScreen.tap("cancel");
    ASSERT_TRUE(first.runUntil([&] { return !leaderScreen.isOpen("alliance_leave_alliance.rml"); }, kPatience));

    // The new leader disbands the alliance from the same question, after a second one; both are left without it.
    second.activate();
    // The new leader's pages are closed and opened anew, so that the question is asked from a page
    // drawn with the new rank.
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second, screen, "leave_button"));
    screen.tap("leave_button");
    ASSERT_TRUE(showsSoon(second, screen, "disband"));
    EXPECT_EQ(screen.text("description"), localize("alliance_leave_body_leader"));
    shoot(second, "alliance_leave_as_leader");
    screen.tap("disband");
    // Disbanding takes a second answer in a warning popup that names the alliance, and the
    // alliance stands until its "ok" is tapped.
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("confirm_popup_warning.rml"); }, kPatience));
    EXPECT_EQ(screen.text("title"), localize("alliance_disband_title", {{"name", "(GRH) Grey Herons"}}));
    shoot(second, "alliance_disband_question");
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    screen.tap("ok");
    // The check serves both players, so it is given the client to run and the screen to read. The
    // controller inside answers for the active client, which is why the founder is activated
    // before the second call.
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
    // The founder took no part in the disbanding, so the same message must reach this client from
    // the kingdom.
    first.activate();
    EXPECT_TRUE(disbanded(first, leaderScreen));
    leaderScreen.tap("ok");
    // Without an alliance the same menu entry opens the page for players who have none, which
    // shows that nothing of the old membership is left on this client.
    UINavMenu::GetInstance().loadAllianceUI();
    EXPECT_TRUE(first.runUntil([&] { return leaderScreen.isOpen("alliance_noalliance.rml"); }, kPatience));
}

} // namespace
} // namespace veldrane
