#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/Globals.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

/// One of the two, with what the other needs to know of it.
struct Player {
    Journey& journey;
    std::int64_t id = 0;
    std::string name;
    TileLocation home;

    TestClient& client() const { return journey.client; }
    Screen& screen() const { return journey.screen; }
    void activate() const { journey.client.activate(); }
};

Player meet(Journey& journey) {
    journey.client.activate();
    return {journey, NetSession::GetCurrent().getUserId(), Empire::current()->getName(), cityPlace()};
}

/// Says it in the open room and waits until the room has echoed it.
bool sayAndHear(const Player& player, std::string_view tab, std::string_view text) {
    say(player.client(), player.screen(), text);
    return player.client().runUntil(
        [&] {
            const Ref<UlvMsgCellData> row = chatRowSaying(tab, text);
            return row && !row->show_loading;
        },
        kPatience);
}

/// Back to the city with nothing open above it.
bool backToTheCity(const Player& player) {
    player.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        NavigationBarUtil::EnterCityScene();
    return player.client().runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; },
                                    kPatience);
}

/// The player's own help for that building, as the alliance record holds it; absent while there is none.
Value ownHelp(const std::string& helpId) {
    return AllianceController::GetInstance().record()["user_helps"_k][Key(helpId)];
}

/// Starts an upgrade and asks the alliance for help with it. Answers the help's id, or nothing.
std::string askForHelp(const Player& player) {
    player.activate();
    const int slot = startUpgrade(player.client());
    if (slot == 0)
        return {};
    AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, slot, false);
    const std::string helpId = std::to_string(player.id) + "_1_" + std::to_string(slot);
    if (!player.client().runUntil([&] { return ownHelp(helpId).isTable(); }, kPatience))
        return {};
    return helpId;
}

/// The helper sees the request among the alliance's helps and helps with everything there.
bool helpWith(const Player& helper, const std::string& helpId) {
    helper.activate();
    UINavMenu::GetInstance().loadAllianceUI();
    if (!showsSoon(helper.client(), helper.screen(), "tab_helps"))
        return false;
    helper.screen().tap("tab_helps");
    if (!showsSoon(helper.client(), helper.screen(), "help_" + helpId))
        return false;
    helper.screen().tap("help_all");
    return helper.client().settle();
}

/// Opens the newest battle report of the player's reports and answers the page's troop lines, attacker's first.
std::optional<std::pair<std::string, std::string>> newestBattleReport(const Player& player) {
    player.activate();
    if (!backToTheCity(player) || !openInbox(player.client()))
        return std::nullopt;
    MailData& mail = MailData::GetInstance();
    mail.setMailbox("reports");
    if (!player.client().runUntil(
            [&] { return mail.getMailboxName() == "reports" && mail.isMailboxLoaded() && newestMail(); }, kPatience))
        return std::nullopt;
    mail.readMessage(1);
    Screen& screen = player.screen();
    if (!player.client().runUntil([&] { return screen.isOpen("battle_report.rml"); }, kPatience))
        return std::nullopt;
    player.client().frames(2);
    return std::pair{screen.text("attacker_troops"), screen.text("defender_troops")};
}

/// The losses of the first kind of troops in a report's line "Name: sent / lost".
double lostIn(const std::string& line) {
    const std::size_t slash = line.find("/ ");
    if (slash == std::string::npos)
        return -1;
    std::string digits;
    for (std::size_t at = slash + 2; at < line.size() && (std::isdigit(line[at]) || line[at] == ','); ++at)
        if (line[at] != ',')
            digits += line[at];
    return digits.empty() ? -1 : std::stod(digits);
}

/// Two new players on one sandbox find each other's cities on the map, share an alliance, speak in its room, write to
/// each other, help with each other's building, and one raids the other: each sees what the other did.
TEST(TwoPlayersJourney, TheyMeetJoinChatWriteHelpAndOneRaidsTheOtherAndEachSeesTheOthersActs) {
    Journey firstJourney;
    ASSERT_TRUE(firstJourney.reachGame());
    Journey secondJourney(firstJourney.sandbox);
    ASSERT_TRUE(secondJourney.reachGame());
    SandboxProcess& sandbox = firstJourney.sandbox;
    const Player first = meet(firstJourney);
    const Player second = meet(secondJourney);
    ASSERT_NE(first.id, second.id);

    // Each finds the other's city on the world map.
    ASSERT_TRUE(seesCityOnTheMap(first.journey, second.home, second.id));
    ASSERT_TRUE(seesCityOnTheMap(second.journey, first.home, first.id));

    // The first founds an alliance, the second joins it by its tag, and each sees the other among its members.
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(foundAlliance(first.client(), first.screen(), "Wayfarers", "WAY"));
    ASSERT_TRUE(backToTheCity(second));
    ASSERT_TRUE(joinAllianceByTag(second.client(), second.screen(), "way"));
    EXPECT_EQ(AllianceController::GetInstance().getTag(), "WAY");
    for (const auto& [looker, member] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
        ASSERT_TRUE(backToTheCity(*looker));
        UINavMenu::GetInstance().loadAllianceUI();
        ASSERT_TRUE(showsSoon(looker->client(), looker->screen(), "tab_members"));
        looker->screen().tap("tab_members");
        EXPECT_TRUE(showsSoon(looker->client(), looker->screen(), "member_" + std::to_string(member->id)))
            << looker->name << " sees " << member->name;
    }

    // They speak in the alliance's room, each line under its sender's tagged name.
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(openChatTab(first.client(), first.screen(), "alliance"));
    ASSERT_TRUE(sayAndHear(first, "alliance", "Welcome, neighbour."));
    ASSERT_TRUE(backToTheCity(second));
    ASSERT_TRUE(openChatTab(second.client(), second.screen(), "alliance"));
    ASSERT_TRUE(second.client().runUntil([] { return chatRowSaying("alliance", "Welcome, neighbour.") != nullptr; },
                                         kPatience));
    EXPECT_EQ(chatRowSaying("alliance", "Welcome, neighbour.")->taggedName, "[WAY] " + first.name);
    EXPECT_EQ(chatRowSaying("alliance", "Welcome, neighbour.")->msg_owner, "other");
    ASSERT_TRUE(sayAndHear(second, "alliance", "Glad to be here."));
    first.activate();
    ASSERT_TRUE(
        first.client().runUntil([] { return chatRowSaying("alliance", "Glad to be here.") != nullptr; }, kPatience));
    EXPECT_EQ(chatRowSaying("alliance", "Glad to be here.")->taggedName, "[WAY] " + second.name);

    // The second writes to the first, who reads it and answers in the same thread.
    ASSERT_TRUE(backToTheCity(second));
    ASSERT_TRUE(openInbox(second.client()));
    ASSERT_TRUE(writeLetter(second.client(), second.screen(), first.name, "Grain"));
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(openInbox(first.client()));
    ASSERT_TRUE(first.client().runUntil([] { return newestMail() && newestMail()->subject == "Grain"; }, kPatience));
    EXPECT_EQ(newestMail()->from, second.name);
    MailData::GetInstance().readMessage(1);
    ASSERT_TRUE(first.client().runUntil([&] { return first.screen().isOpen("mail_view.rml"); }, kPatience));
    EXPECT_EQ(first.screen().text("body_text"), "Shall we trade grain for iron?");
    first.screen().tap("reply_button");
    ASSERT_TRUE(first.client().runUntil([&] { return first.screen().isOpen("mail_compose.rml"); }, kPatience));
    first.client().advance(0.3);
    first.screen().type("body_field", "Gladly, for the wall's stone.");
    first.screen().tap("send_button");
    ASSERT_TRUE(first.client().runUntil([&] { return !first.screen().isOpen("mail_compose.rml"); }, kPatience));
    ASSERT_TRUE(first.client().settle());
    second.activate();
    ASSERT_TRUE(second.client().runUntil(
        [] {
            const std::optional<QDThread> thread = MailData::GetInstance().getThreadByIndex(1);
            return thread && thread->count() == 2;
        },
        kPatience))
        << "the answer comes back in the letter's thread";

    // Each asks for help with an upgrade and the other helps: the asker's help counts one, and its work is shorter.
    for (const auto& [asker, helper] : {std::pair{&second, &first}, std::pair{&first, &second}}) {
        SCOPED_TRACE(helper->name + " helps " + asker->name);
        ASSERT_TRUE(backToTheCity(*asker));
        const std::string helpId = askForHelp(*asker);
        ASSERT_FALSE(helpId.empty());
        const int slot = std::stoi(helpId.substr(helpId.rfind('_') + 1));
        // The first levels take a minute, which one help would end; this one takes an hour.
        const std::string buildingKey = "1." + std::to_string(slot);
        const double ends = std::floor(serverTime()) + 3600;
        sandbox.setRecords(asker->id, {{"building", {{buildingKey, {{"ends", ends}}}}}});
        ASSERT_TRUE(asker->client().runUntil([&] { return City::current()->getBuildingAtSlot(slot)->ends() == ends; },
                                             kPatience));
        ASSERT_TRUE(backToTheCity(*helper));
        ASSERT_TRUE(helpWith(*helper, helpId));
        asker->activate();
        EXPECT_TRUE(
            asker->client().runUntil([&] { return ownHelp(helpId)["help_count"_k].integer() == 1; }, kPatience));
        EXPECT_TRUE(asker->client().runUntil(
            [&] { return City::current()->getBuildingAtSlot(slot)->ends().value_or(ends) <= ends - 60; }, kPatience));
    }

    // The first raids the second's city; the second sees the march come and loses troops to it.
    ASSERT_TRUE(backToTheCity(second));
    const double defendersBefore = City::current()->countForUnit(1);
    ASSERT_GT(defendersBefore, 0);
    ASSERT_TRUE(seesCityOnTheMap(second.journey, first.home, first.id));
    ASSERT_TRUE(seesCityOnTheMap(first.journey, second.home, second.id));
    ASSERT_GT(sendRaidFromTheFormation(first.journey, second.home), 0);
    ASSERT_TRUE(followsAMarch(first.client()));
    second.activate();
    ASSERT_TRUE(second.client().runUntil(
        [&] { return WorldScene::GetInstance() && !WorldScene::GetInstance()->getArmiesFromUser(first.id).empty(); },
        kPatience))
        << "the defender sees the march on its map";
    first.activate();
    const auto march = [] { return Army::GetAll().empty() ? nullptr : Army::GetAll().front(); };
    sandbox.advanceClock(std::max(0.0, march()->dest_time() - serverTime()) + 1);
    ASSERT_TRUE(first.client().runUntil([&] { return march() && march()->isReturning(); }, kPatience));
    second.activate();
    ASSERT_TRUE(
        second.client().runUntil([&] { return City::current()->countForUnit(1) < defendersBefore; }, kPatience));
    const double lost = defendersBefore - City::current()->countForUnit(1);

    // Both get the battle's report, which tells the same losses, and those the defender saw.
    const auto defendersReport = newestBattleReport(second);
    ASSERT_TRUE(defendersReport);
    const auto attackersReport = newestBattleReport(first);
    ASSERT_TRUE(attackersReport);
    EXPECT_EQ(*attackersReport, *defendersReport);
    EXPECT_EQ(lostIn(defendersReport->second), lost) << defendersReport->second;
    EXPECT_GE(lostIn(attackersReport->first), 0) << attackersReport->first;

    // The raiders come home, and both clients end in step with the server.
    sandbox.advanceClock(std::max(0.0, march()->dest_time() - serverTime()) + 1);
    ASSERT_TRUE(first.client().runUntil([&] { return !march(); }, kPatience));
    for (const Player* player : {&first, &second}) {
        player->activate();
        EXPECT_TRUE(expectInStep(player->client(), sandbox)) << player->name;
    }
}

} // namespace
} // namespace veldrane
