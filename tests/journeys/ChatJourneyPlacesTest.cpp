#include "support/ChatJourney.h"

// Chat: a place shared from the map, a ruler's name and title, and a foreign client in the alliance's room.

namespace veldrane {
namespace {

TEST(ChatJourney, APlaceSharedFromTheMapIsCopiedPostedAndMailedAndItsLineIsCopiedAndAnsweredByMail) {
    Journey journey;
    TestClient& first = journey.client;
    Screen& firstScreen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::string firstName = Empire::current()->getName();
    ASSERT_TRUE(first.runUntil([] { return !chatController().baseTabJid().empty(); }, kPatience));
    firstScreen.tap("nav_scene");
    // The map's ground shows before what stands on it: the land is looked for once the other cities are there.
    const auto othersShown = [] {
        for (const auto& [id, tile] : WorldScene::GetInstance()->getWorldTiles())
            if (WorldMapTileData::GetTileType(tile->data) == WorldMapTileData::Type::City &&
                tile->data.user_id() != User::current()->id())
                return true;
        return false;
    };
    ASSERT_TRUE(first.runUntil(
        [&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance() &&
                   othersShown() && openLandNearTheMiddle();
        },
        kPatience));
    first.advance(1);
    const Ref<WorldMapTile> land = openLandNearTheMiddle();
    ASSERT_TRUE(land);

    // The empty land's popup shares the place: its line names the land and where it lies.
    ASSERT_TRUE(openShareOfTile(first, firstScreen, land));
    EXPECT_FALSE(firstScreen.isOpen("v_world_tile_popup.rml")) << "the tile's popup made way for the sharing";
    EXPECT_EQ(firstScreen.text("title"), "Share location");
    EXPECT_EQ(firstScreen.text("button_0"), "Copy");
    EXPECT_EQ(firstScreen.text("button_1"), "Post in chat");
    EXPECT_EQ(firstScreen.text("button_2"), "Put in a mail");
    firstScreen.shoot("share_location");
    const std::string where = WorldUtils::getCoordinateStringByTile(land->data);
    const std::string line =
        localize("terrain_kind_" + std::to_string(land->getDataSource()->getTileTerrain(land->locationId).kind)) +
        " Location - " + where;
    Toasts::clearToastTable();
    firstScreen.tap("button_0");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(gfx::Window::GetInstance().getClipboardText(), line);
    EXPECT_TRUE(std::ranges::any_of(Toasts::getToasts(), [](const Toast& toast) {
        return toast.content.toMarkup().str() == "<val>The location is copied.</val>";
    }));

    // Into a mail: a new letter opens with the line as its text.
    ASSERT_TRUE(openShareOfTile(first, firstScreen, land));
    firstScreen.tap("button_2");
    ASSERT_TRUE(first.runUntil([&] { return firstScreen.isOpen("mail_compose.rml"); }, kPatience));
    EXPECT_EQ(firstScreen.find("body_field")->GetValue(), line);
    // A letter with words in it is given up only once the player says so.
    firstScreen.tap("cancel_button");
    ASSERT_TRUE(showsSoon(first, firstScreen, "ok"));
    firstScreen.tap("ok");
    ASSERT_TRUE(first.runUntil([&] { return !firstScreen.isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }, kPatience));

    // Into the chat: the current room's tab opens with the line in its input, and it goes out as it stands.
    ASSERT_TRUE(openShareOfTile(first, firstScreen, land));
    firstScreen.tap("button_1");
    ASSERT_TRUE(first.runUntil(
        [&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Chat" && firstScreen.isOpen("chat_room.rml");
        },
        kPatience));
    EXPECT_EQ(ChatScene::GetChatScene()->getText(), line);
    firstScreen.tap("send_button");
    ASSERT_TRUE(first.runUntil(
        [&] {
            const Ref<UlvMsgCellData> row = chatRowSaying("kingdom", line);
            return row && !row->show_loading;
        },
        kPatience));
    firstScreen.shoot("share_posted");

    // A swipe to the left shows the next tab, one to the right the tab before.
    firstScreen.drag("chat_msgs", {-200, 0});
    ASSERT_TRUE(first.runUntil(
        [&] {
            return ChatScene::GetChatScene()->current_tab == "alliance" && firstScreen.isOpen("chat_noalliance.rml");
        },
        kPatience));
    firstScreen.drag("no_room", {200, 0});
    ASSERT_TRUE(first.runUntil(
        [&] { return ChatScene::GetChatScene()->current_tab == "kingdom" && firstScreen.isOpen("chat_room.rml"); },
        kPatience));
    firstScreen.drag("chat_msgs", {0, -200});
    first.frames(3);
    EXPECT_EQ(ChatScene::GetChatScene()->current_tab, "kingdom") << "a drag up or down scrolls and stays";

    // Back in the city, the HUD's bar shows the kingdom's room that the player left; a swipe turns it to the
    // alliance's page, which tells a player without one to join one, and a tap there opens the alliance's tab.
    const auto inTheCity = [] { return SceneManager::GetInstance().getActiveSceneName() == "City"; };
    firstScreen.tap("chat_close");
    ASSERT_TRUE(first.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }, kPatience));
    firstScreen.tap("nav_scene");
    const auto barShows = [&](const std::string& text) {
        return firstScreen.text("chat_line_1") == text || firstScreen.text("chat_line_2") == text;
    };
    ASSERT_TRUE(first.runUntil([&] { return inTheCity() && barShows(firstName + ": " + line); }, kPatience));
    firstScreen.drag("chat_bar", {-120, 0});
    ASSERT_TRUE(showsSoon(first, firstScreen, "chat_nochats_no_alliance"));
    EXPECT_EQ(firstScreen.text("chat_nochats_no_alliance"), "Join an alliance to talk with its members.");
    EXPECT_FALSE(firstScreen.isVisible("chat_line_1"));
    firstScreen.shoot("hud_chat_bar_alliance_page");
    firstScreen.tap("chat_bar");
    ASSERT_TRUE(first.runUntil(
        [&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Chat" &&
                   firstScreen.isOpen("chat_noalliance.rml");
        },
        kPatience));
    // The alliance's tab of a player without one shows no room, so the bar comes back on the kingdom's page.
    firstScreen.tap("chat_close");
    ASSERT_TRUE(first.runUntil([&] { return inTheCity() && barShows(firstName + ": " + line); }, kPatience));
    EXPECT_FALSE(firstScreen.isVisible("chat_nochats_no_alliance"));
    // A swipe the other way turns the page too.
    firstScreen.drag("chat_bar", {120, 0});
    ASSERT_TRUE(showsSoon(first, firstScreen, "chat_nochats_no_alliance"));

    // Another player copies the line from its menu, and answers it by mail from the same menu.
    Journey other(journey.sandbox);
    TestClient& second = other.client;
    Screen& screen = other.screen;
    ASSERT_TRUE(other.reachGame());
    ASSERT_TRUE(openChatTab(second, screen, "kingdom"));
    ASSERT_TRUE(second.runUntil([&] { return chatRowSaying("kingdom", line) != nullptr; }, kPatience));
    ASSERT_TRUE(chooseOption(second, screen, chatRowSaying("kingdom", line), "Copy"));
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("chat_admin_menu.rml"); }, kPatience));
    EXPECT_EQ(gfx::Window::GetInstance().getClipboardText(), line);
    ASSERT_TRUE(chooseOption(second, screen, chatRowSaying("kingdom", line), "Send mail"));
    ASSERT_TRUE(second.runUntil([&] { return screen.isOpen("mail_compose.rml"); }, kPatience));
    EXPECT_NE(SceneManager::GetInstance().getActiveSceneName(), "Chat") << "the chat made way for the letter";
    second.advance(0.3);
    EXPECT_EQ(screen.find("to_field")->GetValue(), firstName);
    screen.type("subject_field", "Your land");
    screen.type("body_field", "I will settle beside you.");
    EXPECT_TRUE(screen.find("to_field")->HasAttribute("disabled")) << "the name comes from the message";
    ASSERT_TRUE(second.runUntil([] { return MailCompose::GetInstance().block_checked(); }, kPatience));
    screen.tap("send_button");
    ASSERT_TRUE(second.runUntil([&] { return !screen.isOpen("mail_compose.rml"); }, kPatience));

    first.activate();
    ASSERT_TRUE(openInbox(first));
    ASSERT_TRUE(first.runUntil([] { return mailSubjected("Your land").has_value(); }, kPatience));
}

TEST(ChatJourney, ARulerWhoStillBearsTheGivenNameChoosesOneBeforeSpeaking) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    const std::int64_t userId = User::current()->id();
    const std::string given = "Base." + std::to_string(userId);
    journey.sandbox.setRecords(userId, {{"empire", {{"1", {{"name", given}}}}},
                                        {"EmpireInventory", {{"4150", {{"item_id", 4150}, {"item_count", 1}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return Empire::current()->getName() == given; }, kPatience));
    ASSERT_TRUE(openChatTab(client, screen, "kingdom"));
    ASSERT_TRUE(client.runUntil([] { return chatController().hasEnteredCurrentRoom(); }, kPatience));
    // The kingdom's room opens with the game's own warning, which the system signs.
    const std::string warning = localize("chat_system_warning");
    ASSERT_TRUE(client.runUntil([&] { return chatRowSaying("kingdom", warning) != nullptr; }, kPatience));
    EXPECT_EQ(chatRowSaying("kingdom", warning)->taggedName, "System");
    EXPECT_TRUE(chatRowSaying("kingdom", warning)->isAdminMessage);
    EXPECT_EQ(chatRowSaying("kingdom", warning)->msg_id, ChatConstants::CHAT_MESSAGE_SYSTEM_WARNING);

    // The line waits in the input while the chat asks for a name.
    say(client, screen, "Is anyone out there?");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("title"), "Choose a name");
    EXPECT_EQ(ChatScene::GetChatScene()->getText(), "Is anyone out there?");
    screen.shoot("chat_choose_name");
    screen.tap("button_0");
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("changing_name.rml"); }, kPatience));
    screen.type("name_field", "Iron Vale");
    screen.tap("rename_btn");
    ASSERT_TRUE(client.runUntil([] { return Empire::current()->getName() == "Iron Vale"; }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return !screen.isOpen("changing_name.rml"); }, kPatience));

    // Named, the ruler is heard.
    ASSERT_TRUE(client.runUntil([&] { return screen.isOpen("chat_room.rml"); }, kPatience));
    screen.tap("send_button");
    ASSERT_TRUE(client.runUntil(
        [] {
            const Ref<UlvMsgCellData> row = chatRowSaying("kingdom", "Is anyone out there?");
            return row && !row->show_loading;
        },
        kPatience));
}

/// Debian's XMPP library for Python, run as a separate program with its output in a file.
class ForeignClient {
public:
    ForeignClient(const std::vector<std::string>& arguments, std::string output) : _output(std::move(output)) {
        std::vector<std::string> command{"/usr/bin/python3", platform::findInstallDirectory() +
                                                                 "/tests/framework/chat/foreign_chat_client.py"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : command)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Reads no terminal: a child in the background that read one would be stopped until someone answered.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&_processId, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ForeignClient() {
        if (_processId > 0) {
            // A stopped client never acts on a gentler signal, and the wait below would last for ever.
            kill(_processId, SIGKILL);
            waitpid(_processId, nullptr, 0);
        }
    }
    std::string output() const { return platform::files::read(_output).value_or(""); }

private:
    std::string _output;
    pid_t _processId = 0;
};

/// A bot's alliance, by its room: the alliance's tag and a bot member's user id.
struct BotAlliance {
    std::string tag;
    std::string roomJid;
    std::int64_t botId = 0;
};

BotAlliance findBotAlliance(TestClient& client, SandboxProcess& sandbox) {
    BotAlliance found;
    Value alliances;
    NetController::GetInstance().netRequest(
        {.controller = "alliance",
         .action = "get_join_list",
         .params = Value::map(),
         .callback = [&](const Value& answer) { alliances = answer["alliances"_k]; }});
    if (!client.runUntil([&] { return alliances.isPresent(); }, kPatience))
        return found;
    const Value rooms = sandbox.chatRooms();
    for (const Value& alliance : alliances.items())
        for (const auto& [jid, room] : rooms.fields()) {
            if (!jid.starts_with("alliance-" + alliance["alliance_id"_k].toString() + "@"))
                continue;
            for (const auto& [member, affiliation] : room["affiliations"_k].fields())
                if (member.starts_with("b") && found.botId == 0) {
                    found = {alliance["tag"_k].text(), std::string(jid),
                             Value(member.substr(1, member.find('@') - 1)).integer64()};
                }
        }
    return found;
}

TEST(ChatJourney, AForeignXmppClientAndTheGameClientHearEachOtherInTheAllianceRoom) {
    Journey journey;
    TestClient& client = journey.client;
    ASSERT_TRUE(journey.reachGame());
    const BotAlliance bots = findBotAlliance(client, journey.sandbox);
    ASSERT_NE(bots.botId, 0) << "the kingdom's bots have alliances";
    NetController::GetInstance().netRequest(
        {.controller = "alliance", .action = "join_or_apply_alliance_by_tag", .params = {{"alliance_tag", bots.tag}}});
    ASSERT_TRUE(client.runUntil([&] { return chatController().allianceTabJid() == bots.roomJid; }, kPatience));
    ASSERT_TRUE(openChatTab(client, journey.screen, "alliance"));
    ASSERT_TRUE(client.runUntil([] { return chatController().hasEnteredCurrentRoom(); }, kPatience));

    const Value account = journey.sandbox.chatAccount(bots.botId);
    TemporaryDirectory folder;
    ForeignClient foreign({account["jid"].text(), account["credential"].text(), account["stream_port"].toString(),
                           bots.roomJid, "Foreign", "hello foreign", "hello game"},
                          folder.path() + "/foreign.out");
    ASSERT_TRUE(client.runUntil([&] { return foreign.output().find("joined") != std::string::npos; }, kPatience))
        << foreign.output();
    say(client, journey.screen, "hello foreign");
    ASSERT_TRUE(client.runUntil([] { return chatRowSaying("alliance", "hello game") != nullptr; }, kPatience))
        << foreign.output();
    EXPECT_NE(foreign.output().find("hello foreign"), std::string::npos) << "the game client reached it";
    const Ref<UlvMsgCellData> answer = chatRowSaying("alliance", "hello game");
    EXPECT_EQ(answer->msg_chatid, std::to_string(bots.botId)) << "the chat server's sender, not the claimed one";
    EXPECT_EQ(answer->taggedName.rfind("[" + bots.tag + "] ", 0), 0u) << answer->taggedName;

    // The day's first message earned the alliance loyalty; a day on, the room offers it again, and the next day's
    // first message earns it once more.
    constexpr std::string_view kLoyalty = "alliance_increase_loyalty_chat_action";
    ASSERT_TRUE(client.runUntil(
        [&] {
            const Ref<EmpireActionCount> done = EmpireActionCount::GetByActionUID(kLoyalty);
            return done && done->actions_done() == 1 && allianceRoomBadge() == 0;
        },
        kPatience));
    const double firstDay = EmpireActionCount::GetByActionUID(kLoyalty)->last_action_time();
    constexpr double kDay = 86400;
    journey.sandbox.advanceClock(kDay + 1);
    client.skip(kDay + 1);
    ASSERT_TRUE(client.runUntil([] { return allianceRoomBadge() == 1; }, kPatience)) << "a new day is offered";
    say(client, journey.screen, "good morning");
    ASSERT_TRUE(client.runUntil(
        [&] {
            const Ref<EmpireActionCount> done = EmpireActionCount::GetByActionUID(kLoyalty);
            return done && done->last_action_time() > firstDay + kDay && allianceRoomBadge() == 0;
        },
        kPatience))
        << "the second day's message is counted, and the room offers no more";
    EXPECT_EQ(EmpireActionCount::GetByActionUID(kLoyalty)->actions_done(), 1) << "one in the new day";
}

/// The kingdom's record of who rules each province, as the sandbox keeps it.
Value realmRulers(SandboxProcess& sandbox) {
    platform::SqlDatabase database(sandbox.databasePath());
    if (!database.open())
        return {};
    const auto rows = database.query("SELECT fields FROM shared_records WHERE class = 'realm' AND key = 'rulers'")
                          .value_or(std::vector<platform::SqlDatabase::Row>{});
    return rows.empty() ? Value() : json::decode(rows.front().at(0).text()).value_or(Value());
}

TEST(ChatJourney, TheKingOfTheHomeProvinceSpeaksInTheKingdomsRoomUnderItsTitleAndCrown) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(journey.reachGame());
    // The kingdom crowns one of its bots the king of the province where new players settle.
    const Value king = realmRulers(journey.sandbox)["1"];
    ASSERT_TRUE(king.isTable()) << "the home province has a king";
    ASSERT_EQ(king["title_id"].integer(), 118);
    const std::int64_t kingId = king["king_user_id"].integer64();
    ASSERT_TRUE(openChatTab(client, screen, "kingdom"));
    ASSERT_TRUE(client.runUntil([] { return chatController().hasEnteredCurrentRoom(); }, kPatience));

    std::string roomJid;
    for (const auto& [jid, room] : journey.sandbox.chatRooms().fields())
        if (jid.starts_with("province-1@"))
            roomJid = std::string(jid);
    ASSERT_FALSE(roomJid.empty());
    const Value account = journey.sandbox.chatAccount(kingId);
    TemporaryDirectory folder;
    ForeignClient foreign({account["jid"].text(), account["credential"].text(), account["stream_port"].toString(),
                           roomJid, "Foreign", "Who rules here?", "I do, newcomer."},
                          folder.path() + "/foreign.out");
    ASSERT_TRUE(client.runUntil([&] { return foreign.output().find("joined") != std::string::npos; }, kPatience))
        << foreign.output();
    say(client, screen, "Who rules here?");
    ASSERT_TRUE(client.runUntil([] { return chatRowSaying("kingdom", "I do, newcomer.") != nullptr; }, kPatience))
        << foreign.output();
    // The line wears what the game server knows of its sender: the title of the province it rules and the crown.
    const Ref<UlvMsgCellData> line = chatRowSaying("kingdom", "I do, newcomer.");
    EXPECT_EQ(line->msg_chatid, std::to_string(kingId));
    EXPECT_TRUE(line->rulerBuffs.contains(RulerBuff::BUFF_RULER_KING));
    EXPECT_EQ(line->kingAttribute, "inline-block");
    ASSERT_EQ(line->num_titles, 1);
    ASSERT_FALSE(line->titleTexts.empty());
    EXPECT_EQ(line->titleTexts.front(), localize("wonder_title_king_of", {{"province_name", "Ashvale"}}));
    const auto shows = [&](const std::string& id) {
        const Ref<rml::Element> element = screen.find(id);
        return element && element->IsElementReallyVisible();
    };
    ASSERT_TRUE(
        client.runUntil([&] { return shows(line->rowId + "/king") && shows(line->rowId + "/title_id_1"); }, kPatience))
        << "the crown and the title show beside the king's name";
    EXPECT_EQ(screen.text(line->rowId + "/title_id_1_txt"), line->titleTexts.front());
    // The player's own line, who rules nothing, wears neither.
    const Ref<UlvMsgCellData> own = chatRowSaying("kingdom", "Who rules here?");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->kingAttribute, "none");
    EXPECT_EQ(own->num_titles, 0);
    client.frames(3);
    shoot("chat_king_title");
}

} // namespace
} // namespace veldrane
