#include "framework/core/format/NumberFormatter.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/settings/AppSettings.h"
#include "framework/ui/widgets/Popup.h"
#include "game/boot/AppStartupManager.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/buildings/screens/BuildingDocuments.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/GameEventsHelper.h"
#include "game/hud/PopupController.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/currency/Currency.h"
#include "game/social/announcements/Announcements.h"
#include "game/social/chat/ChatController.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "platform/rml/ElementState.h"
#include "platform/scenegraph/graph/Sprite.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "support/Journey.h"
#include "support/Meetings.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// Starts the next level of a building of the city, as its page's upgrade does.
void upgrade(const Ref<SyncedBuilding>& building) {
    const BuildingContext context = BuildingUtils::GetCityBuildingContext(
        {.uid = building->uid(), .slot_id = building->slot(), .building = building}, BuildingUtils::kUpgrade);
    BuildingUtils::Upgrade(context, {}, BuildingUtils::GetDefaultUpgradeCallbacks(context));
}

TEST(HudJourney, ResourcesTickAndTheTimerBarFinishesAnUpgrade) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    journey.client.advance(1);
    const std::string wood = screen.text("nav_cur_wood");
    journey.client.advance(4);
    EXPECT_NE(screen.text("nav_cur_wood"), wood);

    const Ref<SyncedBuilding> stronghold = City::current()->getBuildingAtSlot(1);
    upgrade(stronghold);
    ASSERT_TRUE(journey.client.runUntil([&] { return !stronghold->_expected(); }));
    journey.client.frame();
    screen.tap("timer_button_1");
    ASSERT_TRUE(journey.client.runUntil([&] { return stronghold->getLevel() == 2; }));
    EXPECT_EQ(screen.text("timer_button_1"), "Start");

    // Where the server offers a second builder, the bar keeps a place for it, locked until a crew is hired: while
    // the player has none, a tap offers one for sale; with one, a second upgrade begun while the first runs offers
    // it, and once it is used both builders work.
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("build_stronghold_levelup_popup.rml"); }));
    screen.tap("ok");
    const std::int64_t user = User::current()->id();
    journey.sandbox.setRecords(user,
                               {{"GameFeatureCohort", {{"Global", {{"BuildQueueIconFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("BuildQueueIconFeature"); }));
    const Ref<SyncedBuilding> farm = SyncedBuilding::GetFirstByUID("building_c_rural_farm");
    const Ref<SyncedBuilding> wall = SyncedBuilding::GetFirstByUID("building_u_wall");
    ASSERT_TRUE(farm && wall);
    // The wall's level takes longest, so that it still stands in work when the second begins.
    upgrade(wall);
    ASSERT_TRUE(journey.client.runUntil([&] { return wall->isInProgress() && !wall->_expected(); }));
    const double wallEnds = wall->ends().value_or(0);
    ASSERT_FALSE(City::current()->secondBuildQueueActive());
    const auto secondBuilder = [&] {
        for (int row = 1; row <= 8; ++row)
            if (screen.isVisible(fmt::format("timer_{}", row)) &&
                screen.text(fmt::format("timer_{}/timer_text", row)) == "Second builder")
                return row;
        return 0;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return secondBuilder() > 0; })) << screen.text("timers");
    const std::string button = fmt::format("timer_button_{}", secondBuilder());
    EXPECT_EQ(screen.text(button), "Unlock");
    screen.tap(button);
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_single_item_popup.rml"); }))
        << testing::PrintToString(screen.documents());
    EXPECT_EQ(screen.text("title"), "A second crew");
    EXPECT_EQ(screen.text("gold_btn"), "Get more");
    EXPECT_FALSE(screen.isVisible("accept"));
    journey.client.frames(3);
    screen.shoot("second_builder_offer");
    screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("v_single_item_popup.rml"); }));

    const int crew = FavorItem::GetByUID("pi_second_builder_1d")->id();
    journey.sandbox.setRecords(user,
                               {{"EmpireInventory", {{std::to_string(crew), {{"item_id", crew}, {"item_count", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return FavorItem::GetByUID("pi_second_builder_1d")->getCount() == 1; }));
    upgrade(farm);
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("use_btn_pi_second_builder_1d"); }))
        << "the full queue offers the crew that the player holds " << testing::PrintToString(screen.documents());
    EXPECT_FALSE(farm->isInProgress());
    screen.tap("use_btn_pi_second_builder_1d");
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->secondBuildQueueActive(); }));
    // The city's bar comes back with the second builder free.
    closeAllNavDocuments();
    ASSERT_TRUE(journey.client.runUntil([&] {
        for (const Ref<rml::Element>& row : screen.visibleWithClass("timer"))
            if (const std::string text = row->GetInnerText();
                text.find("Second builder") != std::string::npos && text.find("Start") != std::string::npos)
                return true;
        return false;
    })) << screen.text("timers");
    upgrade(farm);
    ASSERT_TRUE(journey.client.runUntil([&] { return farm->isInProgress() && !farm->_expected(); }))
        << "the second builder takes the farm";
    EXPECT_LT(farm->starts().value_or(0), wallEnds) << "both builders work at once";

    // With both builders at work, a third upgrade's page says so, and when the first of them is free.
    ASSERT_TRUE(journey.client.settle());
    BuildingDocuments::TryShow("building_c_rural_quarry");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("upgrade_btn"); }))
        << testing::PrintToString(screen.documents());
    screen.tap("upgrade_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isVisible("build_queue"); }))
        << testing::PrintToString(screen.documents());
    const auto firstFree = [&] {
        const double ends = std::min(wall->ends().value_or(0), farm->ends().value_or(0));
        return localize("requirements_available_in",
                        {{"time_left", NumberFormatter::formatTimer(ends - serverTime())}});
    };
    EXPECT_TRUE(journey.client.runUntil([&] { return screen.text("build_queue_timer") == firstFree(); }))
        << screen.text("build_queue_timer") << " / " << firstFree();
    journey.client.frames(3);
    screen.shoot("builders_busy");
}

TEST(HudJourney, ANewMiniBlogPostIsShownOnceInTheCity) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    journey.client.advance(5);
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml")) << "a player who has just come in is met by no popup";

    const std::int64_t user = User::current()->id();
    journey.sandbox.pushEvent(user, "EVENT_BLOG_UPDATED",
                              {{"add", Value::list({Value::list({103, "en", 0, "mini_blog_short"})})}});
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isOpen("v_mini_blog.rml"); }))
        << "after the spread of the user id's seconds";
    // The news tells of the event that the kingdom runs, which the events list shows.
    EXPECT_EQ(screen.text("blog_title"), "A Solo Kill Event every three hours");
    ASSERT_TRUE(journey.client.runUntil([&] {
        return journey.sandbox.savedPlayer(user)["notes"]["mini_blog_seen"].size() == 1;
    })) << "the server hears that it was shown";
    ASSERT_TRUE(journey.client.runUntil([&] { return screen.isUncovered("close_button"); }))
        << testing::PrintToString(screen.documents());
    screen.shoot("mini_blog");
    screen.tap("close_button");
    ASSERT_TRUE(journey.client.settle());
    EXPECT_FALSE(screen.isOpen("v_mini_blog.rml"));
}

/// The game's constants name the invitation to like the game for every third launch, while the player has not liked
/// it yet: the third start brings it, with the like button of the player's language, and once the player has liked the
/// game the sixth start brings nothing.
TEST(HudJourney, EveryThirdLaunchInvitesThePlayerToLikeTheGameUntilTheyHave) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    const auto relaunch = [&] {
        journey.client.restart();
        return journey.client.runUntil([] {
            return AppStartupManager::getGameFullyStarted() &&
                   SceneManager::GetInstance().getActiveSceneName() == "City";
        });
    };
    // The launch check runs every two seconds until the screen is free; by then it has had its chance.
    const auto invited = [&] {
        journey.client.advance(6);
        return screen.isOpen("likeus_popup.rml");
    };
    EXPECT_FALSE(invited()) << "the first launch";
    ASSERT_TRUE(relaunch());
    EXPECT_FALSE(invited()) << "the second launch";

    ASSERT_TRUE(relaunch());
    EXPECT_EQ(PopupController::getInstance().launch_count(), 3);
    ASSERT_TRUE(journey.client.runUntil([&] {
        return screen.isOpen("likeus_popup.rml") && screen.isUncovered("like");
    })) << "the third launch brings no invitation over "
        << testing::PrintToString(screen.documents()) << "\n"
        << journey.client.recentLog(30);
    EXPECT_EQ(screen.text("title"), localize("likeus_popup_title"));
    EXPECT_EQ(screen.find("like_image")->GetAttribute("src"), "btn_fb_like_en.png");
    screen.shoot("likeus_popup");
    screen.tap("like");
    ASSERT_TRUE(journey.client.runUntil([&] { return !screen.isOpen("likeus_popup.rml"); }));
    EXPECT_EQ(AppSettings::Get(AppSettings::LIKE_US), "1");

    for (int launch = 4; launch <= 6; ++launch)
        ASSERT_TRUE(relaunch()) << launch;
    EXPECT_EQ(PopupController::getInstance().launch_count(), 6);
    EXPECT_FALSE(invited()) << "a player who has liked the game is not asked again";
}

/// The banner that announces the solo run at login leaves every button of the city uncovered while it shows.
TEST(HudJourney, TheSoloEventsBannerAtLoginCoversNoButtonOfTheCity) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("announcement"); }, 60)) << "no banner at login";
    EXPECT_EQ(screen.text("announcement_title"), "Solo Event");
    const auto coversNone = [&](std::initializer_list<const char*> controls) {
        int seen = 0;
        for (const char* control : controls) {
            if (!screen.find(control) || !screen.isVisible(control))
                continue;
            ++seen;
            EXPECT_FALSE(screen.overlap("announcement", control)) << "the banner covers " << control;
        }
        return seen;
    };
    // The city's icons down both sides, among them the casino's free spin and, in the hours of the kingdom's own
    // events, the event icon, low on either side.
    (void)client.runUntil([&] { return screen.isVisible("event_icon_btn"); }, 2);
    EXPECT_GE(coversNone({"timer_column", "gameevent_hud_btn", "event_icon_btn", "cac_free_spin_btn", "spender_hotkey",
                          "subs_button", "watchtower_alert", "chat_bar", "quest_bar", "bottom_bar"}),
              5);
    screen.shoot("hud_banner_city");
}

/// The player comes in shortly before the next solo run starts: both runs are announced in the city, one banner after
/// the other. The run after that is announced on the world map when it comes into view while the player is there.
TEST(HudJourney, EachSoloRunIsAnnouncedInTurnInTheCityAndOnTheWorldMap) {
    Journey journey;
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr double kRun = 3 * 3600;
    const double intoRun = std::fmod(journey.sandbox.advanceClock(0), kRun);
    journey.sandbox.advanceClock(std::fmod(kRun - 600 - intoRun + kRun, kRun));
    ASSERT_TRUE(journey.reachGame());
    const auto banners = [] { return Announcements::pendingCount() + UlvAnnouncements::delayedGameEventCount(); };
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("announcement"); })) << "no banner at login";
    const Ref<rml::Document> first = Popup::GetPopup(std::string(UlvAnnouncements::kGameEventDocument));
    ASSERT_TRUE(first);
    // The second banner follows once the first has gone; the queue does not wait on the closed one.
    ASSERT_TRUE(client.runUntil([&] {
        const Ref<rml::Document> shown = Popup::GetPopup(std::string(UlvAnnouncements::kGameEventDocument));
        return shown && shown != first && screen.isVisible("announcement");
    })) << "the run after is not announced; waiting: "
        << banners();
    EXPECT_EQ(screen.text("announcement_title"), "Solo Event");
    ASSERT_TRUE(client.runUntil(
        [&] { return banners() == 0 && !screen.isOpen(std::string(UlvAnnouncements::kGameEventDocument)); }));

    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("nav_scene"); }));
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil([] { return SceneManager::GetInstance().getActiveSceneName() == "Field"; }));
    ASSERT_TRUE(client.settle());
    // Three hours on, the run after the next comes into view. Its banner waits until the client knows the run is
    // the player's, which it asks at a random moment within three minutes.
    journey.sandbox.advanceClock(kRun);
    client.skip(kRun);
    ASSERT_TRUE(client.runUntil([&] { return UlvAnnouncements::delayedGameEventCount() == 1; }))
        << "the kingdom does not announce the new run";
    ASSERT_TRUE(
        client.advanceUntil([&] { return screen.isVisible("announcement"); }, UlvAnnouncements::kCategoryLatency + 30))
        << "no banner on the map; waiting " << banners();
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Field");
    EXPECT_EQ(screen.text("announcement_title"), "Solo Event");
    EXPECT_FALSE(screen.overlap("announcement", "chat_bar"));
    EXPECT_FALSE(screen.overlap("announcement", "nav_scene"));
    screen.shoot("hud_banner_map");
}

TEST(HudJourney, TheWorldMapShowsTheChatBarWhichOpensTheChat) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr double kPatience = 60;
    const auto sceneIs = [](std::string_view name) {
        return [name] { return SceneManager::GetInstance().getActiveSceneName() == name; };
    };
    ASSERT_TRUE(client.runUntil([] { return !ChatController::GetInstance().baseTabJid().empty(); }, kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("chat_bar"); }, kPatience)) << "in the city";
    // The kingdom's room opens with the game's warning, which the bar words and names as the room's rows do.
    const std::string warning = "System: This is the kingdom's room. Be courteous: a message reported from its menu "
                                "reaches the moderators.";
    EXPECT_TRUE(client.runUntil([&] { return screen.text("chat_line_1") == warning; }, kPatience))
        << screen.text("chat_line_1");
    // Too long for the bar, the line is drawn up to an ellipsis within it, not cut through a letter at its edge.
    {
        const Ref<rml::Element> line = screen.find("chat_line_1");
        ASSERT_TRUE(line);
        client.frames(1);
        std::string drawn;
        double right = 0;
        for (const rml::TextRun& run : rml::boxOf(*line).runs) {
            drawn += run.text;
            right = std::max(right, static_cast<double>(run.origin.x + run.width));
        }
        const std::string_view ellipsis = "\u2026";
        ASSERT_TRUE(drawn.ends_with(ellipsis)) << drawn;
        EXPECT_EQ(warning.rfind(drawn.substr(0, drawn.size() - ellipsis.size()), 0), 0u) << drawn;
        EXPECT_LE(right, line->GetClientWidth() + 0.5);
    }

    // The map's button takes the player to the world map, which shows the bar, the bottom bar and the resources
    // over the land, but none of the city's own pieces.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(sceneIs("Field"), kPatience));
    ASSERT_TRUE(client.settle());
    const auto mapDisplay = [&](const char* when) {
        EXPECT_TRUE(screen.isUncovered("chat_bar")) << when << ": " << testing::PrintToString(screen.documents());
        EXPECT_TRUE(screen.isUncovered("nav_scene")) << when;
        EXPECT_TRUE(screen.isVisible("nav_cur_wood")) << when;
        EXPECT_FALSE(screen.isVisible("timer_column")) << when;
    };
    mapDisplay("on the map");
    EXPECT_EQ(screen.text("chat_line_1"), warning);
    screen.shoot("world_map_chat_bar");

    // A tap on the bar opens the chat on the kingdom's room; closing it comes back to the map, bar and all.
    screen.tap("chat_bar");
    ASSERT_TRUE(client.runUntil(sceneIs("Chat"), kPatience));
    EXPECT_FALSE(screen.isVisible("chat_bar")) << "the chat's own page shows no bar over it";
    EXPECT_EQ(ChatController::GetInstance().currentTab(), ChatController::GetInstance().baseTabJid());
    client.frames(3);
    screen.shoot("world_map_chat_opened");
    screen.tap("chat_close");
    ASSERT_TRUE(client.runUntil(sceneIs("Field"), kPatience));
    ASSERT_TRUE(client.settle());
    mapDisplay("back from the chat");

    // Back in the city the bar is there as before.
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(sceneIs("City"), kPatience));
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("chat_bar"); }, kPatience)) << "back in the city";
}

/// The alliances' events of the evening show on the city's event icon where the kingdom turns that icon on: the crystal
/// capture leads to the home kingdom's wonder on the map, the kill event after it opens its popup.
TEST(HudJourney, TheAlliancesCrystalAndKillEventsShowOnTheCitysEventIcon) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    TestClient& client = journey.client;
    Screen& screen = journey.screen;
    constexpr double kDay = 86400;
    const auto sceneIs = [](std::string_view name) {
        return [name] { return SceneManager::GetInstance().getActiveSceneName() == name; };
    };
    const auto iconIs = [](std::string_view document) {
        const Ref<rml::Document> shown = GameEventsHelper::GetCurrentVisibleEventIcon();
        return shown && shown->GetSourceURL().ends_with(document);
    };
    const auto toTimeOfDay = [&](double seconds) {
        const double intoDay = std::fmod(journey.sandbox.advanceClock(0), kDay);
        journey.sandbox.advanceClock(std::fmod(seconds - intoDay + kDay, kDay));
    };
    ASSERT_TRUE(foundAlliance(client, screen, "Crystal Wardens", "CRW"));
    for (int i = 0; i < 4 && screen.isOpen("alliance.rml"); ++i) {
        screen.pressBack();
        client.advance(0.5);
    }
    journey.sandbox.setRecords(
        User::current()->id(),
        {{"GameFeatureCohort", {{"Global", {{"KillCrystalEventIconFeature", serverTime() - 1}}}}}});
    ASSERT_TRUE(client.runUntil([] { return GameFeatureProvince::isActive("KillCrystalEventIconFeature"); }));

    // In the evening, once the kingdom's own event and the wonders' contention are over, the crystal capture runs: its
    // icon shows below the events' button, and a tap opens the map at the wonder of the player's kingdom.
    toTimeOfDay(16 * 3600 + 300);
    if (SceneManager::GetInstance().getActiveSceneName() != "City")
        screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [&] {
            return sceneIs("City")() && iconIs("gameeventsv2_crystal_fight_icon.rml") &&
                   screen.isUncovered("event_icon_btn");
        },
        60))
        << testing::PrintToString(screen.documents());
    for (const char* neighbour : {"gameevent_hud_btn", "hotkey_container", "login_streak_icon_btn"})
        EXPECT_FALSE(screen.overlap("event_icon_btn", neighbour)) << neighbour;
    client.frames(3);
    screen.shoot("hud_crystal_event_icon");
    const Ref<Province> home = Province::getProvinceInfo(Empire::current()->home_province_id());
    ASSERT_TRUE(home);
    screen.tap("event_icon_btn");
    ASSERT_TRUE(client.runUntil([&] { return sceneIs("Field")() && WorldScene::GetInstance(); }, 60));
    EXPECT_TRUE(client.runUntil([&] {
        const Ref<WorldMapTile> centre = WorldScene::GetInstance()->getCenterTile();
        return centre && centre->province_id == home->province_id() && centre->chunk_id == home->wonder_chunk_id() &&
               centre->tile_id == home->wonder_tile_id();
    })) << "the map looks at the wonder";
    ASSERT_TRUE(client.settle());
    // The wonder stands drawn on its tile, not as bare land.
    {
        const Ref<WorldMapTile> centre = WorldScene::GetInstance()->getCenterTile();
        ASSERT_TRUE(centre);
        const auto art = centre->childNodes.find("object");
        ASSERT_NE(art, centre->childNodes.end()) << "the wonder's tile draws no object";
        const Ref<scenegraph::SpriteNode> node = art->second.as<scenegraph::SpriteNode>();
        ASSERT_TRUE(node && node->getSprite());
        EXPECT_EQ(node->getSprite()->getTextureName(), "province_wonder_icon.png");
    }
    screen.shoot("hud_crystal_event_wonder");

    // Later the crystal capture is over and the alliances' kill event runs: the icon changes, and its tap opens the
    // event's popup.
    toTimeOfDay(20 * 3600 + 300);
    screen.tap("nav_scene");
    ASSERT_TRUE(client.runUntil(
        [&] {
            return sceneIs("City")() && iconIs("gameeventsv2_kill_icon.rml") && screen.isUncovered("event_icon_btn");
        },
        60))
        << testing::PrintToString(screen.documents());
    client.frames(3);
    screen.shoot("hud_kill_event_icon");
    screen.tap("event_icon_btn");
    ASSERT_TRUE(client.runUntil([&] { return screen.isUncovered("info_text"); }));
    EXPECT_TRUE(screen.isOpen("gameeventsv2_kill_event_popup.rml"));
    EXPECT_EQ(screen.text("info_text"), localize("kill_event_info_text"));
    client.frames(3);
    screen.shoot("hud_kill_event_popup");
    screen.tap("ok");
    EXPECT_TRUE(client.runUntil([&] { return !screen.isOpen("gameeventsv2_kill_event_popup.rml"); }));
}

/// Each cell of the city's resource bar holds its icon, label and amount inside itself, clear of the next cell, and
/// the last one ends within the bar.
void expectCellsApart(Screen& screen, const std::string& when) {
    const Ref<rml::Element> bar = screen.find("city_resource_bar");
    ASSERT_TRUE(bar);
    const RectF barBox = bar->GetRenderedBounds();
    float lastRight = barBox.left();
    for (std::size_t index = 0; index < bar->GetNumChildren(); ++index) {
        const Ref<rml::Element> cell = bar->GetChild(index);
        const RectF cellBox = cell->GetRenderedBounds();
        EXPECT_GE(cellBox.left(), lastRight) << when << ": " << cell->GetId() << " overlaps the cell before it";
        lastRight = cellBox.right();
        for (std::size_t part = 0; part < cell->GetNumChildren(); ++part) {
            const Ref<rml::Element> inside = cell->GetChild(part);
            if (!inside->IsVisible())
                continue;
            const RectF box = inside->GetRenderedBounds();
            EXPECT_GE(box.left(), cellBox.left()) << when << ": " << cell->GetId() << " " << inside->GetTagName();
            EXPECT_LE(box.right(), cellBox.right() + 0.5f)
                << when << ": " << cell->GetId() << " " << inside->GetTagName() << "#" << inside->GetId() << " "
                << box.toString() << " runs out of " << cellBox.toString();
        }
    }
    EXPECT_LE(lastRight, barBox.right() + 0.5f) << when << ": the bar runs off the screen";
}

/// Heartwood, the wood's rarer tier, shows in the city's bar only while the city holds some. Beside the wood, the
/// group's first cell then carries the group's name; once the heartwood is gone the bar drops its cell and the label.
TEST(HudJourney, TheBarNamesTheWoodsGroupWhileTheCityHoldsHeartwoodBesideIt) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    Screen& screen = journey.screen;
    TestClient& client = journey.client;
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("nav_cur_wood"); }));
    EXPECT_FALSE(screen.isVisible("nav_cur_wood_t2")) << "a new city holds no heartwood";
    EXPECT_FALSE(screen.isVisible("nav_cur_wood/group"));

    const std::int64_t user = User::current()->id();
    const std::string heartwood = "1." + std::to_string(Currency::GetByUID("cur_wood_t2")->id());
    journey.sandbox.setRecords(user, {{"CityResource", {{heartwood, {{"amount", 250 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return screen.isVisible("nav_cur_wood_t2"); }));
    EXPECT_EQ(screen.text("nav_cur_wood_t2/amount"), "250");
    EXPECT_TRUE(screen.isVisible("nav_cur_wood/group"));
    EXPECT_EQ(screen.text("nav_cur_wood/group"), "Wood");
    EXPECT_FALSE(screen.isVisible("nav_cur_wood_t2/group")) << "only the group's first cell is labelled";
    for (const char* alone : {"nav_cur_food/group", "nav_cur_stone/group"})
        EXPECT_FALSE(screen.isVisible(alone)) << alone;

    // With a seven-cell bar a five-digit amount is shortened, and its cell still holds the group's label.
    const std::string wood = "1." + std::to_string(Currency::GetByUID("cur_wood")->id());
    journey.sandbox.setRecords(user, {{"CityResource", {{wood, {{"amount", 10'500 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return screen.text("nav_cur_wood/amount") == "10.5K"; }))
        << screen.text("nav_cur_wood/amount");
    client.frames(3);
    expectCellsApart(screen, "with heartwood");
    screen.shoot("hud_heartwood");

    journey.sandbox.setRecords(user, {{"CityResource", {{heartwood, {{"amount", 0}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return !screen.isVisible("nav_cur_wood_t2"); }));
    EXPECT_FALSE(screen.isVisible("nav_cur_wood/group"));

    // Six cells show four digits in full.
    journey.sandbox.setRecords(user, {{"CityResource", {{wood, {{"amount", 9'999 * 3600}}}}}});
    ASSERT_TRUE(client.runUntil([&] { return screen.text("nav_cur_wood/amount") == "9,999"; }))
        << screen.text("nav_cur_wood/amount");
    client.frames(3);
    expectCellsApart(screen, "six cells");
}

} // namespace
} // namespace veldrane
