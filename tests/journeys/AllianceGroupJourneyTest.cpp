#include "framework/engine/Localizator.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "game/city/Empire.h"
#include "game/social/mail/MailMessage.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

bool toastSays(std::string_view words) {
    return std::ranges::any_of(Toasts::getToasts(), [&](const Toast& toast) {
        return toast.content.toMarkup().str().find(words) != std::string::npos;
    });
}

/// An alliance forms a group from its page, and the group's page tells each member alliance's size and power from
/// that alliance's own record. The founding alliance turns down another alliance that asks to join, takes it in when it
/// asks again, mails every member, blocks and unblocks an alliance by its tag, and ends the group once the other has
/// left.
TEST(AllianceGroupJourney, AGroupFormedFromTheAlliancePageTakesInAnAllianceThatAsksAndEndsOnceItHasLeft) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    // No bot's alliance comes into the group meanwhile.
    first.sandbox.kingdom({{"paused", true}});
    Screen& owner = first.screen;
    ASSERT_TRUE(foundAlliance(first.client, owner, "Night Owls", "OWL"));
    ASSERT_TRUE(showsSoon(first.client, owner, "group_button"));
    owner.tap("group_button");
    ASSERT_TRUE(showsSoon(first.client, owner, "create_button"));
    owner.type("group_name_field", "Moonwatch");
    owner.type("group_tag_field", "MNW");
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return owner.isVisible("group_name_note") &&
                   owner.text("group_name_note") == localize("alliancegroup_name_free");
        },
        kPatience))
        << "leaving the name's field asks whether the name is free";
    owner.tap("create_button");
    ASSERT_TRUE(first.client.runUntil([] { return !AllianceGroup::GetAll().empty(); }, kPatience));
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            const std::vector<std::string> rows = owner.childTexts("member_list");
            return rows.size() == 1 && rows.front().find("1 members · Power") != std::string::npos;
        },
        kPatience))
        << testing::PrintToString(owner.childTexts("member_list"));
    first.client.frames(3);
    owner.shoot("alliance_group_members");

    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    Screen& asker = second.screen;
    ASSERT_TRUE(foundAlliance(second.client, asker, "Larks", "LRK"));
    const std::string askerName = Empire::current()->getName();
    ASSERT_TRUE(showsSoon(second.client, asker, "group_button"));
    asker.tap("group_button");
    // The founded group's name and tag are no longer free: the form says so and founds nothing.
    ASSERT_TRUE(showsSoon(second.client, asker, "create_button"));
    const auto creations = [&] { return std::ranges::count(second.sandbox.requests(), "alliancegroup/create"); };
    const auto founded = creations();
    asker.type("group_name_field", "Moonwatch");
    asker.type("group_tag_field", "MNW");
    asker.tap("create_button");
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            return asker.text("group_name_note") == localize("alliancegroup_name_taken") &&
                   asker.hasClass("group_name_note", "bad");
        },
        kPatience));
    asker.find("group_name_field")->SetValue("");
    asker.type("group_name_field", "Hilltop");
    asker.tap("create_button");
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            return asker.text("group_name_note") == localize("alliancegroup_name_free") &&
                   asker.text("group_tag_note") == localize("alliancegroup_tag_taken");
        },
        kPatience));
    asker.shoot("alliance_group_taken");
    EXPECT_EQ(creations(), founded);
    EXPECT_FALSE(AllianceGroup::Current());
    ASSERT_TRUE(second.client.runUntil([&] { return asker.find("join_list/action") != nullptr; }, kPatience));
    EXPECT_NE(asker.text("join_list").find("Moonwatch"), std::string::npos) << asker.text("join_list");
    Toasts::clearToastTable();
    asker.tap("join_list/action");
    ASSERT_TRUE(second.client.runUntil([] { return toastSays("asked to join"); }, kPatience));

    // The founder turns the first request down, and the alliance asks again.
    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("request_list/decline"); }, kPatience));
    EXPECT_NE(owner.text("request_list").find("Larks"), std::string::npos) << owner.text("request_list");
    owner.tap("request_list/decline");
    ASSERT_TRUE(first.client.runUntil(
        [&] { return owner.find("request_list/decline") == nullptr && !owner.isVisible("requests_heading"); },
        kPatience));
    EXPECT_TRUE(AllianceGroupRequest::GetByGroupId().empty());
    EXPECT_EQ(owner.childTexts("member_list").size(), 1U);
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([] { return AllianceGroupRequest::GetAll().empty(); }, kPatience))
        << "the asking side still holds the declined request";
    Toasts::clearToastTable();
    asker.tap("join_list/action");
    ASSERT_TRUE(second.client.runUntil([] { return toastSays("asked to join"); }, kPatience));

    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("request_list/accept"); }, kPatience));
    EXPECT_NE(owner.text("request_list").find("Larks"), std::string::npos) << owner.text("request_list");
    first.client.frames(3);
    owner.shoot("alliance_group_request");
    owner.tap("request_list/accept");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.childTexts("member_list").size() == 2; }, kPatience))
        << testing::PrintToString(owner.childTexts("member_list"));
    ASSERT_TRUE(showsSoon(first.client, owner, "mail_button"));
    Toasts::clearToastTable();
    owner.type("mail_subject", "Muster");
    owner.type("mail_body", "Gather at the river at dusk.");
    owner.tap("mail_button");
    ASSERT_TRUE(first.client.runUntil([] { return toastSays("every member of the group"); }, kPatience));
    EXPECT_EQ(owner.text("mail_subject"), "");

    // The joined alliance sees the group as its own and leaves it.
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([&] { return asker.isVisible("leave_button"); }, kPatience));
    EXPECT_FALSE(asker.isVisible("disband_button"));
    asker.tap("leave_button");
    ASSERT_TRUE(second.client.runUntil([] { return !AllianceGroup::Current(); }, kPatience));
    ASSERT_TRUE(second.client.runUntil([&] { return asker.isOpen("alliance.rml"); }, kPatience));
    ASSERT_TRUE(openInbox(second.client));
    EXPECT_TRUE(second.client.runUntil([] { return newestMail() && newestMail()->subject == "Muster"; }, kPatience))
        << "the group's mail never came";

    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return owner.childTexts("member_list").size() == 1; }, kPatience))
        << testing::PrintToString(owner.childTexts("member_list"));
    owner.type("block_field", "LRK");
    owner.tap("block_button");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("block_list/action"); }, kPatience));
    EXPECT_NE(owner.text("block_list").find("Larks"), std::string::npos) << owner.text("block_list");
    EXPECT_FALSE(owner.isVisible("blocks_empty"));
    owner.tap("block_list/action");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("blocks_empty"); }, kPatience));
    EXPECT_EQ(owner.find("block_list/action"), nullptr);
    // A name that no alliance bears blocks the player of that name, who is let go again the same way.
    owner.type("block_field", askerName);
    owner.tap("block_button");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("empire_block_list/action"); }, kPatience));
    EXPECT_EQ(owner.text("empire_block_list/name"), askerName);
    EXPECT_FALSE(owner.isVisible("blocks_empty"));
    EXPECT_EQ(owner.find("block_list/action"), nullptr) << "no alliance is blocked with the player";
    first.client.frames(3);
    owner.shoot("alliance_group_blocked_player");
    owner.tap("empire_block_list/action");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("blocks_empty"); }, kPatience));
    EXPECT_EQ(owner.find("empire_block_list/action"), nullptr);

    owner.tap("disband_button");
    ASSERT_TRUE(first.client.runUntil([] { return !AllianceGroup::Current(); }, kPatience));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("alliance.rml"); }, kPatience));
}

} // namespace
} // namespace veldrane
