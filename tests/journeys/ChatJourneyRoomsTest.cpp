#include "support/ChatJourney.h"

// Chat: the kingdom's and the alliance's rooms, badges, the sending pace, and a report shared from mail.

namespace veldrane {
namespace {

TEST(ChatJourney, TwoPlayersMeetInTheKingdomJoinByAnInvitationAndKeepTheirAlliancesHistoryAcrossARestart) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& firstScreen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::string firstName = Empire::current()->getName();
    ASSERT_TRUE(foundAlliance(first, firstScreen, "Night Owls", "OWL"));
    ASSERT_TRUE(first.runUntil([] { return !chatController().allianceTabJid().empty(); }, kPatience))
        << "the chat takes up the new alliance's room";
    EXPECT_EQ(first.countLogged("A chat room would not take this user in"), 0)
        << "the new alliance's room takes its founder in at the first try";
    ASSERT_TRUE(openChatTab(first, firstScreen, "kingdom"));
    // Return in the field sends, as the button does.
    firstScreen.type("input", "Anyone for the owls?");
    input::Input::GetInstance().pressKey(input::Key::Enter);
    first.frame();
    ASSERT_TRUE(first.runUntil([] { return chatRowSaying("kingdom", "Anyone for the owls?") != nullptr; }, kPatience));

    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    ASSERT_TRUE(openChatTab(second, screen, "kingdom"));
    ASSERT_TRUE(second.runUntil([] { return chatRowSaying("kingdom", "Anyone for the owls?") != nullptr; }, kPatience));
    const Ref<UlvMsgCellData> heard = chatRowSaying("kingdom", "Anyone for the owls?");
    EXPECT_EQ(heard->taggedName, "[OWL] " + firstName) << "the tag comes from the game server's records";
    EXPECT_EQ(heard->msg_owner, "other");

    // The founder invites the newcomer from the menu of the newcomer's message.
    const std::string secondName = Empire::current()->getName();
    say(second, screen, "Who takes a newcomer?");
    first.activate();
    ASSERT_TRUE(first.runUntil([] { return chatRowSaying("kingdom", "Who takes a newcomer?") != nullptr; }, kPatience));
    const Ref<UlvMsgCellData> asking = chatRowSaying("kingdom", "Who takes a newcomer?");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.find(asking->onclickId) != nullptr; }, kPatience));
    firstScreen.tap(asking->onclickId);
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("chat_admin_menu.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.text("option_0"), "Invite to alliance");
    firstScreen.tap("option_0");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("alliance_btnone_popup.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.text("description"), secondName + " has been invited to your alliance.");
    firstScreen.tap("ok");
    // The founder waits on the alliance's page, which tells it what becomes of the invitation.
    firstScreen.tap("chat_close");
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() != "Chat"; }, kPatience));
    firstScreen.tap("nav_alliance");
    ASSERT_TRUE(showsSoon(first, firstScreen, "alliance_name"));
    Toasts::clearToastTable();
    const auto told = [](const std::string& text) {
        return std::ranges::any_of(Toasts::getToasts(), [&](const Toast& toast) {
            return toast.unlocalized_title == "alliance_invite_toast_title" &&
                   toast.content.toMarkup().str().find(text) != std::string::npos;
        });
    };

    // The newcomer's alliance button counts the invitation, and the page of a player of no alliance offers it.
    second.activate();
    screen.tap("chat_close");
    ASSERT_TRUE(second.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() != "Chat"; }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return screen.isVisible("nav_alliance_badge"); }, kPatience));
    EXPECT_EQ(screen.text("nav_alliance_badge"), "1");
    screen.tap("nav_alliance");
    ASSERT_TRUE(showsSoon(second, screen, "invite_list/decline"));
    EXPECT_EQ(screen.text("invite_list/name"), "(OWL) Night Owls");
    EXPECT_EQ(screen.text("invite_list/detail"), "Invited by " + firstName + "; 1 in the alliance");
    screen.shoot("alliance_invitation");
    // Turned down, it goes from the page and the button, and the founder hears of it.
    screen.tap("invite_list/decline");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isVisible("invites_block"); }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return !screen.isVisible("nav_alliance_badge"); }, kPatience));
    first.activate();
    ASSERT_TRUE(first.runUntil([&] { return told(secondName + " turned down the alliance"); }, kPatience)) << [] {
        std::string shown;
        for (const Toast& toast : Toasts::getToasts())
            shown += toast.unlocalized_title + ": " + toast.content.toMarkup().str() + " | ";
        return shown;
    }();

    // Invited again from the chat, the newcomer takes it up from the page that is still open.
    ASSERT_TRUE(openChatTab(first, firstScreen, "kingdom"));
    ASSERT_TRUE(
        chooseOption(first, firstScreen, chatRowSaying("kingdom", "Who takes a newcomer?"), "Invite to alliance"));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("alliance_btnone_popup.rml"); }, kPatience));
    firstScreen.tap("ok");
    firstScreen.tap("chat_close");
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() != "Chat"; }, kPatience));
    ASSERT_TRUE(showsSoon(first, firstScreen, "alliance_name"));
    second.activate();
    ASSERT_TRUE(showsSoon(second, screen, "invite_list/accept"));
    screen.tap("invite_list/accept");
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    screen.tap("ok");
    EXPECT_FALSE(screen.isVisible("nav_alliance_badge")) << "no invitation is left";
    first.activate();
    ASSERT_TRUE(first.runUntil([&] { return told(secondName + " took up the alliance"); }, kPatience));
    // The old line still offers to invite the newcomer, whom the kingdom now knows as a member: it refuses.
    ASSERT_TRUE(openChatTab(first, firstScreen, "kingdom"));
    ASSERT_TRUE(
        chooseOption(first, firstScreen, chatRowSaying("kingdom", "Who takes a newcomer?"), "Invite to alliance"));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.text("description"), localize("alliance_error_already_member"));
    firstScreen.tap("ok");
    firstScreen.tap("chat_close");
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() != "Chat"; }, kPatience));
    second.activate();
    ASSERT_TRUE(second.runUntil([] { return !chatController().allianceTabJid().empty(); }, kPatience));

    ASSERT_TRUE(openChatTab(second, screen, "alliance"));
    // The day's first alliance message still earns loyalty: the tab says so, and its room counts one more.
    ASSERT_TRUE(showsSoon(second, screen, "loyalty_text"));
    EXPECT_EQ(screen.text("loyalty_text"), "Say hello to your alliance today to raise its loyalty.");
    ASSERT_TRUE(second.runUntil([] { return allianceRoomBadge() == 1; }, kPatience));
    EXPECT_EQ(screen.text("badge_alliance"), "1");
    // What the row showed the moment the message went, before the room could echo it.
    std::optional<bool> spinnerAtFirst;
    std::string ownerAtFirst;
    const Connection watch = ZRNotificationCenter::GetInstance().addObserver(ChatController::kMessageNotification, [&] {
        if (const Ref<UlvMsgCellData> row = chatRowSaying("alliance", "Hoot, I'm in."); row && !spinnerAtFirst) {
            spinnerAtFirst = row->show_loading;
            ownerAtFirst = row->msg_owner;
        }
    });
    say(second, screen, "Hoot, I'm in.");
    ASSERT_TRUE(spinnerAtFirst.has_value()) << "the own message shows at once";
    EXPECT_TRUE(*spinnerAtFirst) << "a spinner until the room echoes it";
    EXPECT_EQ(ownerAtFirst, "user");
    ASSERT_TRUE(second.runUntil(
        [] {
            const Ref<UlvMsgCellData> row = chatRowSaying("alliance", "Hoot, I'm in.");
            return row && !row->show_loading;
        },
        kPatience));
    ASSERT_TRUE(second.runUntil(
        [] { return AllianceController::GetInstance().record()["loyalty_chat_count"_k].integer() == 1; }, kPatience))
        << "the alliance hears of the loyalty earned";
    ASSERT_TRUE(second.runUntil([] { return allianceRoomBadge() == 0; }, kPatience));
    EXPECT_FALSE(screen.isVisible("badge_alliance")) << "the tab still counts the day's message";
    EXPECT_EQ(screen.text("loyalty_text").rfind("Today's loyalty is earned. Again in ", 0), 0u)
        << screen.text("loyalty_text");
    second.frames(3);
    // The overlay keeps to its strip above the input: the room's welcome and its messages stay uncovered.
    EXPECT_FALSE(screen.overlap("loyalty_box", "chat_msgs"));
    EXPECT_FALSE(screen.overlap("loyalty_box", "welcome"));
    screen.shoot("chat_loyalty_earned");
    screen.tap("close_button");
    second.frame();
    EXPECT_FALSE(screen.isVisible("loyalty_text"));

    EXPECT_FALSE(screen.isVisible("welcome_edit")) << "a plain member has no word on the welcome";

    first.activate();
    ASSERT_TRUE(openChatTab(first, firstScreen, "alliance"));
    ASSERT_TRUE(first.runUntil([] { return chatRowSaying("alliance", "Hoot, I'm in.") != nullptr; }, kPatience));

    // The founder words the room's welcome anew, and the member reads it at the top of the room.
    const std::string greeting = "Welcome to Night Owls! Help each other, and ask in here.";
    ASSERT_TRUE(showsSoon(first, firstScreen, "welcome_edit"));
    EXPECT_EQ(firstScreen.text("welcome_text"), greeting);
    // The back key puts the popup away, leaving the welcome as it was.
    firstScreen.tap("welcome_edit");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("chat_welcome_popup.rml"); }, kPatience));
    firstScreen.pressBack();
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("chat_welcome_popup.rml"); }, kPatience))
        << "the back key left the popup open";
    EXPECT_EQ(firstScreen.text("welcome_text"), greeting);
    ASSERT_TRUE(showsSoon(first, firstScreen, "welcome_edit"));
    firstScreen.tap("welcome_edit");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("chat_welcome_popup.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.find("welcome_field")->GetValue(), greeting);
    firstScreen.type("welcome_field", " We hunt at dusk.");
    firstScreen.shoot("chat_welcome_popup");
    firstScreen.tap("save");
    ASSERT_TRUE(
        first.runUntil([&] { return firstScreen.text("welcome_text") == greeting + " We hunt at dusk."; }, kPatience));
    firstScreen.shoot("chat_welcome_changed");
    second.activate();
    ASSERT_TRUE(second.runUntil(
        [&] {
            return chatController().welcomeMessageOf(chatController().allianceTabJid()) ==
                   greeting + " We hunt at dusk.";
        },
        kPatience));
    ASSERT_TRUE(
        second.runUntil([&] { return screen.text("welcome_text") == greeting + " We hunt at dusk."; }, kPatience));
    // The game server keeps it: a member's own request to change it is refused.
    std::string refusal;
    NetController::GetInstance().netRequest({.controller = "chat",
                                             .action = "set_welcome_message",
                                             .params = {{"message", "Owls are slow."}},
                                             ._onError = [&](const NetError& error) { refusal = error.error; },
                                             ._silent = true});
    ASSERT_TRUE(second.runUntil([&] { return !refusal.empty(); }, kPatience));
    EXPECT_EQ(refusal, "chat_welcome_not_allowed");
    first.activate();

    // The room's button lists who is in it now, the founder among its leaders; a tap on the member opens their profile.
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.text("members_button") == "In the room: 2"; }, kPatience));
    firstScreen.tap("members_button");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("chat_room_members.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(first, firstScreen, "member_1"));
    EXPECT_EQ(firstScreen.text("members"),
              "Leader and officers[OWL] " + firstName + "LeaderMembers[OWL] " + secondName);
    EXPECT_EQ(firstScreen.text("member_1"), "[OWL] " + secondName);
    firstScreen.shoot("chat_room_members");
    // The list's close button leads back to the room, whose button opens the list again.
    firstScreen.tap("members_close");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("chat_room_members.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(first, firstScreen, "members_button"));
    firstScreen.tap("members_button");
    ASSERT_TRUE(showsSoon(first, firstScreen, "member_1"));
    firstScreen.tap("member_1");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.text("player_name") == secondName; }, kPatience));
    popDocument();
    ASSERT_TRUE(openChatTab(first, firstScreen, "alliance"));

    // The chat server dies and comes back: both reconnect, and the room keeps what was said. The room's list, open
    // meanwhile, follows the room and empties.
    ASSERT_TRUE(showsSoon(first, firstScreen, "members_button"));
    firstScreen.tap("members_button");
    ASSERT_TRUE(showsSoon(first, firstScreen, "member_1"));
    // Made an officer while the list is open, the member moves up among the leaders and officers.
    second.activate();
    const std::int64_t secondId = NetSession::GetCurrent().getUserId();
    first.activate();
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "change_rank", .params = {{"member_id", secondId}, {"rank", 4}}});
    ASSERT_TRUE(first.runUntil(
        [&] {
            return firstScreen.text("members") ==
                   "Leader and officers[OWL] " + firstName + "Leader[OWL] " + secondName + "Officer";
        },
        kPatience))
        << firstScreen.text("members");
    journey.sandbox.stopChat(true);
    ASSERT_TRUE(first.runUntil([] { return !chatController().isChatConnected(); }, kPatience));
    EXPECT_TRUE(first.runUntil([&] { return !firstScreen.find("member_1"); }, kPatience))
        << "the list still shows " << firstScreen.text("members");
    firstScreen.tap("members_close");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("chat_room_members.rml"); }, kPatience));
    first.frames(2);
    EXPECT_TRUE(firstScreen.isVisible("not_connected")) << "the room says that the chat is down";
    firstScreen.shoot("chat_offline");
    journey.sandbox.stopChat(false);
    ASSERT_TRUE(first.runUntil(
        [] { return chatController().isChatConnected() && chatController().hasEnteredCurrentRoom(); }, kPatience));
    EXPECT_TRUE(allianceRoomHas("Hoot, I'm in."));
    say(first, firstScreen, "Welcome back, all.");
    second.activate();
    ASSERT_TRUE(second.runUntil([] { return allianceRoomHas("Welcome back, all."); }, kPatience));
    EXPECT_TRUE(allianceRoomHas("Hoot, I'm in.")) << "the history outlived the restart";

    // The first blocks the second from the menu of the second's message: it goes, and stays gone after a restart.
    first.activate();
    ASSERT_TRUE(first.runUntil([] { return chatRowSaying("alliance", "Hoot, I'm in.") != nullptr; }, kPatience));
    const Ref<UlvMsgCellData> theirs = chatRowSaying("alliance", "Hoot, I'm in.");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.find(theirs->onclickId) != nullptr; }, kPatience));
    firstScreen.tap(theirs->onclickId);
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("chat_admin_menu.rml"); }, kPatience));
    Ref<rml::Element> block;
    for (int option = 0; auto element = firstScreen.find("option_" + std::to_string(option)); ++option)
        if (element->GetInnerText() == "Block")
            block = element;
    ASSERT_NE(block, nullptr);
    firstScreen.tap(block);
    ASSERT_TRUE(showsSoon(first, firstScreen, "ok"));
    firstScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([] { return chatRowSaying("alliance", "Hoot, I'm in.") == nullptr; }, kPatience))
        << "the blocked sender's messages are hidden";
    EXPECT_NE(chatRowSaying("alliance", "Welcome back, all."), nullptr) << "the player's own stay";
    // The game server hears of the block as well, and answers, before the player leaves.
    ASSERT_TRUE(first.runUntil([&] { return std::ranges::count(journey.sandbox.requests(), "block/block_user") == 1; },
                               kPatience));
    ASSERT_TRUE(first.settle());

    first.restart();
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(openChatTab(first, firstScreen, "alliance"));
    ASSERT_TRUE(first.runUntil(
        [] { return allianceRoomHas("Hoot, I'm in.") && chatRowSaying("alliance", "Welcome back, all."); }, kPatience));
    EXPECT_EQ(chatRowSaying("alliance", "Hoot, I'm in."), nullptr) << "the block outlived the restart";
}

/// A VIP's lines wear the badge of the level that the game server stamps on them.
TEST(ChatJourney, AVipsLinesWearTheBadgeOfTheirLevel) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    // The level rises as the game raises it, on the player's VIP record and on the empire that others see.
    journey.sandbox.setRecords(NetSession::GetCurrent().getUserId(),
                               {{"UserVip", {{"1", {{"vip_level", 3}}}}}, {"empire", {{"1", {{"vip_level", 3}}}}}});
    ASSERT_TRUE(openChatTab(client, screen, "kingdom"));
    ASSERT_TRUE(client.runUntil([] { return chatController().hasEnteredCurrentRoom(); }, kPatience));
    // The player's own lines wear the details that the game server last gave the chat of them, which it asks for
    // again when the level rises: the player speaks once those hold the new level.
    ASSERT_TRUE(client.runUntil(
        [] { return chatController().getChatUserMetadata()[UlvChatConstants::CHAT_RESOURCE_VIP].number(0) == 3; },
        kPatience))
        << "the chat never heard of the new level";
    say(client, screen, "Gold for the brave");
    ASSERT_TRUE(client.runUntil([] { return chatRowSaying("kingdom", "Gold for the brave") != nullptr; }, kPatience));
    const Ref<UlvMsgCellData> line = chatRowSaying("kingdom", "Gold for the brave");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->vipLevel, 3);
    const auto badgeDigits = [&] {
        std::vector<std::string> digits;
        for (const Ref<rml::Element>& badge : screen.visibleWithClass("vipicon1"))
            for (const Ref<rml::Element>& image : badge->GetElementsByTagName("img"))
                if (image->GetAttribute("src").starts_with("pi_numbers_"))
                    digits.push_back(image->GetAttribute("src"));
        return digits;
    };
    ASSERT_TRUE(client.runUntil([&] { return !badgeDigits().empty(); }, kPatience)) << "no badge beside the line";
    EXPECT_EQ(badgeDigits().front(), "pi_numbers_orange_3.png");
    client.frames(3);
    shoot("chat_vip_badge");

    // A level gained while the chat is connected reaches the chat's details too, without a new connection.
    journey.sandbox.setRecords(NetSession::GetCurrent().getUserId(),
                               {{"UserVip", {{"1", {{"vip_level", 4}}}}}, {"empire", {{"1", {{"vip_level", 4}}}}}});
    ASSERT_TRUE(client.runUntil(
        [] { return chatController().getChatUserMetadata()[UlvChatConstants::CHAT_RESOURCE_VIP].number(0) == 4; },
        kPatience))
        << "the chat never heard of the level gained";
    say(client, screen, "More gold for the braver");
    ASSERT_TRUE(
        client.runUntil([] { return chatRowSaying("kingdom", "More gold for the braver") != nullptr; }, kPatience));
    EXPECT_EQ(chatRowSaying("kingdom", "More gold for the braver")->vipLevel, 4);
}

TEST(ChatJourney, APlayerWhoSendsFasterThanTheRoomTakesIsToldWhy) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(openChatTab(client, screen, "kingdom"));
    ASSERT_TRUE(client.runUntil([] { return chatController().hasEnteredCurrentRoom(); }, kPatience));
    Toasts::clearToastTable();
    // The chat server refills its pace by its own clock, a line a second, so lines sent a frame apart could each find
    // room again on a machine that draws slowly. All eight leave within one frame: the server takes five and refuses
    // the rest however long the frames take.
    for (int line = 0; line < 8; ++line) {
        screen.type("input", "Quick " + std::to_string(line));
        screen.tap("send_button");
    }
    client.frame();
    ASSERT_TRUE(client.runUntil(
        [] {
            return std::ranges::any_of(Toasts::getToasts(),
                                       [](const Toast& toast) { return toast.unlocalized_title == "chat_not_sent"; });
        },
        kPatience));
    const auto toasts = Toasts::getToasts();
    const auto told = std::ranges::find(toasts, "chat_not_sent", &Toast::unlocalized_title);
    EXPECT_EQ(told->content.toMarkup().str(),
              "<val>You are sending messages too fast. Wait a moment, then send again.</val>");
    EXPECT_NE(chatRowSaying("kingdom", "Quick 0"), nullptr);
}

/// Founds an alliance and shows its tab, once the player has entered its room.
[[nodiscard]] bool inOwnAlliancesRoom(TestClient& client, Screen& screen) {
    return foundAlliance(client, screen, "Ravens", "RVN") &&
           client.runUntil([] { return !chatController().allianceTabJid().empty(); }, kPatience) &&
           openChatTab(client, screen, "alliance") &&
           client.runUntil([] { return chatController().hasEnteredCurrentRoom(); }, kPatience);
}

TEST(ChatJourney, ATabWithoutARoomOffersNoFieldAndALineSentFromItReachesNoOtherRoom) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(inOwnAlliancesRoom(client, screen));
    EXPECT_TRUE(screen.isVisible("send_button"));

    // The player has no room of their own: the tab shows its note, and the alliance's room stays the active one.
    ChatScene::Open(std::string(UlvChatUtils::CustomChatRoomName));
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("chat_nocustom.rml"); }, kPatience));
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("send_button")) << "a field with nowhere to send";
    EXPECT_FALSE(screen.isVisible("input"));
    // Return in the field sends as the button does; nothing typed here goes to the alliance's room.
    const Ref<ChatScene> scene = ChatScene::GetChatScene();
    ASSERT_TRUE(scene);
    scene->setText("Meant for my own room");
    scene->sendFromInput();
    EXPECT_EQ(scene->getText(), "Meant for my own room") << "the line should stay with the player";
    scene->setText("");

    ASSERT_TRUE(openChatTab(client, screen, "alliance"));
    EXPECT_TRUE(screen.isVisible("send_button"));
    say(client, screen, "Back among the Ravens");
    ASSERT_TRUE(client.runUntil([] { return allianceRoomHas("Back among the Ravens"); }, kPatience));
    EXPECT_FALSE(allianceRoomHas("Meant for my own room")) << "the line went to the alliance";
}

TEST(ChatJourney, TheFieldGoesWithTheRoomOfTheTabShownAsThePlayerLeavesTheAlliance) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(inOwnAlliancesRoom(client, screen));
    ASSERT_TRUE(screen.isVisible("send_button"));

    // Leaving the alliance while its tab shows takes the room away: nothing typed there could reach anyone.
    NetController::GetInstance().netRequest({.controller = "alliance", .action = "disband_alliance"});
    ASSERT_TRUE(client.runUntil([] { return chatController().allianceTabJid().empty(); }, kPatience));
    client.frames(2);
    EXPECT_FALSE(screen.isVisible("send_button")) << "a field with nowhere to send";
    EXPECT_FALSE(screen.isVisible("input"));

    // The kingdom's room is still the player's: its tab has the field again.
    ASSERT_TRUE(openChatTab(client, screen, "kingdom"));
    EXPECT_TRUE(client.runUntil([&] { return screen.isVisible("send_button"); }, kPatience));
}

TEST(ChatJourney, AReportSharedFromMailOpensFromTheMenuWhichAlsoReportsTranslatesSilencesAndShowsProfiles) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& firstScreen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::string firstName = Empire::current()->getName();
    ASSERT_TRUE(foundAlliance(first, firstScreen, "Ravens", "RVN"));
    ASSERT_TRUE(first.runUntil([] { return !chatController().allianceTabJid().empty(); }, kPatience));

    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    const std::string secondName = Empire::current()->getName();
    const auto target = City::current()->map();
    setNewPlayerShield(journey.sandbox, NetSession::GetCurrent().getUserId(), false);

    // The first raids the second, and both get the battle's report.
    first.activate();
    ask(first, "march", "attack",
        {{"province_id", target->province_id},
         {"chunk_id", target->chunk_id},
         {"tile_id", target->tile_id},
         {"troops", {{"1", 5}}}});
    ASSERT_TRUE(first.runUntil([] { return !Army::GetAll().empty(); }, kPatience));
    journey.sandbox.advanceClockPast(Army::GetAll().front()->dest_time());
    Value reports;
    ASSERT_TRUE(first.runUntil(
        [&] {
            reports = ask(first, "email", "get_message_set", {{"mailbox_id", 2}})["message_list"_k];
            return reports.isTable() && reports.size() > 0;
        },
        kPatience));

    // While the chat is down, the report shared from its page in mail leads to the chat, which says that it cannot
    // post it; nothing is posted.
    journey.sandbox.stopChat(true);
    ASSERT_TRUE(first.runUntil([] { return !chatController().isChatConnected(); }, kPatience));
    pushRootDocument("mail_home.rml", {{"mailbox_id", 2}, {"message_id", reports.at(0)["message_id"_k]}});
    ASSERT_TRUE(showsSoon(first, firstScreen, "share_button"));
    firstScreen.tap("share_button");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.text("description"), localize("chat_not_connected"));
    shoot("chat_share_offline");
    firstScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(sharedReportRow("alliance"), nullptr);
    journey.sandbox.stopChat(false);
    ASSERT_TRUE(first.runUntil(
        [] { return chatController().isChatConnected() && chatController().hasEnteredCurrentRoom(); }, kPatience));
    ChatScene::GetChatScene()->onBackPressed();
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));

    // Once it is back, the report shared from the same page stands in the alliance's tab, where the chat opens.
    closeAllNavDocuments();
    pushRootDocument("mail_home.rml", {{"mailbox_id", 2}});
    ASSERT_TRUE(showsSoon(first, firstScreen, "mail_list/email_tableviewcell_content"));
    firstScreen.tap("mail_list/email_tableviewcell_content");
    ASSERT_TRUE(showsSoon(first, firstScreen, "share_button")) << testing::PrintToString(firstScreen.documents());
    firstScreen.tap("share_button");
    ASSERT_TRUE(first.runUntil(
        [] {
            const Ref<UlvMsgCellData> row = sharedReportRow("alliance");
            return row && !row->show_loading;
        },
        kPatience))
        << "the room echoed it";
    EXPECT_NE(sharedReportRow("alliance")->msg_body.find(" — Shared a report"), std::string::npos)
        << "the line leads with the battle's outcome: " << sharedReportRow("alliance")->msg_body;
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Chat");

    // The founder calls for members in the kingdom's room.
    ASSERT_TRUE(openChatTab(first, firstScreen, "kingdom"));
    say(first, firstScreen, "Ravens take all comers.");
    ASSERT_TRUE(
        first.runUntil([] { return chatRowSaying("kingdom", "Ravens take all comers.") != nullptr; }, kPatience));
    ASSERT_TRUE(openChatTab(first, firstScreen, "alliance"));

    // The second joins the alliance from the menu of that message, which applies by the sender's tag, sees the
    // report in the room and opens it from its menu.
    second.activate();
    ASSERT_TRUE(openChatTab(second, screen, "kingdom"));
    ASSERT_TRUE(
        second.runUntil([] { return chatRowSaying("kingdom", "Ravens take all comers.") != nullptr; }, kPatience));
    ASSERT_TRUE(chooseOption(second, screen, chatRowSaying("kingdom", "Ravens take all comers."), "Join alliance"));
    ASSERT_TRUE(second.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("joined_alliance_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    screen.tap("ok");
    ASSERT_TRUE(second.runUntil([] { return !chatController().allianceTabJid().empty(); }, kPatience));
    // The room first shows the report as the line it was posted as, while the server fails to say that it has the
    // report; a later view of the room asks again, and the line becomes the report.
    const auto reportAsks = [&] {
        return std::ranges::count(journey.sandbox.requests(), "email/get_alliance_shared_report_data");
    };
    const auto asksBefore = reportAsks();
    journey.sandbox.fail({.match = "email/get_alliance_shared_report_data", .count = 1});
    ASSERT_TRUE(openChatTab(second, screen, "alliance"));
    ASSERT_TRUE(
        second.runUntil([&] { return reportAsks() > asksBefore && rowStarting("alliance", "#report:"); }, kPatience));
    ASSERT_TRUE(second.settle());
    EXPECT_EQ(sharedReportRow("alliance"), nullptr) << "the server has not said that it has the report";
    ASSERT_TRUE(openChatTab(second, screen, "kingdom"));
    ASSERT_TRUE(openChatTab(second, screen, "alliance"));
    ASSERT_TRUE(second.runUntil([] { return sharedReportRow("alliance") != nullptr; }, kPatience)) << [] {
        std::string held;
        if (const ChatRoom* room = chatController().getRoomByJid(chatController().allianceTabJid());
            room && room->source)
            for (const chat::ChatMessage& message : room->source->messages())
                held += message.body + " | ";
        return held + " rows: " + std::to_string(g_rmlInterfaceManager().getInterface("alliance")->g_msg_cells.size());
    }();
    // A report whose data the server fails to bring does not open; the next try does.
    ASSERT_TRUE(second.runUntil(
        [] {
            const Ref<UlvMsgCellData> row = sharedReportRow("alliance");
            return row && !row->show_loading;
        },
        kPatience));
    journey.sandbox.fail({.match = "email/get_alliance_shared_report_data", .count = 1});
    ASSERT_TRUE(chooseOption(second, screen, sharedReportRow("alliance"), "View report"));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("bad_report_id"));
    EXPECT_FALSE(screen.isOpen("battle_report.rml"));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(chooseOption(second, screen, sharedReportRow("alliance"), "View report"));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("battle_report.rml"); }, kPatience));
    EXPECT_EQ(screen.text("attacker_name"), firstName) << "the shared copy's own data";
    EXPECT_FALSE(screen.isVisible("share_button"));
    shoot("chat_shared_report");
    ChatScene::GetChatScene()->onBackPressed();
    second.frames(3);
    ASSERT_TRUE(screen.isOpen("chat_admin_menu.rml")) << "the menu stayed under the report";
    screen.tap(screen.document("chat_admin_menu.rml")->GetElementById("close_button"));
    second.frames(3);

    // It reports the message to the game server, which keeps the report and thanks it.
    ASSERT_TRUE(chooseOption(second, screen, sharedReportRow("alliance"), "Report"));
    ASSERT_TRUE(showsSoon(second, screen, "ok"));
    screen.tap("ok");
    ASSERT_TRUE(second.runUntil(
        [&] {
            const std::vector<std::string> asked = journey.sandbox.requests();
            return std::ranges::find(asked, "chat/report_message") != asked.end();
        },
        kPatience));
    second.frames(5);
    EXPECT_FALSE(Popup::GetPopup("error_popup.rml")) << "the report was taken";
    second.frames(3);
    shoot("before_say");
    say(second, screen, "Bonjour les corbeaux");
    ASSERT_TRUE(second.runUntil([] { return allianceRoomHas("Bonjour les corbeaux"); }, kPatience))
        << "the input is reached";
    const std::string where = WorldUtils::getCoordinateString(target->province_id, target->chunk_id, target->tile_id);
    say(second, screen, "My city stands at " + where);
    ASSERT_TRUE(second.runUntil([&] { return allianceRoomHas("My city stands at " + where); }, kPatience));

    // The first asks for a translation: the sandbox has no translation service, and the player hears so.
    first.activate();
    ASSERT_TRUE(first.runUntil([] { return chatRowSaying("alliance", "Bonjour les corbeaux") != nullptr; }, kPatience));
    ASSERT_TRUE(chooseOption(first, firstScreen, chatRowSaying("alliance", "Bonjour les corbeaux"), "Translate"));
    ASSERT_TRUE(first.runUntil([] { return Popup::GetPopup("error_popup.rml") != nullptr; }, kPatience));
    EXPECT_EQ(firstScreen.text("description"), "Chat messages cannot be translated on this server.");
    Popup::CloseAll();
    first.frames(2);

    // A message that names a place offers the way there: the map opens on the second's city.
    ASSERT_TRUE(first.runUntil([&] { return rowStarting("alliance", "My city stands at ") != nullptr; }, kPatience));
    ASSERT_TRUE(chooseOption(first, firstScreen, rowStarting("alliance", "My city stands at "), where));
    ASSERT_TRUE(first.runUntil(
        [&] {
            const Ref<WorldScene> world = WorldScene::GetInstance();
            const Ref<WorldMapTile> centre = world ? world->getCenterTile() : nullptr;
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && centre &&
                   centre->province_id == target->province_id && centre->chunk_id == target->chunk_id &&
                   centre->tile_id == target->tile_id;
        },
        kPatience));
    EXPECT_FALSE(firstScreen.isOpen("chat_admin_menu.rml"));
    shoot("chat_go_to_city");
    firstScreen.tap("nav_scene");
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    ASSERT_TRUE(openChatTab(first, firstScreen, "alliance"));

    // The alliance's founder runs its room: it silences the second, who can no longer speak there.
    ASSERT_TRUE(chooseOption(first, firstScreen, chatRowSaying("alliance", "Bonjour les corbeaux"), "Silence"));
    second.activate();
    ASSERT_TRUE(second.runUntil(
        [] {
            const ChatRoom* room = chatController().getRoomByJid(chatController().allianceTabJid());
            return room && room->isSilenced;
        },
        kPatience));
    say(second, screen, "Can anyone hear me?");
    ASSERT_TRUE(second.runUntil([] { return Popup::GetPopup("error_popup.rml") != nullptr; }, kPatience));
    EXPECT_EQ(screen.text("description"), "You have been silenced in this room.");
    EXPECT_FALSE(allianceRoomHas("Can anyone hear me?"));
    Popup::CloseAll();

    // The first looks at the second's profile from the menu, then at its own: each shows the raid.
    first.activate();
    ASSERT_TRUE(first.runUntil(
        [&] {
            const ChatRoom* room = chatController().getRoomByJid(chatController().allianceTabJid());
            if (!room || !room->source)
                return false;
            for (const auto& [nick, occupant] : room->source->occupants())
                if (nick == secondName)
                    return occupant.role == chat::Role::Visitor;
            return false;
        },
        kPatience));
    EXPECT_TRUE(offers(first, firstScreen, chatRowSaying("alliance", "Bonjour les corbeaux"), "Let speak again"))
        << "a silenced member can only be let speak again";
    ASSERT_TRUE(chooseOption(first, firstScreen, chatRowSaying("alliance", "Bonjour les corbeaux"), "View profile"));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("profile_public.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.text("player_name") == secondName; }, kPatience));
    EXPECT_EQ(firstScreen.text("alliance_name"), "[RVN] Ravens");
    const auto count = [&](const char* id) { return Value(firstScreen.text(id)).number(); };
    EXPECT_EQ(count("stat_defenses_won") + count("stat_defenses_lost"), 1) << "the raid was one defence";
    // The first leaves a comment on it; it shows at once, without the web address that it held.
    EXPECT_TRUE(firstScreen.isVisible("no_comments"));
    firstScreen.type("comment_field", "Well held. Read example.com before our next war.");
    firstScreen.tap("comment_button");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isVisible("no_comments"); }, kPatience));
    const std::string said = firstScreen.find("comments")->GetInnerText();
    EXPECT_EQ(said.rfind(firstName, 0), 0u) << said;
    EXPECT_NE(said.find("Well held. Read  before our next war."), std::string::npos) << said;
    EXPECT_EQ(said.find("example.com"), std::string::npos) << said;
    EXPECT_EQ(firstScreen.find("comment_field")->GetValue(), "");
    // The page speaks of the player it shows, not of the one looking at it.
    EXPECT_EQ(firstScreen.text("note_wood_traded"), "Wood the player has sent to allies.");
    // The silencing's notice has gone by the time the page is looked at.
    (void)first.runUntil([] { return false; }, 6);
    shoot("profile_public");
    // From the page one may write to the player: the letter page opens with their name, and is given up unsent.
    firstScreen.tap("mail_button");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.find("to_field")->GetValue() == secondName; }, kPatience))
        << firstScreen.find("to_field")->GetValue();
    firstScreen.tap("cancel_button");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isVisible("ok"); }, kPatience));
    firstScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("profile_public.rml"); }, kPatience));
    popDocument();
    first.frames(2);
    // Back in the city, the HUD's chat bar shows the alliance room's last two lines and leads into the chat.
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isVisible("chat_line_2"); }, kPatience));
    EXPECT_EQ(firstScreen.text("chat_line_2"), "[RVN] " + secondName + ": My city stands at " + where);
    EXPECT_EQ(firstScreen.text("chat_line_1"), "[RVN] " + secondName + ": Bonjour les corbeaux");
    // While the chat is down, the bar says so in place of its older line.
    journey.sandbox.stopChat(true);
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isVisible("chat_bar_empty"); }, kPatience));
    EXPECT_EQ(firstScreen.text("chat_bar_empty"), "The chat is not connected.");
    EXPECT_FALSE(firstScreen.isVisible("chat_line_2"));
    shoot("hud_chat_offline");
    journey.sandbox.stopChat(false);
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isVisible("chat_bar_empty"); }, kPatience));
    firstScreen.tap("chat_bar");
    EXPECT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Chat"; }, kPatience));
    // The menu of the first's own line in the kingdom's room opens the first's own profile.
    ASSERT_TRUE(openChatTab(first, firstScreen, "kingdom"));
    ASSERT_TRUE(chooseOption(first, firstScreen, chatRowSaying("kingdom", "Ravens take all comers."), "View profile"));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("profile.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.text("player_name") == firstName; }, kPatience));
    EXPECT_EQ(count("stat_attacks_won") + count("stat_attacks_lost"), 1) << "and one attack";
    EXPECT_EQ(count("stat_troops_lost") + count("stat_troops_killed") > 0, true);
    EXPECT_NE(firstScreen.find("stat_power"), nullptr) << "the own profile lists the power earned";
    EXPECT_TRUE(firstScreen.isVisible("no_comments")) << "the comment went on the other's profile";
    EXPECT_EQ(firstScreen.find("comment_field"), nullptr) << "no one comments on their own profile";
    first.frames(3);
    shoot("profile");

    // The first disbands the Ravens. The second's menu on the first's old line still offers to join them by their
    // tag, which the kingdom no longer knows: the second stays without an alliance.
    Popup::CloseAll();
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first, firstScreen, "leave_button"));
    firstScreen.tap("leave_button");
    ASSERT_TRUE(showsSoon(first, firstScreen, "disband"));
    firstScreen.tap("disband");
    ASSERT_TRUE(showsSoon(first, firstScreen, "ok"));
    firstScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }, kPatience));
    second.activate();
    ASSERT_TRUE(second.runUntil([] { return !AllianceController::GetInstance().hasAlliance(); }, kPatience));
    Popup::CloseAll();
    ASSERT_TRUE(openChatTab(second, screen, "kingdom"));
    const auto joins = [&] {
        return std::ranges::count(journey.sandbox.requests(), "alliance/join_or_apply_alliance_by_tag");
    };
    const auto joined = joins();
    ASSERT_TRUE(chooseOption(second, screen, chatRowSaying("kingdom", "Ravens take all comers."), "Join alliance"));
    ASSERT_TRUE(second.runUntil([&] { return joins() == joined + 1; }, kPatience));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("alliance_error_tag_not_found"));
    EXPECT_FALSE(AllianceController::GetInstance().hasAlliance());
    shoot("chat_join_disbanded");

    // The first takes a new name with the scribe's quill. The profile behind the old line's name is then nobody's: the
    // page says it could not be loaded.
    first.activate();
    journey.sandbox.setRecords(NetSession::GetCurrent().getUserId(),
                               {{"EmpireInventory", {{"4150", {{"item_id", 4150}, {"item_count", 1}}}}}});
    ask(first, "inventory", "use_rename_item", {{"item_id", 4150}, {"name", "Lonely Heron"}});
    ASSERT_TRUE(first.runUntil([] { return Empire::current()->getName() == "Lonely Heron"; }, kPatience));
    second.activate();
    if (screen.isOpen("error_popup.rml"))
        screen.tap("ok");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    ASSERT_TRUE(chooseOption(second, screen, chatRowSaying("kingdom", "Ravens take all comers."), "View profile"));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("profile_public.rml"); }, kPatience));
    ASSERT_TRUE(
        second.runUntil([&] { return screen.text("loading_note") == localize("profile_unavailable"); }, kPatience))
        << screen.text("loading_note");
    EXPECT_NE(screen.text("player_name"), firstName);
    EXPECT_FALSE(screen.isVisible("status_header")) << "the head no longer says that the profile loads";
    EXPECT_TRUE(screen.hasClass("mail_button", "disabled")) << "nobody to write to";
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("profile_player_not_found"));
    shoot("profile_unavailable");
}

} // namespace
} // namespace veldrane
