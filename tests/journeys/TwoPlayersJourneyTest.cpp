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

/// A call that the player makes itself, past what its screens offer: the server's refusal, or empty.
std::string refusalOf(const Player& player, const std::string& controller, const std::string& action,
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
Value marchOn(const Player& other) {
    return {{"province_id", other.home.province_id},
            {"chunk_id", other.home.chunk_id},
            {"tile_id", other.home.tile_id},
            {"troops", json::encode(Value{{"1", 1}})}};
}

/// Neither an attack nor a scout of the first falls on the second's city: both are refused with that text, and no
/// march goes out.
void expectNoStrikeOn(const Player& first, const Player& second, const std::string& refusal) {
    for (const char* type : {"attack", "scout"})
        EXPECT_EQ(refusalOf(first, "march", type, marchOn(second)), refusal) << type;
    EXPECT_TRUE(Army::GetAll().empty());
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

/// Opens the newest battle report of the player's reports, or with a defender the newest one about a battle with that
/// defender, and answers the page's troop lines, attacker's first.
std::optional<std::pair<std::string, std::string>> newestBattleReport(const Player& player,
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

/// The losses of the first kind of troops in a report's line "Name: 80 sent, 8 lost".
double lostIn(const std::string& line) {
    const std::size_t slash = line.find("sent, ");
    if (slash == std::string::npos)
        return -1;
    std::string digits;
    for (std::size_t at = slash + 6; at < line.size() && (std::isdigit(line[at]) || line[at] == ','); ++at)
        if (line[at] != ',')
            digits += line[at];
    return digits.empty() ? -1 : std::stod(digits);
}

/// A city on the player's map of someone who is neither of the two, nearest the player's own.
std::optional<WorldMapTileData> botCityNear(const Player& player, const Player& other) {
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

bool hasArmy(std::string_view type) {
    return std::ranges::any_of(Army::GetAll(), [&](const Ref<Army>& army) { return army->type() == type; });
}

/// Sends half the troops of the first kind, or as many as asked, from the open formation, without a hero, and waits
/// until the screen has closed on the news of the march of that type.
bool sendFromTheFormation(const Player& player, std::string_view type, std::optional<double> troops = std::nullopt) {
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
Ref<AllianceWar> ledRally() {
    for (const Ref<AllianceWar>& war : AllianceWarController::GetInstance().getAttackList())
        if (war->isOwned())
            return war;
    return nullptr;
}

/// The place of the member in the rally that the player leads, as the leader's client holds it.
Ref<AllianceWarSlot> placeIn(const std::string& member) {
    const Ref<AllianceWar> rally = ledRally();
    if (!rally)
        return nullptr;
    for (const Ref<AllianceWarSlot>& slot : rally->getSlots())
        if (slot->empire() == member)
            return slot;
    return nullptr;
}

/// The button of the first entry in the city's timer bar that shows the icon, once the entry is in view.
std::string timerButton(const Screen& screen, std::string_view image) {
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
bool openTheRally(const Player& player) {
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
bool joinTheRally(const Player& player) {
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
bool joinTheRallyInAReservedPlace(const Player& player, SandboxProcess& sandbox) {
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
Ref<Army> ownReinforcement() {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == WorldMapArmyGlobals::type::REINFORCE)
            return army;
    return nullptr;
}

/// Raises an embassy on the first free town plot, paid outright from its page, and answers the plot, or 0.
int buildAnEmbassy(const Player& player) {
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
bool openTheEmbassy(const Player& player, int plot, std::string_view says) {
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
void reinforceTheAlly(const Player& sender, const Player& ally, SandboxProcess& sandbox) {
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
void shieldSendsTheReinforcementHome(const Player& sender, const Player& ally, SandboxProcess& sandbox) {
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
