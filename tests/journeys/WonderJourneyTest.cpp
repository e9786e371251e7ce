/*
 * Plays through whole game clients and checks what a province's wonder and a dig site say when
 * tapped, and how the wonder passes from one alliance to the next. The tests steer a Journey by
 * taps and by runUntil, which polls a condition until it holds or the limit is reached. Static
 * calls such as City::current, Army::GetAll and WorldScene::GetInstance answer for the client that
 * is active at that moment, so the order in which clients start and are activated decides whose
 * state is read. The two clients of the second test share one sandbox, so its records and its
 * clock are common to both.
 */
#include "base/Json.h"
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/StaticData.h"
#include "framework/data/User.h"
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/alliance/AllianceController.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/hud/UINavMenu.h"
#include "game/military/marches/Army.h"
#include "game/military/marches/formation/FormationDocument.h"
#include "game/military/marches/formation/FormationScene.h"
#include "game/modes/attractions/EmpireTreasureJournal.h"
#include "game/world/WorldCoordinates.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/controllers/WorldController.h"
#include "game/world/model/WorldMapLocation.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/ProvinceTitle.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "game/world/tiles/delegates/WorldTileDelegate.h"
#include "platform/input/Events.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/Journey.h"
#include "support/Meetings.h"
#include "support/WorldTaps.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

// The limit given to most runUntil waits; those for the place popup to open or close pass 5
// instead.
constexpr double kPatience = 60;
/// The title of a plain kingdom's king in the sample content.
constexpr int kKingTitle = 118;

// Answers the first army of that type the active client knows of, or null when there is none. The
// waits below lean on the null: they turn the result into a bool to learn whether a rally exists
// yet or still does.
Ref<Army> armyOfType(std::string_view type) {
    for (const Ref<Army>& army : Army::GetAll())
        if (army->type() == type)
            return army;
    return nullptr;
}

// Looks the tile up by id in the controller's data and does not ask for the drawn tile. Called
// inside a wait, it reads the data anew at each poll, so it notices a change of holder or of
// titles.
WorldMapTileData tileAt(const TileLocation& at) {
    return WorldScene::GetInstance()->controller->getTileData(
        WorldMapLocation::IdFromParts(at.province_id, at.chunk_id, at.tile_id));
}

/// Looks over to the place and waits until the map shows its tile with what stands there.
Ref<WorldMapTile> shownTile(Journey& journey, const TileLocation& at) {
    WorldScene::GetInstance()->moveMapToTile(at);
    Ref<WorldMapTile> tile;
    const bool shown = journey.client.runUntil(
        [&] {
            // A tile may be missing at first, or be there before its object is known, so both are
            // checked. Plain empty land never passes and ends in null once the wait runs out.
            tile = WorldScene::GetInstance()->getWorldTileById(at.province_id, at.chunk_id, at.tile_id);
            return tile && tile->data.overlay() != WorldMapTileObject::kObjectNone;
        },
        kPatience);
    journey.client.frames(5);
    // The flag decides and not the pointer: after a failed wait, tile may still hold a drawn tile
    // with nothing on it, which the callers must not tap.
    return shown ? tile : nullptr;
}

/// Fills the open formation with as many swordsmen as the march takes and sends it, leaving the hero behind.
bool sendEverySwordsman(Journey& journey) {
    // The caller must already have tapped the ring's rally button, since this only waits for the
    // formation to come up and does not open it. False stands for any wait that ran out; the
    // callers assert on it.
    Ref<FormationDocument> formation;
    const bool ready = journey.client.runUntil(
        [&] {
            // The scene can be active before its sliders are built, so the document is fetched
            // only once the first slider is found. The pointer is then kept for the allocation
            // below.
            if (SceneManager::GetInstance().getActiveSceneName() != FormationScene::kName ||
                !journey.screen.find("slider_1"))
                return false;
            formation = DocumentController::Of<FormationDocument>(journey.screen.document(FormationScene::kDocument));
            return bool(formation);
        },
        kPatience);
    if (!ready) {
        ADD_FAILURE() << "no formation over " << ::testing::PrintToString(journey.screen.documents());
        return false;
    }
    // Asks for the whole stock of unit 1, which is 300 where the tests have written that count
    // into the city's records.
    formation->allocate(1, City::current()->countForUnit(1));
    // Waits until nothing lies over the button, as a tap on a covered one would land on whatever
    // is above it.
    if (!journey.client.runUntil([&] { return journey.screen.isUncovered("send_btn"); }, kPatience))
        return false;
    journey.screen.tap("send_btn");
    return journey.client.runUntil(
        [&] {
            // With no hero in the march a warning can come between the tap and the sending. It is
            // looked for at each poll, so the wait works whether or not the warning appears.
            if (journey.screen.isOpen("no_hero_warning_popup.rml") && journey.screen.isUncovered("send_anyway_btn"))
                journey.screen.tap("send_anyway_btn");
            // A closed formation counts as sent. It does not prove that the army exists yet, so
            // the callers go on to wait for armyOfType("war").
            return !journey.screen.isOpen(FormationScene::kDocument);
        },
        kPatience);
}

// Hands the touch straight to the scene's own handlers. The press and the release use one cursor
// at one point, so there is no movement between them that could pass for a drag. The point comes
// from the camera as it stands now, so the entry must have been scrolled into view before the
// call.
void tapOn(ProvinceScene& scene, const ProvinceScene::Entry& entry) {
    input::Cursor tap;
    tap.phase = input::CursorPhase::Up;
    // The node's position is in window units, while the cursor carries device units, hence the
    // conversion.
    tap.changedLocation = ZRGraphics::windowToDevice(entry.node->getScreenPosition(*scene.getCamera()));
    tap.locations = {tap.changedLocation};
    scene.onCursorPress(tap);
    scene.onCursorUp(tap);
}

/// A newcomer without an alliance taps the wonder of the province and the dig site that the treasure map summoned: each
/// names itself and tells why it offers nothing, where an empty ring stood.
TEST(WonderJourneyTest, AWonderAndADigSiteWithoutActionsSayWhatTheyAreAndWhy) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    const int provinceId = City::current()->map()->province_id;
    // The province can be unknown at first, and its wonder counts as known only with a tile id
    // above zero. Waiting for both keeps the location built below from pointing at tile 0.
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return Province::Get(provinceId) && Province::Get(provinceId)->wonder_tile_id() > 0; }, kPatience));
    const Ref<Province> province = Province::Get(provinceId);
    // The province holds only the id of its wonder's name; the text key is in the static data and
    // still has to be localized.
    const StaticData* wonderName = StaticData::FindClass("WonderNames")->Get(province->integer("wonder_name_id"_k));
    ASSERT_TRUE(wonderName);
    ASSERT_TRUE(journey.client.runUntil([] { return !EmpireTreasureJournal::GetAll().empty(); }, kPatience));
    const Ref<EmpireTreasureJournal> journal = EmpireTreasureJournal::GetAll().front();

    struct Place {
        const char* what;
        TileLocation at;
        std::string name;
        std::string why;
    };
    // Both places go through the same steps and differ only in location and expected texts. These
    // are worked out here, before the first tap.
    for (const Place& place :
         {Place{"the wonder",
                {provinceId, province->wonder_chunk_id(), province->wonder_tile_id()},
                localize(wonderName->text("name"_k)),
                localize("world_place_wonder_join")},
          Place{"the dig site",
                {journal->integer("province_id"_k), journal->integer("chunk_id"_k), journal->integer("tile_id"_k)},
                localize("dig_site_name"),
                localize("world_place_dig_site_closed")}}) {
        SCOPED_TRACE(place.what);
        const Ref<WorldMapTile> tile = shownTile(journey, place.at);
        ASSERT_TRUE(tile);
        tapTile(journey.client, *tile);
        ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_place_popup.rml"); }, 5));
        // The popup must come in place of the ring, so an open popup alone is not enough.
        EXPECT_FALSE(WorldRadialMenu::IsMenuOpen()) << "no empty ring";
        EXPECT_EQ(journey.screen.text("title"), place.name);
        EXPECT_EQ(journey.screen.text("why"), place.why);
        EXPECT_TRUE(journey.screen.isVisible("bookmark_btn"));
        journey.screen.shoot(std::string("place_popup_") + place.what);
        journey.screen.tap("close_btn");
        // The popup has to be gone before the next place is tapped. Otherwise the next round's
        // wait for an open popup would be met at once by this one, and the wonder's texts would be
        // compared with the dig site's.
        ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_world_place_popup.rml"); }, 5));
    }
}

/// An alliance's leader rallies on the wonder of its province from the wonder's tile. The rally beats the wonder's
/// guard: the alliance holds the wonder, which the map shows under it and shields from rallies for a while, and the
/// leader is the province's king, with the king's title over the city on the map and its name in the realm's
/// information on the province.
TEST(WonderJourneyTest, ALeadersRallyTakesTheWonderAndCrownsItsLeaderKing) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(foundAlliance(journey.client, journey.screen, "Spire Guard", "SPG"));
    // Goes back until the alliance page is closed, since the city's navigation is needed next. The
    // count of four bounds the loop, so a page that stays open cannot hang the test here.
    for (int i = 0; i < 4 && journey.screen.isOpen("alliance.rml"); ++i) {
        journey.screen.pressBack();
        journey.client.advance(0.5);
    }
    // Id and name are taken now, while this client is the only one. After the second Journey
    // starts, Empire::current() answers for the rival.
    const std::int64_t me = Empire::current()->user_id();
    const std::string myName = Empire::current()->text("name"_k);
    // More swordsmen than a new city has, to outnumber the wonder's guard with as many as a rally takes.
    journey.sandbox.setRecords(me, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    // The record was written on the sandbox's side, so the client has to hear of it before the
    // formation reads the city's count.
    ASSERT_TRUE(journey.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    const int provinceId = City::current()->map()->province_id;
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return Province::Get(provinceId) && Province::Get(provinceId)->wonder_tile_id() > 0; }, kPatience));
    const Ref<Province> province = Province::Get(provinceId);
    const TileLocation wonder{provinceId, province->wonder_chunk_id(), province->wonder_tile_id()};
    // Kept only for the failure message further down, where it tells an unchanged king from a
    // wrong one.
    const std::string kingBefore = province->text("king_name"_k);

    const Ref<WorldMapTile> tile = shownTile(journey, wonder);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->data.overlay(), WorldMapTileObject::kObjectWonder);
    // The map names the wonder on its tile, and the ring's Info gives its name, that no alliance holds it and that a
    // rally takes it.
    const StaticData* named = StaticData::FindClass("WonderNames")->Get(province->integer("wonder_name_id"_k));
    ASSERT_TRUE(named);
    const Ref<scenegraph::TextNode> label = WorldTileDelegate::findChild(*tile, "name").as<scenegraph::TextNode>();
    ASSERT_TRUE(label) << "no name on the wonder's tile";
    EXPECT_EQ(label->getText(), localize(named->text("name"_k)));
    journey.screen.shoot("wonder_named_on_the_map");
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    // A fatal failure inside a helper ends only the helper. The wrapper makes it end the test as
    // well, so the lines below do not run against a ring that was never used.
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_info")));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isOpen("v_world_place_popup.rml"); }, 5));
    EXPECT_EQ(journey.screen.text("title"), localize(named->text("name"_k)));
    EXPECT_EQ(journey.screen.text("about"), localize("world_place_wonder_free"));
    EXPECT_EQ(journey.screen.text("why"), localize("world_place_wonder_rally"));
    journey.screen.shoot("wonder_info_before_a_rally");
    journey.screen.tap("close_btn");
    ASSERT_TRUE(journey.client.runUntil([&] { return !journey.screen.isOpen("v_world_place_popup.rml"); }, 5));
    // The first ring was used up by Info, so the tile is tapped again to get a new one for the
    // rally.
    tapTile(journey.client, *tile);
    journey.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(journey.client, localize("radial_rally")));
    ASSERT_TRUE(sendEverySwordsman(journey));
    ASSERT_TRUE(journey.client.runUntil([] { return bool(armyOfType("war")); }, kPatience)) << "the rally gathers";
    // The rally gathers, sets out and beats the guard.
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            // Each poll moves the kingdom's clock on by 30 while a rally exists, so gathering and
            // marching take a few polls and not their real time: ten polls cover 300 seconds.
            // Without a rally the clock is left alone, which spares the wonder's fresh shield that
            // the checks below rely on.
            if (armyOfType("war"))
                journey.sandbox.advanceClock(30);
            return ProvinceTitle::getTopTitleID() == kKingTitle;
        },
        kPatience))
        << "the leader is crowned; the kingdom holds the titles "
        << json::encode(journey.sandbox.savedPlayer(me)["records"]["provincetitle"]) << " and the wonder's tile "
        << json::encode(tileAt(wonder).values()) << " over " << ::testing::PrintToString(journey.screen.documents());
    EXPECT_TRUE(Empire::current()->isKing());
    EXPECT_TRUE(Empire::current()->isRulerOf(provinceId));
    EXPECT_TRUE(journey.client.runUntil(
        [&] {
            // The alliance's list is awaited separately from the crown, because the one need not
            // arrive with the other. The shield's end must be set too, not just the province.
            const std::vector<OwnedWonder> owned = AllianceController::GetInstance().wonders_owned();
            return owned.size() == 1 && owned[0].province_id == provinceId && owned[0].protection_end_time;
        },
        kPatience))
        << "the alliance hears that it holds the wonder";

    // The alliance's page shows the wonder's banner, shielded for now; a tap on it looks over to the wonder on the map.
    UINavMenu::GetInstance().loadAllianceUI();
    // The banner's element id is built from the province, so province 7 would give "wonder_7". The
    // same id is used near the end to show that the banner is gone.
    const std::string banner = "wonder_" + std::to_string(provinceId);
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible(banner); }, kPatience));
    // If the province has no name, the fallback "?" makes the comparison fail with a readable
    // message, where reading an empty optional would not.
    EXPECT_EQ(journey.screen.text("alliance_wonder_banner_kingdom"),
              Province::getProvinceName(provinceId).value_or("?"));
    EXPECT_FALSE(journey.screen.text("alliance_wonder_banner_title").empty());
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means "starts with". The time that follows depends on the clock and is left unchecked.
    EXPECT_EQ(journey.screen.text("alliance_wonder_banner_text").rfind("Shielded from rallies for ", 0), 0u)
        << journey.screen.text("alliance_wonder_banner_text");
    journey.client.frames(3);
    journey.screen.shoot("wonder_alliance_banner");
    journey.screen.tap(banner);
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return !journey.screen.isOpen("alliance.rml") &&
                   SceneManager::GetInstance().getActiveSceneName() == "Field";
        },
        kPatience));

    // The map shows the wonder's new holder, whose own alliance is offered no rally on it.
    ASSERT_TRUE(journey.client.runUntil([&] { return tileAt(wonder).text("alliance_tag"_k) == "SPG"; }, kPatience));
    EXPECT_EQ(tileAt(wonder).text("empire_name"_k), myName);
    const Ref<WorldMapTile> held = shownTile(journey, wonder);
    ASSERT_TRUE(held);
    EXPECT_TRUE(Province::isProtectedWonder(*held)) << "shielded since it changed hands";
    // The shield and the holder's own alliance both apply here. The same tile offers the rival a
    // rally further down, once the shield has ended.
    EXPECT_TRUE(WorldRadialMenu::ItemsForTile(held).empty());

    // The king's title stands over the city.
    const TileLocation city = cityPlace();
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            // A tile can carry several titles, so the list is searched for the king's and not just
            // its first entry read.
            for (const Value& title : tileAt(city).values()["titles"_k].items())
                if (title["title_id"_k].integer() == kKingTitle)
                    return true;
            return false;
        },
        kPatience))
        << "the city's tile carries the king's title";

    // The realm's information on the province names the new king.
    ASSERT_TRUE(
        journey.client.runUntil([&] { return Province::Get(provinceId)->text("king_name"_k) == myName; }, kPatience))
        << "the king before was " << kingBefore;
    // The realm's information popup depends on this feature, so the player is put into its cohort
    // and the client must count it active before the realm is opened.
    journey.sandbox.setRecords(User::current()->id(),
                               {{"GameFeatureCohort", {{"Global", {{"ProvinceMapInfoPopupFeature", 1}}}}}});
    ASSERT_TRUE(journey.client.runUntil([] { return GameFeatureProvince::isActive("ProvinceMapInfoPopupFeature"); },
                                        kPatience));
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            // The scene can be active before its provinces are filled in, and the tap below needs
            // the province's entry to exist.
            const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
            return SceneManager::GetInstance().getActiveSceneName() == "Province" && scene &&
                   !scene->provinceEntries().empty();
        },
        kPatience));
    const Ref<ProvinceScene> realm = ProvinceScene::GetInstance();
    realm->scrollToProvince(provinceId, false);
    // Lets the scroll take effect first, because tapOn works out its point from the camera at the
    // moment of the call.
    journey.client.advance(0.5);
    tapOn(*realm, *realm->getProvinceNodeInfo(provinceId));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("emperor_name"); }, kPatience));
    // Only the first ten characters are looked for, so a longer name may be shown cut short: of a
    // name with 14 letters the last 4 do not count.
    EXPECT_NE(journey.screen.text("emperor_name").find(myName.substr(0, 10)), std::string::npos)
        << journey.screen.text("emperor_name");
    EXPECT_NE(journey.screen.text("ruling_guild_name").find("SPG"), std::string::npos)
        << journey.screen.text("ruling_guild_name");
    journey.screen.shoot("wonder_king_in_realm");

    // Once its shield is down, another alliance's leader rallies on the wonder and takes it: the first alliance hears
    // that it holds the wonder no more, and its leader is king no more.
    const double shieldLeft = tileAt(wonder).number("protection_end_time"_k) - journey.sandbox.advanceClock(0);
    // Built on the first journey's sandbox, so the newcomer joins the same kingdom and finds the
    // wonder already held.
    Journey other(journey.sandbox);
    ASSERT_TRUE(other.reachGame());
    ASSERT_TRUE(foundAlliance(other.client, other.screen, "Ash Riders", "ASH"));
    for (int i = 0; i < 4 && other.screen.isOpen("alliance.rml"); ++i) {
        other.screen.pressBack();
        other.client.advance(0.5);
    }
    // From here Empire::current() and City::current() belong to the newcomer, which is why its id
    // can be read this way.
    const std::int64_t rival = Empire::current()->user_id();
    journey.sandbox.setRecords(rival, {{"city_unit", {{"1.1", {{"unit_count", 300}}}}}});
    ASSERT_TRUE(other.client.runUntil([] { return City::current()->countForUnit(1) == 300; }, kPatience));
    // The extra 5 puts the clock just past the shield's end: with 600 left it moves by 605. The
    // client is moved on by the same amount, because it judges the shield by its own time; with
    // only one of them moved, kingdom and map would disagree on whether a rally is allowed.
    journey.sandbox.advanceClock(shieldLeft + 5);
    other.client.skip(shieldLeft + 5);
    other.screen.tap("nav_scene");
    ASSERT_TRUE(other.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience));
    const Ref<WorldMapTile> heldByOthers = shownTile(other, wonder);
    ASSERT_TRUE(heldByOthers);
    // The end of the shield does not end the holding. The first alliance must still have the
    // wonder, or the rally would not be taking it from anyone.
    ASSERT_EQ(tileAt(wonder).text("alliance_tag"_k), "SPG");
    EXPECT_FALSE(Province::isProtectedWonder(*heldByOthers)) << "the shield is down";
    tapTile(other.client, *heldByOthers);
    other.client.advance(1);
    ASSERT_NO_FATAL_FAILURE(tapRadialButton(other.client, localize("radial_rally")));
    ASSERT_TRUE(sendEverySwordsman(other));
    ASSERT_TRUE(other.client.runUntil([] { return bool(armyOfType("war")); }, kPatience)) << "the rival's rally";
    ASSERT_TRUE(other.client.runUntil(
        [&] {
            // The same clock loop as in the first rally. The title checked here is the rival's, as
            // its client is the active one.
            if (armyOfType("war"))
                journey.sandbox.advanceClock(30);
            return ProvinceTitle::getTopTitleID() == kKingTitle;
        },
        kPatience))
        << "the rival is crowned; the wonder's tile " << json::encode(tileAt(wonder).values());
    EXPECT_TRUE(other.client.runUntil(
        [&] {
            const std::vector<OwnedWonder> owned = AllianceController::GetInstance().wonders_owned();
            return owned.size() == 1 && owned[0].province_id == provinceId;
        },
        kPatience));

    // Back to the first client before anything static is read; otherwise the checks below would
    // look at the rival's alliance, which does hold the wonder.
    journey.client.activate();
    EXPECT_TRUE(
        journey.client.runUntil([] { return AllianceController::GetInstance().wonders_owned().empty(); }, kPatience))
        << "the first alliance hears that the wonder is lost";
    UINavMenu::GetInstance().loadAllianceUI();
    // The leader's line shows that the page has been filled. Without this wait the missing banner
    // below would prove nothing, since an unloaded page has none either.
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("alliance_leader"); }, kPatience));
    EXPECT_FALSE(journey.screen.find(banner)) << "its page shows the wonder no more";
    EXPECT_FALSE(journey.screen.isVisible("alliance_wonders"));
    // The loss of the wonder and the loss of the title can reach the client apart, so the title
    // gets a wait of its own.
    EXPECT_TRUE(journey.client.runUntil([] { return !Empire::current()->isKing(); }, kPatience))
        << "the king before keeps no title";
    EXPECT_FALSE(Empire::current()->isRulerOf(provinceId));
    // The king before has the report of its reign's end: the title it held, the wonder, and who took it.
    closeAllNavDocuments();
    ASSERT_TRUE(openReport(journey.client, journey.screen, localize("wondertitlereport_title"),
                           "wonder_title_expired_report.rml"));
    EXPECT_EQ(journey.screen.text("title_name"), localize("wonder_title_king"));
    EXPECT_FALSE(journey.screen.text("held_since").empty());
    EXPECT_EQ(journey.screen.text("wonder_location"),
              WorldUtils::getCoordinateString(wonder.province_id, wonder.chunk_id, wonder.tile_id));
    EXPECT_EQ(journey.screen.text("alliance_name"), "[ASH] Ash Riders");
    // The rival's name is read from the sandbox's saved records, because Empire::current() now
    // stands for the king before.
    EXPECT_EQ(journey.screen.text("king_name"),
              journey.sandbox.savedPlayer(rival)["records"]["empire"]["1"]["name"].text());
    // A brace left in the body would be a placeholder that no value was filled into.
    EXPECT_EQ(journey.screen.text("body_label").find("{"), std::string::npos) << journey.screen.text("body_label");
    journey.client.frames(3);
    journey.screen.shoot("wonder_reign_ended");
    closeAllNavDocuments();

    // The rival's alliance has the report of the wonder taken: which wonder, where, the king and the shield.
    other.client.activate();
    closeAllNavDocuments();
    // Read from the saved records as above, then compared with both the king's line and the body
    // of the report.
    const std::string rivalName = other.sandbox.savedPlayer(rival)["records"]["empire"]["1"]["name"].text();
    ASSERT_TRUE(openReport(other.client, other.screen, localize("wonderreport_title", {{"tag", "ASH"}}),
                           "wonder_occupied_report.rml"));
    // The province is fetched again and not reused from the first client, so the expected name
    // comes from what the rival's client holds.
    const StaticData* wonderName =
        StaticData::FindClass("WonderNames")->Get(Province::Get(provinceId)->integer("wonder_name_id"_k));
    ASSERT_TRUE(wonderName);
    EXPECT_EQ(other.screen.text("wonder_name"), localize(wonderName->text("name"_k)));
    EXPECT_EQ(
        other.screen.text("subject_label"),
        localize("wonderreport_subject",
                 {{"wonder_name", localize(wonderName->text("name"_k))},
                  {"coords", WorldUtils::getCoordinateString(wonder.province_id, wonder.chunk_id, wonder.tile_id)}}));
    EXPECT_EQ(other.screen.text("alliance_name"), "[ASH] Ash Riders");
    EXPECT_EQ(other.screen.text("king_name"), rivalName);
    EXPECT_EQ(other.screen.text("body_label"), localize("wonderreport_body", {{"name", rivalName}}));
    // This report gives the moment when the shield ends, where the banner gave the time left. That
    // moment depends on the clock, so only the words before it are compared.
    EXPECT_TRUE(other.screen.text("wonder_shield").starts_with("Shielded from rallies until "))
        << other.screen.text("wonder_shield");
    other.client.frames(3);
    other.screen.shoot("wonder_taken_report");
}

} // namespace
} // namespace veldrane
