#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceGroup.h"
#include "game/alliance/EmpireAllianceGift.h"
#include "game/alliance/groups/AllianceGroupModels.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/social/chat/ChatController.h"
#include "game/social/chat/ChatRMLInterface.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/mail/MailMessage.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <fmt/core.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;
/// Enough turns for every bot of the kingdom to take one.
constexpr int kBotTurns = 40;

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
            return rows.size() == 1 && rows.front().find("1 member · Power") != std::string::npos;
        },
        kPatience))
        << testing::PrintToString(owner.childTexts("member_list"));
    first.client.frames(3);
    owner.shoot("alliance_group_members");
    // The group page leads to the founder's own alliance's public profile, and back.
    owner.tap("group_profile_button");
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return owner.isOpen("v_alliance_public_profile.rml") &&
                   owner.text("profile_name") == AllianceController::genDisplayName("Night Owls", "OWL");
        },
        kPatience))
        << owner.text("profile_name");
    owner.pressBack();
    ASSERT_TRUE(first.client.runUntil(
        [&] { return !owner.isOpen("v_alliance_public_profile.rml") && owner.isVisible("group_profile_button"); },
        kPatience));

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
    const auto ask = [&] {
        Toasts::clearToastTable();
        asker.tap("join_list/action");
        return second.client.runUntil([] { return toastSays("asked to join"); }, kPatience);
    };
    // Asked again, the request waits under the group's name, and the asker takes it back before the answer.
    ASSERT_TRUE(ask());
    ASSERT_TRUE(second.client.runUntil(
        [&] { return asker.find("sent_request_list/action") && asker.isVisible("sent_requests_heading"); }, kPatience));
    EXPECT_NE(asker.text("sent_request_list").find("Moonwatch"), std::string::npos) << asker.text("sent_request_list");
    Toasts::clearToastTable();
    second.client.frames(3);
    asker.shoot("alliance_group_request_waiting");
    asker.tap("sent_request_list/action");
    ASSERT_TRUE(second.client.runUntil(
        [&] { return AllianceGroupRequest::GetAll().empty() && !asker.isVisible("sent_requests_heading"); },
        kPatience));
    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return AllianceGroupRequest::GetByGroupId().empty(); }, kPatience))
        << "the founder still holds the request taken back";
    second.client.activate();
    ASSERT_TRUE(ask());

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
    EXPECT_TRUE(second.client.runUntil([] { return mailSubjected("Muster").has_value(); }, kPatience))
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

    // A bot's alliance takes the free place, and its members thank the group with gifts, which the founder opens,
    // discards, opens all at once and discards all at once. The bots take their turns in order, each leader trying
    // to bring its alliance in, until one has.
    std::int64_t giver = 0;
    for (int turn = 0; turn < kBotTurns && giver == 0; ++turn) {
        const Value acts = first.sandbox.kingdom({{"act", 0}, {"move", "join_group"}})["acts"];
        const std::int64_t bot = acts.at(acts.size() - 1)["user_id"].integer64();
        if (!first.sandbox.savedPlayer(bot)["records"]["AllianceGroup"].empty())
            giver = bot;
    }
    ASSERT_NE(giver, 0) << "no bot's alliance came into the group";
    ASSERT_TRUE(first.client.runUntil([&] { return owner.childTexts("member_list").size() == 2; }, kPatience));
    EXPECT_TRUE(owner.isVisible("group_gifts_empty"));
    EXPECT_TRUE(owner.hasClass("group_gifts_open_all", "disabled"));
    const auto giftsShown = [&] { return owner.childTexts("group_gift_list").size(); };
    const auto giveGifts = [&](std::size_t count) {
        for (std::size_t gift = 0; gift < count; ++gift)
            first.sandbox.kingdom({{"act", giver}, {"move", "send_group_gifts"}});
        return first.client.runUntil([&] { return giftsShown() == count; }, kPatience);
    };
    ASSERT_TRUE(giveGifts(3)) << "gifts shown " << giftsShown();
    EXPECT_FALSE(owner.isVisible("group_gifts_empty"));
    first.client.frames(3);
    owner.shoot("alliance_group_gifts");
    const auto firstGift = [] { return EmpireAllianceGroupGift::GetAllNonInactive().begin()->second; };
    const auto rowOf = [](const Ref<EmpireGift>& gift) {
        return fmt::format("group_gift_{}_{}", gift->getGroupId().text(), gift->getAwardedGiftId().text());
    };
    // The list is drawn again on each gift's news; a tap waits for the row to stand.
    const auto tapShown = [&](const std::string& id) {
        if (!first.client.runUntil([&] { return owner.isUncovered(id); }, kPatience))
            return false;
        owner.tap(id);
        return true;
    };
    const std::string opened = rowOf(firstGift());
    // An opening that the server fails leaves the gift in the list, to be opened again.
    first.sandbox.fail({.match = "gift/open_alliance_group_gift_by_id", .count = 1});
    ASSERT_TRUE(tapShown(opened + "/open"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.client.runUntil([&] { return !owner.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_FALSE(owner.isOpen("random_chest_popup.rml"));
    EXPECT_EQ(giftsShown(), 3u);
    ASSERT_TRUE(tapShown(opened + "/open"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("random_chest_popup.rml"); }, kPatience))
        << "the opened gift shows nothing received";
    EXPECT_FALSE(owner.childTexts("rows").empty());
    owner.tap("ok");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.find(opened) == nullptr; }, kPatience));
    const std::string discarded = rowOf(firstGift());
    // A discard that the server fails keeps the gift, to be discarded again.
    first.sandbox.fail({.match = "gift/clear_alliance_group_gift", .count = 1});
    ASSERT_TRUE(tapShown(discarded + "/clear"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.client.runUntil([&] { return !owner.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(giftsShown(), 2u);
    ASSERT_TRUE(tapShown(discarded + "/clear"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.find(discarded) == nullptr; }, kPatience));
    ASSERT_FALSE(owner.isVisible("group_gifts_empty"));
    ASSERT_TRUE(tapShown("group_gifts_open_all"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("group_gifts_empty"); }, kPatience));
    // What the opened gifts held shows in one popup.
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("random_chest_popup.rml"); }, kPatience));
    owner.tap("ok");
    ASSERT_TRUE(giveGifts(1));
    // Discarding them all, failed by the server, keeps them for another try.
    first.sandbox.fail({.match = "gift/clear_all_alliance_group_gifts", .count = 1});
    ASSERT_TRUE(tapShown("group_gifts_clear_all"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("error_popup.rml"); }, kPatience));
    Popup::Close("error_popup.rml");
    ASSERT_TRUE(first.client.runUntil([&] { return !owner.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(EmpireAllianceGroupGift::GetAllNonInactive().size(), 1u);
    EXPECT_EQ(giftsShown(), 1u);
    ASSERT_TRUE(tapShown("group_gifts_clear_all"));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("group_gifts_empty"); }, kPatience));
    EXPECT_TRUE(EmpireAllianceGroupGift::GetAllNonInactive().empty());
    const std::vector<std::string> asked = first.sandbox.requests();
    // The failed opening and discards were asked once more.
    for (const auto& [request, times] :
         {std::pair{"gift/open_alliance_group_gift_by_id", 2}, std::pair{"gift/clear_alliance_group_gift", 2},
          std::pair{"gift/open_all_alliance_group_gifts", 1}, std::pair{"gift/clear_all_alliance_group_gifts", 2}})
        EXPECT_EQ(std::ranges::count(asked, request), times) << request;

    owner.tap("disband_button");
    ASSERT_TRUE(first.client.runUntil([] { return !AllianceGroup::Current(); }, kPatience));
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("alliance.rml"); }, kPatience));
}

/// The founding alliance gives its group a motto, a description, a language and an emblem from the group's settings,
/// renames it and opens it to all. Another alliance finds it by its new tag, comes in at once without asking, sees
/// what the group says of itself, may change only what a member alliance may, and finds the group and its motto on
/// the founder's public profile.
TEST(AllianceGroupJourney, AGroupSetUpFromItsSettingsIsFoundBySearchAndTakesInAnAllianceAtOnce) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    first.sandbox.kingdom({{"paused", true}});
    Screen& owner = first.screen;
    ASSERT_TRUE(foundAlliance(first.client, owner, "Night Owls", "OWL"));
    ASSERT_TRUE(showsSoon(first.client, owner, "group_button"));
    owner.tap("group_button");
    ASSERT_TRUE(showsSoon(first.client, owner, "create_button"));
    owner.type("group_name_field", "Moonwatch");
    owner.type("group_tag_field", "MNW");
    owner.tap("create_button");
    ASSERT_TRUE(first.client.runUntil([] { return bool(AllianceGroup::Current()); }, kPatience));
    ASSERT_TRUE(showsSoon(first.client, owner, "group_settings_button"));
    EXPECT_EQ(owner.text("group_motto"), localize("alliancegroup_no_motto"));
    owner.tap("group_settings_button");
    ASSERT_TRUE(showsSoon(first.client, owner, "settings_motto_button"));
    for (const char* section :
         {"settings_identity", "settings_description", "settings_language", "settings_emblem", "settings_recruitment"})
        EXPECT_TRUE(owner.isVisible(section)) << section;
    EXPECT_EQ(owner.text("settings_emblem_instructions"), localize("alliancesymbols_instructions"));
    EXPECT_EQ(owner.text("settings_emblem_button"), localize("alliancesymbols_accept_button"));

    const auto group = [] { return AllianceGroup::Current(); };
    const auto saidSoon = [&](std::string_view key, const std::function<bool()>& recorded) {
        return first.client.runUntil(
            [&] { return group() && recorded() && owner.text("settings_result") == localize(key); }, kPatience);
    };
    owner.type("settings_motto_field", "Watch the moon");
    owner.tap("settings_motto_button");
    ASSERT_TRUE(saidSoon("alliancegroup_motto_saved", [&] { return group()->motto() == "Watch the moon"; }));
    owner.type("settings_description_field", "Two alliances keep the eastern pass.");
    owner.tap("settings_description_button");
    ASSERT_TRUE(saidSoon("alliancegroup_description_saved",
                         [&] { return group()->description() == "Two alliances keep the eastern pass."; }));
    owner.tap("language_de");
    ASSERT_TRUE(saidSoon("alliancegroup_language_saved", [&] { return group()->primaryLanguage() == "de"; }));
    EXPECT_TRUE(owner.hasClass("language_de", "primary"));
    EXPECT_FALSE(owner.hasClass("language_en", "primary"));

    // The emblem changes only once the player confirms it.
    const int emblem = group()->emblemId() == 1 ? 2 : 1;
    const std::string cell = fmt::format("emblem_{}", emblem);
    owner.tap(cell);
    ASSERT_TRUE(first.client.runUntil([&] { return owner.hasClass(cell, "selected"); }, kPatience));
    EXPECT_FALSE(owner.hasClass("settings_emblem_button", "disabled"));
    owner.tap("settings_emblem_button");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isOpen("confirm_popup.rml"); }, kPatience));
    EXPECT_EQ(owner.text("title"), localize("alliancechangesymbolpreview_confirm_change_title"));
    EXPECT_EQ(owner.text("description"), localize("alliancechangesymbolpreview_confirm_change"));
    EXPECT_NE(group()->emblemId(), emblem);
    owner.tap("ok");
    ASSERT_TRUE(saidSoon("alliancegroup_emblem_saved", [&] { return group()->emblemId() == emblem; }));

    EXPECT_EQ(owner.text("settings_recruitment_state"), localize("alliancegroup_recruitment_closed"));
    owner.tap("settings_recruitment_button");
    ASSERT_TRUE(saidSoon("alliancegroup_recruitment_saved", [&] { return group()->openRecruitment(); }));
    EXPECT_EQ(owner.text("settings_recruitment_state"), localize("alliancegroup_recruitment_open"));

    // A tag of one letter is refused before anything is renamed; a free name and tag of two to four letters are taken.
    owner.find("settings_name_field")->SetValue("");
    owner.type("settings_name_field", "Moonguard");
    owner.find("settings_tag_field")->SetValue("");
    owner.type("settings_tag_field", "M");
    owner.tap("settings_rename_button");
    ASSERT_TRUE(saidSoon("alliancegroup_tag_taken", [&] { return group()->name() == "Moonwatch"; }));
    EXPECT_EQ(group()->tag(), "MNW");
    owner.find("settings_tag_field")->SetValue("");
    owner.type("settings_tag_field", "MNG");
    owner.tap("settings_rename_button");
    ASSERT_TRUE(saidSoon("alliancegroup_renamed", [&] { return group()->name() == "Moonguard"; }));
    EXPECT_EQ(group()->tag(), "MNG");
    first.client.frames(3);
    owner.shoot("alliance_group_settings");

    owner.pressBack();
    ASSERT_TRUE(first.client.runUntil([&] { return owner.text("group_motto") == "Watch the moon"; }, kPatience));
    EXPECT_EQ(owner.text("group_description"), "Two alliances keep the eastern pass.");
    EXPECT_EQ(owner.text("group_language"), localize("alliancegroup_language_row", {{"language", "German"}}));
    EXPECT_EQ(owner.text("group_name"), AllianceController::genDisplayName("Moonguard", "MNG"));

    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    Screen& joiner = second.screen;
    ASSERT_TRUE(foundAlliance(second.client, joiner, "Larks", "LRK"));
    ASSERT_TRUE(showsSoon(second.client, joiner, "group_button"));
    joiner.tap("group_button");
    ASSERT_TRUE(showsSoon(second.client, joiner, "group_search_button"));
    joiner.type("group_search_field", "nothing like it");
    joiner.tap("group_search_button");
    ASSERT_TRUE(second.client.runUntil([&] { return joiner.isVisible("search_empty"); }, kPatience));
    joiner.find("group_search_field")->SetValue("");
    joiner.type("group_search_field", "mng");
    joiner.tap("group_search_button");
    ASSERT_TRUE(second.client.runUntil([&] { return joiner.find("search_list/action") != nullptr; }, kPatience));
    EXPECT_FALSE(joiner.isVisible("search_empty"));
    EXPECT_NE(joiner.text("search_list").find("Moonguard"), std::string::npos) << joiner.text("search_list");
    EXPECT_NE(joiner.text("search_list").find("open to all"), std::string::npos) << joiner.text("search_list");
    EXPECT_EQ(joiner.text("search_list/action"), localize("alliancegroup_join_open"));
    second.client.frames(3);
    joiner.shoot("alliance_group_search");
    Toasts::clearToastTable();
    joiner.tap("search_list/action");
    ASSERT_TRUE(second.client.runUntil([] { return toastSays("has joined the group"); }, kPatience));
    ASSERT_TRUE(second.client.runUntil([] { return bool(AllianceGroup::Current()); }, kPatience));
    EXPECT_TRUE(AllianceGroupRequest::GetAll().empty()) << "an open group keeps no request";
    ASSERT_TRUE(second.client.runUntil(
        [&] { return joiner.isVisible("in_group") && joiner.childTexts("member_list").size() == 2; }, kPatience));
    EXPECT_EQ(joiner.text("group_motto"), "Watch the moon");

    // A member alliance changes what the group says of itself, but neither its name nor its tag.
    ASSERT_TRUE(showsSoon(second.client, joiner, "group_settings_button"));
    joiner.tap("group_settings_button");
    ASSERT_TRUE(showsSoon(second.client, joiner, "settings_motto_button"));
    EXPECT_FALSE(joiner.isVisible("settings_identity"));
    joiner.pressBack();

    // The founder's row comes first; its profile names the group and its motto.
    ASSERT_TRUE(showsSoon(second.client, joiner, "member_list/profile"));
    joiner.tap("member_list/profile");
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            return joiner.isOpen("alliance_public_profile.rml") &&
                   joiner.text("profile_group_motto") == "Watch the moon";
        },
        kPatience));
    EXPECT_EQ(joiner.text("profile_group"),
              localize("alliance_profile_group", {{"name", AllianceController::genDisplayName("Moonguard", "MNG")}}));
    Toasts::clearToastTable();
    second.client.frames(3);
    joiner.shoot("alliance_profile_with_group");

    // An alliance outside any group says so on its profile.
    first.client.activate();
    Journey third(first.sandbox);
    ASSERT_TRUE(third.reachGame());
    ASSERT_TRUE(foundAlliance(third.client, third.screen, "Herons", "HRN"));
    ASSERT_TRUE(showsSoon(third.client, third.screen, "profile_button"));
    third.screen.tap("profile_button");
    ASSERT_TRUE(third.client.runUntil(
        [&] { return third.screen.text("profile_group") == localize("alliance_profile_no_group"); }, kPatience));

    // It founds a group of its own; the founder's rename to that group's name is refused and changes nothing.
    closeAllNavDocuments();
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(third.client, third.screen, "group_button"));
    third.screen.tap("group_button");
    ASSERT_TRUE(showsSoon(third.client, third.screen, "create_button"));
    third.screen.type("group_name_field", "Stormwatch");
    third.screen.type("group_tag_field", "STW");
    third.screen.tap("create_button");
    ASSERT_TRUE(third.client.runUntil([] { return bool(AllianceGroup::Current()); }, kPatience));
    first.client.activate();
    ASSERT_TRUE(showsSoon(first.client, owner, "group_settings_button"));
    owner.tap("group_settings_button");
    ASSERT_TRUE(showsSoon(first.client, owner, "settings_rename_button"));
    owner.find("settings_name_field")->SetValue("");
    owner.type("settings_name_field", "Stormwatch");
    owner.tap("settings_rename_button");
    ASSERT_TRUE(first.client.runUntil(
        [&] { return owner.text("settings_result") == localize("alliancegroup_name_taken"); }, kPatience));
    EXPECT_EQ(group()->name(), "Moonguard");
    EXPECT_EQ(group()->tag(), "MNG");
}

/// The alliances of a group share a room in the chat, under its own tab named by the group's tag: a member of one
/// alliance speaks there and a member of the other reads it, while a player whose alliance is in no group is told so
/// on that tab.
TEST(AllianceGroupJourney, TheMembersOfAGroupsAlliancesTalkInTheGroupsOwnRoom) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    first.sandbox.kingdom({{"paused", true}});
    const auto ask = [](const char* action, Value params) {
        NetController::GetInstance().netRequest(
            {.controller = "alliancegroup", .action = action, .params = std::move(params)});
    };
    ASSERT_TRUE(foundAlliance(first.client, first.screen, "Night Owls", "OWL"));
    // Before its alliance is in a group, the group's tab says so.
    ASSERT_TRUE(openChatTab(first.client, first.screen, "alliance"));
    first.screen.tap("tab_allianceGroup");
    ASSERT_TRUE(first.client.runUntil([&] { return first.screen.isVisible("no_room"); }, kPatience));
    EXPECT_EQ(first.screen.text("no_room"), localize("chat_noalliancegroup_text"));
    first.screen.tap("chat_close");
    ASSERT_TRUE(first.client.settle());
    ask("create", {{"name", "Moonwatch"}, {"tag", "MNW"}});
    ASSERT_TRUE(first.client.runUntil([] { return bool(AllianceGroup::Current()); }, kPatience));
    const std::int64_t groupId = AllianceGroup::Current()->group_id();
    ask("set_open_recruitment", {{"group_id", groupId}, {"enabled", true}});
    ASSERT_TRUE(first.client.runUntil([] { return AllianceGroup::Current()->openRecruitment(); }, kPatience));

    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    ASSERT_TRUE(foundAlliance(second.client, second.screen, "Larks", "LRK"));
    ask("request", {{"group_id", groupId}});
    ASSERT_TRUE(second.client.runUntil([] { return bool(AllianceGroup::Current()); }, kPatience));
    ASSERT_TRUE(
        second.client.runUntil([] { return !ChatController::GetInstance().allianceGroupTabJid().empty(); }, kPatience))
        << "the chat hears of the group's room";
    ASSERT_TRUE(openChatTab(second.client, second.screen, "allianceGroup"));
    EXPECT_EQ(second.screen.text("tab_label_allianceGroup"), "MNW");
    ASSERT_TRUE(second.client.runUntil(
        [&] { return second.screen.text("welcome_text").find("Moonwatch") != std::string::npos; }, kPatience))
        << "the room greets with the group's name: " << second.screen.text("welcome_text");
    say(second.client, second.screen, "Both our banners fly over the pass.");
    ASSERT_TRUE(second.client.runUntil(
        [] { return chatRowSaying("allianceGroup", "Both our banners fly over the pass.") != nullptr; }, kPatience));
    second.screen.shoot("chat_alliance_group");

    first.client.activate();
    ASSERT_TRUE(
        first.client.runUntil([] { return !ChatController::GetInstance().allianceGroupTabJid().empty(); }, kPatience));
    ASSERT_TRUE(openChatTab(first.client, first.screen, "allianceGroup"));
    ASSERT_TRUE(first.client.runUntil(
        [] { return chatRowSaying("allianceGroup", "Both our banners fly over the pass.") != nullptr; }, kPatience))
        << "a member of the other alliance reads it";
    EXPECT_FALSE(chatRowSaying("alliance", "Both our banners fly over the pass."))
        << "the alliance's own room hears nothing of it";
}

/// The founding alliance finds an alliance outside any group by its name and invites it; the invited alliance turns
/// the first invitation down, the group takes back the second, and the third the invited alliance takes, which brings
/// it into the group behind the loading screen.
TEST(AllianceGroupJourney, AnInvitedAllianceTurnsDownOneInvitationAndTakesAnother) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    first.sandbox.kingdom({{"paused", true}});
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    Screen& guest = second.screen;
    ASSERT_TRUE(foundAlliance(second.client, guest, "Larks", "LRK"));
    ASSERT_TRUE(showsSoon(second.client, guest, "group_button"));
    guest.tap("group_button");
    ASSERT_TRUE(showsSoon(second.client, guest, "create_button"));
    EXPECT_FALSE(guest.isVisible("received_invites_heading"));

    first.client.activate();
    Screen& owner = first.screen;
    ASSERT_TRUE(foundAlliance(first.client, owner, "Night Owls", "OWL"));
    ASSERT_TRUE(showsSoon(first.client, owner, "group_button"));
    owner.tap("group_button");
    ASSERT_TRUE(showsSoon(first.client, owner, "create_button"));
    owner.type("group_name_field", "Moonwatch");
    owner.type("group_tag_field", "MNW");
    owner.tap("create_button");
    ASSERT_TRUE(showsSoon(first.client, owner, "invite_search_button"));
    owner.type("invite_field", "nobody by that name");
    owner.tap("invite_search_button");
    ASSERT_TRUE(first.client.runUntil([&] { return owner.isVisible("candidates_empty"); }, kPatience));
    // A row's button says what it would do, once the answer has drawn the row.
    const auto actionSays = [&](std::string_view key) {
        return owner.find("candidate_list/action") && owner.text("candidate_list/action") == localize(key);
    };
    const auto invite = [&] {
        owner.find("invite_field")->SetValue("");
        owner.type("invite_field", "lark");
        owner.tap("invite_search_button");
        // The rows of the last search stand until the answer redraws them.
        if (!first.client.settle() ||
            !first.client.runUntil([&] { return actionSays("alliancegroup_invite"); }, kPatience))
            return false;
        owner.tap("candidate_list/action");
        return first.client.runUntil(
            [&] {
                return owner.text("sent_invite_list").find("Larks") != std::string::npos &&
                       actionSays("alliancegroup_invited");
            },
            kPatience);
    };
    ASSERT_TRUE(invite()) << owner.text("candidate_list");
    EXPECT_FALSE(owner.isVisible("candidates_empty"));
    first.client.frames(3);
    owner.shoot("alliance_group_invited");

    // The first invitation the guest turns down.
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([&] { return guest.isVisible("received_invite_list/decline"); }, kPatience));
    EXPECT_NE(guest.text("received_invite_list").find("Moonwatch"), std::string::npos);
    EXPECT_EQ(AllianceGroup::GetBadgeCounts().invites, 1);
    second.client.frames(3);
    guest.shoot("alliance_group_invitation");
    guest.tap("received_invite_list/decline");
    ASSERT_TRUE(second.client.runUntil(
        [&] { return AllianceGroupInvite::GetAll().empty() && !guest.isVisible("received_invites_heading"); },
        kPatience));

    // The second the group takes back before it is answered.
    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return !owner.isVisible("sent_invites_heading"); }, kPatience));
    ASSERT_TRUE(invite());
    owner.tap("sent_invite_list/action");
    ASSERT_TRUE(first.client.runUntil([&] { return !owner.isVisible("sent_invites_heading"); }, kPatience));
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil([] { return AllianceGroupInvite::GetAll().empty(); }, kPatience))
        << "the invitation taken back still stands";
    EXPECT_EQ(guest.find("received_invite_list/accept"), nullptr);

    first.client.activate();
    ASSERT_TRUE(invite());
    // Back on its alliance page, the guest sees the invitation counted on the group's button, which leads to it.
    second.client.activate();
    guest.pressBack();
    ASSERT_TRUE(second.client.runUntil(
        [&] { return guest.isVisible("group_badge") && guest.text("group_badge") == "1"; }, kPatience))
        << strings::join(guest.documents(), ", ");
    guest.tap("group_button");
    ASSERT_TRUE(second.client.runUntil([&] { return guest.isVisible("received_invite_list/accept"); }, kPatience));
    Toasts::clearToastTable();
    const auto lookups = [&] { return std::ranges::count(second.sandbox.requests(), "alliancegroup/lookup"); };
    const auto lookedUp = lookups();
    guest.tap("received_invite_list/accept");
    ASSERT_TRUE(second.client.runUntil([] { return toastSays("has joined the group"); }, kPatience));
    ASSERT_TRUE(AllianceGroup::Current());
    EXPECT_GT(lookups(), lookedUp) << "the group was not looked up once joined";
    EXPECT_TRUE(AllianceGroupInvite::GetAll().empty());
    ASSERT_TRUE(second.client.runUntil(
        [&] { return guest.isVisible("in_group") && guest.childTexts("member_list").size() == 2; }, kPatience));
    EXPECT_FALSE(guest.isVisible("invite_section")) << "a member alliance invites no one";

    first.client.activate();
    ASSERT_TRUE(first.client.runUntil([&] { return owner.childTexts("member_list").size() == 2; }, kPatience));
    EXPECT_FALSE(owner.isVisible("sent_invites_heading"));

    // The founder ends the group while the guest has its page open: the guest is brought back to the alliance page.
    owner.tap("disband_button");
    ASSERT_TRUE(first.client.runUntil([] { return !AllianceGroup::Current(); }, kPatience));
    second.client.activate();
    ASSERT_TRUE(second.client.runUntil(
        [&] {
            return !AllianceGroup::Current() && guest.isOpen("alliance.rml") && !guest.isOpen("alliance_group.rml");
        },
        kPatience))
        << strings::join(guest.documents(), ", ");
}

} // namespace
} // namespace veldrane
