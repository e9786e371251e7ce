/*
 * Checks how a chat message becomes a row: the sender's details are packed into a resource string,
 * a cell data object reads them together with the room and the message, and its formatting fills
 * an element made from the row template. The constructor already settles the text, and may ask the
 * server for a shared report while doing so, so several tests build a new row to see what changed.
 * The rest covers the helpers that rows rely on, such as titles, links, avatars and invitations.
 * Rooms, translations and fetched reports are reached through shared controllers, so the order of
 * building, answering and rebuilding matters.
 */
#include "base/Json.h"
#include "framework/engine/Localizator.h"
#include "game/city/Empire.h"
#include "game/events/GameEvents.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/ProfileImages.h"
#include "game/social/chat/SenderDetails.h"
#include "game/social/chat/links/MessageLink.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/chat/rows/UlvMsgTableView.h"
#include "game/social/mail/ShareMailUtils.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

using namespace UlvChatConstants;

/// A sender as the game server describes one.
Value member(std::initializer_list<FieldInit> fields) {
    Value record = {{"name", "Ash"}, {"game_id", 12}, {"qd_id", 12}, {"image_index", 2}};
    // The given fields are set after the defaults, so a test can replace the name or the picture
    // as well as add a tag or a title.
    for (const FieldInit& field : fields)
        record.set(field.key, field.value);
    return record;
}

class ChatRowsTest : public testing::Test {
protected:
    ChatRowsTest() {
        client.server().logIn();
        syncPlainPlayer();
        syncRecord("empire", "1", {{"home_province_id", 1}, {"isolation_id", 3}});
        // Titles 305 and 306 differ in their classification, which lets a test tell a good title's
        // style from a bad one's. Title 118 is a ruler's.
        defineSheet("WonderBuff", R"([
            {"id": 118, "ruler": 1, "category": "normal", "rank_title": "wonder_title_king", "title": "wonder_title_king_of",
             "classification": "positive"},
            {"id": 305, "ruler": 0, "rank_title": "wonder_title_chancellor", "title": "wonder_title_chancellor_of",
             "classification": "positive"},
            {"id": 306, "ruler": 0, "rank_title": "wonder_title_jester", "title": "wonder_title_jester_of",
             "classification": "negative"}])");
        // Titles held in province 12 are shown with this name, as in "Chancellor of Stonefield".
        syncRecord("Province", "12", {{"name", "Stonefield"}});
        client.frames(2);
    }

    /// A message of another player, with the details that the chat server stamped.
    static chat::ChatMessage heard(const Value& sender, std::string body, std::string id = "m1") {
        // The address is that of an account and not of the room service, so these messages count
        // as a player's whatever their id or text.
        return {.id = std::move(id),
                .nick = sender["name"_k].text(),
                .senderJid = "p12@chat",
                .senderDetails = json::encode(sender),
                .body = std::move(body),
                .time = 1000};
    }

    // Builds a cell from the same template that the list uses and lets the row fill it. The cell
    // is returned so that a test can look up its parts or hand it to another row.
    Ref<rml::Element> formatted(UlvMsgCellData& row) {
        const Ref<UIDocument> document = screen.openMarkup("<div id='host'/>");
        const Ref<rml::Element> cell = document->GetElementById("host")->AppendChildFromRML(
            markup("<div>{}</div>", UlvMsgTableView::rowTemplate()), true);
        row.formatCell(0, *cell);
        return cell;
    }

    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<ChatRMLInterface> room = make<ChatRMLInterface>("kingdom");
};

TEST_F(ChatRowsTest, SenderDetailsGiveBackEachPartAndTheirDefaults) {
    // The tag holds a slash and a percent sequence, both of which could be mistaken for the
    // string's own separators or escapes. Reading the part must give back exactly what went in.
    const std::string resource =
        SenderDetails::CreateResourceForMember(member({{"clan_tag", "A/B%2B"}, {"title_id", "305:12|118:7"}}));
    EXPECT_EQ(SenderDetails::ReadPart(resource, CHAT_RESOURCE_ALLIANCE), "A/B%2B") << "separators escaped";
    EXPECT_EQ(SenderDetails::ReadPart(resource, CHAT_RESOURCE_TITLE), "305:12|118:7");
    EXPECT_EQ(SenderDetails::ReadPart(resource, ChatConstants::CHAT_RESOURCE_NAME), "Ash");

    // Without these fields the parts read "0", the mark for none that the other helpers also
    // understand.
    const std::string bare = SenderDetails::CreateResourceForMember(member({}));
    for (const std::string_view part :
         {CHAT_RESOURCE_VIP, CHAT_RESOURCE_ALLIANCE, CHAT_RESOURCE_TITLE, CHAT_RESOURCE_KING,
          CHAT_RESOURCE_SPECIAL_FRAME, CHAT_TOURNAMENT_TITLE, ADORNMENT, CHAT_RESOURCE_ICONS})
        EXPECT_EQ(SenderDetails::ReadPart(bare, part), "0") << part;
    // Province and isolation fall back to the player's own empire, 1 and 3, rather than to "0".
    EXPECT_EQ(SenderDetails::ReadPart(bare, CHAT_RESOURCE_PROVINCE_ID), "1") << "the player's own province";
    EXPECT_EQ(SenderDetails::ReadPart(bare, CHAT_RESOURCE_ISOLATION_ID), "3");
    // Picture 0 is no portrait, so the avatar falls back to 1.
    EXPECT_EQ(
        UlvChatUtils::GetAvatarIDFromResource(SenderDetails::CreateResourceForMember(member({{"image_index", 0}}))), 1);
}

TEST_F(ChatRowsTest, TitlesIconsAndTaggedNames) {
    // Each title is an id and a province joined by a colon, and a bar separates titles. The second
    // argument is the province for a title that names none, so "305" alone belongs to province 4.
    const auto titles = SenderDetails::ParseTitles("305:12|118:7", 4);
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0].title_id, 305);
    EXPECT_EQ(titles[0].province_id, 12);
    EXPECT_EQ(SenderDetails::ParseTitles("305", 4).at(0).province_id, 4) << "an older sender's bare title";
    EXPECT_TRUE(SenderDetails::ParseTitles("0", 4).empty());
    // Each letter stands for one icon, so "KD" gives two, and "0" gives none.
    EXPECT_EQ(SenderDetails::ParseIcons("KD"),
              (std::set{SenderDetails::RulerIcon::King, SenderDetails::RulerIcon::Duke}));
    EXPECT_TRUE(SenderDetails::ParseIcons("0").empty());

    struct Case {
        std::string tag, formatted;
    };
    // A number before the first ".>" is dropped when just one such mark follows it, so "12.>WOLF"
    // shows as ".>WOLF". With a second mark, as in "1.>A.>B", the tag stays whole.
    for (const Case& c : {Case{"12.>WOLF", "[.>WOLF] Ash"}, Case{"WOLF", "[WOLF] Ash"},
                          Case{"1.>A.>B", "[1.>A.>B] Ash"}, Case{"0", "Ash"}})
        EXPECT_EQ(UlvChatUtils::FormatTaggedName(c.tag, "Ash"), c.formatted) << c.tag;
    const std::string premade = SenderDetails::CreateResourceForMember(member({{"clan_tag", "12.>WOLF"}}));
    // The last argument chooses between the tag as it was sent and the tag formatted for display.
    EXPECT_EQ(UlvChatUtils::GetTaggedNameFromResource(premade, false), "[12.>WOLF] Ash");
    EXPECT_EQ(UlvChatUtils::GetTaggedNameFromResource(premade, true), "[.>WOLF] Ash");
    // Underscore and slash are replaced, by a hyphen and a bar, rather than removed, so the tag
    // keeps its length.
    EXPECT_EQ(ChatController::filterAllianceTag("a_b/c"), "a-b|c");
    EXPECT_FALSE(UlvChatUtils::IsValidPlayerName("Base.123"));
    EXPECT_TRUE(UlvChatUtils::IsValidPlayerName("BaseXholder"));
}

TEST_F(ChatRowsTest, AnotherPlayersRowShowsTheServersDetailsEscapedAndEveryPartRewritten) {
    setFeature("TopThreeTitlesFeature");
    ChatRoom kingdom{.roomJid = "k", .roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_GAME)};
    // Province 12 is not the player's own, which is 1, so its number leads the name. The titles
    // are one good and one bad, in that order, to test the style of each place.
    const Value sender =
        member({{"clan_tag", "WOLF"}, {"province_id", 12}, {"title_id", "305:12|306:12"}, {"ownership_icons", "KD"}});
    UlvMsgCellData row(*room, &kingdom, heard(sender, "<b>hi</b> & bye"));
    EXPECT_EQ(row.msg_owner, "other");
    EXPECT_EQ(row.taggedName, "[WOLF] Ash");
    const Ref<rml::Element> cell = formatted(row);
    EXPECT_EQ(cell->GetElementById("msg_id5")->GetInnerText(), "#12 [WOLF] Ash") << "another province's number";
    EXPECT_EQ(cell->GetElementById(row.bodyId)->GetInnerText(), "<b>hi</b> & bye") << "a body is text, not markup";
    EXPECT_EQ(cell->GetElementById("title_id_1_txt")->GetInnerText(), "Chancellor of Stonefield");
    EXPECT_TRUE(cell->GetElementById("title_id_2")->IsClassSet("player_bad_title"));
    EXPECT_TRUE(cell->GetElementById("msg_id1")->IsClassSet("content_l_super_wonder")) << "duke's icon";
    EXPECT_EQ(cell->GetId(), row.rowId);
    EXPECT_EQ(row.rowId.find_first_not_of("msg_0123456789"), std::string::npos) << "ids from counted numbers";

    // The same element shows a plain message next: nothing of the first stays.
    UlvMsgCellData plain(*room, nullptr, heard(member({}), "plain", "m2"));
    // Formats the cell that the first row filled. A row therefore has to write its empty parts
    // too: the second title's class must be cleared and the wonder bubble must give way to the
    // plain one.
    plain.formatCell(1, *cell);
    EXPECT_EQ(cell->GetElementById("msg_id5")->GetInnerText(), "Ash");
    EXPECT_EQ(cell->GetElementById("title_id_2")->GetClassNames(), "");
    EXPECT_FALSE(cell->GetElementById("msg_id1")->IsClassSet("content_l_super_wonder"));
    EXPECT_TRUE(cell->GetElementById("msg_id1")->IsClassSet("content_l"));
}

TEST_F(ChatRowsTest, TheOwnMessageStandsRightWithASpinnerOnlyForTheLastSent) {
    ChatRoom alliance{.roomJid = "a", .roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_ALLIANCE)};
    // This equals the time of the message below, which is how the row knows that it is the one
    // just sent.
    alliance.last_sent_msg_time = 1000;
    const chat::ChatMessage own{.id = "o1", .nick = "Me", .body = "mine", .time = 1000, .own = true, .pending = true};
    UlvMsgCellData first(*room, &alliance, own);
    EXPECT_EQ(first.msg_owner, "user");
    EXPECT_TRUE(first.show_loading);
    EXPECT_EQ(alliance.last_sent_msg_time, 0) << "the first row takes it";
    const Ref<rml::Element> cell = formatted(first);
    EXPECT_TRUE(cell->GetElementById("msg_id1")->IsClassSet("content_r"));
    EXPECT_TRUE(cell->GetElementById("avatar_container")->IsClassSet("img_r"));
    EXPECT_EQ(cell->GetElementById("loading_spinner")->GetProperty("display"), "block");
    // The same message again, still pending, but the first row has set the room's time to 0, so
    // nothing matches and no second spinner appears.
    UlvMsgCellData next(*room, &alliance, own);
    EXPECT_FALSE(next.show_loading);
}

TEST_F(ChatRowsTest, ChatbotAndSystemRows) {
    // The bot is recognised by its name alone: the sender below carries the same one and is
    // otherwise an ordinary member.
    ChatController::GetInstance().allianceChatbotName = "Herald of WOLF";
    UlvMsgCellData bot(*room, nullptr, heard(member({{"name", "Herald of WOLF"}}), "Welcome"));
    EXPECT_TRUE(bot.isChatbot);
    const Ref<rml::Element> cell = formatted(bot);
    EXPECT_EQ(cell->GetElementById("msg_id11")->GetProperty("display"), "block");
    EXPECT_TRUE(cell->GetElementById("msg_id1")->IsClassSet("content_alliance_chatbot_l"));

    // The system speaks only from the room service's own address, which no account has.
    chat::ChatMessage warning{.id = std::string(ChatConstants::CHAT_MESSAGE_SYSTEM_WARNING),
                              .conversation = "den@rooms.chat",
                              .nick = "x",
                              .senderJid = "rooms.chat",
                              .body = "w"};
    UlvMsgCellData system(*room, nullptr, warning);
    EXPECT_EQ(system.taggedName, "System");
    EXPECT_TRUE(system.isAdminMessage);
    const Ref<rml::Element> systemCell = formatted(system);
    EXPECT_TRUE(systemCell->GetElementById("msg_id1")->IsClassSet("welcome_cell_tint"));
    EXPECT_EQ(systemCell->GetElementById(system.bodyId)->GetClassNames(), "chat_text_l_admin");

    // A member who takes the warning's id is still a member, and their text stays theirs.
    chat::ChatMessage forged = heard(member({}), "chat_kingdom", warning.id);
    // The id and the conversation now match the real warning, so only the sender's address,
    // p12@chat, is left to tell them apart.
    forged.conversation = warning.conversation;
    UlvMsgCellData impostor(*room, nullptr, forged);
    EXPECT_FALSE(impostor.isAdminMessage);
    EXPECT_EQ(impostor.taggedName, "Ash");
    // The text is also a key of the localization. For the system it would be looked up, but for a
    // player it must stay as typed.
    EXPECT_EQ(impostor.msg_body, "chat_kingdom");
    const Ref<rml::Element> impostorCell = formatted(impostor);
    EXPECT_FALSE(impostorCell->GetElementById("msg_id1")->IsClassSet("welcome_cell_tint"));
    EXPECT_EQ(impostorCell->GetElementById(impostor.bodyId)->GetInnerText(), "chat_kingdom");
}

TEST_F(ChatRowsTest, AnyLineIsDrawnWithinItsRowAndMeasuredAsItShows) {
    // The page links the chat's real styles and fixes the width at 320, since wrapping and height
    // depend on both.
    client.writeContent("chat_rows_sample.rml", R"(<rml><head><link href="theme.rcss"/><link href="chat.rcss"/></head>
        <body class="chat_page"><div id="host" style="width: 320px"/></body></rml>)");
    const Ref<UIDocument> document = screen.open("chat_rows_sample.rml");
    ASSERT_TRUE(document);
    chat::ChatMessage system{
        .id = "s1", .conversation = "den@rooms.chat", .nick = "x", .senderJid = "rooms.chat", .body = "chat_kingdom"};
    // Far wider unbroken than the screen, a text key as a whole line, and a link whose writer titled it with one.
    std::vector<Ref<UlvMsgCellData>> rows = {
        make<UlvMsgCellData>(*room, nullptr, heard(member({}), std::string(400, 'w'), "m1")),
        make<UlvMsgCellData>(*room, nullptr, heard(member({}), "chat_kingdom", "m2")),
        make<UlvMsgCellData>(*room, nullptr, system),
    };
    // Links of kind 3 are accepted only with this feature, so it is switched on before the row
    // with such a link is built.
    setFeature("ChatSelfHelpLinksFeature");
    rows.push_back(make<UlvMsgCellData>(*room, nullptr, heard(member({}), "see [link:3:7.chat_kingdom] now", "m3")));
    std::vector<Ref<rml::Element>> cells;
    // All the cells are added to one host and laid out together, so the sizes are read only after
    // the frames that follow.
    for (std::size_t n = 0; n < rows.size(); ++n) {
        cells.push_back(document->GetElementById("host")->AppendChildFromRML(
            markup("<div>{}</div>", UlvMsgTableView::rowTemplate()), true));
        rows[n]->formatCell(static_cast<int>(n), *cells.back());
    }
    client.frames(2);
    screen.shoot("chat_rows_long_system_player");
    // The same key is shown as typed for the player and as "Kingdom" for the system. The link
    // shows only its title, which is not looked up either.
    const std::string shown[] = {std::string(400, 'w'), "chat_kingdom", "Kingdom", "see chat_kingdom now"};
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Ref<rml::Element> body = cells[n]->GetElementById(rows[n]->bodyId);
        EXPECT_EQ(body->GetInnerText(), shown[n]) << n;
        EXPECT_LE(body->GetOffsetWidth(), 320) << n;
        // The width is rounded down before measuring, and the heights may differ by one pixel, to
        // allow for fractions in the layout.
        const double width = std::floor(body->GetClientWidth());
        // The measure uses the text as shown and not the raw body: the link's brackets and numbers
        // would make the line longer and could add a row that is never drawn.
        EXPECT_NEAR(body->GetClientHeight(),
                    body->GetWrappedTextHeight(MessageLink::ShownText(rows[n]->msg_body), width), 1)
            << n;
    }
    EXPECT_GT(cells[0]->GetElementById(rows[0]->bodyId)->GetClientHeight(), 100) << "the long line is broken";
}

TEST_F(ChatRowsTest, ASharedReportShowsAsALineAndCarriesItsId) {
    // What the mail's share posts is what the chat recognises.
    const auto shared = UlvChatUtils::ProcessMsgForCustomFormat(
        ShareMailUtils::sharedReportText({{"report_id", 123456789012345}}, "Battle report: Victory"));
    // The id is larger than 32 bits can hold, so it has to travel as a wider integer from the
    // share text to the result.
    EXPECT_EQ(shared.report_id, 123456789012345);
    EXPECT_EQ(shared.text, "Shared a report: Battle report: Victory. Tap it to view.");
    EXPECT_EQ(UlvChatUtils::ProcessMsgForCustomFormat("#report:77").report_id, 77);
    // The digits must start right after the colon and end cleanly. A letter attached to them or a
    // space before them makes the line ordinary text.
    EXPECT_EQ(UlvChatUtils::ProcessMsgForCustomFormat("#report:7x title").report_id, std::nullopt);
    EXPECT_EQ(UlvChatUtils::ProcessMsgForCustomFormat("#report: 7").report_id, std::nullopt);
    EXPECT_EQ(UlvChatUtils::ProcessMsgForCustomFormat("hello").text, "hello");

    // The row shows a shared report only where it opens: in the alliance's room, and once the server has it.
    ChatRoom& kingdom = ChatController::GetInstance().rooms["den@rooms"];
    kingdom.roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_GAME);
    EXPECT_EQ(UlvMsgCellData(*room, &kingdom, heard(member({}), "#report:77 Victory")).msg_body, "#report:77 Victory");
    // Building the row in a kingdom room must not even ask the server for the report.
    EXPECT_EQ(client.server().count("email/get_alliance_shared_report_data"), 0);
    ChatRoom& alliance = ChatController::GetInstance().rooms["owls@rooms"];
    alliance.roomJid = "owls@rooms";
    alliance.roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_ALLIANCE);
    std::vector<std::string> remade;
    // Collects the ids of the messages that are announced for redrawing, in the order in which
    // they are announced.
    const Connection shownAnew = ZRNotificationCenter::GetInstance().addObserver(
        ChatController::kMessageNotification,
        [&](const Notification& note) { remade.push_back(note.userInfo["message_id"_k].text()); });
    // Building a row is what asks for the report. Until the answer is there, the row shows the
    // line as it was written.
    EXPECT_EQ(UlvMsgCellData(*room, &alliance, heard(member({}), "#report:77", "kept")).msg_body, "#report:77");
    EXPECT_EQ(UlvMsgCellData(*room, &alliance, heard(member({}), "#report:99999999999 Ours", "forged")).msg_body,
              "#report:99999999999 Ours");
    // The requests are taken in the order they were made: the first, for report 77, gets its
    // content, and the second, for 99999999999, is refused.
    client.server().next("email/get_alliance_shared_report_data").answer({{"attachment_content", "{\"a\": 1}"}});
    client.server().next("email/get_alliance_shared_report_data").fail("unable_to_share_report");
    client.frames(2);
    // A refusal announces its message just as an answer does, so both rows are drawn anew.
    EXPECT_EQ(remade, (std::vector<std::string>{"kept", "forged"}));
    EXPECT_EQ(UlvMsgCellData(*room, &alliance, heard(member({}), "#report:77", "kept")).msg_body,
              "Shared a battle report. Tap it to view.");
    EXPECT_EQ(UlvMsgCellData(*room, &alliance, heard(member({}), "#report:99999999999 Ours", "forged")).msg_body,
              "#report:99999999999 Ours");
    // Four rows were built in the alliance's room for two reports. The refusal counts as an answer
    // and is remembered, unlike an error on the way.
    EXPECT_EQ(client.server().count("email/get_alliance_shared_report_data"), 2) << "each report is asked for once";
}

TEST_F(ChatRowsTest, ASharedReportLeadsWithItsOutcomeAlsoForABeastOrACamp) {
    ChatRoom& alliance = ChatController::GetInstance().rooms["owls@rooms"];
    alliance.roomJid = "owls@rooms";
    alliance.roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_ALLIANCE);
    const std::string linked = "Shared a battle report. Tap it to view.";
    // Each status is paired with the line it should give. A status without an outcome of its own,
    // like the last, gives the plain line with nothing before it.
    const std::pair<const char*, std::string> cases[] = {
        {"battlereport_victory", "Victory — " + linked},
        {"battlereport_beast_struck", "Beast struck — " + linked},
        {"battlereport_beast_slain", "Beast slain — " + linked},
        {"battlereport_camp_razed", "Camp razed — " + linked},
        {"heropvereport_slain", linked},
    };
    // Fetched reports are remembered by id, so each status needs a fresh one. The count is raised
    // before use, and the first report is 501.
    int id = 500;
    for (const auto& [status, line] : cases) {
        SCOPED_TRACE(status);
        const std::string text = "#report:" + std::to_string(++id);
        const auto shown = [&] { return UlvMsgCellData(*room, &alliance, heard(member({}), text, text)).msg_body; };
        EXPECT_EQ(shown(), text);
        // The content is JSON packed as a string inside the answer, and the outcome is read from
        // the status under combat_info.
        client.server()
            .next("email/get_alliance_shared_report_data")
            .answer({{"attachment_content", json::encode(Value{{"combat_info", {{"status", status}}}})}});
        client.frames(2);
        EXPECT_EQ(shown(), line);
    }
}

TEST_F(ChatRowsTest, ASharedReportWhoseFetchFailsOnTheWayIsAskedForAgainWhenItsRowIsNextDrawn) {
    ChatRoom& alliance = ChatController::GetInstance().rooms["owls@rooms"];
    alliance.roomJid = "owls@rooms";
    alliance.roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_ALLIANCE);
    // Builds a new row on each call, as drawing the list again would. That is what gives a failed
    // fetch its next try.
    const auto shown = [&] { return UlvMsgCellData(*room, &alliance, heard(member({}), "#report:77", "m")).msg_body; };
    const std::string linked = "Shared a battle report. Tap it to view.";

    EXPECT_EQ(shown(), "#report:77");
    // A reply with status 500 is no answer about the report, so nothing is remembered and the next
    // row asks again.
    client.server().next("email/get_alliance_shared_report_data").respond("oops", 500);
    client.frames(2);
    EXPECT_EQ(shown(), "#report:77") << "a server error shows the line as written";
    // This takes the second request, made by the row just built. Its connection is dropped without
    // a reply, which is treated like the server error.
    client.server().next("email/get_alliance_shared_report_data").drop();
    client.frames(2);
    EXPECT_EQ(shown(), "#report:77") << "so does a lost answer";
    client.server().next("email/get_alliance_shared_report_data").answer({{"attachment_content", "{\"a\": 1}"}});
    client.frames(2);
    EXPECT_EQ(shown(), linked) << "the answer that came is kept";
    EXPECT_EQ(shown(), linked);
    // The first three rows ask once each: two fetches fail and the third succeeds. The last two
    // rows use the kept answer, so the count stays at 3.
    EXPECT_EQ(client.server().count("email/get_alliance_shared_report_data"), 3)
        << "each failure is asked again once, an answer never";
}

TEST_F(ChatRowsTest, ATranslatedMessageShowsItsTranslationAndItsLanguageUntilTheOriginalIsAsked) {
    // The room is held by the controller and not by the test, because the toggle further down
    // finds it there by its id.
    ChatRoom& kept = ChatController::GetInstance().rooms["den@rooms"];
    kept.roomJid = "den@rooms";
    // A translation is kept by message id as the text and the code of the language it came from.
    // The code "fr" is what the row turns into "French".
    kept.translations["m1"] = {"Hello, ravens", "fr"};
    kept.originals["m1"] = "Bonjour les corbeaux";
    chat::ChatMessage message = heard(member({}), "Bonjour les corbeaux");
    message.conversation = "den@rooms";
    UlvMsgCellData translated(*room, &kept, message);
    EXPECT_EQ(translated.msg_body, "Hello, ravens");
    EXPECT_EQ(translated.translated_msg, "Translated from French");
    const Ref<rml::Element> cell = formatted(translated);
    EXPECT_TRUE(screen.isVisible("translate_button"));
    EXPECT_EQ(cell->GetElementById(translated.translated_button_id) != nullptr, true) << "the toggle is named";

    // The toggle changes the room's state and not the row that exists, so a second row is built to
    // show the original.
    ChatController::GetInstance().toggleOriginal("den@rooms", "m1");
    UlvMsgCellData original(*room, &kept, message);
    EXPECT_EQ(original.msg_body, "Bonjour les corbeaux");
    EXPECT_EQ(original.translated_msg, "(" + localize("builddetailheader_title_1") + ")");
    ChatController::GetInstance().rooms.erase("den@rooms");
}

TEST_F(ChatRowsTest, ASenderOfTheEnemyTeamInAKingdomEventShowsAsAnInvader) {
    // Picture 2 is the one that the default sender uses, so finding "two.png" means that the
    // sender's own portrait is shown.
    defineSheet("ProfileImages", R"([{"id": 2, "uid": "b", "image": "two.png"}])");
    ChatRoom kingdom{.roomJid = "k", .roomType = std::string(ChatConstants::CHAT_ROOM_TYPE_GAME)};
    // Gives the markup of the avatar for a sender from province 12. Each call takes its own
    // message id, so the rows stand for separate messages.
    const auto avatarOf = [&](std::string id) {
        UlvMsgCellData row(*room, &kingdom, heard(member({{"province_id", 12}}), "hello", std::move(id)));
        return formatted(row)->GetElementById("msg_id10")->GetInnerRML().str();
    };
    EXPECT_NE(avatarOf("m1").find("two.png"), std::string::npos) << "no event, no enemies";

    // The event started ten seconds ago and runs for another hour. It puts the player's province 1
    // in team 1 and the sender's province 12 in team 2, which makes them enemies.
    syncRecord("gameevents", "5",
               {{"event_id", 5},
                {"event_type", GameEvents::kIsProvinceEvent},
                {"province_teams", {{"1", 1}, {"12", 2}}},
                {"first_visible", serverTime() - 20},
                {"start_time", serverTime() - 10},
                {"end_time", serverTime() + 3600}});
    client.frames(2);
    const std::string invader = avatarOf("m2");
    // The invader's portrait replaces the sender's own picture and is not laid over it, so
    // "two.png" must be gone.
    EXPECT_NE(invader.find("chat_avatar_invader_"), std::string::npos) << invader;
    EXPECT_EQ(invader.find("two.png"), std::string::npos);

    // Both provinces on one side: a friend again.
    syncRecord("gameevents", "5", {{"province_teams", {{"1", 1}, {"12", 1}}}});
    client.frames(2);
    EXPECT_NE(avatarOf("m3").find("two.png"), std::string::npos);
}

TEST_F(ChatRowsTest, LinksAreMarkedOnlyWhenTheirKindAcceptsThem) {
    // Switches on links of kind 2 only, which is what the refusals below depend on.
    setFeature("ChatBlogLinksFeature");
    // The first link becomes a span with its title escaped. The second has id 0, so it stays in
    // the text as it was written.
    const Markup shown = MessageLink::ProcessMessage("see [link:2:15.Spring <news>] and [link:2:0.x] <i>");
    EXPECT_NE(shown.str().find("<span class='blog_link'"), std::string::npos) << shown.str();
    EXPECT_NE(shown.str().find("Spring &lt;news&gt;"), std::string::npos) << "the title is text";
    EXPECT_NE(shown.str().find("[link:2:0.x]"), std::string::npos) << "id 0 is not valid";
    EXPECT_NE(shown.str().find("&lt;i&gt;"), std::string::npos);
    // Of the three kinds only 2 passes. Its link has no title, so the button takes the default
    // one, "blog_link".
    const auto links = MessageLink::GetMessageLinks("[link:2:15] [link:3:9] [link:1:0]");
    ASSERT_EQ(links.size(), 1u) << "self-help is off, cave 0 invalid";
    EXPECT_EQ(links[0].btn_title, "blog_link");
    EXPECT_EQ(links[0].id, 15);
}

TEST_F(ChatRowsTest, AvatarBoxes) {
    // Picture 2 is known as a prisoner's by its file name, and picture 3 has a bare version, a
    // frame and a swap to picture 1.
    defineSheet("ProfileImages", R"([{"id": 1, "uid": "a", "image": "one.png"},
        {"id": 2, "uid": "b", "image": "x_prisoner_y.png"},
        {"id": 3, "uid": "c", "image": "three.png", "unframed_image": "bare.png", "chat_frame": "gold.png",
         "swapped_uid": "a"}])");
    defineSheet("ProfileImageAdornments", R"([{"id": 1, "image": "laurel.png"}])");
    // Picture 9 is not in the sheet, which gives an empty source instead of a failure.
    EXPECT_NE(ProfileImages::getImageRML(9, 0, false, false).str().find("src=''"), std::string::npos);
    // With a chat frame the bare picture is used, so that it does not carry two frames. The last
    // flag greys the box.
    const std::string framed = ProfileImages::getImageRML(3, 1, false, true).str();
    EXPECT_NE(framed.find("bare.png"), std::string::npos);
    EXPECT_NE(framed.find("gold.png"), std::string::npos);
    EXPECT_NE(framed.find("grey_transparent"), std::string::npos);
    EXPECT_EQ(framed.find("laurel.png"), std::string::npos) << "adornments are off";
    setFeature("AvatarAdornmentsFeature");
    // An enemy loses the portrait and the frame but keeps the adornment. The final argument, 4,
    // picks the invader's portrait: there are three in turn, so 4 leaves a remainder of 1 and
    // gives 02.
    const std::string enemy = ProfileImages::getImageRML(3, 1, true, false, 4).str();
    EXPECT_NE(enemy.find("chat_avatar_invader_02.png"), std::string::npos);
    EXPECT_EQ(enemy.find("gold.png"), std::string::npos);
    EXPECT_NE(enemy.find("laurel.png"), std::string::npos);
    // An enemy whose picture is a prisoner's gets the prisoner version of the invader, whatever
    // the number passed last.
    EXPECT_NE(ProfileImages::getImageRML(2, 0, true, false, 1).str().find("chat_avatar_prisoner_invader.png"),
              std::string::npos);
    for (const auto& [id, portrait] : {std::pair{0, "01"}, {1, "02"}, {2, "03"}, {3, "01"}})
        EXPECT_EQ(ProfileImagesVariant::getInvaderImage(id), std::string("chat_avatar_invader_") + portrait + ".png");
    // The swap names another picture by its uid, "a", which is resolved to id 1. A picture without
    // a swap gives back its own id.
    EXPECT_EQ(ProfileImages::GetSwappedID(3), 1);
    EXPECT_EQ(ProfileImages::GetSwappedID(1), 1);
}

TEST_F(ChatRowsTest, InvitationRowsCarryNamesAsTextAndValuesAsData) {
    // The name tries to close its attribute and the tag and room name hold markup characters, so
    // the row has to escape each of them for the place where it stands.
    const Markup row = UlvChatUtils::GetReceivedRoomInviteRML({{"oppose_user_name", "Ash' onclick='x"},
                                                               {"alliance_tag", "W<b>"},
                                                               {"room_name", "Den\"s"},
                                                               {"oppose_user_id", 12},
                                                               {"image_index", 1}});
    EXPECT_EQ(row.str().find("onclick='"), std::string::npos) << row.str();
    EXPECT_NE(row.str().find("id='received_room_invites_12'"), std::string::npos) << "an id of a checked number";
    // The action is named in a data attribute and not written as a script, so no name from another
    // player becomes part of code.
    EXPECT_NE(row.str().find("data-action='acceptRoomInvite'"), std::string::npos);
    EXPECT_NE(row.str().find("W&lt;b&gt;"), std::string::npos);

    const std::string hostile = "Ash' onclick='x()<b>";
    // Here the name arrives packed inside the nickname as a sender resource, so it has to be
    // unpacked first and then escaped like any other text.
    const std::string contact =
        UlvChatUtils::GetReceivedInviteRML(
            {{"nickname", SenderDetails::CreateResourceForMember(member({{"name", hostile}, {"clan_tag", "0"}}))}})
            .str();
    EXPECT_EQ(contact.find("onclick='x"), std::string::npos) << contact;
    EXPECT_NE(contact.find("id='loading_spinner_12'"), std::string::npos) << "the spinner is named by the chat id";
    // The tag "0" means no alliance, so it must not be put in brackets before the name.
    EXPECT_EQ(contact.find("[0]"), std::string::npos) << "no alliance shows no tag";
}

} // namespace
} // namespace veldrane
