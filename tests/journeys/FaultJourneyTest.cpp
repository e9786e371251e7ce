#include "base/Json.h"
#include "framework/chat/ChatConnection.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceUtils.h"
#include "game/app/Globals.h"
#include "game/app/loading/LoadingScreenManager.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/military/marches/Army.h"
#include "game/social/chat/ChatController.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/social/mail/compose/MailCompose.h"
#include "platform/app/ServerTime.h"
#include "sandbox/game/GameServer.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veldrane {
namespace {

using Mode = SandboxFault::Mode;

constexpr int kPlot = 11;
/// A stalled request holds up those behind it until the client's half-minute timeout ends it, and a retry may do the
/// same, so a settling wait has two of those on top of the usual patience.
constexpr double kPatience = TestClient::kPatience + 60;
constexpr std::int64_t kBot = sandbox::GameServer::kFirstBotId;

Ref<SyncedBuilding> at(int slot) {
    return City::current()->getBuildingAtSlot(slot);
}

bool isBuilt(int slot) {
    return at(slot) && at(slot)->building_id() != 0;
}

double wood() {
    return City::current()->getResourceByUID("cur_wood");
}

Ref<Army> onlyArmy() {
    const std::vector<Ref<Army>> armies = Army::GetAll();
    return armies.empty() ? nullptr : armies.front();
}

/// What the player does while the server misbehaves, and the request that the fault strikes.
enum class Act { Build, March, Help, Letter };

struct ActName {
    Act act;
    std::string_view name;
    std::string_view request;
};

constexpr ActName kActs[] = {
    {Act::Build, "Build", "city/build"},
    {Act::March, "March", "march/attack"},
    {Act::Help, "Help", "alliance/help_request"},
    {Act::Letter, "Letter", "email/send_message"},
};

/// One way in which the server misbehaves while the player acts.
struct Fault {
    std::string_view name;
    /// Strikes the act's request.
    std::optional<SandboxFault> fault;
    /// Whether the server takes the order in spite of it.
    bool acts;
    bool refuses = false;
    /// Ended before the order, and started again after it, which loses the sessions.
    bool killed = false;
    /// The chat server ends before the order and starts again after it.
    bool chatKilled = false;
};

const Fault kFaults[] = {
    {"Error", SandboxFault{.status = 500}, false},          {"Refused", std::nullopt, false, true},
    {"Stalled", SandboxFault{.mode = Mode::Stall}, true},   {"Truncated", SandboxFault{.mode = Mode::Truncate}, true},
    {"Dropped", SandboxFault{.mode = Mode::Drop}, true},    {"Killed", std::nullopt, false, false, true},
    {"ChatKilled", std::nullopt, true, false, false, true},
};

using Case = std::tuple<ActName, Fault>;

class FaultJourney : public testing::TestWithParam<Case> {
protected:
    /// The records that the client fetches once the game has started, such as the treasure journals, are in before
    /// the fault.
    void SetUp() override {
        ASSERT_TRUE(journey.reachGame());
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, 60));
    }

    const ActName& act() const { return std::get<0>(GetParam()); }
    const Fault& fault() const { return std::get<1>(GetParam()); }

    void press(std::string_view id) {
        journey.screen.tap(id);
        client.advance(0.5);
    }
    /// Until every request has had its answer or its failure, and the client has caught up with the server.
    void settle() {
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, kPatience));
        client.advance(2);
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, kPatience));
    }
    void closeMessages() {
        for (const std::string_view id : {"ok", "close", "cancel"}) {
            while (journey.screen.isVisible(id))
                press(id);
        }
    }
    /// Nothing waits any longer on what the player did, once the answers to the last taps are in.
    void expectNothingBusy() {
        ASSERT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }, kPatience));
        expectSettled(journey.screen);
        EXPECT_FALSE(journey.screen.isOpen(LoadingScreenManager::kDocument) &&
                     journey.screen.document(LoadingScreenManager::kDocument)->IsShown())
            << "the loading screen still shows";
        EXPECT_FALSE(MailCompose::GetInstance().blockCompose) << "the letter still blocks the compose page";
        if (const auto mark = City::current()->user_helps.find(helpKey); mark != City::current()->user_helps.end())
            EXPECT_NE(mark->second, City::kAllianceHelpInProgress) << "the help still waits for its answer";
    }

    // Each act: what it needs first, the act itself, whether it took effect, and the same act once more.
    void prepare() {
        switch (act().act) {
        case Act::Build: woodBefore = wood(); return;
        case Act::March: return prepareMarch();
        case Act::Help: return prepareHelp();
        case Act::Letter: ASSERT_TRUE(openInbox(client)); return;
        }
    }
    void perform() {
        switch (act().act) {
        case Act::Build:
            tapSlot(client, kPlot);
            client.advance(0.5);
            press("building_c_urban_barracks");
            press("upgrade_btn");
            return;
        case Act::March: sent = sendRaidFromTheFormation(journey, botHome); return;
        case Act::Help: AllianceUtils::requestAndUpdateHelpRML({}, g_kBuildingHelp, helpSlot, false); return;
        case Act::Letter: (void)writeLetter(client, journey.screen, botName, subject()); return;
        }
    }
    void expectOutcome(bool acted) {
        SCOPED_TRACE(acted ? "the server took it" : "the server never had it");
        switch (act().act) {
        case Act::Build:
            EXPECT_EQ(isBuilt(kPlot), acted);
            if (acted)
                EXPECT_LT(wood(), woodBefore - 150);
            else
                EXPECT_NEAR(wood(), woodBefore, 50);
            return;
        case Act::March:
            ASSERT_GT(sent, 0);
            EXPECT_EQ(onlyArmy() != nullptr, acted);
            EXPECT_EQ(City::current()->countForUnit(1), acted ? troopsBefore - sent : troopsBefore);
            return;
        case Act::Help: {
            const auto mark = City::current()->user_helps.find(helpKey);
            EXPECT_EQ(mark != City::current()->user_helps.end() && mark->second == helpKey, acted);
            if (!acted)
                EXPECT_EQ(mark, City::current()->user_helps.end()) << "the mark of the asked help is taken back";
            return;
        }
        case Act::Letter:
            ASSERT_TRUE(openInbox(client));
            // The bot's answer comes with a push, and with it the player's own copy.
            if (acted)
                EXPECT_TRUE(client.runUntil([&] { return inboxHolds(subject()); }, kPatience));
            else
                EXPECT_FALSE(inboxHolds(subject()));
            return;
        }
    }
    /// After a start on the server's records: the act once more where it was lost, and the game goes on.
    void playOn() {
        switch (act().act) {
        case Act::Build:
            if (!isBuilt(kPlot)) {
                perform();
                ASSERT_TRUE(client.runUntil([] { return isBuilt(kPlot) && !at(kPlot)->_expected(); }));
            }
            press("timer_button_1");
            ASSERT_TRUE(client.runUntil([] { return at(kPlot)->getLevel() == 1 && !at(kPlot)->isInProgress(); }));
            return;
        case Act::March:
            if (!onlyArmy()) {
                ASSERT_TRUE(seesCityOnTheMap(journey, botHome, kBot));
                ASSERT_GT(sendRaidFromTheFormation(journey, botHome), 0);
                ASSERT_TRUE(followsAMarch(client));
            }
            // Out and home again.
            for (int leg = 0; leg < 2 && onlyArmy(); ++leg) {
                journey.sandbox.advanceClockPast(onlyArmy()->dest_time());
                ASSERT_TRUE(
                    client.runUntil([&] { return !onlyArmy() || onlyArmy()->isReturning() == (leg == 0); }, kPatience));
            }
            ASSERT_TRUE(client.runUntil([] { return !onlyArmy(); }, kPatience));
            return;
        case Act::Help: {
            const auto granted = [&] {
                const auto mark = City::current()->user_helps.find(helpKey);
                return mark != City::current()->user_helps.end() && mark->second == helpKey;
            };
            // A start learns of the asked help from the alliance's help list, and offers it no more.
            if (fault().acts)
                EXPECT_TRUE(client.runUntil(granted, kPatience))
                    << "the help that the server has is not marked; the player's helps are "
                    << json::encode(AllianceController::GetInstance().record()["user_helps"_k]) << ", its marks "
                    << testing::PrintToString(City::current()->user_helps);
            if (!granted()) {
                perform();
                ASSERT_TRUE(client.runUntil(granted, kPatience));
            }
            return;
        }
        case Act::Letter:
            ASSERT_TRUE(openInbox(client));
            if (!inboxHolds(subject())) {
                ASSERT_TRUE(writeLetter(client, journey.screen, botName, subject()));
                ASSERT_TRUE(client.settle());
                ASSERT_TRUE(client.runUntil([&] { return inboxHolds(subject()); }, kPatience));
            }
            return;
        }
    }

    void prepareMarch() {
        botHome = TileLocation::From(Fields(journey.sandbox.savedPlayer(kBot)["records"]["city"]["1"]["map"]));
        troopsBefore = City::current()->countForUnit(1);
        ASSERT_GT(troopsBefore, 0);
        ASSERT_TRUE(seesCityOnTheMap(journey, botHome, kBot));
    }
    void prepareHelp() {
        NetController::GetInstance().netRequest(
            {.controller = "alliance", .action = "create_alliance", .params = {{"name", "Lanterns"}, {"tag", "LAN"}}});
        ASSERT_TRUE(client.runUntil([] { return AllianceController::GetInstance().hasAlliance(); }, kPatience));
        helpSlot = startUpgrade(client);
        ASSERT_NE(helpSlot, 0);
        helpKey = AllianceUtils::formatHelpKey(g_kBuildingHelp, helpSlot);
        // The first levels take a minute, which a stalled answer outlasts; this one takes an hour.
        const double ends = std::floor(serverTime()) + 3600;
        journey.sandbox.setRecords(User::current()->id(),
                                   {{"building", {{"1." + std::to_string(helpSlot), {{"ends", ends}}}}}});
        ASSERT_TRUE(client.runUntil([&] { return at(helpSlot)->ends() == ends; }, kPatience));
        settle();
    }
    std::string subject() const { return "Terms, " + std::string(fault().name); }
    /// Whether the open inbox holds the player's letter, or the answer to it in its thread.
    static bool inboxHolds(const std::string& subject) {
        MailData& mail = MailData::GetInstance();
        for (int row = 1; row <= mail.getMessageCount(); ++row)
            if (const std::optional<MailMessage> message = mail.getMessageByIndex(row);
                message && message->subject.find(subject) != std::string::npos)
                return true;
        return false;
    }

    Journey journey;
    TestClient& client = journey.client;
    double woodBefore = 0;
    TileLocation botHome;
    double troopsBefore = 0;
    double sent = 0;
    int helpSlot = 0;
    std::string helpKey = "none";
    std::string botName = [this] {
        const Value empires = journey.sandbox.savedPlayer(kBot)["records"]["empire"];
        for (const auto& [key, empire] : empires.fields())
            return empire["name"_k].text();
        return std::string();
    }();
};

TEST_P(FaultJourney, TheChangeIsRevertedOrConfirmedNothingIsLeftBusyAndTheClientEndsInStep) {
    const Fault& fault = this->fault();
    prepare();
    if (HasFatalFailure())
        return;
    if (fault.fault) {
        SandboxFault strike = *fault.fault;
        strike.match = act().request;
        journey.sandbox.fail(strike);
    }
    if (fault.refuses)
        journey.sandbox.refuse();
    if (fault.killed)
        journey.sandbox.stop();
    if (fault.chatKilled) {
        journey.sandbox.stopChat(true);
        ASSERT_TRUE(client.runUntil([] { return !ChatController::GetInstance().isChatConnected(); }, kPatience));
    }

    perform();
    settle();
    closeMessages();
    if (fault.killed || fault.refuses) {
        // The sandbox takes nothing in, and nothing it had reaches the client until it is back.
        expectOutcome(false);
    } else if (act().act != Act::Letter) {
        expectOutcome(fault.acts);
    }
    expectNothingBusy();

    if (fault.killed)
        journey.sandbox.restart();
    if (fault.chatKilled)
        journey.sandbox.stopChat(false);
    journey.sandbox.reset();
    settle();
    closeMessages();
    // What a lost answer changed reaches the client with the next one or with a push, without a restart.
    expectOutcome(fault.acts);
    EXPECT_TRUE(expectInStep(client, journey.sandbox)) << "before a restart";
    if (fault.chatKilled)
        EXPECT_TRUE(client.runUntil([] { return ChatController::GetInstance().isChatConnected(); }, kPatience))
            << "the chat connects again";
    // A start on the server's records shows what the client kept from the answers it did get.
    client.restart();
    ASSERT_TRUE(journey.reachGame());
    EXPECT_TRUE(expectInStep(client, journey.sandbox));

    // The game goes on as before.
    playOn();
    settle();
    expectNothingBusy();
    EXPECT_TRUE(expectInStep(client, journey.sandbox));
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    return std::string(std::get<1>(info.param).name);
}

// One suite for each act, which the test runner can run side by side.
INSTANTIATE_TEST_SUITE_P(Build, FaultJourney, testing::Combine(testing::Values(kActs[0]), testing::ValuesIn(kFaults)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(March, FaultJourney, testing::Combine(testing::Values(kActs[1]), testing::ValuesIn(kFaults)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Help, FaultJourney, testing::Combine(testing::Values(kActs[2]), testing::ValuesIn(kFaults)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Letter, FaultJourney, testing::Combine(testing::Values(kActs[3]), testing::ValuesIn(kFaults)),
                         caseName);

} // namespace
} // namespace veldrane
