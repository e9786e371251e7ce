#include "base/Strings.h"
#include "framework/engine/Localizator.h"
#include "framework/net/NetSession.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/screens/AllianceScreens.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/city/City.h"
#include "game/city/buffs/Buff.h"
#include "game/hud/UINavMenu.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "platform/app/ServerTime.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "sandbox/rules/WorldLayout.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace veldrane {
namespace {

constexpr double kPatience = TestClient::kPatience;

/// Uses one of the player's own combat items from the item page, tapping through the questions it asks, and waits
/// until it is gone.
bool useCombatItem(Journey& journey, std::string_view uid, std::initializer_list<std::string_view> then = {}) {
    Screen& screen = journey.screen;
    const auto press = [&](std::string_view id) {
        screen.tap(id);
        journey.client.advance(0.5);
    };
    const double before = FavorItem::GetByUID(uid)->getCount();
    press("nav_items");
    press("my_items_tab");
    press("combat_tab");
    const std::string button = "use_btn_" + std::string(uid);
    // The list makes cells only for the rows in view: the player scrolls up, then down, to the item.
    for (int drag = 0; drag < 20 && !screen.find(button); ++drag) {
        screen.drag("store_table", {0, drag < 5 ? 300.0f : -300.0f});
        journey.client.advance(0.5);
    }
    press(button);
    for (const std::string_view id : then)
        press(id);
    const bool used = journey.client.runUntil([&] { return FavorItem::GetByUID(uid)->getCount() == before - 1; });
    closeAllNavDocuments();
    return used && journey.client.settle();
}

/// Whether an open radial menu of the map shows a button that reads so; its prefab loads a while after the tap.
bool radialShows(const scenegraph::Node& node, const std::string& caption) {
    if (const auto* text = dynamic_cast<const scenegraph::TextNode*>(&node);
        text && text->getName() == "button_info" && text->getText() == caption && text->isVisible())
        return true;
    return std::ranges::any_of(node.getChildren(),
                               [&](const Ref<scenegraph::Node>& child) { return radialShows(*child, caption); });
}

/// Taps a city on the map until its menu offers its mark, as a player taps again when a tap lands while the map still
/// moves, and taps Mark.
bool tapMarkOf(TestClient& client, const WorldMapTile& tile) {
    const auto offered = [] { return radialShows(*WorldScene::GetInstance()->menuLayer(), "Mark"); };
    for (int tap = 0; tap < 3 && !offered(); ++tap) {
        tapTile(client, tile);
        (void)client.runUntil(offered, kPatience / 3);
    }
    if (!offered())
        return false;
    tapRadialButton(client, "Mark");
    return true;
}

/// Opens the alliance's list of marks from the alliance page and waits for the first mark's scouts.
bool openMarkList(Journey& journey) {
    closeAllNavDocuments();
    if (!journey.client.settle())
        return false;
    UINavMenu::GetInstance().loadAllianceUI();
    if (!showsSoon(journey.client, journey.screen, "marks_button"))
        return false;
    journey.screen.tap("marks_button");
    return showsSoon(journey.client, journey.screen, "intel_teleport_0");
}

/// Taps an intelligence icon of the first mark and answers what its popup says, both lines, then closes it; the popup
/// is saved as a screen under the name given.
std::pair<std::string, std::string> explain(Journey& journey, std::string_view icon, const std::string& shot = {}) {
    Screen& screen = journey.screen;
    screen.tap(icon);
    if (!journey.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience))
        return {};
    std::pair<std::string, std::string> told{screen.text("description"),
                                             screen.isVisible("description_2") ? screen.text("description_2") : ""};
    if (!shot.empty()) {
        journey.client.frames(3);
        screen.shoot(shot);
    }
    screen.tap("button_0");
    if (!journey.client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }, kPatience))
        return {"the popup stayed open", ""};
    return told;
}

/// An alliance marks an enemy city from the world map's menu, and its list of marks tells what is known of the city's
/// empire.
TEST(BattleMarkJourney, AnAllianceMarksAnEnemyCityAndReadsWhatIsKnownOfItsEmpire) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    second.client.activate();
    const TileLocation target = cityPlace();
    const std::string name = first.sandbox.savedPlayer(2)["records"]["empire"]["1"]["name"].text();
    ASSERT_FALSE(name.empty());

    first.client.activate();
    Screen& screen = first.screen;
    ASSERT_TRUE(foundAlliance(first.client, screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(seesCityOnTheMap(first, target, 2));
    WorldScene::GetInstance()->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
    first.client.advance(0.5);
    const Ref<WorldMapTile> tile =
        WorldScene::GetInstance()->getWorldTileById(target.province_id, target.chunk_id, target.tile_id);
    ASSERT_TRUE(tile);
    tapTile(first.client, *tile);
    first.client.advance(1);
    tapRadialButton(first.client, "Mark");
    ASSERT_TRUE(showsSoon(first.client, screen, "mark"));
    screen.tap("mark");
    ASSERT_TRUE(
        first.client.runUntil([] { return AllianceBattleMark::GetAllianceTargetCities().size() == 1; }, kPatience));
    if (screen.isVisible("close"))
        screen.tap("close");
    ASSERT_TRUE(first.client.settle());

    // The alliance page's button opens the list, which counts the mark as new, and as the player's own.
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first.client, screen, "marks_button"));
    EXPECT_TRUE(first.client.runUntil([&] { return screen.text("marks_badge") == "1"; }, kPatience));
    screen.tap("marks_button");
    ASSERT_TRUE(showsSoon(first.client, screen, "info_0"));
    EXPECT_EQ(screen.text("mark_news"), localize("battle_marks_news", {{"count", 1}, {"own", 1}}));
    screen.tap("info_0");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("ok_popup.rml"); }, kPatience));
    first.client.frames(3);
    screen.shoot("battle_mark_empire_info");
    const std::string told = screen.text("description");
    EXPECT_NE(told.find(name), std::string::npos) << told;
    EXPECT_NE(told.find("Level 1"), std::string::npos) << told;
    EXPECT_NE(told.find("Home province"), std::string::npos) << told;
    screen.tap("ok");

    // The scouts' word on the target's hero, from its icon in the row.
    ASSERT_TRUE(showsSoon(first.client, screen, "intel_hero_0"));
    EXPECT_TRUE(screen.isVisible("intel_teleport_0"));
    EXPECT_TRUE(screen.isVisible("intel_truce_0"));
    screen.tap("intel_hero_0");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), "The hero is at home.");
    screen.tap("button_0");
    // Likewise on whether the target has moved lately and whether a peace shield covers it: neither, here.
    for (const auto& [icon, told] : {std::pair{"intel_teleport_0", "battlemarks_popup_status_teleport_off"},
                                     std::pair{"intel_truce_0", "battlemarks_popup_status_peaceshield_off"}}) {
        ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }, kPatience));
        screen.tap(icon);
        ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience)) << icon;
        EXPECT_EQ(screen.text("description"), localize(told));
        screen.tap("button_0");
    }

    // The marker's comment, which the whole alliance reads in the list. Closed without saving, it stays as it was.
    const std::string before = screen.text("mark_0/comment");
    // The back key closes the comment too.
    screen.tap("edit_0");
    ASSERT_TRUE(showsSoon(first.client, screen, "comment_field"));
    screen.pressBack();
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.find("comment_field"); }, kPatience)) << "back";
    ASSERT_TRUE(first.client.settle());
    screen.tap("edit_0");
    ASSERT_TRUE(showsSoon(first.client, screen, "comment_field"));
    screen.type("comment_field", "Wait for the rain");
    screen.tap("close");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.find("comment_field"); }, kPatience));
    ASSERT_TRUE(first.client.settle());
    EXPECT_EQ(screen.text("mark_0/comment"), before);
    EXPECT_EQ(AllianceBattleMark::GetAllianceTargetCities().begin()->second->comment(), "");
    screen.tap("edit_0");
    ASSERT_TRUE(showsSoon(first.client, screen, "comment_field"));
    screen.type("comment_field", "Hit at dawn");
    screen.tap("save");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.text("mark_0/comment") == "Hit at dawn"; }, kPatience))
        << screen.text("mark_0/comment");
    const double expiry = AllianceBattleMark::GetAllianceTargetCities().begin()->second->expiry_time();
    const auto looks = [&] {
        return std::ranges::count(first.sandbox.requests(), "alliance_battle_mark/get_battle_mark_info");
    };
    // The target raises a peace shield meanwhile; the refreshed mark's scouts tell of it.
    const Buff* truce = Buff::GetByUID("buff_truce");
    ASSERT_TRUE(truce);
    const double now = serverTime();
    first.sandbox.setRecords(
        2, {{"citybuff",
             {{"1." + std::to_string(truce->id()),
               {{"buff_id", truce->id()}, {"status", 1}, {"start_time", now}, {"end_time", now + 3600}}}}}});
    const auto looked = looks();
    Toasts::clearToastTable();
    screen.tap("refresh_0");
    ASSERT_TRUE(first.client.runUntil(
        [&] {
            return AllianceBattleMark::GetAllianceTargetCities().begin()->second->expiry_time() > expiry &&
                   std::ranges::any_of(Toasts::getToasts(), [&](const Toast& toast) {
                       return toast.content.toMarkup().str().find("lasts another day") != std::string::npos;
                   });
        },
        kPatience));
    ASSERT_TRUE(first.client.runUntil([&] { return looks() == looked + 1; }, kPatience))
        << "the refreshed mark did not ask anew what is known of its target";
    ASSERT_TRUE(first.client.settle());
    EXPECT_TRUE(screen.isVisible("intel_hero_0"));
    ASSERT_TRUE(first.client.runUntil(
        [] { return AllianceBattleMark::GetAllianceTargetCities().begin()->second->text("has_truce"_k) == "active"; },
        kPatience));
    ASSERT_TRUE(showsSoon(first.client, screen, "intel_truce_0"));
    screen.tap("intel_truce_0");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("battlemarks_popup_status_peaceshield_on"));
    screen.tap("button_0");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }, kPatience));
    first.client.frames(3);
    screen.shoot("battle_mark_list");

    // "Go" takes the player to the target, whose mark shows its comment there.
    WorldScene::GetInstance()->moveMapToTile(cityPlace());
    screen.tap("go_0");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen(AllianceScreens::kBattleMarksPage); }, kPatience));
    first.client.advance(1);
    tapTile(first.client, *tile);
    first.client.advance(1);
    tapRadialButton(first.client, "Mark");
    ASSERT_TRUE(showsSoon(first.client, screen, "all_marks"));
    EXPECT_EQ(screen.text("status"), "Hit at dawn");

    // The city's own Remove asks first and sends nothing until the player confirms; closing the question keeps the
    // mark.
    const auto removals = [&] {
        return std::ranges::count(first.sandbox.requests(), "alliance_battle_mark/remove_battle_mark");
    };
    ASSERT_TRUE(screen.isVisible("remove"));
    screen.tap("remove");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    first.client.frames(3);
    screen.shoot("battle_mark_remove_confirmation");
    EXPECT_EQ(screen.text("button_0"), "Lift");
    EXPECT_EQ(screen.text("title"), localize("remove_target_title"));
    ASSERT_TRUE(first.client.settle());
    EXPECT_EQ(removals(), 0);
    screen.tap("close");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("msg_popup.rml"); }, kPatience));
    ASSERT_TRUE(first.client.settle());
    EXPECT_EQ(removals(), 0);
    EXPECT_EQ(AllianceBattleMark::GetAllianceTargetCities().size(), 1u);
    ASSERT_TRUE(showsSoon(first.client, screen, "remove"));
    screen.tap("remove");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    screen.tap("button_0");
    ASSERT_TRUE(first.client.runUntil([] { return AllianceBattleMark::GetAllianceTargetCities().empty(); }, kPatience));
    EXPECT_EQ(removals(), 1);
    ASSERT_TRUE(showsSoon(first.client, screen, "mark"));

    // Marked again from the same controls, the mark is lifted from the list, which asks the same question.
    screen.tap("mark");
    ASSERT_TRUE(
        first.client.runUntil([] { return AllianceBattleMark::GetAllianceTargetCities().size() == 1; }, kPatience));
    if (screen.isVisible("close"))
        screen.tap("close");
    ASSERT_TRUE(first.client.settle());
    // The city's controls, opened again, close from their corner, and lead to the alliance's whole list.
    const auto openControls = [&] {
        tapTile(first.client, *tile);
        first.client.advance(1);
        tapRadialButton(first.client, "Mark");
        return showsSoon(first.client, screen, "all_marks");
    };
    ASSERT_TRUE(openControls());
    screen.tap("close");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("battle_mark_popup.rml"); }, kPatience));
    ASSERT_TRUE(first.client.settle());
    // And by the back key.
    ASSERT_TRUE(openControls());
    screen.pressBack();
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("battle_mark_popup.rml"); }, kPatience)) << "back";
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(openControls());
    screen.tap("all_marks");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen(AllianceScreens::kBattleMarksPage); }, kPatience));
    ASSERT_TRUE(showsSoon(first.client, screen, "remove_0"));
    screen.tap("remove_0");
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("msg_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("button_0"), "Lift");
    ASSERT_TRUE(first.client.settle());
    EXPECT_EQ(removals(), 1);
    screen.tap("button_0");
    ASSERT_TRUE(first.client.runUntil([] { return AllianceBattleMark::GetAllianceTargetCities().empty(); }, kPatience));
    EXPECT_TRUE(showsSoon(first.client, screen, "marks_empty"));

    // Two marks, the second on a city of the kingdom's own, stand in the list newest first.
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    const auto markCity = [&](const Ref<WorldMapTile>& city, std::size_t count) {
        const TileLocation at = city->data.location();
        WorldScene::GetInstance()->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
        first.client.advance(0.5);
        tapTile(first.client, *city);
        first.client.advance(1);
        tapRadialButton(first.client, "Mark");
        if (!showsSoon(first.client, screen, "mark"))
            return false;
        screen.tap("mark");
        if (!first.client.runUntil([&] { return AllianceBattleMark::GetAllianceTargetCities().size() == count; },
                                   kPatience))
            return false;
        if (screen.isVisible("close"))
            screen.tap("close");
        return first.client.settle();
    };
    ASSERT_TRUE(markCity(tile, 1));
    Ref<WorldMapTile> other;
    const std::int64_t self = NetSession::GetCurrent().getUserId();
    for (const auto& [id, shown] : WorldScene::GetInstance()->getWorldTiles())
        if (WorldMapTileData::GetTileType(shown->data) == WorldMapTileData::Type::City && shown->data.user_id() > 0 &&
            shown->data.user_id() != self && shown->data.user_id() != 2)
            other = shown;
    ASSERT_TRUE(other) << "no other city in view";
    const std::string otherName = other->data.text("empire_name"_k);
    // Marks placed within one second would tie.
    first.sandbox.advanceClock(2);
    ASSERT_TRUE(markCity(other, 2));
    UINavMenu::GetInstance().loadAllianceUI();
    ASSERT_TRUE(showsSoon(first.client, screen, "marks_button"));
    screen.tap("marks_button");
    ASSERT_TRUE(showsSoon(first.client, screen, "mark_1"));
    EXPECT_NE(screen.text("mark_0/name").find(otherName), std::string::npos) << screen.text("mark_0/name");
    EXPECT_NE(screen.text("mark_1/name").find(name), std::string::npos) << screen.text("mark_1/name");

    // A comment saved after the mark ran out is refused, and the kingdom says the mark is gone.
    screen.tap("edit_0");
    ASSERT_TRUE(showsSoon(first.client, screen, "comment_field"));
    double latest = 0;
    for (const auto& [key, mark] : AllianceBattleMark::GetAllianceTargetCities())
        latest = std::max(latest, mark->expiry_time());
    first.sandbox.advanceClockPast(latest, 60);
    const auto comments = [&] {
        return std::ranges::count(first.sandbox.requests(), "alliance_battle_mark/update_battle_mark_comment");
    };
    const auto commented = comments();
    screen.type("comment_field", "Too late");
    screen.tap("save");
    ASSERT_TRUE(first.client.runUntil([&] { return comments() == commented + 1; }, kPatience));
    ASSERT_TRUE(first.client.runUntil([&] { return screen.isOpen("error_popup.rml"); }, kPatience));
    EXPECT_EQ(screen.text("description"), localize("battle_mark_error_not_found"));
    first.client.frames(3);
    screen.shoot("battle_mark_comment_too_late");
    // The marks ran out with it: the list is left empty.
    screen.tap("ok");
    EXPECT_TRUE(showsSoon(first.client, screen, "marks_empty"));
}

/// A marked city that moves is news for the alliance: its mark's scouts tell that it has moved since it was marked,
/// and once the player has sent out road scouts from the city's mark controls, how far it went.
TEST(BattleMarkJourney, TheScoutsOfAMarkTellThatItsCityHasMovedAndHowFar) {
    Journey first;
    ASSERT_TRUE(first.reachGame());
    Journey second(first.sandbox);
    ASSERT_TRUE(second.reachGame());
    second.client.activate();
    const TileLocation target = cityPlace();
    const std::int64_t targetUser = NetSession::GetCurrent().getUserId();

    first.client.activate();
    Screen& screen = first.screen;
    ASSERT_TRUE(foundAlliance(first.client, screen, "Night Owls", "OWL"));
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(seesCityOnTheMap(first, target, targetUser));
    WorldScene::GetInstance()->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
    first.client.advance(0.5);
    const Ref<WorldMapTile> tile =
        WorldScene::GetInstance()->getWorldTileById(target.province_id, target.chunk_id, target.tile_id);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tapMarkOf(first.client, *tile));
    ASSERT_TRUE(showsSoon(first.client, screen, "mark"));
    screen.tap("mark");
    ASSERT_TRUE(
        first.client.runUntil([] { return AllianceBattleMark::GetAllianceTargetCities().size() == 1; }, kPatience));
    if (screen.isVisible("close"))
        screen.tap("close");
    ASSERT_TRUE(first.client.settle());
    ASSERT_TRUE(openMarkList(first));
    EXPECT_EQ(explain(first, "intel_teleport_0").first, localize("battlemarks_popup_status_teleport_off"));

    // The marked player moves the city with a random teleport from the combat items.
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    second.client.activate();
    ASSERT_TRUE(useCombatItem(second, "pi_random_teleport", {"ok"}));
    ASSERT_TRUE(second.client.runUntil([&] { return City::current()->map() != target; }, kPatience));
    const TileLocation moved = City::current()->map().value();

    // The alliance's list, opened again, tells that the city has moved, though not how far.
    first.client.activate();
    ASSERT_TRUE(openMarkList(first));
    ASSERT_TRUE(first.client.runUntil(
        [] { return AllianceBattleMark::GetAllianceTargetCities().begin()->second->teleported() == "active"; },
        kPatience));
    ASSERT_TRUE(showsSoon(first.client, screen, "intel_teleport_0"));
    EXPECT_TRUE(screen.hasClass("intel_teleport_0", "lit"));
    const auto [moveNews, noDistance] = explain(first, "intel_teleport_0");
    EXPECT_EQ(moveNews, localize("battlemarks_popup_status_teleport_on"));
    EXPECT_EQ(noDistance, "");

    // Road scouts, offered where a mark is placed, here on another city of the kingdom, tell how far the marked city
    // went, measured from where it stood when it was marked. The controls offer the gate scouts too.
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    // The player looks over to where the marked city stood, among the kingdom's others.
    WorldScene::GetInstance()->moveMapToTile(target.province_id, target.chunk_id, target.tile_id);
    first.client.advance(1);
    Ref<WorldMapTile> other;
    const std::int64_t self = NetSession::GetCurrent().getUserId();
    for (const auto& [id, shown] : WorldScene::GetInstance()->getWorldTiles())
        if (WorldMapTileData::GetTileType(shown->data) == WorldMapTileData::Type::City && shown->data.user_id() > 0 &&
            shown->data.user_id() != self && shown->data.user_id() != targetUser)
            other = shown;
    ASSERT_TRUE(other) << "no other city in view";
    const auto openScouts = [&] {
        const TileLocation at = other->data.location();
        WorldScene::GetInstance()->moveMapToTile(at.province_id, at.chunk_id, at.tile_id);
        first.client.advance(0.5);
        if (!tapMarkOf(first.client, *other) || !showsSoon(first.client, screen, "scouts"))
            return false;
        screen.tap("scouts");
        return first.client.runUntil([&] { return screen.isOpen("battle_mark_consumables_popup.rml"); }, kPatience);
    };
    ASSERT_TRUE(openScouts());
    ASSERT_TRUE(showsSoon(first.client, screen, "use_pi_mark_teleport_watch"));
    EXPECT_TRUE(screen.isVisible("use_pi_mark_truce_watch"));
    first.client.frames(3);
    screen.shoot("battle_mark_scouts");
    const double held = FavorItem::GetByUID("pi_mark_teleport_watch")->getCount();
    screen.tap("use_pi_mark_teleport_watch");
    ASSERT_TRUE(first.client.runUntil([] { return City::current()->getHeroBonus("battle_mark_teleport_boost") > 0; },
                                      kPatience));
    EXPECT_EQ(FavorItem::GetByUID("pi_mark_teleport_watch")->getCount(), held - 1);
    // The used boost's list has closed; the player closes the city's mark controls under it, unmarked.
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("battle_mark_consumables_popup.rml"); }, kPatience));
    screen.tap("close");
    ASSERT_TRUE(first.client.runUntil([&] { return !screen.isOpen("battle_mark_popup.rml"); }, kPatience));
    EXPECT_EQ(AllianceBattleMark::GetAllianceTargetCities().size(), 1u);
    ASSERT_TRUE(first.client.settle());
    using namespace sandbox::WorldLayout;
    const bool near = distance(pointOf({target.province_id, target.chunk_id, target.tile_id}),
                               pointOf({moved.province_id, moved.chunk_id, moved.tile_id})) <= kChunkWidth;
    ASSERT_TRUE(openMarkList(first));
    ASSERT_TRUE(first.client.runUntil(
        [] { return AllianceBattleMark::GetAllianceTargetCities().begin()->second->range().has_value(); }, kPatience));
    ASSERT_TRUE(showsSoon(first.client, screen, "intel_teleport_0"));
    const Ref<rml::Element> icon = screen.find("intel_teleport_0");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetAttribute("src"), near ? "pi_teleport_notif_near.png" : "pi_teleport_notif_far.png");
    first.client.frames(3);
    screen.shoot("battle_mark_moved");
    const auto [rangeNews, distanceNews] = explain(first, "intel_teleport_0", "battle_mark_moved_popup");
    EXPECT_EQ(rangeNews, localize("battlemarks_popup_status_teleport_on"));
    EXPECT_EQ(distanceNews,
              localize(near ? "battlemarks_popup_status_teleport_near" : "battlemarks_popup_status_teleport_far"));

    // With the road scouts out, the controls offer only the gate scouts; a player who holds none is led to the gold
    // store.
    closeAllNavDocuments();
    ASSERT_TRUE(first.client.settle());
    const FavorItem* gates = FavorItem::GetByUID("pi_mark_truce_watch");
    first.sandbox.setRecords(NetSession::GetCurrent().getUserId(),
                             {{"EmpireInventory", {{std::to_string(gates->id()), {{"item_count", 0}}}}}});
    ASSERT_TRUE(first.client.runUntil([&] { return gates->getCount() == 0; }, kPatience));
    ASSERT_TRUE(openScouts());
    ASSERT_TRUE(showsSoon(first.client, screen, "store_pi_mark_truce_watch"));
    EXPECT_FALSE(screen.find("use_pi_mark_teleport_watch"));
    EXPECT_FALSE(screen.find("store_pi_mark_teleport_watch"));
    screen.tap("store_pi_mark_truce_watch");
    EXPECT_TRUE(first.client.runUntil([&] { return screen.isOpen("gold_store_page.rml"); }, kPatience))
        << strings::join(screen.documents(), ", ");
}

} // namespace
} // namespace veldrane
