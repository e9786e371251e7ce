#pragma once

#include "base/Json.h"
#include "base/Numbers.h"
#include "base/Strings.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetController.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/Popup.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/AllianceUtils.h"
#include "game/alliance/war/AllianceWar.h"
#include "game/alliance/war/AllianceWarController.h"
#include "game/alliance/war/AllianceWarSlot.h"
#include "game/app/Globals.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/city/buffs/Buff.h"
#include "game/cityscene/CityScene.h"
#include "game/hud/NavigationBarUtil.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/RallyVariant.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/WorldMapArmyGlobals.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/military/marches/rallies/RallyMarchDelegates.h"
#include "game/military/troops/Unit.h"
#include "game/social/chat/rows/UlvMsgCellData.h"
#include "game/social/mail/MailData.h"
#include "game/social/mail/MailMessage.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/device/ExternalServices.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/storage/SqlDatabase.h"
#include "support/CityTaps.h"
#include "support/InStep.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace veldrane {

inline constexpr double kPatience = 60;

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

inline Player meet(Journey& journey) {
    journey.client.activate();
    return {journey, NetSession::GetCurrent().getUserId(), Empire::current()->getName(), cityPlace()};
}

/// Says it in the open room and waits until the room has echoed it.
inline bool sayAndHear(const Player& player, std::string_view tab, std::string_view text) {
    say(player.client(), player.screen(), text);
    return player.client().runUntil(
        [&] {
            const Ref<UlvMsgCellData> row = chatRowSaying(tab, text);
            return row && !row->show_loading;
        },
        kPatience);
}

/// A call that the player makes itself, past what its screens offer: the server's refusal, or empty.
inline std::string refusalOf(const Player& player, const std::string& controller, const std::string& action,
                             const Value& params) {
    player.activate();
    std::string error;
    bool answered = false;
    NetController::GetInstance().netRequest({.controller = controller,
                                             .action = action,
                                             .params = params,
                                             .callback = [&](const Value&) { answered = true; },
                                             ._onError =
                                                 [&](const NetError& failure) {
                                                     error = failure.error;
                                                     answered = true;
                                                 },
                                             ._noqueue = true,
                                             ._silent = true});
    EXPECT_TRUE(player.client().runUntil([&] { return answered; }, kPatience)) << controller << "/" << action;
    return error;
}

/// What the player asks of a march on the other's city, one troop of the first kind if it is an army.
inline Value marchOn(const Player& other) {
    return {{"province_id", other.home.province_id},
            {"chunk_id", other.home.chunk_id},
            {"tile_id", other.home.tile_id},
            {"troops", json::encode(Value{{"1", 1}})}};
}

/// Neither an attack nor a scout of the first falls on the second's city: both are refused with that text, and no
/// march goes out.
inline void expectNoStrikeOn(const Player& first, const Player& second, const std::string& refusal) {
    for (const char* type : {"attack", "scout"})
        EXPECT_EQ(refusalOf(first, "march", type, marchOn(second)), refusal) << type;
    EXPECT_TRUE(Army::GetAll().empty());
}

/// Back to the city with nothing open above it.
inline bool backToTheCity(const Player& player) {
    player.activate();
    Popup::CloseAll();
    closeAllNavDocuments();
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        NavigationBarUtil::EnterCityScene();
    return player.client().runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "City"; },
                                    kPatience);
}

/// The player's own help for that building, as the alliance record holds it; absent while there is none.
inline Value ownHelp(const std::string& helpId) {
    return AllianceController::GetInstance().record()["user_helps"_k][Key(helpId)];
}

/// Starts an upgrade and asks the alliance for help with it. Answers the help's id, or nothing.
inline std::string askForHelp(const Player& player) {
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
inline bool helpWith(const Player& helper, const std::string& helpId) {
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

/// Opens the newest battle report of the player's reports, or with a defender the newest one about a battle with that
/// defender, and answers the page's troop lines, attacker's first.
inline std::optional<std::pair<std::string, std::string>> newestBattleReport(const Player& player,
                                                                             std::string_view defender = {}) {
    player.activate();
    MailData& mail = MailData::GetInstance();
    Screen& screen = player.screen();
    const auto shows = [&](std::string_view box) {
        mail.setMailbox(std::string(box));
        return player.client().runUntil(
            [&] {
                return mail.getMailboxName() == box && mail.isMailboxLoaded() && !mail.isMailboxWorking() &&
                       (box != "reports" || newestMail());
            },
            kPatience);
    };
    // The reports are fetched again as they are chosen after the inbox, until the newest is the one looked for.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!backToTheCity(player) || !openInbox(player.client()) || !shows("inbox") || !shows("reports"))
            return std::nullopt;
        mail.readMessage(1);
        if (!player.client().runUntil([&] { return screen.isOpen("battle_report.rml"); }, kPatience))
            return std::nullopt;
        player.client().frames(2);
        if (defender.empty() || screen.text("defender_name") == defender)
            return std::pair{screen.text("attacker_troops"), screen.text("defender_troops")};
        player.client().advance(1);
    }
    return std::nullopt;
}

/// The losses of the first kind of troops in a report's line "Name: 80 sent, 8 lost" (the defender's "80 defending").
inline double lostIn(const std::string& line) {
    const std::size_t comma = line.find(", ");
    if (comma == std::string::npos)
        return -1;
    std::string digits;
    for (std::size_t at = comma + 2; at < line.size() && (std::isdigit(line[at]) || line[at] == ','); ++at)
        if (line[at] != ',')
            digits += line[at];
    return digits.empty() ? -1 : std::stod(digits);
}

/// A city on the player's map of someone who is neither of the two, nearest the player's own.
inline std::optional<WorldMapTileData> botCityNear(const Player& player, const Player& other) {
    const Ref<WorldScene> world = WorldScene::GetInstance();
    if (!world)
        return std::nullopt;
    std::optional<WorldMapTileData> nearest;
    double best = 0;
    for (const auto& [id, tile] : world->getWorldTiles()) {
        const WorldMapTileData& data = tile->data;
        if (WorldMapTileData::GetTileType(data) != WorldMapTileData::Type::City || data.user_id() == player.id ||
            data.user_id() == other.id || data.user_id() == 0)
            continue;
        const TileLocation place = data.location();
        const double away = std::hypot(place.tile_id - player.home.tile_id, place.chunk_id - player.home.chunk_id);
        if (!nearest || away < best) {
            nearest = data;
            best = away;
        }
    }
    return nearest;
}

inline bool hasArmy(std::string_view type) {
    return std::ranges::any_of(Army::GetAll(), [&](const Ref<Army>& army) { return army->type() == type; });
}

/// Sends half the troops of the first kind, or as many as asked, from the open formation, without a hero, and waits
/// until the screen has closed on the news of the march of that type.
inline bool sendFromTheFormation(const Player& player, std::string_view type,
                                 std::optional<double> troops = std::nullopt) {
    Screen& screen = player.screen();
    if (!player.client().runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience))
        return false;
    const Ref<FormationDocument> formation =
        DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
    if (!formation)
        return false;
    formation->allocate(1, troops.value_or(std::floor(City::current()->countForUnit(1) / 2)));
    if (!(formation->allocated(1) > 0))
        return false;
    screen.tap("send_btn");
    // Where the march may take the hero, the player is asked, and sends without it.
    return player.client().runUntil(
        [&] {
            if (screen.isVisible("send_anyway_btn"))
                screen.tap("send_anyway_btn");
            return hasArmy(type) && !screen.isOpen(FormationScene::kDocument);
        },
        kPatience);
}

/// The rally of the alliance that the player leads, if the client knows of one.
inline Ref<AllianceWar> ledRally() {
    for (const Ref<AllianceWar>& war : AllianceWarController::GetInstance().getAttackList())
        if (war->isOwned())
            return war;
    return nullptr;
}

/// The place of the member in the rally that the player leads, as the leader's client holds it.
inline Ref<AllianceWarSlot> placeIn(const std::string& member) {
    const Ref<AllianceWar> rally = ledRally();
    if (!rally)
        return nullptr;
    for (const Ref<AllianceWarSlot>& slot : rally->getSlots())
        if (slot->empire() == member)
            return slot;
    return nullptr;
}

/// The button of the first entry in the city's timer bar that shows the icon, once the entry is in view.
inline std::string timerButton(const Screen& screen, std::string_view image) {
    for (int row = 1; row <= 12; ++row) {
        const Ref<rml::Element> entry = screen.find("timer_" + std::to_string(row));
        const Ref<rml::Element> icon = entry ? entry->GetElementById("timer_icon") : nullptr;
        const std::string button = "timer_button_" + std::to_string(row);
        if (icon && icon->GetAttribute("src") == image)
            return screen.isVisible(button) ? button : std::string();
    }
    return {};
}

/// Opens the alliance's rally by taps: its row among the alliance's wars, and its page.
inline bool openTheRally(const Player& player) {
    if (!backToTheCity(player))
        return false;
    Screen& screen = player.screen();
    UINavMenu::GetInstance().loadAllianceUI();
    if (!showsSoon(player.client(), screen, "tab_wars"))
        return false;
    screen.tap("tab_wars");
    const auto rally = [] {
        const AllianceWarController::WarList wars = AllianceWarController::GetInstance().getAttackList();
        return wars.empty() ? nullptr : wars.front();
    };
    if (!player.client().runUntil([&] { return rally() != nullptr; }, kPatience))
        return false;
    const std::string row = "war_" + std::to_string(rally()->getAllianceId()) + "_" + std::to_string(rally()->war_id());
    if (!player.client().runUntil([&] { return screen.isUncovered(row); }, kPatience))
        return false;
    screen.tap(row);
    if (!player.client().runUntil([&] { return screen.isOpen("alliance_war.rml"); }, kPatience))
        return false;
    player.client().advance(0.5);
    return true;
}

/// Joins the alliance's rally from its page, and sends troops from the formation.
inline bool joinTheRally(const Player& player) {
    if (!openTheRally(player))
        return false;
    Screen& screen = player.screen();
    // Toasts of earlier news may still pass over the page.
    if (!player.client().runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience))
        return false;
    screen.shoot("two_players_rally_to_join");
    screen.tap("join_rally");
    return sendFromTheFormation(player, WorldMapArmyGlobals::type::RALLY);
}

/// Joins the alliance's rally as its last free place is taken by another: the kingdom turns the join away, and the
/// commission popup offers a reserved place for the cost of the next one. The member first says "Not now", which
/// closes the formation, then tries again and claims the place, which sends the join again.
inline bool joinTheRallyInAReservedPlace(const Player& player, SandboxProcess& sandbox) {
    constexpr std::string_view kPopup = "alliance_war_commission_popup.rml";
    Screen& screen = player.screen();
    for (const bool claims : {false, true}) {
        if (!openTheRally(player))
            return false;
        if (!player.client().runUntil([&] { return screen.isUncovered("join_rally"); }, kPatience))
            return false;
        screen.tap("join_rally");
        if (!player.client().runUntil([&] { return screen.isOpen(FormationScene::kDocument); }, kPatience))
            return false;
        const Ref<FormationDocument> formation =
            DocumentController::Of<FormationDocument>(screen.document(FormationScene::kDocument));
        if (!formation)
            return false;
        formation->allocate(1, std::floor(City::current()->countForUnit(1) / 2));
        sandbox.fail({.match = "alliancewar/join_war",
                      .status = 200,
                      .body = R"([{"type": "response", "content": {"data": )"
                              R"({"error": "alliancewarcontrollerpopup_slot_already_claimed"}}}])",
                      .count = 1});
        screen.tap("send_btn");
        const bool offered = player.client().runUntil(
            [&] {
                if (screen.isVisible("send_anyway_btn"))
                    screen.tap("send_anyway_btn");
                return screen.isOpen(kPopup) && screen.isUncovered("claim_btn");
            },
            kPatience);
        if (!offered) {
            ADD_FAILURE() << "no offer of a reserved place over " << strings::join(screen.documents(), ", ");
            return false;
        }
        EXPECT_EQ(screen.text("item_name"), "Rally commission");
        EXPECT_EQ(screen.text("main_text"), localize("alliancewarcontrollerpopup_slot_already_claimed"));
        EXPECT_FALSE(hasArmy(WorldMapArmyGlobals::type::RALLY));
        if (claims)
            break;
        screen.tap("cancel_btn");
        const bool closed = player.client().runUntil(
            [&] {
                const std::string scene = SceneManager::GetInstance().getActiveSceneName().value_or("");
                return !screen.isOpen(kPopup) && !screen.isOpen(FormationScene::kDocument) &&
                       (scene == "UINav" || scene == "City");
            },
            kPatience);
        if (!closed) {
            ADD_FAILURE() << "the formation stays after \"Not now\" over " << strings::join(screen.documents(), ", ");
            return false;
        }
        EXPECT_FALSE(hasArmy(WorldMapArmyGlobals::type::RALLY));
    }
    // The member holds no commission now: Claim buys the one that the place costs, and the place is claimed as soon
    // as the bag holds it.
    const FavorItem* commission = FavorItem::GetByUID("pi_rally_commission");
    if (!commission)
        return false;
    const std::string key = std::to_string(commission->id());
    sandbox.setRecords(player.id, {{"EmpireInventory", {{key, {{"item_id", commission->id()}, {"item_count", 0}}}}}});
    if (!player.client().runUntil([&] { return screen.text("item_amount") == "0 / 1"; }, kPatience)) {
        ADD_FAILURE() << "the popup counts " << screen.text("item_amount");
        return false;
    }
    screen.shoot("two_players_rally_reserved_place");
    const double gold = User::current()->favor();
    const auto bought = [&] {
        return static_cast<long>(std::ranges::count(sandbox.requests(), "inventory/purchase_item"));
    };
    const long boughtBefore = bought();
    screen.tap("claim_btn");
    const bool claimed = player.client().runUntil(
        [&] {
            return hasArmy(WorldMapArmyGlobals::type::RALLY) && !screen.isOpen(kPopup) &&
                   !screen.isOpen(FormationScene::kDocument);
        },
        kPatience);
    EXPECT_EQ(bought(), boughtBefore + 1) << "the commission is bought, not bought and used";
    EXPECT_EQ(User::current()->favor(), gold - commission->getFavorCost().amount);
    EXPECT_EQ(commission->getCount(), 1) << "the bag holds the commission that was bought";
    return claimed;
}

/// The player's reinforcement, if the client knows of one.
inline Ref<Army> ownReinforcement() {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == WorldMapArmyGlobals::type::REINFORCE)
            return army;
    return nullptr;
}

/// Raises an embassy on the first free town plot, paid outright from its page, and answers the plot, or 0.
inline int buildAnEmbassy(const Player& player) {
    if (!backToTheCity(player))
        return 0;
    int plot = 0;
    for (int slot = 11; slot <= 18 && plot == 0; ++slot)
        if (!City::current()->getBuildingAtSlot(slot))
            plot = slot;
    if (plot == 0) {
        ADD_FAILURE() << "no free town plot";
        return 0;
    }
    Screen& screen = player.screen();
    const auto failed = [&](std::string_view step) {
        screen.shoot("two_players_embassy_not_built");
        ADD_FAILURE() << step << " on plot " << plot << " over " << strings::join(screen.documents(), ", ");
        return 0;
    };
    CityScene::GetInstance()->moveToTarget(plot, 0.5);
    player.client().advance(1);
    const std::string uid = "building_c_urban_embassy";
    if (!player.client().runUntil(
            [&] {
                if (screen.isVisible(uid))
                    return true;
                if (!screen.isOpen("build_list.rml"))
                    tapSlot(player.client(), plot);
                player.client().advance(0.5);
                return false;
            },
            kPatience))
        return failed("the plot's list of buildings");
    screen.tap(uid);
    if (!showsSoon(player.client(), screen, "instant_btn"))
        return failed("the embassy's page");
    screen.tap("instant_btn");
    const auto standing = [&] {
        const Ref<SyncedBuilding> embassy = City::current()->getBuildingAtSlot(plot);
        return embassy && embassy->uid() == uid && embassy->getLevel() == 1 && !embassy->ends();
    };
    if (!player.client().runUntil(standing, kPatience))
        return failed("the embassy's build");
    player.client().advance(1);
    for (int i = 0; i < 3 && screen.isVisible("ok"); ++i) {
        screen.tap("ok");
        player.client().advance(0.5);
    }
    return plot;
}

/// Opens the embassy's page from its plot and waits until it tells what stands in the city.
inline bool openTheEmbassy(const Player& player, int plot, std::string_view says) {
    if (!backToTheCity(player))
        return false;
    Screen& screen = player.screen();
    CityScene::GetInstance()->moveBuildingIntoScreen(*City::current()->getBuildingAtSlot(plot));
    player.client().advance(1);
    return player.client().runUntil(
        [&] {
            if (screen.isOpen("build_embassy_upgrade.rml"))
                return screen.text("embassy_standing") == says;
            if (SceneManager::GetInstance().getActiveSceneName() == "City")
                tapSlot(player.client(), plot);
            player.client().advance(0.5);
            return false;
        },
        kPatience);
}

/// The ally raises an embassy; the player sends troops there from the map, which march, stand in the city and are
/// listed by its embassy, and which the player then calls home by the march's own menu.
inline void reinforceTheAlly(const Player& sender, const Player& ally, SandboxProcess& sandbox) {
    ASSERT_TRUE(backToTheCity(sender));
    const double idle = City::current()->countForUnit(1);
    ASSERT_TRUE(seesCityOnTheMap(sender.journey, ally.home, ally.id));
    const auto offerTroops = [&] {
        const Ref<WorldMapTile> city =
            WorldScene::GetInstance()->getWorldTileById(ally.home.province_id, ally.home.chunk_id, ally.home.tile_id);
        ASSERT_TRUE(city);
        tapTile(sender.client(), *city);
        sender.client().advance(0.5);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(sender.client(), localize("radial_reinforce")));
    };
    // Without an embassy the ally's city has no room for them.
    ASSERT_NO_FATAL_FAILURE(offerTroops());
    ASSERT_TRUE(showsSoon(sender.client(), sender.screen(), "ok")) << "the city needs an embassy";
    EXPECT_TRUE(sender.screen().isOpen("need_embassy_popup.rml"));
    sender.screen().tap("ok");
    ASSERT_TRUE(sender.client().runUntil([&] { return !sender.screen().isOpen("need_embassy_popup.rml"); }, kPatience));

    const int plot = buildAnEmbassy(ally);
    ASSERT_NE(plot, 0) << "the ally's embassy stands";
    ASSERT_TRUE(openTheEmbassy(ally, plot, localize("embassy_none")));
    EXPECT_FALSE(ally.screen().isVisible("embassy_troops_btn"));

    // The kingdom's time stands from the sending on, so that the troops arrive and come home when the journey says.
    sender.activate();
    double kingdomTime = sandbox.holdClock();
    ASSERT_NO_FATAL_FAILURE(offerTroops());
    ASSERT_TRUE(showsSoon(sender.client(), sender.screen(), "reinforce_btn")) << "the ally's city has room";
    sender.screen().shoot("two_players_reinforce_popup");
    sender.screen().tap("reinforce_btn");
    ASSERT_TRUE(sendFromTheFormation(sender, WorldMapArmyGlobals::type::REINFORCE));
    const double sent = idle - City::current()->countForUnit(1);
    ASSERT_GT(sent, 0);
    kingdomTime = sandbox.advanceClock(std::max(0.0, ownReinforcement()->dest_time() - kingdomTime) + 1);
    ASSERT_TRUE(sender.client().runUntil([] { return ownReinforcement() && ownReinforcement()->isBusy(); }, kPatience))
        << "the troops stand in the ally's city";

    // The ally's embassy, open all the while, hears of their arrival: it tells how many stand there against its
    // room, and its list names them.
    const std::string standing =
        localize("embassy_standing", {{"count", comma_format(sent)}, {"room", comma_format(1000)}});
    ally.activate();
    ASSERT_TRUE(ally.client().runUntil([&] { return ally.screen().text("embassy_standing") == standing; }, kPatience))
        << ally.screen().text("embassy_standing");
    ally.screen().shoot("two_players_embassy");
    ally.screen().tap("embassy_troops_btn");
    ASSERT_TRUE(ally.client().runUntil(
        [&] {
            return ally.screen().isOpen("armies_viewtroop_popup.rml") &&
                   ally.screen().text("details").find(comma_format(sent)) != std::string::npos;
        },
        kPatience))
        << ally.screen().text("details");
    EXPECT_NE(ally.screen().text("details").find(localize(Unit::Get(1)->text("name"_k))), std::string::npos);
    EXPECT_EQ(ally.screen().text("title"), localize("army_type_reinforce"));
    ally.screen().shoot("two_players_embassy_troops");

    // The ally's device tells of the troops' arrival while the game is in the background; the note opens the embassy's
    // page, which tells the same.
    closeAllNavDocuments();
    Popup::CloseAll();
    ally.client().frame();
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    center.post(platform::notifications::kApplicationForeground);
    platform::PushService::GetInstance().deliverNotification(
        {{"qd", {{"uid", "pushnote_embassy_reinforced"}, {"delivered", 1700000500}}}});
    center.post(platform::notifications::kApplicationActive);
    ASSERT_TRUE(ally.client().runUntil(
        [&] {
            return ally.screen().isOpen("build_embassy_upgrade.rml") &&
                   ally.screen().text("embassy_standing") == standing;
        },
        kPatience))
        << strings::join(ally.screen().documents(), ", ");
    EXPECT_TRUE(ally.client().logged("pushnote_embassy_reinforced attempt to navigate to embassy was successful"));
    ally.screen().shoot("two_players_embassy_from_note");

    // The sender calls them home from the march's menu on the map; the embassy lists nobody then.
    sender.activate();
    const double recalls = FavorItem::GetByUID("pi_march_recall")->getCount();
    ASSERT_NO_FATAL_FAILURE(tapMarch(sender.client(), [](const WorldMapArmy& army) {
        return army.isSelf() && army.type == WorldMapArmyGlobals::type::REINFORCE;
    }));
    sender.client().advance(0.5);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(sender.client(), localize("radial_recall")));
    ASSERT_TRUE(showsSoon(sender.client(), sender.screen(), "accept"));
    sender.screen().tap("accept");
    ASSERT_TRUE(
        sender.client().runUntil([] { return ownReinforcement() && ownReinforcement()->isReturning(); }, kPatience))
        << "the troops turn home";
    EXPECT_EQ(FavorItem::GetByUID("pi_march_recall")->getCount(), recalls - 1);
    ASSERT_TRUE(openTheEmbassy(ally, plot, localize("embassy_none"))) << ally.screen().text("embassy_standing");
    EXPECT_FALSE(ally.screen().isVisible("embassy_troops_btn"));
    // The embassy's information tells the room for allied troops of each level.
    ally.screen().tap("info_btn");
    ASSERT_TRUE(showsSoon(ally.client(), ally.screen(), "popup_frame"));
    EXPECT_NE(ally.screen().text("popup_frame").find(localize("bonus_max_reinforcements")), std::string::npos)
        << ally.screen().text("popup_frame");
    ally.screen().shoot("two_players_embassy_info");

    sender.activate();
    sandbox.advanceClock(std::max(0.0, ownReinforcement()->dest_time() - kingdomTime) + 1);
    ASSERT_TRUE(sender.client().runUntil([] { return !ownReinforcement(); }, kPatience)) << "the troops are home";
    EXPECT_EQ(City::current()->countForUnit(1), idle);
    sandbox.holdClock(false);
}

/// The player's troops stand in the ally's city again; the ally's peace shield asks first, as it sends them home, and
/// they turn home once it is raised.
inline void shieldSendsTheReinforcementHome(const Player& sender, const Player& ally, SandboxProcess& sandbox) {
    ASSERT_TRUE(backToTheCity(sender));
    ASSERT_TRUE(seesCityOnTheMap(sender.journey, ally.home, ally.id));
    const Ref<WorldMapTile> city =
        WorldScene::GetInstance()->getWorldTileById(ally.home.province_id, ally.home.chunk_id, ally.home.tile_id);
    ASSERT_TRUE(city);
    double kingdomTime = sandbox.holdClock();
    // The sender thinks better of it once, closing the popup, and then sends them all the same.
    for (const char* answer : {"close_btn", "reinforce_btn"}) {
        tapTile(sender.client(), *city);
        sender.client().advance(0.5);
        ASSERT_NO_FATAL_FAILURE(tapRadialButton(sender.client(), localize("radial_reinforce")));
        ASSERT_TRUE(showsSoon(sender.client(), sender.screen(), "reinforce_btn"));
        sender.screen().tap(answer);
        if (std::string_view(answer) == "close_btn") {
            ASSERT_TRUE(
                sender.client().runUntil([&] { return !sender.screen().isVisible("reinforce_btn"); }, kPatience));
            EXPECT_FALSE(ownReinforcement()) << "nothing is sent";
        }
    }
    ASSERT_TRUE(sendFromTheFormation(sender, WorldMapArmyGlobals::type::REINFORCE));
    kingdomTime = sandbox.advanceClock(std::max(0.0, ownReinforcement()->dest_time() - kingdomTime) + 1);
    ASSERT_TRUE(sender.client().runUntil([] { return ownReinforcement() && ownReinforcement()->isBusy(); }, kPatience));

    ASSERT_TRUE(backToTheCity(ally));
    const FavorItem* shield = FavorItem::GetByUID("pi_truce_8h");
    ASSERT_TRUE(shield && shield->getCount() >= 1);
    const double held = shield->getCount();
    ItemUse::requestUse(shield->id(), false, {});
    ASSERT_TRUE(ally.client().runUntil([&] { return ally.screen().isOpen("confirm_popup.rml"); }, kPatience));
    EXPECT_NE(ally.screen().text("description").find(localize("truce_return_reinforcements")), std::string::npos)
        << ally.screen().text("description");
    ally.screen().shoot("two_players_shield_sends_reinforcements_home");
    ally.screen().tap("ok");
    EXPECT_TRUE(ally.client().runUntil(
        [&] { return shield->getCount() == held - 1 && Buff::HasActiveBuff("buff_truce"); }, kPatience));

    sender.activate();
    ASSERT_TRUE(
        sender.client().runUntil([] { return ownReinforcement() && ownReinforcement()->isReturning(); }, kPatience))
        << "the shield sends the troops home";
    sandbox.advanceClock(std::max(0.0, ownReinforcement()->dest_time() - kingdomTime) + 1);
    ASSERT_TRUE(sender.client().runUntil([] { return !ownReinforcement(); }, kPatience)) << "the troops are home";
    sandbox.holdClock(false);
}

} // namespace veldrane
