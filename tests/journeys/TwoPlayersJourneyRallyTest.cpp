#include "support/TwoPlayersJourney.h"

// Two players and the rallies: reinforcing an ally against a rival's rally, and a rally that is full.

namespace veldrane {
namespace {

/// A rival's rally is after an ally's city: a member finds it among the alliance's defences, and from the war's page
/// sends troops to the ally's city, where they stand before the rally strikes. The defence lists them in their places;
/// the first called home leaves its place, and the others close up.
TEST(TwoPlayersJourney, AMemberReinforcesAnAllyThatARivalsRallyIsAfterFromTheWarsPage) {
    Journey firstJourney;
    ASSERT_TRUE(firstJourney.reachGame());
    Journey secondJourney(firstJourney.sandbox);
    ASSERT_TRUE(secondJourney.reachGame());
    Journey rivalJourney(firstJourney.sandbox);
    ASSERT_TRUE(rivalJourney.reachGame());
    SandboxProcess& sandbox = firstJourney.sandbox;
    const Player first = meet(firstJourney);
    const Player second = meet(secondJourney);
    const Player rival = meet(rivalJourney);

    ASSERT_TRUE(backToTheCity(first));
    ASSERT_TRUE(foundAlliance(first.client(), first.screen(), "Wayfarers", "WAY"));
    ASSERT_TRUE(backToTheCity(second));
    ASSERT_TRUE(joinAllianceByTag(second.client(), second.screen(), "way"));
    ASSERT_TRUE(backToTheCity(rival));
    ASSERT_TRUE(foundAlliance(rival.client(), rival.screen(), "Ash Riders", "ASH"));

    // The rival's rally gathers on the ally's city; the kingdom's time stands until the troops are there.
    setNewPlayerShield(sandbox, second.id, false);
    double kingdomTime = sandbox.holdClock();
    EXPECT_EQ(refusalOf(rival, "alliancewar", "declare_war", marchOn(second)), "");

    first.activate();
    const auto defence = [] {
        const AllianceWarController::WarList wars = AllianceWarController::GetInstance().getDefenseList();
        return wars.empty() ? nullptr : wars.front();
    };
    ASSERT_TRUE(first.client().runUntil([&] { return defence() != nullptr; }, kPatience)) << "the member hears of it";
    Screen& screen = first.screen();
    // The defence's page, from the alliance's wars.
    const auto openTheDefence = [&] {
        ASSERT_TRUE(backToTheCity(first));
        UINavMenu::GetInstance().loadAllianceUI();
        ASSERT_TRUE(showsSoon(first.client(), screen, "tab_wars"));
        screen.tap("tab_wars");
        const std::string row =
            "war_" + std::to_string(defence()->getAllianceId()) + "_" + std::to_string(defence()->war_id());
        ASSERT_TRUE(first.client().runUntil([&] { return screen.isUncovered(row); }, kPatience));
        screen.tap(row);
        ASSERT_TRUE(first.client().runUntil([&] { return screen.isOpen("alliance_war.rml"); }, kPatience));
    };
    ASSERT_NO_FATAL_FAILURE(openTheDefence());
    ASSERT_TRUE(showsSoon(first.client(), screen, "reinforce_defender"));
    EXPECT_FALSE(screen.isVisible("join_rally")) << "a defence is not joined";
    // A defence's places are the troops that stand by the ally: none yet, and the rival's rally holds none of them.
    EXPECT_TRUE(screen.isVisible("slots_empty"));
    EXPECT_EQ(screen.text("slot_list").find(rival.name), std::string::npos) << screen.text("slot_list");
    screen.shoot("two_players_defence_to_reinforce");
    // When the kingdom cannot be asked what the ally's city takes, the error shows, no formation opens, and the page
    // offers the button again.
    sandbox.fail({.match = "city/get_reinforcement_availability", .count = 1});
    screen.tap("reinforce_defender");
    ASSERT_TRUE(first.client().runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    for (int shown = 0; shown < 3 && screen.isOpen("error_popup.rml"); ++shown) {
        const Ref<rml::Element> buttons = screen.document("error_popup.rml")->GetElementById("buttons");
        ASSERT_TRUE(buttons && buttons->GetNumChildren() > 0);
        screen.tap(buttons->GetChild(0));
        first.client().frames(2);
    }
    ASSERT_TRUE(first.client().runUntil(
        [&] { return !screen.isOpen("error_popup.rml") && !screen.hasClass("reinforce_defender", "disabled"); },
        kPatience));
    EXPECT_FALSE(screen.isOpen(FormationScene::kDocument));
    // Without an embassy the ally's city takes no troops, and the page says so.
    screen.tap("reinforce_defender");
    ASSERT_TRUE(first.client().runUntil([&] { return screen.isOpen("need_embassy_popup.rml"); }, kPatience));
    ASSERT_TRUE(showsSoon(first.client(), screen, "ok"));
    screen.tap("ok");
    ASSERT_TRUE(first.client().runUntil([&] { return !screen.isOpen("need_embassy_popup.rml"); }, kPatience));
    ASSERT_NE(buildAnEmbassy(second), 0) << "the ally's city takes troops";
    first.activate();
    ASSERT_TRUE(showsSoon(first.client(), screen, "reinforce_defender"));
    screen.tap("reinforce_defender");
    ASSERT_TRUE(sendFromTheFormation(first, WorldMapArmyGlobals::type::REINFORCE, 1));
    ASSERT_TRUE(ownReinforcement());
    const std::string tapped = Army::getKey(*ownReinforcement());
    // The member's one soldier takes the defence's first place on its way, counted as one, not as "1 troops".
    const auto places = [&] {
        std::vector<Ref<AllianceWarSlot>> taken;
        if (defence())
            for (const Ref<AllianceWarSlot>& slot : defence()->getSlots())
                if (slot->status() != AllianceWarSlot::kAllianceWarSlotStatusEmpty)
                    taken.push_back(slot);
        return taken;
    };
    ASSERT_TRUE(first.client().runUntil([&] { return places().size() == 1; }, kPatience)) << "the member's place";
    EXPECT_EQ(places()[0]->empire(), first.name);
    ASSERT_NO_FATAL_FAILURE(openTheDefence());
    ASSERT_TRUE(first.client().runUntil([&] { return screen.text("slot_list").find("1 troop") != std::string::npos; },
                                        kPatience))
        << screen.text("slot_list");
    EXPECT_EQ(screen.text("slot_list").find("1 troops"), std::string::npos) << screen.text("slot_list");
    EXPECT_FALSE(screen.isVisible("slots_empty"));
    // Five more set out, and take the second place.
    Value more = marchOn(second);
    more.set("troops", json::encode(Value{{"1", 5}}));
    ASSERT_EQ(refusalOf(first, "alliance_war", "send_reinforcements", more), "");
    ASSERT_TRUE(first.client().runUntil([&] { return places().size() == 2; }, kPatience)) << "two places";
    kingdomTime = sandbox.advanceClock(std::max(0.0, ownReinforcement()->dest_time() - kingdomTime) + 30);
    ASSERT_TRUE(first.client().runUntil(
        [&] {
            const std::vector<Ref<AllianceWarSlot>> taken = places();
            return taken.size() == 2 && std::ranges::all_of(taken, [](const Ref<AllianceWarSlot>& slot) {
                       return slot->status() == AllianceWarSlot::kAllianceWarSlotStatusReady;
                   });
        },
        kPatience))
        << "both stand in the ally's city";
    const std::string standsOn = places()[1]->slot_id().text();
    ASSERT_TRUE(first.client().runUntil([&] { return screen.text("slot_list").find("5 troops") != std::string::npos; },
                                        kPatience))
        << screen.text("slot_list");
    screen.shoot("two_players_defence_reinforced");

    // The one soldier is called home: its place is cleared and the five close up into the first place.
    ASSERT_EQ(refusalOf(first, "inventory", "use_march_recall", {{"army_id", tapped}, {"item_id", 902}}), "");
    ASSERT_TRUE(first.client().runUntil([&] { return places().size() == 1; }, kPatience)) << "one place is left";
    const std::vector<Ref<AllianceWarSlot>>& positions = defence()->getSlots();
    EXPECT_EQ(positions[0]->slot_id().text(), standsOn) << "the gap closes";
    EXPECT_EQ(positions[1]->status(), AllianceWarSlot::kAllianceWarSlotStatusEmpty);
    ASSERT_TRUE(first.client().runUntil([&] { return screen.text("slot_list").find("1 troop") == std::string::npos; },
                                        kPatience))
        << screen.text("slot_list");
    EXPECT_NE(screen.text("slot_list").find("5 troops"), std::string::npos) << screen.text("slot_list");
    sandbox.holdClock(false);
}

/// The kingdom's bots that belong to the alliance, as its records of the members name them.
std::vector<std::int64_t> botsOf(SandboxProcess& sandbox, int allianceId) {
    std::vector<std::int64_t> bots;
    platform::SqlDatabase database(sandbox.databasePath());
    if (!database.open())
        return bots;
    const std::string prefix = std::to_string(allianceId) + ".";
    const auto rows = database.query("SELECT key FROM shared_records WHERE class = 'alliance_member' ORDER BY key")
                          .value_or(std::vector<platform::SqlDatabase::Row>{});
    for (const auto& row : rows) {
        const std::string key = row.at(0).text();
        if (!key.starts_with(prefix))
            continue;
        const std::int64_t userId = Value(key.substr(prefix.size())).integer64();
        if (sandbox.savedPlayer(userId)["is_bot"].truthy())
            bots.push_back(userId);
    }
    return bots;
}

/// A war as the kingdom keeps it.
Value keptWar(SandboxProcess& sandbox, const std::string& warKey) {
    platform::SqlDatabase database(sandbox.databasePath());
    if (!database.open())
        return {};
    const auto rows = database.query("SELECT fields FROM shared_records WHERE class = 'war' AND key = ?", {warKey})
                          .value_or(std::vector<platform::SqlDatabase::Row>{});
    return rows.empty() ? Value() : json::decode(rows.front().at(0).text()).value_or(Value());
}

/// How many of an item the kingdom holds in the player's bag.
double keptCount(SandboxProcess& sandbox, std::int64_t userId, const FavorItem& item) {
    return sandbox.savedPlayer(userId)["records"]["EmpireInventory"][Key(std::to_string(item.id()))]["item_count"]
        .number();
}

/// Opens the page of the rally from its row among the alliance's wars and taps "Join".
bool tapJoinOn(const Player& player, const Ref<AllianceWar>& war) {
    if (!war || !backToTheCity(player))
        return false;
    Screen& screen = player.screen();
    UINavMenu::GetInstance().loadAllianceUI();
    if (!showsSoon(player.client(), screen, "tab_wars"))
        return false;
    screen.tap("tab_wars");
    const std::string row = "war_" + std::to_string(war->getAllianceId()) + "_" + std::to_string(war->war_id());
    if (!player.client().runUntil([&] { return screen.isUncovered(row); }, kPatience)) {
        ADD_FAILURE() << "no row " << row << " over " << strings::join(screen.documents(), ", ");
        return false;
    }
    screen.tap(row);
    if (!player.client().runUntil([&] { return screen.isOpen("alliance_war.rml") && screen.isUncovered("join_rally"); },
                                  kPatience)) {
        ADD_FAILURE() << "no join on the rally's page over " << strings::join(screen.documents(), ", ");
        return false;
    }
    screen.tap("join_rally");
    return true;
}

/// Joins the rally from its page, sending half the troops of the first kind, and waits until the kingdom's answer has
/// opened that document.
bool joinAndMeet(const Player& player, const Ref<AllianceWar>& war, std::string_view document) {
    if (!tapJoinOn(player, war))
        return false;
    Screen& screen = player.screen();
    if (!player.client().runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience)) {
        ADD_FAILURE() << "no formation over " << strings::join(screen.documents(), ", ") << ": "
                      << screen.text("description");
        return false;
    }
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    if (!formation)
        return false;
    formation->allocate(1, std::floor(City::current()->countForUnit(1) / 2));
    if (!player.client().runUntil([&] { return screen.isUncovered("send_btn"); }, kPatience))
        return false;
    screen.tap("send_btn");
    const bool met = player.client().runUntil(
        [&] {
            if (screen.isVisible("send_anyway_btn"))
                screen.tap("send_anyway_btn");
            return screen.isOpen(document);
        },
        kPatience);
    if (!met)
        ADD_FAILURE() << "no " << document << " over " << strings::join(screen.documents(), ", ");
    return met;
}

/// Two members of the bots' alliance come to a bot's rally once the bots have taken its five open places, and the
/// kingdom turns each away. The leader's home is another kingdom, which keeps no one from a rally on a city. The first
/// pays the sixth place's two rally commissions, buying the one it lacks. The seventh place asks for mega commissions,
/// which the store does not sell: the second is told how many it holds and sent to the gold store, and no march sets
/// out. Then the first rallies on the wonder, which the second, at home in another kingdom, may not join.
TEST(TwoPlayersJourney, MembersTurnedAwayFromAFullRallyPayForTheNextPlaceOrAreSentToTheStore) {
    Journey firstJourney;
    ASSERT_TRUE(firstJourney.reachGame());
    SandboxProcess& sandbox = firstJourney.sandbox;
    sandbox.kingdom({{"paused", true}});
    Journey secondJourney(sandbox);
    ASSERT_TRUE(secondJourney.reachGame());
    const Player first = meet(firstJourney);
    const Player second = meet(secondJourney);
    for (const Player* member : {&first, &second}) {
        ASSERT_TRUE(backToTheCity(*member));
        ASSERT_TRUE(joinAllianceByTag(member->client(), member->screen(), "irw"));
    }
    first.activate();
    const std::vector<std::int64_t> bots = botsOf(sandbox, AllianceController::GetInstance().getAllianceId());
    ASSERT_GE(bots.size(), 5u) << "the bots' alliance has a leader and four to fill its open places";
    sandbox.holdClock();

    // A bot rallies on a rival; the others join until the kingdom holds five in the rally.
    std::int64_t leader = 0;
    for (const std::int64_t bot : bots) {
        const Value acts = sandbox.kingdom({{"act", bot}, {"move", "rally"}})["acts"];
        if (acts.size() > 0 && acts.at(acts.size() - 1)["user_id"].integer64() == bot &&
            !acts.at(acts.size() - 1)["refused"].truthy()) {
            leader = bot;
            break;
        }
    }
    ASSERT_NE(leader, 0) << "no bot of the alliance could rally";
    const auto rally = [&]() -> Ref<AllianceWar> {
        for (const Ref<AllianceWar>& war : AllianceWarController::GetInstance().getAttackList())
            if (war->getField("attacker_user_id"_k).integer64() == leader && war->inRallyState())
                return war;
        return nullptr;
    };
    ASSERT_TRUE(first.client().runUntil([&] { return rally() != nullptr; }, kPatience)) << "the members hear of it";
    const std::string warKey = rally()->war_key();
    const auto taken = [&] {
        const Value slots = keptWar(sandbox, warKey)["slots"];
        return slots.isTable() ? slots.table()->fieldCount() : 0;
    };
    for (const std::int64_t bot : bots)
        if (bot != leader && taken() < 5)
            sandbox.kingdom({{"act", bot}, {"move", "join_rally"}});
    ASSERT_EQ(taken(), 5u) << "the bots take every open place";
    const auto placesSeen = [&](const Player& member, int count) {
        member.activate();
        return member.client().runUntil([&] { return rally() && rally()->getNumUnlockedSlots() == count; }, kPatience);
    };
    ASSERT_TRUE(placesSeen(first, 5));

    // The first is turned away and offered the sixth place for two rally commissions, of which it holds one.
    const FavorItem* commission = FavorItem::GetByUID("pi_rally_commission");
    ASSERT_TRUE(commission);
    ASSERT_EQ(commission->getCount(), 1) << "a new player holds one";
    constexpr std::string_view kOffer = "alliance_war_commission_popup.rml";
    ASSERT_TRUE(joinAndMeet(first, rally(), kOffer));
    Screen& screen = first.screen();
    ASSERT_TRUE(first.client().runUntil([&] { return screen.isUncovered("claim_btn"); }, kPatience));
    EXPECT_EQ(screen.text("main_text"), localize("alliancewarcontrollerpopup_slot_already_claimed"));
    EXPECT_EQ(screen.text("item_name"), "Rally commission");
    EXPECT_EQ(screen.text("item_amount"), "1 / 2");
    EXPECT_FALSE(hasArmy(WorldMapArmyGlobals::type::RALLY));
    EXPECT_EQ(taken(), 5u) << "the kingdom gave no place";
    screen.shoot("two_players_rally_sixth_place");
    // "Claim" buys the commission that it lacks, and the kingdom takes both for the place.
    screen.tap("claim_btn");
    ASSERT_TRUE(first.client().runUntil(
        [&] {
            return hasArmy(WorldMapArmyGlobals::type::RALLY) && !screen.isOpen(kOffer) &&
                   !screen.isOpen(FormationScene::kDocument);
        },
        kPatience))
        << "over " << strings::join(screen.documents(), ", ");
    ASSERT_EQ(taken(), 6u);
    const Value place = keptWar(sandbox, warKey)["slots"]["6"];
    EXPECT_EQ(place["user_id"].integer64(), first.id);
    EXPECT_TRUE(place["reserved"].truthy());
    EXPECT_EQ(keptCount(sandbox, first.id, *commission), 0) << "both commissions are spent";
    EXPECT_TRUE(first.client().runUntil([&] { return commission->getCount() == 0; }, kPatience));

    // The second holds one mega commission; the seventh place asks for three, which no store sells.
    const FavorItem* mega = FavorItem::GetByUID("pi_mega_rally_commission");
    ASSERT_TRUE(mega);
    ASSERT_FALSE(mega->isPurchasable());
    sandbox.setRecords(
        second.id, {{"EmpireInventory", {{std::to_string(mega->id()), {{"item_id", mega->id()}, {"item_count", 1}}}}}});
    second.activate();
    ASSERT_TRUE(second.client().runUntil([&] { return mega->getCount() == 1; }, kPatience));
    ASSERT_TRUE(placesSeen(second, 6)) << "the second sees the place that the first took";
    const long offersBefore = static_cast<long>(std::ranges::count(sandbox.requests(), "alliancewar/join_war"));
    ASSERT_TRUE(joinAndMeet(second, rally(), "v_single_item_popup.rml"));
    Screen& other = second.screen();
    ASSERT_TRUE(second.client().runUntil([&] { return other.isUncovered("gold_btn"); }, kPatience));
    EXPECT_EQ(other.text("title"), localize("unlock_mega_rally_slots"));
    EXPECT_EQ(other.text("name"), "Mega rally commission");
    EXPECT_EQ(other.text("description"), "You have 1 Mega rally commission.") << "what it holds, not what it needs";
    EXPECT_EQ(other.text("gold_btn"), "Get Mega rally commission");
    EXPECT_FALSE(other.isOpen(std::string(kOffer))) << "nothing to buy the place with";
    EXPECT_EQ(std::ranges::count(sandbox.requests(), "alliancewar/join_war"), offersBefore + 1) << "one join, refused";
    EXPECT_EQ(taken(), 6u);
    EXPECT_FALSE(hasArmy(WorldMapArmyGlobals::type::RALLY));
    EXPECT_EQ(keptCount(sandbox, second.id, *mega), 1);
    other.shoot("two_players_rally_mega_place");
    other.tap("gold_btn");
    ASSERT_TRUE(second.client().runUntil(
        [&] { return other.isOpen("gold_store_page.rml") && !other.isOpen("v_single_item_popup.rml"); }, kPatience))
        << "over " << strings::join(other.documents(), ", ");

    // The first rallies on the wonder of its kingdom. The second, whose home is another kingdom, may not join it.
    first.activate();
    const int province = City::current()->map()->province_id;
    ASSERT_TRUE(first.client().runUntil(
        [&] { return Province::Get(province) && Province::Get(province)->wonder_tile_id() > 0; }, kPatience));
    const Ref<Province> kingdom = Province::Get(province);
    ASSERT_TRUE(kingdom->isRegularWonder());
    EXPECT_EQ(refusalOf(first, "alliancewar", "declare_war",
                        {{"province_id", province},
                         {"chunk_id", kingdom->wonder_chunk_id()},
                         {"tile_id", kingdom->wonder_tile_id()},
                         {"rally_time_option", 1},
                         {"troops", json::encode(Value{{"1", 1}})}}),
              "");
    const auto onTheWonder = [&]() -> Ref<AllianceWar> {
        for (const Ref<AllianceWar>& war : AllianceWarController::GetInstance().getAttackList())
            if (war->isWonderWarType() && war->inRallyState())
                return war;
        return nullptr;
    };
    sandbox.setRecords(second.id, {{"empire", {{"1", {{"home_province_id", province + 1}}}}}});
    second.activate();
    ASSERT_TRUE(second.client().runUntil(
        [&] { return onTheWonder() && Empire::current()->home_province_id() == province + 1; }, kPatience));
    Popup::CloseAll();
    ASSERT_TRUE(tapJoinOn(second, onTheWonder()));
    ASSERT_TRUE(second.client().runUntil([&] { return other.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(other.text("description"), localize("alliancewar_cannot_rally_desc"));
    EXPECT_FALSE(other.isOpen(FormationScene::kDocument)) << "no formation opens";
    other.shoot("two_players_rally_on_a_foreign_wonder");
    sandbox.holdClock(false);
}

} // namespace
} // namespace veldrane
