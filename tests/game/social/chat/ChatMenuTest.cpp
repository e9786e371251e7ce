/*
 * Checks the menu that opens on a chat message: which options it offers, and what its alliance
 * actions send and show. The options are built from the sender's details, the message text, the
 * two flags and the type of the room, so a helper sets these and returns the option texts in
 * order. The other tests feed answers to the alliance actions, either directly or through the
 * scripted server, and look for the popup that follows.
 */
#include "framework/ui/widgets/Popup.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatUtils.h"
#include "game/social/chat/SenderDetails.h"
#include "game/social/chat/screens/UlvUIChatAdminMenu.h"
#include "game/social/mail/ShareMailUtils.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class ChatMenuTest : public testing::Test {
protected:
    ChatMenuTest() {
        client.server().logIn();
        syncPlainPlayer();
        // The player's empire has the same isolation id, 3, as the sender described in the helper
        // below, so both belong to one group.
        syncRecord("empire", "1", {{"home_province_id", 1}, {"isolation_id", 3}});
        client.frames(2);
    }

    /// The options of a menu opened on a message with that sender and text.
    static std::vector<std::string> options(const std::string& tag, const std::string& text, bool own,
                                            bool system = false,
                                            std::string_view roomType = ChatConstants::CHAT_ROOM_TYPE_ALLIANCE) {
        // The subscript creates the room on first use and finds the same one on later calls, so
        // its type is written anew each time and no earlier case decides the next.
        ChatRoom& room = ChatController::GetInstance().rooms["den@rooms"];
        room.roomJid = "den@rooms";
        room.roomType = std::string(roomType);
        // The menu gets no document, since only its list of options is read, not a page.
        UlvUIChatAdminMenu menu({});
        menu.roomJid = room.roomJid;
        menu.isSelfSelected = own;
        menu.isSystem = system;
        const std::string resource = SenderDetails::CreateResourceForMember(
            {{"name", "Ash"}, {"game_id", 12}, {"clan_tag", tag}, {"isolation_id", 3}});
        // The details must be set before the buttons are created, because the sender's tag and the
        // text decide which options appear.
        menu.setUserInfo("Ash", resource, "m1", text);
        menu.createRootOptionButtons();
        std::vector<std::string> texts;
        for (const UlvUIChatAdminMenu::Option& option : menu.adminButtons)
            texts.push_back(option.text);
        return texts;
    }

    TestClient client{{.game = true}};
};

TEST_F(ChatMenuTest, TheOptionsStandInTheirOrderAndLeaveOutWhatDoesNotApply) {
    // Made by the same function that the mail uses for sharing, so the menu is tested on the text
    // it would really meet.
    const std::string report = ShareMailUtils::sharedReportText({{"report_id", 9}}, "Battle report: Victory");
    using Texts = std::vector<std::string>;
    const Texts playerOptions = {"chatadmin_viewprofile", "chatadmin_mail", "chatadmin_block"};
    struct Case {
        const char* what;
        std::string tag;
        std::string text;
        bool own;
        bool system;
        Texts expected;
    };
    // Puts the changing options before and after the fixed ones. For another's shared report this
    // gives join, report, profile, mail, block and then view report.
    const auto with = [](Texts first, const Texts& more, Texts last = {}) {
        first.insert(first.end(), more.begin(), more.end());
        first.insert(first.end(), last.begin(), last.end());
        return first;
    };
    // A tag of "0" means that the sender has no alliance, so no join option is expected. The
    // comparison covers the order as well as the presence of the options.
    const Case cases[] = {
        {"another's message, sender in an alliance", "OWL", "hello", false, false,
         with({"btn_join_alliance", "chatadmin_copy", "chatadmin_report"}, playerOptions)},
        {"another's shared report: not copied, viewed last", "OWL", report, false, false,
         with({"btn_join_alliance", "chatadmin_report"}, playerOptions, {"chatadmin_viewreport"})},
        {"the player's own shared report", "0", report, true, false, {"chatadmin_viewreport"}},
        {"the player's own message: the own profile only",
         "0",
         "hello",
         true,
         false,
         {"chatadmin_copy", "chatadmin_viewprofile"}},
        {"a system message", "0", "hello", false, true, {"chatadmin_copy"}},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(options(entry.tag, entry.text, entry.own, entry.system), entry.expected) << entry.what;
    // Only the alliance's room opens a shared report: elsewhere the line is text like any other.
    EXPECT_EQ(options("0", report, true, false, ChatConstants::CHAT_ROOM_TYPE_GAME),
              (Texts{"chatadmin_copy", "chatadmin_viewprofile"}));
}

TEST_F(ChatMenuTest, AJoinAnswerShowsTheAppliedPopupOnlyForAnApplicationWithAName) {
    // A bare true is a plain join and shows nothing. An application needs a name for its popup,
    // and an error outweighs both the applied flag and the name.
    UlvUIChatAdminMenu::responseJoinOrApplyAllianceByTag(true);
    UlvUIChatAdminMenu::responseJoinOrApplyAllianceByTag({{"applied", 1}});
    UlvUIChatAdminMenu::responseJoinOrApplyAllianceByTag(
        {{"error", "alliance_error_full"}, {"applied", 1}, {"name", "X"}});
    client.frames(2);
    EXPECT_FALSE(Popup::GetPopup("alliance_btnone_popup.rml")) << "a join, a nameless application, an error";
    UlvUIChatAdminMenu::responseJoinOrApplyAllianceByTag({{"applied", 1}, {"name", "<b>Owls</b>"}, {"alliance_id", 5}});
    client.frames(2);
    ASSERT_TRUE(Popup::GetPopup("alliance_btnone_popup.rml"));
}

TEST_F(ChatMenuTest, AnAllianceTagIsDecodedBeforeItIsSent) {
    const Ref<UlvUIChatAdminMenu> menu = make<UlvUIChatAdminMenu>(Ref<rml::Document>());
    // The tag is decoded as a URL's query is: %2B becomes a plus, and a bare plus becomes a space.
    for (const auto& [tag, sent] : {std::pair{"A%2BB", "A+B"}, std::pair{"A+B", "A B"}}) {
        menu->joinOrApplyAllianceByTag(tag);
        ScriptedRequest& request = client.server().next("alliance/join_or_apply_alliance_by_tag");
        EXPECT_EQ(request.params["alliance_tag"_k].text(), sent) << tag;
        // Each request is answered within its own round, so the next round starts with none
        // outstanding.
        request.answer(true);
        client.frame();
    }
}

TEST_F(ChatMenuTest, TheAnswerToAnInviteOrAnApplicationIsShownThoughTheMenuHasClosed) {
    Screen screen(client);
    // The lambdas capture nothing, which lets them convert to the plain function pointer held in
    // the table.
    const struct {
        const char* action;
        Value answer;
        void (*send)(UlvUIChatAdminMenu&);
    } cases[] = {
        {"alliance/invite", Value{{"name", "Ash"}},
         [](UlvUIChatAdminMenu& menu) { menu.invitePlayerToAlliance("Ash"); }},
        {"alliance/join_or_apply_alliance_by_tag", Value{{"applied", 1}, {"name", "Owls"}, {"alliance_id", 5}},
         [](UlvUIChatAdminMenu& menu) { menu.joinOrApplyAllianceByTag("OWL"); }},
    };
    for (const auto& entry : cases) {
        // Here the menu needs a real page, as the test watches that page close before the answer
        // arrives.
        const Ref<UlvUIChatAdminMenu> menu = make<UlvUIChatAdminMenu>(screen.open("chat_admin_menu.rml"));
        entry.send(*menu);
        client.frame();
        EXPECT_FALSE(screen.isOpen("chat_admin_menu.rml")) << entry.action;
        client.server().next(entry.action).answer(entry.answer);
        client.frames(2);
        EXPECT_TRUE(Popup::GetPopup("alliance_btnone_popup.rml")) << entry.action;
        // Clears the popup, as otherwise the next case would find this one and pass without
        // showing its own.
        Popup::CloseAll();
        client.frames(2);
    }
}

} // namespace
} // namespace veldrane
