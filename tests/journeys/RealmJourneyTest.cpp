/*
 * Opens the realm overview through the game's own buttons and checks what it lays out against a
 * sandbox server that the tests can steer. Each test reaches the game, waits for at least twelve
 * province records, and taps nav_scene and then realm_btn. Features are turned on and failing
 * requests arranged before realm_btn is tapped, because the overview sends its requests as it
 * opens. From there the tests poll the client until a condition holds, then read the scene's
 * entries, the open documents and the sandbox's log of requests. The helpers at the top collect
 * the labels of an entry, compare them with its art on the screen, and hand taps straight to the
 * scene.
 */
#include "framework/data/GameFeatureProvince.h"
#include "framework/data/User.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "game/hud/UIBottomBar.h"
#include "game/world/WorldMapTile.h"
#include "game/world/WorldScene.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "platform/app/NotificationNames.h"
#include "platform/app/ServerTime.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/gfx/Window.h"
#include "platform/input/Events.h"
#include "platform/input/Input.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/AnimatedSprite.h"
#include "platform/scenegraph/graph/CompositeSprite.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/SpriteNode.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "sandbox/game/GameServer.h"
#include "support/Journey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>

namespace veldrane {
namespace {

// An upper bound for a wait, not a delay: runUntil gives back whether its condition came true, and
// the tests assert on that, so a condition that never holds ends as a failed test instead of a
// hang.
constexpr double kPatience = 60;

// The frames run whether or not a picture is wanted, so a test takes the same course with and
// without screenshots. They come before the capture so that the picture shows what the last steps
// changed.
void shoot(TestClient& client, const std::string& name) {
    client.frames(3);
    // getenv returns null while the variable is unset, and then no file is written. The folder is
    // used as it stands, and the name given by the caller becomes the file's name in it.
    if (const char* folder = std::getenv("VELDRANE_SCREENSHOTS"))
        gfx::Window::GetInstance().saveScreenshot(std::string(folder) + "/" + name + ".png");
}

/// The texts of an entry's label block.
std::vector<std::string> labelsOf(const ProvinceScene::Entry& entry) {
    // The big text comes first, then the small one, and either may be missing. Only direct
    // children that are text nodes count, and hidden ones are included, unlike in labelsOverArt.
    std::vector<std::string> texts;
    for (const Ref<scenegraph::Node>& container : {entry.bigText, entry.smallText})
        if (container)
            for (const Ref<scenegraph::Node>& child : container->getChildren())
                if (const auto text = child.as<scenegraph::TextNode>())
                    texts.push_back(text->getText());
    return texts;
}

/// The labels of an entry that the art of its model lies under, by their texts.
std::vector<std::string> labelsOverArt(const ProvinceScene& scene, const ProvinceScene::Entry& entry) {
    // Screen rectangles depend on where the camera stands now, so the caller must bring the entry
    // into view first. The callers do so by passing entry(id) or portal(group), which move the
    // camera before this body runs.
    std::vector<std::string> over;
    const Ref<scenegraph::Camera> camera = scene.getCamera();
    const std::optional<RectF> art = entry.node ? entry.node->getScreenRect(*camera) : std::nullopt;
    // An entry without a node or without a rectangle yields a list that is not empty. The callers
    // expect an empty list, so missing art fails the check instead of passing for want of anything
    // to overlap.
    if (!art)
        return {"no art"};
    for (const Ref<scenegraph::Node>& container : {entry.bigText, entry.smallText})
        if (container)
            for (const Ref<scenegraph::Node>& child : container->getChildren())
                if (const auto text = child.as<scenegraph::TextNode>(); text && text->isVisible()) {
                    // Two boxes overlap when each starts before the other ends, on both axes. The
                    // comparisons are strict, so boxes that merely touch do not count: with art
                    // from x 100 to 150, a label that starts at 150 is clear of it, and one that
                    // starts at 149 is not, provided that their heights overlap too.
                    const std::optional<RectF> box = text->getScreenRect(*camera);
                    if (box && box->left() < art->left() + art->size.w && art->left() < box->left() + box->size.w &&
                        box->pos.y < art->pos.y + art->size.h && art->pos.y < box->pos.y + box->size.h)
                        over.push_back(text->getText());
                }
    return over;
}

// Matches a part of a label, not the whole, so a countdown can be checked by its fixed words
// whatever time it shows. An empty list contains nothing.
bool contains(const std::vector<std::string>& texts, std::string_view part) {
    return std::ranges::any_of(texts, [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

/// Turns a realm feature on for the player, as the kingdom's cohorts do, and waits until the client holds it.
bool turnOnFeature(Journey& journey, const char* feature) {
    // This changes the sandbox's record of the current user, so the game must have been reached
    // before. The client learns of the change later, which is why the function then polls the
    // client's own view of the feature. It returns false if the feature does not become active in
    // time.
    journey.sandbox.setRecords(User::current()->id(), {{"GameFeatureCohort", {{"Global", {{feature, 1}}}}}});
    return journey.client.runUntil([&] { return GameFeatureProvince::isActive(feature); }, kPatience);
}

/// The overview stands on the city's province: the city is marked, and its mark lies within the window.
void expectTheViewOnTheCitysProvince(ProvinceScene& scene) {
    // A failed ASSERT leaves this helper alone, not the test that called it. Here it keeps the
    // lines below from using a marker that is not there.
    ASSERT_TRUE(scene.cityMarker()) << "the city's province is marked";
    const PointF mark = scene.cityMarker()->getScreenPosition(*scene.getCamera());
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    // The window's edges count as inside. The position is written out on failure, to show on which
    // side the view missed the city.
    EXPECT_TRUE(mark.x >= 0 && mark.x <= frame.w && mark.y >= 0 && mark.y <= frame.h) << mark.x << ", " << mark.y;
}

// Calls the scene's own handlers instead of sending the tap through Input, so nothing drawn over
// the entry can take it. The entry needs a node and should be in view, since the tap lands where
// the camera now shows it. The node's position is in window coordinates and is turned into the
// device coordinates that a cursor carries.
void tapOn(ProvinceScene& scene, const ProvinceScene::Entry& entry) {
    input::Cursor tap;
    tap.phase = input::CursorPhase::Up;
    tap.changedLocation = ZRGraphics::windowToDevice(entry.node->getScreenPosition(*scene.getCamera()));
    tap.locations = {tap.changedLocation};
    scene.onCursorPress(tap);
    scene.onCursorUp(tap);
}

/// The realm overview shows the sandbox's realm: each kind of province with its labels and countdowns, the city's
/// marker, and on a tap the enter bar or, for a super wonder that is not open yet, the coming-soon popup.
TEST(RealmJourneyTest, TheRealmOverviewShowsTheProvincesByStatusAndOpensTheirControls) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    // Provinces 1 to 12 are the records of the player's own realm. Opening the overview before
    // they have come would make the counts below depend on timing.
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    // The scene's name alone is not enough: the entries and the place of the city's marker must be
    // there too, as the checks below read both.
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
            return SceneManager::GetInstance().getActiveSceneName() == "Province" && scene &&
                   !scene->provinceEntries().empty() && scene->cityMarkerPosition();
        },
        kPatience));
    journey.client.advance(1.5);
    shoot(journey.client, "realm_overview");
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    EXPECT_EQ(scene->provinceEntries().size(), 8u) << "the shown ones of the twelve";
    EXPECT_TRUE(UIBottomBar::GetInstance().isVisible()) << "the bottom bar leads back to the city";
    // A bar along the top names the realm and leads back to the map.
    EXPECT_TRUE(journey.screen.isVisible("realm_back_btn"));
    EXPECT_EQ(journey.screen.text("realm_title"), "Realm 1");

    // Entries are set up only near the camera: each is looked at from its own place.
    const auto entry = [&](int id) -> const ProvinceScene::Entry& {
        // Each call moves the camera and lets time pass, even when the caller wants just the
        // labels. The id must belong to the realm on show, since the result of the lookup is
        // dereferenced at once.
        scene->scrollToProvince(id, false);
        journey.client.advance(0.5);
        return *scene->getProvinceNodeInfo(id);
    };
    EXPECT_TRUE(contains(labelsOf(entry(1)), "Ashvale #1"));
    EXPECT_TRUE(contains(labelsOf(entry(1)), "You are here"));
    EXPECT_TRUE(contains(labelsOf(entry(2)), "Protected up to level 20"));
    EXPECT_TRUE(contains(labelsOf(entry(5)), "Ancient kingdom"));
    EXPECT_TRUE(contains(labelsOf(entry(6)), "Ends in"));
    EXPECT_TRUE(contains(labelsOf(entry(8)), "Arena"));
    EXPECT_TRUE(contains(labelsOf(entry(8)), "in ")) << "the arena counts down to its contention";
    // The texts are read once so that both checks look at the same moment. Either wording is
    // right, because the wonder may be waiting to open or in its contest when the test runs.
    const std::vector<std::string> crown = labelsOf(entry(7));
    EXPECT_TRUE(contains(crown, "Opens in") || contains(crown, "Contest ends in"));
    // Each label stands clear of its kingdom's picture: the kingdoms, the arena, the crown's wonder.
    for (const int id : {1, 2, 5, 6, 7, 8})
        EXPECT_EQ(labelsOverArt(*scene, entry(id)), std::vector<std::string>{}) << "kingdom " << id;

    // The look: shadowed labels, the wonder's state in its art, the arena's fireworks while its contention runs, and
    // the city's marker playing its animation.
    for (const Ref<scenegraph::Node>& line : entry(1).bigText->getChildren())
        if (const auto text = line.as<scenegraph::TextNode>())
            EXPECT_EQ(text->getShadowColor(), ColorB(0, 0, 0, 255)) << text->getText();
    // The two casts go from the entry's node to a sprite node, and from its sprite to a composite
    // one, whose states can be asked for by name. A sprite of another kind would leave wonder
    // null, which the assertion below catches before the states are read.
    const Ref<scenegraph::CompositeSprite> wonder =
        entry(2).node.as<scenegraph::SpriteNode>()->getSprite<scenegraph::CompositeSprite>();
    ASSERT_TRUE(wonder) << "the locked kingdom's wonder has animated art";
    EXPECT_TRUE(wonder->isStateOn("protection")) << "its wonder is shielded";
    EXPECT_FALSE(wonder->isStateOn("normal"));
    // The counterpart to the shielded wonder: the state worked out from province 1's record
    // differs, so the protection is not simply what every province gets.
    EXPECT_EQ(ProvinceScene::WonderStateOf(*Province::Get(1)), "normal");
    // Whether the arena's contention runs depends on the clock, so the test takes the expected
    // answer from the province's record instead of fixing one.
    const bool contention = Province::Get(8)->hasContentionStarted();
    // Called for its effect alone: it moves the camera to the arena, so that its entry is set up
    // before the fireworks are looked up.
    entry(8);
    EXPECT_EQ(scene->fireworks().contains(8), contention);
    if (contention)
        EXPECT_EQ(scene->fireworks().at(8).size(), 12u);
    const Ref<scenegraph::SpriteNode> marker = scene->cityMarker().as<scenegraph::SpriteNode>();
    ASSERT_TRUE(marker);
    const Ref<scenegraph::AnimatedSprite> pin = marker->getSprite<scenegraph::AnimatedSprite>();
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->getActiveAnimation(), "overlay");
    EXPECT_TRUE(pin->isPlaying());
    // The camera still stands on the arena, as nothing since entry(8) has moved it.
    shoot(journey.client, "realm_arena");
    tapOn(*scene, entry(1));
    journey.client.advance(1);
    ASSERT_TRUE(scene->enterBar());
    EXPECT_TRUE(scene->enterBar()->IsShown());
    EXPECT_EQ(journey.screen.text("province_name"), "Ashvale #1");
    shoot(journey.client, "realm_enter_bar");

    tapOn(*scene, entry(7));
    journey.client.advance(1);
    EXPECT_TRUE(journey.screen.isOpen("coming_soon_popup.rml")) << "the super wonder is not open in this game";
    // The bar was open for province 1 a moment ago, so this also checks that tapping another entry
    // puts it away.
    EXPECT_FALSE(scene->enterBar()->IsShown());
    journey.screen.tap("ok_btn");

    // The other realms stand as portals; entering one shows its provinces, where the player's city may not enter.
    const auto portal = [&](int group) -> const ProvinceScene::Entry& {
        // This local entry hides the lambda of the same name. Portals are looked up by their
        // realm's group, not by a province id.
        const ProvinceScene::Entry* entry = scene->getIsolationGroupNodeInfo(group);
        // An ASSERT cannot stand here: it returns without a value, and this lambda has to return
        // an entry.
        EXPECT_TRUE(entry) << group;
        // A portal has no province to scroll to, so the camera goes to the world position worked
        // out from its entry.
        scene->scrollToObjectPosition(scene->worldPositionOf(*entry), false);
        journey.client.advance(0.5);
        return *entry;
    };
    EXPECT_EQ(scene->isolationGroupEntries().size(), 2u) << "the two realms besides the player's own";
    EXPECT_EQ(labelsOverArt(*scene, portal(2)), std::vector<std::string>{}) << "the portal's name";
    tapOn(*scene, portal(2));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("enter_btn"); }, kPatience));
    EXPECT_EQ(journey.screen.text("main_name"), "Realm 2");
    journey.screen.tap("enter_btn");
    journey.client.advance(1);
    EXPECT_EQ(scene->getActiveProvinceIsolationGroupId(), 2);
    // Gathered in a set so that the order in which the scene lists its entries does not matter.
    std::set<int> shown;
    for (const ProvinceScene::Entry& each : scene->provinceEntries())
        shown.insert(each.province->province_id());
    EXPECT_EQ(shown, (std::set<int>{13, 14, 15}));
    // The number stays at two because the realms trade places: realm 2 is no longer a portal once
    // it is entered, and realm 1 becomes one.
    EXPECT_EQ(scene->isolationGroupEntries().size(), 2u) << "the player's own realm is a portal now";
    // With this, the bar's title is read 1.6 after the tap on the enter button, where the entries
    // were read after 1.
    journey.client.advance(0.6);
    EXPECT_EQ(journey.screen.text("realm_title"), "Realm 2");
    // entry(13) works only while realm 2 is on show. The bar opens for a foreign province as well,
    // and it is the button's class that tells that the city may not go there.
    tapOn(*scene, entry(13));
    journey.client.advance(1);
    ASSERT_TRUE(scene->enterBar()->IsShown());
    EXPECT_TRUE(journey.screen.hasClass("enter_btn", "disabled")) << "the city cannot enter another realm";
    shoot(journey.client, "realm_foreign_group");

    // Realm 1 has a portal only while another realm is on show. The way back is needed for the
    // rest of the test, which looks up province 1 again.
    tapOn(*scene, portal(1));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("enter_btn"); }, kPatience));
    journey.screen.tap("enter_btn");
    journey.client.advance(1);
    EXPECT_EQ(scene->getActiveProvinceIsolationGroupId(), 1);
    EXPECT_EQ(scene->provinceEntries().size(), 8u);
    // The bar's back button leads to the world map, and the map's Realm button back to the bar.
    journey.screen.tap("realm_back_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == WorldScene::GetName(); }, kPatience));
    journey.screen.tap("realm_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == ProvinceScene::GetName(); }, kPatience));
    EXPECT_TRUE(journey.screen.isVisible("realm_back_btn"));

    // The wheel and a trackpad's pinch zoom the overview out, and two fingers that spread apart zoom it in again.
    input::Input& fingers = input::Input::GetInstance();
    const SizeF frame = gfx::Window::GetInstance().getFrame().size;
    // Input takes device coordinates, so the middle of the window is converted once and shared by
    // all three gestures.
    const PointF middle = ZRGraphics::windowToDevice({frame.w / 2, frame.h / 2});
    scene->scrollToProvince(1, false);
    // The view gets time to come to rest before the first zoom level is read, since zoomsBy takes
    // any difference for the gesture's doing.
    journey.client.advance(2);
    // Returns the difference as soon as the level has moved at all, or 0 if it stays the same for
    // the whole wait. The value is that of the first change and not the gesture's full effect, so
    // the checks compare it with zero and not with an amount.
    const auto zoomsBy = [&](const std::function<void()>& gesture) {
        const double before = scene->getZoomLevel();
        gesture();
        if (!journey.client.runUntil([&] { return scene->getZoomLevel() != before; }, 5))
            return 0.0;
        return scene->getZoomLevel() - before;
    };
    // The message is built only when the check fails, that is when the level has not moved, so it
    // shows the level from which the gesture started.
    EXPECT_NE(zoomsBy([&] { fingers.scroll(middle, {0, -1}); }), 0) << "the wheel, from " << scene->getZoomLevel();
    EXPECT_NE(zoomsBy([&] { fingers.magnify(middle, -0.3); }), 0) << "the pinch, from " << scene->getZoomLevel();
    shoot(journey.client, "realm_zoomed_out");
    EXPECT_NE(zoomsBy([&] {
                  // The fingers land 40 to each side of the middle, 80 apart, and move to 120 on
                  // each side, 240 apart: three times the distance, about a centre that stays put.
                  // Each finger keeps its number, 0 or 1, from touch to release, so that its moves
                  // are matched to it.
                  const PointF apart{40, 0};
                  fingers.touchDown(middle - apart, 0);
                  fingers.touchDown(middle + apart, 1);
                  // A frame between landing and moving lets the game see the first distance before
                  // the second one, which is what makes this a spread.
                  journey.client.frame();
                  fingers.touchMove(middle - apart * 3, 0);
                  fingers.touchMove(middle + apart * 3, 1);
                  journey.client.frame();
                  fingers.touchUp(middle + apart * 3, 1);
                  fingers.touchUp(middle - apart * 3, 0);
              }),
              0)
        << "two fingers, from " << scene->getZoomLevel();

    // The enter bar of the city's own province opens that province's world map at its wonder.
    const Ref<Province> home = Province::Get(1);
    ASSERT_TRUE(home);
    tapOn(*scene, entry(1));
    ASSERT_TRUE(journey.client.runUntil(
        [&] { return scene->enterBar() && scene->enterBar()->IsShown() && journey.screen.isVisible("enter_btn"); },
        kPatience));
    EXPECT_EQ(journey.screen.text("province_name"), "Ashvale #1");
    EXPECT_FALSE(journey.screen.hasClass("enter_btn", "disabled"));
    // The id enter_btn is not the bar's alone: the window that a portal opens has a button of that
    // id too. The owning document therefore tells whether the one found is the bar's.
    const Ref<rml::Element> enter = journey.screen.find("enter_btn");
    ASSERT_TRUE(enter && enter->GetOwnerDocument());
    EXPECT_NE(enter->GetOwnerDocument()->GetSourceURL().find("province_enter.rml"), std::string::npos)
        << "the bar's own button";
    journey.screen.tap("enter_btn");
    // The wait asks for the instance as well as the scene's name, because the next wait uses the
    // instance without a check of its own.
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience))
        << "the world map of the province";
    // The place comes from the province's record, so the test follows wherever the sandbox puts
    // the wonder.
    const TileLocation homeWonder{1, home->wonder_chunk_id(), home->wonder_tile_id()};
    EXPECT_TRUE(journey.client.runUntil(
        [&] {
            return bool(WorldScene::GetInstance()->getWorldTileById(homeWonder.province_id, homeWonder.chunk_id,
                                                                    homeWonder.tile_id));
        },
        kPatience))
        << "the map stands at the wonder";

    // The home kingdom's king is one of the bots: on the map its city wears the king's title.
    const auto kingOfHome = [] {
        // The record is looked up anew at each poll instead of being held, and a missing one gives
        // an empty name, which simply keeps the wait going.
        const Ref<Province> home = Province::Get(1);
        return home ? home->text("king_name"_k) : std::string();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return !kingOfHome().empty(); }, kPatience))
        << "the home kingdom has a king";
    const std::string king = kingOfHome();
    std::optional<TileLocation> throne;
    std::int64_t kingId = 0;
    // The province gives the king's name but not his city, so the saved players of up to thirty
    // bots are searched for that name. The first match sets throne, which also ends the loop. If
    // none matches, throne stays empty and the assertion after the loop says so.
    for (std::int64_t bot = sandbox::GameServer::kFirstBotId; !throne && bot < sandbox::GameServer::kFirstBotId + 30;
         ++bot) {
        // Read from the sandbox's own store and not from the client, which need not know of a city
        // that it has not yet shown.
        const Value saved = journey.sandbox.savedPlayer(bot)["records"];
        if (saved["empire"]["1"]["name"].text() != king)
            continue;
        const Value map = saved["city"]["1"]["map"];
        throne = TileLocation{map["province_id"].integer(), map["chunk_id"].integer(), map["tile_id"].integer()};
        kingId = bot;
    }
    ASSERT_TRUE(throne) << king << " rules no city";
    WorldScene::OpenTo(*throne);
    // Gives the tile only when the map is the active scene and the tile belongs to the king; until
    // then it gives an empty reference. It looks the tile up at each call, so the polls follow the
    // map as it loads and hold on to no older tile.
    const auto kingsCity = [&] {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        const Ref<WorldMapTile> tile =
            world ? world->getWorldTileById(throne->province_id, throne->chunk_id, throne->tile_id) : nullptr;
        return SceneManager::GetInstance().getActiveSceneName() == "Field" && tile && tile->data.user_id() == kingId
                   ? tile
                   : Ref<WorldMapTile>();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(kingsCity()); }, kPatience));
    // Uses the tile without a check, so kingsCity() must have been found true just before, as the
    // wait below does within the same condition. The title's icon is told from the tile's other
    // passing nodes by its texture's name.
    const auto crowned = [&] {
        for (const Ref<scenegraph::Node>& node : kingsCity()->transientNodes)
            if (const auto icon = node.as<scenegraph::SpriteNode>();
                icon && icon->getSprite() && icon->getSprite()->getTextureName().find("king_icon") != std::string::npos)
                return true;
        return false;
    };
    // A wait of its own, because the icon may come later than the tile with the king's id.
    ASSERT_TRUE(journey.client.runUntil([&] { return kingsCity() && crowned(); }, kPatience))
        << "the king's title over the city";
    // The icon shows that the title is drawn; this checks that the tile's data carry the title
    // itself.
    std::vector<int> titles;
    for (const Value& title : kingsCity()->data.field("titles"_k).items())
        titles.push_back(title["title_id"_k].integer());
    EXPECT_NE(std::ranges::find(titles, 118), titles.end()) << "the king of Ashvale";
    shoot(journey.client, "realm_kings_city");
}

/// Where the kingdom shows every realm's provinces on one overview, the overview asks for the other realms' provinces
/// as it opens and lays them out beside the player's own, each marked as one of another realm.
TEST(RealmJourneyTest, WithEveryRealmShownTheOverviewFetchesAndAddsTheOtherRealmsProvinces) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    ASSERT_TRUE(turnOnFeature(journey, "ProvinceMapShowAllIsoProvinceFeature"));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    // Gives an empty list while there is no scene, so it can be polled from the moment the button
    // is tapped.
    const auto others = [] {
        const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
        std::vector<Ref<Province>> found;
        if (scene)
            for (const Ref<Province>& province : scene->getProvinces())
                if (province->isOtherIsoProvince())
                    found.push_back(province);
        return found;
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return !others().empty(); }, kPatience))
        << "the other realms' provinces join the overview";
    // One request must do for the whole opening, so a scene that asked again while it was being
    // laid out would fail here.
    EXPECT_EQ(std::ranges::count(journey.sandbox.requests(), "province/get_provinces_from_other_isos"), 1);
    // The sandbox's two other realms hold six provinces; none of them is one of the player's own records.
    EXPECT_EQ(others().size(), 6u);
    // The player's own provinces end at 12, so a greater id shows that the record really belongs
    // to another realm.
    for (const Ref<Province>& province : others())
        EXPECT_GT(province->province_id(), 12) << "a province of another realm";
    // The total of 18 shows that the fetched provinces were added, and that they neither replaced
    // nor doubled the player's own.
    EXPECT_EQ(ProvinceScene::GetInstance()->getProvinces().size(), 12u + 6u) << "the player's realm's and the others'";
    journey.client.advance(1.5);
    shoot(journey.client, "realm_every_realm");
}

/// Where the other realms' provinces fail to come, the overview still lays out the player's own realm around the
/// player's city, and says nothing of the failure.
TEST(RealmJourneyTest, WithEveryRealmShownAFailedFetchOfTheOtherRealmsLeavesThePlayersOwn) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    ASSERT_TRUE(turnOnFeature(journey, "ProvinceMapShowAllIsoProvinceFeature"));
    // Set before the overview opens, since the request goes out at that point. The failure is
    // limited to one request, the one that the wait below expects to find in the log.
    journey.sandbox.fail({.match = "province/get_provinces_from_other_isos", .count = 1});
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    // The other realms' provinces never come here, so their arrival cannot end the wait. It looks
    // for the request in the sandbox's log instead, and for a quiet client, because a request that
    // has been sent may still be waiting for its answer.
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Province" && ProvinceScene::GetInstance() &&
                   std::ranges::count(journey.sandbox.requests(), "province/get_provinces_from_other_isos") == 1 &&
                   journey.client.isQuiet();
        },
        kPatience));
    journey.client.advance(1.5);
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getProvinces().size(), 12u) << "the player's realm alone";
    EXPECT_FALSE(scene->provinceEntries().empty()) << "laid out";
    expectTheViewOnTheCitysProvince(*scene);
    for (const Ref<Province>& province : scene->getProvinces())
        EXPECT_FALSE(province->isOtherIsoProvince());
    // Looks at the names of the documents open at this moment, after the time allowed above, in
    // which an error popup could have appeared.
    EXPECT_TRUE(std::ranges::none_of(journey.screen.documents(), [](const std::string& name) {
        return name.find("error") != std::string::npos;
    })) << "the failure is not told";
    shoot(journey.client, "realm_other_realms_failed");
}

/// With the realms' groups shown, the overview asks for them as it opens and, once they are laid out, stands on the
/// province where the city stands.
TEST(RealmJourneyTest, WithTheRealmsGroupsShownTheOverviewStandsOnTheCitysProvince) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    ASSERT_TRUE(turnOnFeature(journey, "ProvinceMapIsoGroupsFeature"));
    // Makes sure that the groups are tested by themselves, without the feature that would bring in
    // the other realms' provinces.
    ASSERT_FALSE(GameFeatureProvince::isActive("ProvinceMapShowAllIsoProvinceFeature"));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    const auto asked = [&] {
        return std::ranges::count(journey.sandbox.requests(), "province/get_all_nonempty_province_isolation_groups");
    };
    // The groups can arrive after the scene is already active, so the view is judged once they
    // have been asked for and nothing is under way.
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Province" && ProvinceScene::GetInstance() &&
                   asked() == 1 && journey.client.isQuiet();
        },
        kPatience));
    journey.client.advance(1.5);
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->provinceEntries().empty()) << "laid out";
    expectTheViewOnTheCitysProvince(*scene);
    shoot(journey.client, "realm_groups");
}

/// With the realms' groups shown, a failed fetch of the groups leaves the overview laid out without them, standing on
/// the city's province, and tells nothing.
TEST(RealmJourneyTest, WithTheRealmsGroupsShownAFailedFetchOfTheGroupsStillStandsOnTheCitysProvince) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    ASSERT_TRUE(turnOnFeature(journey, "ProvinceMapIsoGroupsFeature"));
    // Armed before the overview opens, as that is when the groups are asked for.
    journey.sandbox.fail({.match = "province/get_all_nonempty_province_isolation_groups", .count = 1});
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            return SceneManager::GetInstance().getActiveSceneName() == "Province" && ProvinceScene::GetInstance() &&
                   std::ranges::count(journey.sandbox.requests(),
                                      "province/get_all_nonempty_province_isolation_groups") == 1 &&
                   journey.client.isQuiet();
        },
        kPatience));
    journey.client.advance(1.5);
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    ASSERT_TRUE(scene);
    EXPECT_FALSE(scene->provinceEntries().empty()) << "laid out";
    // The same check as when the groups arrive: the view must find the city without depending on
    // an answer that fails.
    expectTheViewOnTheCitysProvince(*scene);
    EXPECT_TRUE(std::ranges::none_of(journey.screen.documents(), [](const std::string& name) {
        return name.find("error") != std::string::npos;
    })) << "the failure is not told";
    shoot(journey.client, "realm_groups_failed");
}

/// Where the kingdom gives the overview its information popup, a tapped province tells its name, realm, ruler and
/// age, and its enter button opens the world map at the province's wonder.
TEST(RealmJourneyTest, WithTheInformationPopupATappedProvinceTellsItsRulerAndAgeAndOpensItsMap) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    ASSERT_TRUE(turnOnFeature(journey, "ProvinceMapInfoPopupFeature"));
    // The name must not be empty, because a search for an empty string succeeds in any text, and
    // the check of emperor_name below would then prove nothing.
    ASSERT_TRUE(journey.client.runUntil([] { return !Province::Get(1)->text("king_name"_k).empty(); }, kPatience));
    const std::string king = Province::Get(1)->text("king_name"_k);
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [] {
            const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
            return SceneManager::GetInstance().getActiveSceneName() == "Province" && scene &&
                   !scene->provinceEntries().empty();
        },
        kPatience));
    const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
    scene->scrollToProvince(1, false);
    journey.client.advance(0.5);
    tapOn(*scene, *scene->getProvinceNodeInfo(1));
    ASSERT_TRUE(journey.client.runUntil([&] { return journey.screen.isVisible("main_name"); }, kPatience))
        << "the province's information";
    EXPECT_TRUE(journey.screen.isOpen("province_map_info_popup.rml"));
    EXPECT_EQ(journey.screen.text("main_name"), "Ashvale");
    EXPECT_EQ(journey.screen.text("sub_name"), "Realm 1");
    EXPECT_NE(journey.screen.text("emperor_name").find(king), std::string::npos) << journey.screen.text("emperor_name");
    EXPECT_EQ(journey.screen.text("age"), "120 days old");
    // The bar may not exist at all if nothing has asked for it yet, and that counts as not shown.
    EXPECT_FALSE(scene->enterBar() && scene->enterBar()->IsShown()) << "the popup in place of the enter bar";
    shoot(journey.client, "realm_info_popup");
    journey.screen.tap("enter_btn");
    ASSERT_TRUE(journey.client.runUntil(
        [] { return SceneManager::GetInstance().getActiveSceneName() == "Field" && WorldScene::GetInstance(); },
        kPatience))
        << "the world map of the province";
}

/// The player leaves the game while the overview shows, and comes back a day later, when the kingdom has named its
/// rulers anew: the overview tells the ruler that the kingdom now names.
TEST(RealmJourneyTest, BackInTheGameADayLaterTheOverviewNamesTheRulerOfTheDay) {
    Journey journey;
    ASSERT_TRUE(journey.reachGame());
    ASSERT_TRUE(journey.client.runUntil([] { return Province::GetAll().size() >= 12; }, kPatience));
    ASSERT_TRUE(journey.client.runUntil([] { return !Province::Get(1)->text("king_name"_k).empty(); }, kPatience));
    journey.screen.tap("nav_scene");
    ASSERT_TRUE(journey.client.runUntil([&] { return bool(journey.screen.find("realm_btn")); }, kPatience));
    journey.screen.tap("realm_btn");
    // Tells the ruler from the entry's own text, not from the province's record, so the two can be
    // compared. It is empty while the overview is not the active scene or has no entry for
    // province 1, which lets the waits run on.
    const auto shownRuler = [] {
        const Ref<ProvinceScene> scene = ProvinceScene::GetInstance();
        const ProvinceScene::Entry* entry = scene ? scene->getProvinceNodeInfo(1) : nullptr;
        return entry && SceneManager::GetInstance().getActiveSceneName() == "Province" ? entry->owner_display_string
                                                                                       : std::string();
    };
    ASSERT_TRUE(journey.client.runUntil([&] { return !shownRuler().empty(); }, kPatience));
    EXPECT_NE(shownRuler().find(Province::Get(1)->text("king_name"_k)), std::string::npos) << shownRuler();

    // The notices go out in the order in which an app leaves and returns: background, then
    // foreground, then active. The clock moves in between, so the client finds the new time on its
    // return.
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    center.post(platform::notifications::kApplicationBackground);
    // A day is 86400 seconds; the further 60 carry the clock past the turn of the day. The result
    // is kept as the time that the client's own clock must reach.
    const double dayAfter = journey.sandbox.advanceClock(86400 + 60);
    center.post(platform::notifications::kApplicationForeground);
    center.post(platform::notifications::kApplicationActive);
    // The kingdom's day has turned: its rulers are picked again, and the overview follows what the game brings back.
    ASSERT_TRUE(journey.client.runUntil(
        [&] {
            // The name is read again at each poll, as the kingdom may pick a new ruler or the same
            // one once more; the test asks for agreement, not for a change.
            const std::string king = Province::Get(1)->text("king_name"_k);
            // Record and overview already agreed before the player left, so without the check of
            // the time this would hold at once, on the old day. The 60 taken off leave room for a
            // client clock slightly behind: if dayAfter were 87460, the client would have to reach
            // 87400.
            return serverTime() >= dayAfter - 60 && !king.empty() && shownRuler().find(king) != std::string::npos;
        },
        kPatience))
        << shownRuler() << " for " << Province::Get(1)->text("king_name"_k);
    // Coming back must refresh the overview in place, not send the player to another scene.
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), "Province") << "the overview is still shown";
}

} // namespace
} // namespace veldrane
