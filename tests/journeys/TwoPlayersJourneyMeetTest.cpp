#include "support/TwoPlayersJourney.h"

// Two players meet, join, chat, write and help, and one raids the other.

namespace veldrane {
namespace {

/// Two new players on one sandbox find each other's cities on the map, may not strike each other while they are new
/// or allied, share an alliance, speak in its room, write to each other, help with each other's building, one raids
/// the other, one joins the other's rally, and one's troops stand in the other's city: each sees what the other did,
/// and nothing that the server would not offer gets through.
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

    // Each is minutes old, under a new player's shield: the server refuses the first's direct attack and scout.
    expectNoStrikeOn(first, second, "world_target_under_truce");
    setNewPlayerShield(sandbox, second.id, false);

    // The first raids the second's city; the second sees the march come and loses troops to it.
    ASSERT_TRUE(backToTheCity(second));
    const double defendersBefore = City::current()->countForUnit(1);
    ASSERT_GT(defendersBefore, 0);
    ASSERT_TRUE(seesCityOnTheMap(second.journey, first.home, first.id));
    ASSERT_TRUE(seesCityOnTheMap(first.journey, second.home, second.id));
    ASSERT_TRUE(mapShowsShield(first.journey, second.home, false));
    // The ways there and home take seconds of the kingdom's time, some eight the way home, less than a loaded machine
    // may take to show the defender the march and to read both reports: the kingdom's time stands from the sending
    // until the raiders are home, so that the raid lands and they come home when the journey says.
    const double sentAt = sandbox.holdClock();
    ASSERT_GT(sendRaidFromTheFormation(first.journey, second.home), 0);
    ASSERT_TRUE(followsAMarch(first.client()));
    second.activate();
    ASSERT_TRUE(second.client().runUntil(
        [&] { return WorldScene::GetInstance() && !WorldScene::GetInstance()->getArmiesFromUser(first.id).empty(); },
        kPatience))
        << "the defender sees the march on its map";
    first.activate();
    const auto march = [] { return Army::GetAll().empty() ? nullptr : Army::GetAll().front(); };
    ASSERT_TRUE(first.client().runUntil([&] { return march() != nullptr; }, kPatience)) << "the raiders' march";
    const double landed = sandbox.advanceClock(std::max(0.0, march()->dest_time() - sentAt) + 1);
    ASSERT_TRUE(first.client().runUntil([&] { return march() && march()->isReturning(); }, kPatience));
    second.activate();
    ASSERT_TRUE(
        second.client().runUntil([&] { return City::current()->countForUnit(1) < defendersBefore; }, kPatience));
    const double lost = defendersBefore - City::current()->countForUnit(1);
    // The second is new again from here on, and the bots act on the players again.
    setNewPlayerShield(sandbox, second.id, true);

    // Both get the battle's report, which tells the same losses, and those the defender saw.
    const auto defendersReport = newestBattleReport(second);
    ASSERT_TRUE(defendersReport);
    const auto attackersReport = newestBattleReport(first);
    ASSERT_TRUE(attackersReport);
    EXPECT_EQ(*attackersReport, *defendersReport);
    EXPECT_EQ(lostIn(defendersReport->second), lost) << defendersReport->second;
    EXPECT_GE(lostIn(attackersReport->first), 0) << attackersReport->first;

    // The raiders come home, and both clients end in step with the server.
    first.activate();
    ASSERT_TRUE(march()) << "the raiders' march home";
    // The client's clock ran on meanwhile; the kingdom's stood where the raid landed.
    sandbox.advanceClock(std::max(0.0, march()->dest_time() - landed) + 1);
    ASSERT_TRUE(first.client().runUntil([&] { return !march(); }, kPatience));
    sandbox.holdClock(false);
    for (const Player* player : {&first, &second}) {
        player->activate();
        EXPECT_TRUE(expectInStep(player->client(), sandbox)) << player->name;
    }

    // The first founds an alliance, the second joins it by its tag, and each sees the other among its members.
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(foundAlliance(first.client(), first.screen(), "Wayfarers", "WAY"));
    ASSERT_TRUE(backToTheCity(second));
    ASSERT_TRUE(joinAllianceByTag(second.client(), second.screen(), "way"));
    EXPECT_EQ(AllianceController::GetInstance().getTag(), "WAY");
    // Alliance-mates spare each other: the client offers only Reinforce and Info, and the server refuses the rest.
    expectNoStrikeOn(first, second, "marchcontroller_invalid_target");
    for (const auto& [looker, member] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
        ASSERT_TRUE(backToTheCity(*looker));
        UINavMenu::GetInstance().loadAllianceUI();
        ASSERT_TRUE(showsSoon(looker->client(), looker->screen(), "tab_members"));
        looker->screen().tap("tab_members");
        EXPECT_TRUE(showsSoon(looker->client(), looker->screen(), "member_" + std::to_string(member->id)))
            << looker->name << " sees " << member->name;
    }

    // The second raises an embassy, where the first's troops stand until they are called home.
    ASSERT_NO_FATAL_FAILURE(reinforceTheAlly(first, second, sandbox));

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

    // A letter is the kingdom's making: the second cannot pass off a report, a tag or a title as its own, nor put a
    // letter in the herald's thread of the first; what reaches the first names the second with the alliance's tag.
    const auto letterFromTheSecond = [&](const std::string& subject, const Value& attachments, const Value& welcome) {
        Value letter = {{"to", Value::list({first.name})}, {"subject", subject},      {"body", "From your ally."},
                        {"attachments", attachments},      {"alliance_tag", "ADMIN"}, {"language", "en"}};
        if (welcome.isPresent()) {
            letter.set("parent_id", welcome);
            letter.set("reply_to_id", welcome);
        }
        return refusalOf(second, "email", "send_message", {{"json_message", json::encode(letter)}});
    };
    const Value forgedReport{
        {"type", "qel/report"},
        {"report_type", 38},
        {"payload", json::encode(Value{{"combat_info", {{"status", "battlereport_glorious_victory"}}}})}};
    for (const Value& forged :
         {forgedReport, Value{{"type", "qel/alliance"}, {"payload", json::encode(Value{{"alliance_tag", "ADMIN"}})}},
          Value{{"type", "qel/title"}, {"payload", {{"title", "title_king"}}}}})
        EXPECT_EQ(letterFromTheSecond("Your report", Value::list({forged}), {}), "Malformed attachments param")
            << forged["type"].text();
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(openInbox(first.client()));
    Value welcome;
    for (int row = 1; row <= MailData::GetInstance().getMessageCount(); ++row)
        if (const std::optional<MailMessage> message = MailData::GetInstance().getMessageByIndex(row);
            message && message->from == "Herald")
            welcome = static_cast<double>(message->message_id);
    ASSERT_TRUE(welcome.isPresent()) << "the first holds the herald's welcome";
    ASSERT_EQ(letterFromTheSecond("Beside the herald", Value::list(), welcome), "");
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(openInbox(first.client()));
    ASSERT_TRUE(
        first.client().runUntil([] { return newestMail() && newestMail()->subject == "Beside the herald"; }, kPatience))
        << "the letter stands as a thread of its own";
    EXPECT_EQ(MailData::GetInstance().getThreadByIndex(1)->count(), 1);
    EXPECT_EQ(MailData::getFrom(*newestMail(), std::nullopt), "(WAY) " + second.name);
    EXPECT_FALSE(MailData::GetInstance().isMessageSystem(*newestMail()));
    for (int row = 1; row <= MailData::GetInstance().getMessageCount(); ++row)
        EXPECT_NE(MailData::GetInstance().getMessageByIndex(row)->subject, "Your report");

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

    // The first leads a rally on a bot's city and the second joins it from the rally's page; it sets out once its
    // time is up with both their troops, and both read the report of its battle.
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(seesCityOnTheMap(first.journey, first.home, first.id));
    const std::optional<WorldMapTileData> target = botCityNear(first, second);
    ASSERT_TRUE(target);
    RallyStartMarchDelegate::Open(WorldScene::GetInstance()->getController().get(), *target);
    // The kingdom turns the first declaration away, its count of the leader's marches being full: the formation goes
    // back to editing and the marches are asked for again, and the next declaration goes out.
    {
        Screen& screen = first.screen();
        ASSERT_TRUE(first.client().runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience));
        const Ref<FormationDocument> formation =
            DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
        ASSERT_TRUE(formation);
        formation->allocate(1, std::floor(City::current()->countForUnit(1) / 2));
        sandbox.fail({.match = "alliancewar/declare_war",
                      .status = 200,
                      .body = R"([{"type": "error", "content": {"error": "marchcontroller_over_march_limit"}}])",
                      .count = 1});
        const auto resyncs = [&] { return std::ranges::count(sandbox.requests(), "march/sync_march"); };
        const auto resyncsBefore = resyncs();
        screen.tap("send_btn");
        const auto refused = [] {
            const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
            return popup && popup->GetData()["description"_k].text() == "marchcontroller_over_march_limit";
        };
        ASSERT_TRUE(first.client().runUntil(
            [&] {
                if (screen.isVisible("send_anyway_btn"))
                    screen.tap("send_anyway_btn");
                return refused() && !formation->isSending();
            },
            kPatience))
            << "over " << strings::join(screen.documents(), ", ");
        EXPECT_TRUE(first.client().runUntil([&] { return resyncs() > resyncsBefore; }, kPatience))
            << "the marches are asked for again";
        EXPECT_FALSE(hasArmy(WorldMapArmyGlobals::type::WAR));
        screen.shoot("two_players_rally_refused");
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        ASSERT_TRUE(first.client().runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    }
    ASSERT_TRUE(sendFromTheFormation(first, WorldMapArmyGlobals::type::WAR));
    // The kingdom's time stands while the member is on its way, so that its march arrives only when the journey says.
    sandbox.holdClock();
    // The member hears of the rally from a toast, whose tap opens the alliance's rallies.
    second.activate();
    {
        Screen& screen = second.screen();
        // The tap waits for no request, so that the toast still shows when it lands.
        ASSERT_TRUE(second.client().runUntil(
            [&] {
                return screen.find("toast_title") &&
                       screen.text("toast_title") == localize("alliancewarcontroller_toast_rally_began_title") &&
                       NetController::GetInstance().getActivity() != NetActivity::Blocking;
            },
            kPatience))
            << "no toast of the rally that began";
        screen.tap("toast_title");
        ASSERT_TRUE(second.client().runUntil(
            [&] { return screen.isOpen(RallyVariant::kWarListPage) && !screen.isVisible("wars_empty"); }, kPatience))
            << "over " << strings::join(screen.documents(), ", ");
        // The member has not joined yet: the list says that the rally waits for it.
        EXPECT_TRUE(screen.isVisible("joinable_note"));
        EXPECT_NE(screen.text("war_list").find("open for you to join"), std::string::npos) << screen.text("war_list");
        screen.shoot("two_players_rally_list_from_toast");
    }
    // The kingdom turns the member's first join away, its marches being all out: the formation goes back to editing
    // with nobody sent, and the member leaves it for the rally's page before joining again.
    {
        Screen& screen = second.screen();
        ASSERT_TRUE(openTheRally(second));
        ASSERT_TRUE(second.client().runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience));
        // The rally's page lists the troops that the leader has given to it.
        const std::string given = screen.text("rally_troops");
        EXPECT_NE(given.find(localize("calliancewarrallytable_title")), std::string::npos) << given;
        EXPECT_NE(given.find(localize(Unit::Get(1)->text("name"_k))), std::string::npos) << given;
        screen.shoot("two_players_rally_troops");
        screen.tap("join_rally");
        ASSERT_TRUE(second.client().runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience));
        const Ref<FormationDocument> formation =
            DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
        ASSERT_TRUE(formation);
        formation->allocate(1, std::floor(City::current()->countForUnit(1) / 2));
        sandbox.fail({.match = "alliancewar/join_war",
                      .status = 200,
                      .body = R"([{"type": "error", "content": {"error": "marchcontroller_over_march_limit"}}])",
                      .count = 1});
        screen.tap("send_btn");
        const auto refused = [] {
            const Ref<rml::Document> popup = Popup::GetPopup("error_popup.rml");
            return popup && popup->GetData()["description"_k].text() == "marchcontroller_over_march_limit";
        };
        ASSERT_TRUE(second.client().runUntil(
            [&] {
                if (screen.isVisible("send_anyway_btn"))
                    screen.tap("send_anyway_btn");
                return refused() && !formation->isSending();
            },
            kPatience))
            << "over " << strings::join(screen.documents(), ", ");
        EXPECT_FALSE(hasArmy(WorldMapArmyGlobals::type::RALLY));
        EXPECT_TRUE(screen.isOpen(FormationScene::kDocument));
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        ASSERT_TRUE(second.client().runUntil([&] { return !screen.isOpen("error_popup.rml"); }, kPatience));
    }
    ASSERT_TRUE(joinTheRally(second));
    first.activate();
    ASSERT_TRUE(
        first.client().runUntil([&] { return ledRally() && ledRally()->hasSlotOfEmpireName(second.name); }, kPatience))
        << "the leader sees the member in its rally";
    second.activate();
    const auto own = [](std::string_view type) {
        for (const Ref<Army>& army : Army::GetAll())
            if (army->type() == type)
                return army;
        return Ref<Army>();
    };
    ASSERT_TRUE(second.client().runUntil([&] { return own(WorldMapArmyGlobals::type::RALLY) != nullptr; }, kPatience))
        << "the member's march to the rally point";

    // The leader opens the rally's page from its entry in the city's timer bar and watches it while the member speeds
    // its march up from its own timer bar: the leader's place of the member takes the march's new time.
    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(
        first.client().runUntil([&] { return !timerButton(first.screen(), "war_icon.png").empty(); }, kPatience))
        << "the rally's entry in the leader's timer bar";
    first.screen().tap(timerButton(first.screen(), "war_icon.png"));
    ASSERT_TRUE(first.client().runUntil([&] { return first.screen().isOpen("alliance_war.rml"); }, kPatience));
    ASSERT_TRUE(first.client().runUntil(
        [&] { return first.screen().text("slot_list").find(second.name) != std::string::npos; }, kPatience));
    ASSERT_TRUE(backToTheCity(second));
    const double arrives = own(WorldMapArmyGlobals::type::RALLY)->dest_time();
    ASSERT_TRUE(
        second.client().runUntil([&] { return !timerButton(second.screen(), "march_icon.png").empty(); }, kPatience))
        << "the march's entry in the member's timer bar";
    second.screen().tap(timerButton(second.screen(), "march_icon.png"));
    ASSERT_TRUE(showsSoon(second.client(), second.screen(), "use_btn_pi_march_speedup_half"));
    const auto speedUps = [] { return FavorItem::GetByUID("pi_march_speedup_half")->getCount(); };
    const double held = speedUps();
    second.screen().tap("use_btn_pi_march_speedup_half");
    // Neighbours' cities lie a few seconds apart, and a march a second from its end arrives no sooner.
    ASSERT_TRUE(second.client().runUntil(
        [&] { return speedUps() == held - 1 && own(WorldMapArmyGlobals::type::RALLY)->dest_time() <= arrives; },
        kPatience))
        << "the speed-up is used on the member's way; state " << own(WorldMapArmyGlobals::type::RALLY)->text("state"_k)
        << ", open " << strings::join(second.screen().documents(), ", ");
    const double sooner = own(WorldMapArmyGlobals::type::RALLY)->dest_time();
    first.activate();
    ASSERT_TRUE(first.client().runUntil(
        [&] { return placeIn(second.name) && placeIn(second.name)->getField("timer_end"_k).number() == sooner; },
        kPatience))
        << "the leader's place of the member takes the march's new time";
    first.client().frames(2);
    EXPECT_NE(first.screen().text("slot_list").find(second.name), std::string::npos)
        << first.screen().text("slot_list");
    first.screen().shoot("two_players_rally_sped_up");

    // The member leaves the alliance on its way: the leader's page no longer lists it, and its march turns back.
    ASSERT_TRUE(backToTheCity(second));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(second.client(), second.screen(), "leave_button"));
    second.screen().tap("leave_button");
    ASSERT_TRUE(showsSoon(second.client(), second.screen(), "leave"));
    second.screen().tap("leave");
    ASSERT_TRUE(second.client().runUntil(
        [&] {
            // A march that set out the moment before is home again at once.
            const Ref<Army> march = own(WorldMapArmyGlobals::type::RALLY);
            return !AllianceController::GetInstance().hasAlliance() && (!march || march->isReturning());
        },
        kPatience))
        << "the march turns back with its member out of the alliance";
    first.activate();
    ASSERT_TRUE(first.client().runUntil(
        [&] {
            return ledRally() && !ledRally()->hasSlotOfEmpireName(second.name) &&
                   first.screen().text("slot_list").find(second.name) == std::string::npos;
        },
        kPatience))
        << "the leader's page has cleared the member's place";
    first.screen().shoot("two_players_rally_member_left");

    // Home again and back in the alliance, the member joins the rally anew, in a reserved place.
    second.activate();
    if (const Ref<Army> march = own(WorldMapArmyGlobals::type::RALLY))
        sandbox.advanceClockPast(march->dest_time());
    ASSERT_TRUE(second.client().runUntil([&] { return !own(WorldMapArmyGlobals::type::RALLY); }, kPatience));
    ASSERT_TRUE(backToTheCity(second));
    ASSERT_TRUE(joinAllianceByTag(second.client(), second.screen(), "way"));
    ASSERT_TRUE(joinTheRallyInAReservedPlace(second, sandbox));
    sandbox.holdClock(false);
    first.activate();
    ASSERT_TRUE(
        first.client().runUntil([&] { return ledRally() && ledRally()->hasSlotOfEmpireName(second.name); }, kPatience))
        << "the leader sees the member in its rally again";
    second.activate();
    ASSERT_TRUE(second.client().runUntil([&] { return own(WorldMapArmyGlobals::type::RALLY) != nullptr; }, kPatience))
        << "the member's march to the rally point";
    sandbox.advanceClockPast(own(WorldMapArmyGlobals::type::RALLY)->dest_time());
    ASSERT_TRUE(second.client().runUntil(
        [&] { return own(WorldMapArmyGlobals::type::RALLY) && own(WorldMapArmyGlobals::type::RALLY)->isBusy(); },
        kPatience))
        << "the member's march waits at the rally point";
    first.activate();
    sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(first.client().runUntil(
        [] { return ledRally() && ledRally()->state() == AllianceWar::kAllianceWarStateMarch; }, kPatience));
    sandbox.advanceClock(ledRally()->getRemainingTime() + 1);
    ASSERT_TRUE(first.client().runUntil(
        [&] { return own(WorldMapArmyGlobals::type::WAR) && own(WorldMapArmyGlobals::type::WAR)->isReturning(); },
        kPatience));
    second.activate();
    ASSERT_TRUE(second.client().runUntil(
        [&] { return own(WorldMapArmyGlobals::type::RALLY) && own(WorldMapArmyGlobals::type::RALLY)->isReturning(); },
        kPatience));
    EXPECT_TRUE(Army::IsBattleOutcome(own(WorldMapArmyGlobals::type::RALLY)->text("outcome"_k)));
    const std::string defender = target->text("empire_name"_k);
    const auto membersReport = newestBattleReport(second, defender);
    ASSERT_TRUE(membersReport) << "the member has the rally's report";
    second.screen().shoot("two_players_rally_report");
    const auto leadersReport = newestBattleReport(first, defender);
    ASSERT_TRUE(leadersReport);
    EXPECT_EQ(*membersReport, *leadersReport) << "the member reads the leader's side of the battle";
    // Both come home, and both clients end in step with the server.
    for (const Player* player : {&first, &second}) {
        player->activate();
        for (const Ref<Army>& army : Army::GetAll())
            sandbox.advanceClockPast(army->dest_time());
        ASSERT_TRUE(player->client().runUntil([] { return Army::GetAll().empty(); }, kPatience)) << player->name;
        ASSERT_TRUE(backToTheCity(*player));
        EXPECT_TRUE(expectInStep(player->client(), sandbox)) << player->name;
    }

    // The second raises a peace shield while the first's troops stand in its city: they go home.
    ASSERT_NO_FATAL_FAILURE(shieldSendsTheReinforcementHome(first, second, sandbox));
}

} // namespace
} // namespace veldrane
