#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "game/city/Empire.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/quests/gifts/AscendFriendCampaign.h"
#include "platform/input/Input.h"
#include "platform/rml/Element.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace veldrane {
namespace {

constexpr std::string_view kInvite = "pi_friend_invite";

double invitesOwned() {
    return FavorItem::GetByUID(kInvite)->getCount();
}

/// A player whose friend campaign runs uses its invite item from the bag, names another player of the kingdom on the
/// campaign's page, and sees the invitation wait for that player's answer, and the answer come.
TEST(FriendCampaignJourney, AnInviteFromTheBagNamesAnotherPlayerAndTheListShowsTheAnswer) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Journey other(journey.sandbox);
    ASSERT_TRUE(other.reachGame());
    const std::string friendName = Empire::current()->getName();
    const std::string friendId = std::to_string(User::current()->id());
    Journey later(journey.sandbox);
    ASSERT_TRUE(later.reachGame());
    const std::string laterName = Empire::current()->getName();
    const std::string laterId = std::to_string(User::current()->id());
    journey.client.activate();
    const std::string ownName = Empire::current()->getName();
    Screen& screen = journey.screen;

    // The campaign opened at the login and handed out its invite items.
    ASSERT_TRUE(
        journey.client.runUntil([] { return invitesOwned() == 3 && AscendFriendCampaign::GetByInviteItem(kInvite); }));
    screen.tap("nav_items");
    ASSERT_TRUE(showsSoon(journey.client, screen, "my_items_tab"));
    screen.tap("my_items_tab");
    ASSERT_TRUE(showsSoon(journey.client, screen, "misc_tab"));
    screen.tap("misc_tab");
    const std::string use = "use_btn_" + std::string(kInvite);
    // The list makes cells only for the rows in view: the player scrolls up, then down the long list, to the item.
    for (int drag = 0; drag < 45 && !screen.find(use); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    ASSERT_TRUE(showsSoon(journey.client, screen, use)) << strings::join(screen.documents(), ", ");
    screen.tap(use);
    ASSERT_TRUE(showsSoon(journey.client, screen, "invite_button"));
    EXPECT_TRUE(screen.isOpen("v_ascend_friend"));
    EXPECT_EQ(screen.text("top_title"), "Invite a Friend");
    EXPECT_EQ(screen.text("campaign_name"), "Friends of the Realm");
    EXPECT_EQ(screen.text("invites_left"), "Invitations left: 3");
    EXPECT_TRUE(screen.isVisible("invites_empty"));

    // A name that no player holds, and the player's own, are refused, and the items stay.
    // The player selects what the field holds and types over it.
    const auto inviteNamed = [&](const std::string& name, const std::string& expected) {
        screen.tap("invitee_name");
        input::Input::GetInstance().pressKey(input::Key::SelectAll);
        input::Input::GetInstance().pressKey(input::Key::Delete);
        screen.type("invitee_name", name);
        screen.tap("invite_button");
        return journey.client.runUntil([&] { return screen.text("status") == expected; });
    };
    EXPECT_TRUE(inviteNamed("Nobody Of That Name", "No player of the kingdom has that name."));
    EXPECT_TRUE(inviteNamed(ownName, "You cannot invite yourself."))
        << screen.text("status") << " | " << screen.text("invitee_name") << " | "
        << std::ranges::count(journey.sandbox.requests(), "ascend_friend/invite") << " | "
        << strings::join(screen.documents(), ", ");
    EXPECT_EQ(invitesOwned(), 3);

    // The friend's name, typed in capitals, sends the invitation: it takes an item and waits for the answer.
    std::string shouted = friendName;
    for (char& letter : shouted)
        letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    ASSERT_TRUE(inviteNamed(shouted, "Your invitation went to " + shouted + "."));
    ASSERT_TRUE(journey.client.runUntil([] { return invitesOwned() == 2; }));
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(screen.find("invite_" + friendId)); }));
    EXPECT_FALSE(screen.isVisible("invites_empty"));
    EXPECT_EQ(screen.childTexts("invite_" + friendId), (std::vector<std::string>{friendName, "Waiting"}));
    EXPECT_EQ(screen.text("invites_left"), "Invitations left: 2");
    EXPECT_EQ(screen.text("invitee_name"), "");
    EXPECT_TRUE(inviteNamed(friendName, "That player has been invited already."));

    // A minute later a second friend is invited; the list keeps the invitations in the order they went out.
    journey.sandbox.advanceClock(60);
    ASSERT_TRUE(inviteNamed(laterName, "Your invitation went to " + laterName + "."));
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(screen.find("invite_" + laterId)); }));
    EXPECT_EQ(screen.text("invites_left"), "Invitations left: 1");
    {
        const Ref<rml::Element> list = screen.find("invites");
        ASSERT_TRUE(list);
        ASSERT_EQ(list->GetNumChildren(), 2u);
        EXPECT_EQ(list->GetChild(0)->GetId(), "invite_" + friendId);
        EXPECT_EQ(list->GetChild(1)->GetId(), "invite_" + laterId);
    }
    EXPECT_EQ(screen.childTexts("invite_" + laterId), (std::vector<std::string>{laterName, "Waiting"}));
    journey.client.frames(3);
    screen.shoot("friend_invite");

    // The friend's answer comes to the list: the developer tools give it in the friend's stead, which a kingdom takes
    // only while it takes developer commands.
    journey.sandbox.developerRequests(true);
    NetController::GetInstance().netRequest(
        {.controller = "ascend_friend", .action = "debug_accept", .params = {{"invitee_name", friendName}}});
    EXPECT_TRUE(journey.client.runUntil(
        [&] { return screen.childTexts("invite_" + friendId) == std::vector<std::string>{friendName, "Accepted"}; }));
    const Value saved = journey.sandbox.savedPlayer(User::current()->id())["records"]["AscendFriendInvite"];
    EXPECT_EQ(saved[friendId]["state"].integer(), 1);

    // The kingdom ends the campaign early while its page is open: the page says so and offers no more invitations.
    const std::string campaignKey = std::to_string(AscendFriendCampaign::GetByInviteItem(kInvite)->campaign_data_id());
    journey.sandbox.setRecords(User::current()->id(), {{"AscendFriendCampaign", {{campaignKey, {{"end_time", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.text("campaign_ends") == "The campaign is over."; }));
    EXPECT_FALSE(screen.isVisible("invite_button"));
    EXPECT_EQ(screen.text("invites_left"), "Invitations left: 1");
}

} // namespace
} // namespace veldrane
