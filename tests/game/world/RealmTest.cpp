/*
 * Checks where the realm overview places provinces and how its scene shows, updates and moves
 * them. The layout tests hand lists of provinces and groups to a locator and compare positions
 * with worked numbers. The scene tests open the real scene over synced records, change a record or
 * send cursor events, let time pass and read back entries, nodes and documents. Changes reach the
 * view with a later frame, so a check has to follow an advance. Nodes can be replaced when the
 * realm is laid out again, so a node kept across such a change no longer stands for the view.
 */
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/SceneManager.h"
#include "game/social/announcements/Announcements.h"
#include "game/world/provinces/Province.h"
#include "game/world/provinces/realm/ProvinceLocator.h"
#include "game/world/provinces/realm/ProvinceScene.h"
#include "game/world/tiles/TileConstants.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/TextureCache.h"
#include "platform/input/Events.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/scenegraph/camera/Camera.h"
#include "platform/scenegraph/graph/Node.h"
#include "platform/scenegraph/graph/TextNode.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace veldrane {
namespace {

class RealmLayoutTest : public testing::Test {
protected:
    RealmLayoutTest() { syncPlainPlayer(); }

    // Gives each province an x of 40000 + id and no y. A province left at its own place is then
    // easy to tell from one laid out on a ring, whose coordinates are a few units at most.
    static void province(int id, int status) {
        syncRecord("Province", std::to_string(id),
                   {{"status", status}, {"isolation_id", 1}, {"province_x", 40000 + id}});
    }
    static std::vector<Ref<Province>> all() { return Province::GetAll(); }

    // The expected places come from sines and sums of fractions, so they are compared within a
    // thousandth.
    static void expectAt(const RealmPosition& at, double x, double y, const char* what) {
        EXPECT_NEAR(at.x, x, 1e-3) << what;
        EXPECT_NEAR(at.y, y, 1e-3) << what;
    }

    TestClient client{{.game = true}};
};

TEST_F(RealmLayoutTest, TheRealmOverviewsRingsOfTheWorkedExample) {
    // Province 1 of the plain player is open; 19 more open ones and a regional super wonder.
    for (int id = 2; id <= 20; ++id)
        province(id, Province::kStatusOpen);
    province(30, Province::kStatusRegionalSuperWonder);
    province(31, Province::kStatusPending);
    const std::vector<Value> groups{{{"group_id", 4}, {"created_ts", 30}},
                                    {{"group_id", 2}, {"created_ts", 10}},
                                    {{"group_id", 3}, {"created_ts", 20}}};
    // The provinces are read through a function, so a status changed later in the test reaches the
    // locator without building a new one. The set of statuses names what belongs in the centre.
    const auto locator = make<ProvinceCircleLocator>(
        [] { return all(); }, [groups] { return groups; },
        std::vector<std::set<int>>{
            {Province::kStatusSuperWonder, Province::kStatusTreasureKingdom, Province::kStatusRegionalSuperWonder}},
        ProvinceCircleLocator::Radii{
            .center = 0.65, .regular = 1.0, .additional = 0.2, .center_additional = 0.6, .first_regular = 1.4});
    // A single province in the centre sits at the origin itself.
    expectAt(locator->getProvincePosition(*Province::Get(30)), 0, 0, "the wonder at the centre");
    expectAt(locator->getProvincePosition(*Province::Get(1)), 0, -1.4, "the first of the first ring");
    // Six places share the first ring of radius 1.4, which makes 60 degrees between neighbours,
    // starting at the top. The second is thus at x = 1.4 * sin 60 and y = -1.4 * cos 60 = -0.7.
    expectAt(locator->getProvincePosition(*Province::Get(2)), 1.4 * std::sin(std::numbers::pi / 3), -0.7, "the second");
    // Provinces 1 to 6 fill the first ring, so 7 begins the second one, 1.2 farther out at 1.4 +
    // 1.2 = 2.6. The other 14 of the 20 open provinces are left for it.
    expectAt(locator->getProvincePosition(*Province::Get(7)), 0, -2.6, "the first of the widened second ring");
    // The groups stand outside the provinces on a ring of 4.0, ordered by created_ts and not by
    // their place in the list: group 2 with 10 comes first. Three groups are 120 degrees apart, so
    // the next is at x = 4 * sin 120 and y = -4 * cos 120 = 2.
    expectAt(locator->getIsolationGroupPosition(groups[1]), 0, -4.0, "the oldest group first");
    expectAt(locator->getIsolationGroupPosition(groups[2]), 4.0 * std::sin(2 * std::numbers::pi / 3), 2.0,
             "then the next");

    client.expectLog("location does not exist for 31");
    expectAt(locator->getProvincePosition(*Province::Get(31)), 40031, 0, "a hidden province keeps its own place");

    // Opening province 30 leaves no status for the centre. The locator must then keep what it has
    // laid out, so the province is still found at the origin.
    province(30, Province::kStatusOpen);
    expectAt(locator->getProvincePosition(*Province::Get(30)), 0, 0, "without a centre the last layout stays");
    locator->shutdown();
}

TEST_F(RealmLayoutTest, TwoInTheCentreAndTheBaseLocatorsOwnPlaces) {
    province(5, Province::kStatusSuperWonder);
    province(6, Province::kStatusTreasureKingdom);
    // No radii and no group source are given, so this runs on the default radii and shows that a
    // missing source is accepted. Two centre provinces stand opposite each other at 0.75 from the
    // middle, and the first regular ring lies 1.2 beyond that.
    const auto locator = make<ProvinceCircleLocator>(
        [] { return all(); }, ProvinceLocator::GroupSource{},
        std::vector<std::set<int>>{{Province::kStatusSuperWonder, Province::kStatusTreasureKingdom}});
    expectAt(locator->getProvincePosition(*Province::Get(5)), 0, -0.75, "");
    expectAt(locator->getProvincePosition(*Province::Get(6)), 0, 0.75, "");
    expectAt(locator->getProvincePosition(*Province::Get(1)), 0, -(0.75 + 1.2), "group 2 with the regular radius");
    locator->shutdown();

    // The base locator makes no rings. It returns the province's own coordinates, here 40000 + 5
    // and a y of 0.
    const auto plain = make<ProvinceLocator>([] { return all(); });
    expectAt(plain->getProvincePosition(*Province::Get(5)), 40005, 0, "");
}

TEST_F(RealmLayoutTest, AWondersArtShowsItsContestThenItsShieldThenItsPeace) {
    const double now = serverTime();
    const auto stateOf = [](int id) { return ProvinceScene::WonderStateOf(*Province::Get(id)); };
    // The three syncs walk one province through its states: a contest still running, then a
    // contest over with the shield still up, then both in the past.
    syncRecord("Province", "2", {{"status", Province::kStatusOpen}, {"contest_end_time", now + 60}});
    EXPECT_EQ(stateOf(2), "contested");
    syncRecord("Province", "2", {{"contest_end_time", now - 60}, {"protection_end_time", now + 60}});
    EXPECT_EQ(stateOf(2), "protection");
    syncRecord("Province", "2", {{"protection_end_time", now - 60}});
    EXPECT_EQ(stateOf(2), "normal");
    // This province has neither end time. An open province without a running window is at peace,
    // but a super wonder counts as protected whenever it is not contested.
    syncRecord("Province", "3", {{"status", Province::kStatusSuperWonder}});
    EXPECT_EQ(stateOf(3), "protection") << "a super wonder out of its contest";
}

/// The realm overview over the plain player's group.
class RealmSceneTest : public testing::Test {
protected:
    // The records come first because the scene builds its entries from what is synced when it
    // opens. Each advance gives a scene switch time to finish, and the instance is fetched after
    // the last one.
    RealmSceneTest() {
        syncPlainPlayer();
        syncRecord("empire", "1", {{"isolation_id", 1}});
        syncRecord("Province", "1", {{"province_x", 32767}, {"province_y", 32767}});
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.advance(1);
        SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName());
        client.advance(1);
        scene = ProvinceScene::GetInstance();
    }

    // Places provinces to the right of home, which is at 32767 in both directions: id 3 is at
    // 32770 on the same row. The status and the group decide whether the scene shows it.
    static void province(int id, int group, int status) {
        syncRecord("Province", std::to_string(id),
                   {{"status", status}, {"isolation_id", group}, {"province_x", 32767 + id}, {"province_y", 32767}});
    }

    // Ids come in the order of the scene's entries, so the tests that compare whole lists check
    // the order as well as the contents.
    std::vector<int> shownIds() const {
        std::vector<int> ids;
        for (const ProvinceScene::Entry& entry : scene->provinceEntries())
            ids.push_back(entry.province->province_id());
        return ids;
    }

    /// Sets up the entries around that province, as the camera would on its way there.
    const ProvinceScene::Entry& lookAt(int id) {
        // The view moves, a moment passes, and the objects in sight are then loaded by hand so
        // that the entry has its node. The entry is dereferenced without a check: the id must be
        // among those shown.
        scene->scrollToProvince(id, false);
        client.advance(0.2);
        scene->loadVisibleObjects(false);
        return *scene->getProvinceNodeInfo(id);
    }

    /// The third of five open provinces in a row, looked at: its node.
    Ref<scenegraph::Node> provinceInARow() {
        // Ids 2 to 6 get x from 32769 to 32773 on home's row. The half second lets the scene take
        // them in before it looks at one of them.
        for (int id = 2; id <= 6; ++id)
            province(id, 1, Province::kStatusOpen);
        client.advance(0.5);
        return lookAt(3).node;
    }

    void tapOn(const ProvinceScene::Entry& entry) {
        // Press and release go to the same point, so no movement can turn the tap into a drag. The
        // node's position is converted because cursor locations are in device units while the
        // camera gives window units.
        input::Cursor tap;
        tap.phase = input::CursorPhase::Up;
        tap.changedLocation = ZRGraphics::windowToDevice(entry.node->getScreenPosition(*scene->getCamera()));
        tap.locations = {tap.changedLocation};
        scene->onCursorPress(tap);
        scene->onCursorUp(tap);
        client.advance(1);
    }

    // Members are destroyed in reverse order, so the reference to the scene is let go before the
    // screen and the client it runs in.
    TestClient client{{.game = true}};
    Screen screen{client};
    Ref<ProvinceScene> scene;
};

TEST_F(RealmSceneTest, TheViewFollowsTheShownProvincesAndTheirWatchedFieldsOnly) {
    ASSERT_TRUE(scene);
    // Opening the scene asks for the provinces by itself. Exactly one request also means that
    // entering did not ask twice.
    EXPECT_EQ(client.server().count("province/request_province_data"), 1) << "no sync had been made before";
    province(2, 1, Province::kStatusPending);
    province(3, 2, Province::kStatusOpen);
    client.advance(0.5);
    EXPECT_EQ(shownIds(), std::vector<int>{1}) << "neither a pending province nor another group's";
    // Holding a reference keeps the old node alive, so its address cannot be reused by a new one.
    // An equal address below therefore proves that the node was not rebuilt.
    const Ref<scenegraph::Node> model = lookAt(1).node;
    ASSERT_TRUE(model);

    // The truce time is a field the view does not watch, unlike the status and king_name changed
    // below. Rebuilding on any sync would give province 1 a new node here.
    syncRecord("Province", "1", {{"truce_ts", serverTime() + 60}});
    client.advance(0.5);
    EXPECT_EQ(scene->getProvinceNodeInfo(1)->node.get(), model.get()) << "no watched field changed: nothing rebuilt";

    province(2, 1, Province::kStatusOpen);
    client.advance(0.5);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2}));
    syncRecord("Province", "1", {{"king_name", "Oswin"}});
    client.advance(0.5);
    EXPECT_NE(scene->getProvinceNodeInfo(1)->owner_display_string.find("Oswin"), std::string::npos);
    // Leaving a shown status takes the province out of the view again, so the list shrinks as well
    // as grows.
    province(2, 1, Province::kStatusReady);
    client.advance(0.5);
    EXPECT_EQ(shownIds(), std::vector<int>{1});
}

TEST_F(RealmSceneTest, AnotherGroupShowsGreyAndItsEnterBarCannotEnter) {
    ASSERT_TRUE(scene);
    province(3, 2, Province::kStatusOpen);
    // Choosing group 2 replaces the shown list: home, which is in group 1, is gone and province 3
    // remains.
    scene->setActiveProvinceIsolationGroupId(2);
    client.advance(0.5);
    ASSERT_EQ(shownIds(), std::vector<int>{3});
    const ProvinceScene::Entry& entry = lookAt(3);
    ASSERT_TRUE(entry.node);
    EXPECT_EQ(entry.node->getColor(), TileConstants::kColorGrey);
    tapOn(entry);
    ASSERT_TRUE(scene->enterBar());
    EXPECT_TRUE(scene->enterBar()->IsShown());
    // The bar opens for a foreign province, but its button is disabled. Tapping it anyway and
    // waiting a second must leave the realm as the active scene.
    EXPECT_TRUE(screen.hasClass("enter_btn", "disabled"));
    screen.tap("enter_btn");
    client.advance(1);
    EXPECT_EQ(SceneManager::GetInstance().getActiveSceneName(), ProvinceScene::GetName());

    // Going back to the own group and tapping home has to clear the disabled state that the
    // foreign province left on the button.
    scene->setActiveProvinceIsolationGroupId(1);
    client.advance(0.5);
    tapOn(lookAt(1));
    EXPECT_FALSE(screen.hasClass("enter_btn", "disabled")) << "the player's own group may be entered";
}

TEST_F(RealmSceneTest, ARealmWithNothingShownIsLeftAloneAndTheCityMarkerStandsInAProvinceNotShown) {
    ASSERT_TRUE(scene);
    // Making the one shown province private empties the view. The update must still recognise an
    // empty list as unchanged, or it would build the realm again each time it is asked.
    syncRecord("Province", "1", {{"status", Province::kStatusPrivate}});
    client.advance(0.5);
    EXPECT_TRUE(shownIds().empty());
    EXPECT_FALSE(scene->updateSyncedData()) << "nothing changed, so nothing is built again";
    EXPECT_TRUE(scene->cityMarker()) << "the city stands in a province that is not shown";
}

TEST_F(RealmSceneTest, TheRealmsArtGoesWithTheSceneAndAFailedGroupRequestTellsThePlayerNothing) {
    ASSERT_TRUE(scene);
    constexpr std::string_view kBackground = "province_map_background.png";
    EXPECT_TRUE(gfx::TextureCache::GetInstance().find(kBackground));
    // The feature is switched on before the scene is thrown away and opened again, so that the new
    // instance sees it from its start and asks for the groups.
    setFeature("ProvinceMapIsoGroupsFeature");
    SceneManager::GetInstance().setActiveScene("City");
    client.advance(1);
    // The test's own reference would keep the scene alive past the reset, and the background with
    // it. It has to go before the texture can be expected to leave the cache.
    scene = nullptr;
    SceneManager::GetInstance().resetManagedScene<ProvinceScene>();
    client.frame();
    EXPECT_FALSE(gfx::TextureCache::GetInstance().find(kBackground)) << "let go with the scene";

    SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName());
    client.advance(1);
    scene = ProvinceScene::GetInstance();
    // The list of open documents is taken just before the request fails, so any message raised by
    // the failure would show as a difference. The realm falls back to the player's own group.
    const std::vector<std::string> before = screen.documents();
    client.server().next("province/get_all_nonempty_province_isolation_groups").fail("error_request_failed");
    client.advance(1);
    EXPECT_EQ(shownIds(), std::vector<int>{1}) << "the player's own group, without portals";
    EXPECT_EQ(screen.documents(), before) << "no message";
}

TEST_F(RealmSceneTest, TheOtherGroupsProvincesJoinTheViewAndOneWithoutAnIdIsLeftOut) {
    ASSERT_TRUE(scene);
    setFeature("ProvinceMapShowAllIsoProvinceFeature");
    SceneManager::GetInstance().setActiveScene("City");
    client.advance(1);
    // As with any scene kept by the test, this reference must be dropped before the reset;
    // otherwise the scene opened next would not be the sole one alive.
    scene = nullptr;
    SceneManager::GetInstance().resetManagedScene<ProvinceScene>();
    client.frame();
    SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName());
    client.advance(1);
    scene = ProvinceScene::GetInstance();

    client.expectLog("A province of another group came without its id");
    // The answer holds two provinces, and the second has no province_id. It is logged and left out
    // without costing the first one its place: province 7 is shown beside home and can be looked
    // up as a record.
    client.server()
        .next("province/get_provinces_from_other_isos")
        .answer(Value::list({Value{{"province_id", 7},
                                   {"isolation_id", 2},
                                   {"status", Province::kStatusOpen},
                                   {"name", "Farmarch"},
                                   {"province_x", 32774},
                                   {"province_y", 32767}},
                             Value{{"isolation_id", 2}, {"status", Province::kStatusOpen}, {"name", "Nowhere"}}}));
    client.advance(1);
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 7}));
    const Ref<Province> far = Province::Get(7);
    ASSERT_TRUE(far);
    EXPECT_TRUE(far->isOtherIsoProvince());
}

TEST_F(RealmSceneTest, ADragMovesTheRealmWithTheFinger) {
    ASSERT_TRUE(scene);
    const Ref<scenegraph::Node> shown = provinceInARow();
    ASSERT_TRUE(shown);
    // Measures in device units, the same as the finger's, so that the distances of both can be
    // compared directly.
    const auto onScreen = [&] { return ZRGraphics::windowToDevice(shown->getScreenPosition(*scene->getCamera())); };
    input::Cursor finger;
    finger.timestamp = 10;
    finger.locations = {onScreen()};
    scene->onCursorDown(finger);
    // Each step moves the finger on from where it was, with 0.05 seconds in between, and runs one
    // frame so the camera has followed before anything is measured.
    const auto moveBy = [&](float dx) {
        finger.phase = input::CursorPhase::Move;
        finger.timestamp += 0.05;
        finger.locations = {finger.locations.front() + PointF{dx, 0}};
        finger.changedLocation = finger.locations.front();
        scene->onCursorMove(finger);
        client.frame();
    };
    // The starting point is measured after a first short move. Whatever the view does while the
    // gesture begins is left out, and the next 40 to the left must show as 40 on screen, within 2.
    moveBy(-20);
    const PointF before = onScreen();
    moveBy(-40);
    EXPECT_NEAR(onScreen().x - before.x, -40, 2) << "the province stays under the finger";
    EXPECT_NEAR(onScreen().y, before.y, 2);
    scene->onCursorUp(finger);
}

/// A province that changes while the player drags lays the realm out again, and the drag goes on under the finger.
TEST_F(RealmSceneTest, ADragGoesOnThroughARelayout) {
    ASSERT_TRUE(scene);
    provinceInARow();
    const auto onScreen = [&] {
        // The node is looked up anew on each call, because a relayout may replace it and a kept
        // one would no longer follow the realm.
        const Ref<scenegraph::Node> node = scene->getProvinceNodeInfo(3)->node;
        return ZRGraphics::windowToDevice(node->getScreenPosition(*scene->getCamera()));
    };
    input::Cursor finger;
    finger.timestamp = 10;
    finger.locations = {onScreen()};
    scene->onCursorDown(finger);
    const auto moveBy = [&](float dy) {
        finger.phase = input::CursorPhase::Move;
        finger.timestamp += 0.05;
        finger.locations = {finger.locations.front() + PointF{0, dy}};
        finger.changedLocation = finger.locations.front();
        scene->onCursorMove(finger);
        client.frame();
    };
    moveBy(-20);
    const PointF before = onScreen();
    // The change comes while the finger is down and concerns province 4, next to the one under the
    // finger. King_name is a watched field, so it causes the relayout.
    syncRecord("Province", "4", {{"king_name", "Orla"}});
    client.frame();
    // Makes sure the scene took the change in within that one frame. Without this the moves below
    // could pass with no relayout having happened during the drag.
    ASSERT_EQ(scene->getProvinceNodeInfo(4)->watched["king_name"_k], "Orla") << "no relayout";
    moveBy(-40);
    moveBy(-40);
    // Both moves count from the position before the relayout: 2 * -40 = -80. A drag that lost its
    // grip or jumped with the new layout would miss this.
    EXPECT_NEAR(onScreen().y - before.y, -80, 2) << "the province stays under the finger";
    scene->onCursorUp(finger);
}

/// The realm's labels pass under the bottom bar, which nothing shows through there; over the city it lets the city
/// show.
TEST_F(RealmSceneTest, TheBottomBarIsSolidOverTheRealmOnly) {
    ASSERT_TRUE(scene);
    // Fetches the bar afresh at each call, since a scene change may have opened another. The
    // result is false when no bar is there as well as when it lacks the class.
    const auto solid = [&] {
        const Ref<rml::Document> bar = screen.document("bottom_bar.rml");
        return bar && bar->IsClassSet("solid");
    };
    EXPECT_TRUE(solid());
    // The class has to go when the city opens and come back with the realm, so it must follow the
    // active scene and not just the first opening.
    SceneManager::GetInstance().setActiveScene("City");
    client.advance(1);
    EXPECT_FALSE(solid());
    SceneManager::GetInstance().setActiveScene(ProvinceScene::GetName());
    client.advance(1);
    EXPECT_TRUE(solid());
}

/// The wheel and a trackpad's pinch zoom the realm about the pointer: the province under it stays there.
TEST_F(RealmSceneTest, TheWheelAndAPinchZoomTheRealmAboutThePointer) {
    ASSERT_TRUE(scene);
    const Ref<scenegraph::Node> shown = provinceInARow();
    ASSERT_TRUE(shown);
    const auto onScreen = [&] { return ZRGraphics::windowToDevice(shown->getScreenPosition(*scene->getCamera())); };
    const SizeF window = ZRGraphics::getWindowSize();
    const PointF middle = ZRGraphics::windowToDevice({window.w / 2, window.h / 2});
    // Near the middle, a zoom about the centre of the view would pass for one about the pointer.
    // At more than 40 away the two give clearly different positions.
    ASSERT_GT((onScreen() - middle).getLength(), 40) << "the province stands away from the view's middle";
    input::Cursor pointer;
    pointer.changedLocation = onScreen();
    pointer.locations = {pointer.changedLocation};
    const PointF before = pointer.changedLocation;
    const double zoom = scene->getZoomLevel();
    pointer.phase = input::CursorPhase::Scroll;
    // A wheel delta of -1 must lower the zoom level, and the pinch of 0.1 below must raise it. The
    // province is compared with the same starting point both times, so an error from the first
    // zoom is not hidden by the second.
    pointer.wheelDelta = {0, -1};
    scene->onCursorScroll(pointer);
    client.frame();
    EXPECT_LT(scene->getZoomLevel(), zoom);
    EXPECT_NEAR((onScreen() - before).getLength(), 0, 1) << "the wheel moved the province from under the pointer";
    pointer.phase = input::CursorPhase::Magnify;
    pointer.magnifyDelta = 0.1;
    const double out = scene->getZoomLevel();
    scene->onCursorMagnify(pointer);
    client.frame();
    EXPECT_GT(scene->getZoomLevel(), out);
    EXPECT_NEAR((onScreen() - before).getLength(), 0, 1) << "the pinch moved the province from under the pointer";
}

/// An event's banner over the realm's overview stands under its bar, clear of the player's kingdom and its "You are
/// here", which it covered where it stands over the city and the map.
TEST_F(RealmSceneTest, AnEventsBannerLeavesYouAreHereUncovered) {
    const ProvinceScene::Entry& own = lookAt(1);
    Ref<scenegraph::TextNode> here;
    // The label has no handle of its own, so it is found by its text among the children of the
    // entry's small text. The assertion after the loop stops the test if the wording or the
    // structure has changed.
    for (const Ref<scenegraph::Node>& line : own.smallText->getChildren())
        if (const auto text = line.as<scenegraph::TextNode>(); text && text->getText() == "You are here")
            here = text;
    ASSERT_TRUE(here && here->isVisible());
    Announcements::pushAnnouncement(Value{{"title", "gameevents_default_solo"}}, UlvAnnouncements::kGameEventDocument,
                                    {});
    client.advance(0.5);
    ASSERT_TRUE(screen.isVisible("announcement"));
    // The label is drawn by the scene and the banner by the document. The label's rectangle is
    // brought into the document's units first, since an overlap of the two means nothing
    // otherwise.
    const std::optional<RectF> drawn = here->getScreenRect(*scene->getCamera());
    ASSERT_TRUE(drawn);
    const RectF label = ZRGraphics::screenRectToUi(*drawn);
    const RectF banner = screen.find("announcement")->GetRenderedBounds();
    EXPECT_FALSE(ZRGraphics::isRectsOverlapped(label, banner))
        << "the banner " << banner.toString() << " covers " << label.toString();
    // Moving the banner off the label must not put it on top of the back button instead.
    EXPECT_FALSE(screen.overlap("announcement", "realm_back_btn"));
    screen.shoot("realm_event_banner");
}

} // namespace
} // namespace veldrane
