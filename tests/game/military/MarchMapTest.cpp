/*
 * Puts marches on a world map and checks how they are drawn, shown as icons, tapped and followed.
 * The fixture hands a march record to the world, runs three frames and gets back a WorldMapArmy;
 * in view it carries a march_army drawing, and its zoomed-out icons hang on the same object.
 * Troops, hero and info panel come from one object factory, whose counters reveal pooling and
 * reuse. Radial menu actions move the map and set or clear follow_army_key, so the tests let time
 * pass before they read the map's position or a popup.
 */
#include "framework/engine/Localizator.h"
#include "framework/engine/ZRGraphics.h"
#include "framework/scene/HudHooks.h"
#include "framework/ui/widgets/Popup.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/marches/WorldMapArmy.h"
#include "game/military/marches/map/ArmyRadialMenuRenderer.h"
#include "game/military/marches/map/MarchArmy.h"
#include "game/military/marches/map/MarchObjectFactory.h"
#include "game/military/marches/map/ZoomArmy.h"
#include "game/world/TileFixture.h"
#include "game/world/commands/WorldRadialMenu.h"
#include "game/world/icons/IconLayerManager.h"
#include "game/world/icons/MapIconObject.h"
#include "platform/app/ServerTime.h"
#include "platform/gfx/Window.h"
#include "platform/input/Input.h"
#include "platform/scenegraph/Scene.h"
#include "platform/scenegraph/camera/Scrollers.h"
#include "platform/scenegraph/graph/Layer.h"
#include "platform/scenegraph/graph/LineStripNode.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace veldrane {
namespace {

/// The shown buttons of the open radial menu of the map.
std::vector<const scenegraph::Node*> buttonsOf(const WorldScene& world) {
    // These are raw pointers, so the list is good only as long as the menu's nodes live.
    std::vector<const scenegraph::Node*> buttons;
    const std::function<void(const scenegraph::Node&)> visit = [&](const scenegraph::Node& node) {
        // A button without children is left out. The walk stops at a match, so a node inside it
        // with a similar name is not counted as another button.
        if (node.getName().starts_with("button") && !node.getChildren().empty() && node.isVisible()) {
            buttons.push_back(&node);
            return;
        }
        for (const Ref<scenegraph::Node>& child : node.getChildren())
            visit(*child);
    };
    visit(*world.menuLayer());
    return buttons;
}

/// The world map around the player's city on tile 3, with marches given to it as the server's records would be.
class MarchMap : public TileFixture {
protected:
    MarchMap() { answerTiles({}); }

    // By default the leg runs from tile 3 to destTile within one chunk and takes 100 seconds from
    // now.
    Value march(std::string_view type, std::int64_t user, int armyId, int destTile, const Value& more = {}) const {
        Value record{{"type", type},
                     {"state", "advancing"},
                     {"user_id", user},
                     {"empire_id", 1},
                     {"city_id", 1},
                     {"army_id", armyId},
                     {"from_province_id", 1},
                     {"from_chunk_id", 2},
                     {"from_tile_id", 3},
                     {"dest_province_id", 1},
                     {"dest_chunk_id", 2},
                     {"dest_tile_id", destTile},
                     {"start_time", serverTime()},
                     {"dest_time", serverTime() + 100},
                     {"from_name", "Ash"}};
        // The extra fields go in last so that they replace the defaults: a state of "returning"
        // takes the place of "advancing".
        for (const auto& [key, value] : more.fields())
            record.set(key, value);
        return record;
    }
    Ref<WorldMapArmy> add(const Value& record) {
        // The key is worked out from the record itself, so the lookup after the frames asks for
        // the very march that was added.
        const std::string key = WorldMapArmy::getKey(Fields(record));
        world->addMarchingArmy(key, record);
        client.frames(3);
        return world->getWorldMapArmy(key);
    }
};

TEST_F(MarchMap, EmbeddedHeroesRideWithAttacksAndWarsButNotScouts) {
    EXPECT_EQ(MarchArmy::EMBEDDED_HERO("war"), "hero_attack");
    EXPECT_EQ(MarchArmy::EMBEDDED_HERO("in_war_combat"), "hero_in_combat");
    EXPECT_EQ(MarchArmy::EMBEDDED_HERO("scout"), std::nullopt);

    // hero_present is 0 here and 1 for the scout below, yet it is the war that shows a hero: the
    // type of the march decides, not this field.
    const Ref<WorldMapArmy> war = add(march("war", 1, 1, 40, {{"hero_present", 0}, {"hero_gender", "f"}}));
    ASSERT_TRUE(war && war->march_army);
    const std::optional<MarchArmy::Asset> hero = MarchArmy::GetHeroAsset(*war, "hero_attack");
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->asset, "world_march_hero_female.qdpf");
    EXPECT_EQ(hero->animation, "walk");
    EXPECT_TRUE(war->march_army->hero()) << "the hero stands in the troops' hero slot";

    const Ref<WorldMapArmy> scout = add(march("scout", 1, 2, 41, {{"hero_present", 1}}));
    ASSERT_TRUE(scout && scout->march_army);
    EXPECT_FALSE(scout->march_army->hero());
    // For this type the hero is the march's main asset rather than a rider, and a gender of "x"
    // gives the male one.
    const Ref<WorldMapArmy> other = add(march("hero_attack", 1, 3, 42, {{"hero_gender", "x"}}));
    EXPECT_EQ(MarchArmy::GetAnimationName(*other)->asset, "world_march_hero_male.qdpf");
}

TEST_F(MarchMap, TheDrawingTurnsShowsItsPanelAndFreesOnce) {
    const Ref<WorldMapArmy> army = add(march("attack", 1, 1, 40));
    ASSERT_TRUE(army && army->march_army);
    MarchArmy& drawn = *army->march_army;
    // The direction is given in radians and stored in degrees as the second rotation component: pi
    // / 2 becomes 90.
    drawn.setDirection(std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(drawn.troops()->data()->get("rotation"_k).at(1).number(), 90);

    drawn.hideInfoNode();
    ASSERT_TRUE(drawn.info());
    EXPECT_FALSE(drawn.info()->getNode()->isVisible());
    drawn.showInfoNode();
    EXPECT_TRUE(drawn.info()->getNode()->isVisible());

    MarchObjectFactory& factory = world->getObjectFactory();
    // Read right before free(), so that the difference of 3 comes from that call alone.
    const std::size_t pooled = factory.pooledCount();
    drawn.free();
    EXPECT_EQ(factory.pooledCount(), pooled + 3) << "troops, hero and panel go back to the pool";
    // A second free must give nothing back, or the pool would hold the same object twice and could
    // hand it to two marches.
    drawn.free();
    EXPECT_EQ(factory.pooledCount(), pooled + 3);
}

TEST_F(MarchMap, OnlyMarchesInViewAreDrawnAndTheirObjectsAreReused) {
    const Ref<WorldMapArmy> near = add(march("attack", 1, 1, 40));
    // A march in a far corner of the province, nowhere near the camera.
    const Ref<WorldMapArmy> far =
        add(march("attack", 1, 2, 250, {{"from_chunk_id", 9}, {"from_tile_id", 250}, {"dest_chunk_id", 9}}));
    ASSERT_TRUE(near && far);
    EXPECT_TRUE(near->isInView());
    EXPECT_FALSE(far->isInView());
    EXPECT_FALSE(far->march_army);
    EXPECT_EQ(world->armiesInView().size(), 1u);

    MarchObjectFactory& factory = world->getObjectFactory();
    // The count of objects made stays the same only if the pool serves the next march. That march
    // has the type of the removed one, so it needs the same kinds of object.
    const std::size_t made = factory.madeCount();
    world->removeMarchingArmy(near->key);
    add(march("attack", 1, 3, 41));
    EXPECT_EQ(factory.madeCount(), made) << "the new march takes the objects the old one gave back";
}

TEST_F(MarchMap, ZoomedOutIconsShowByLevelAndTheLineFollowsTheZoom) {
    IconLayerManager* icons = world->iconLayerManager();
    ASSERT_TRUE(icons);
    const Ref<WorldMapArmy> passing = add(march("attack", 2, 1, 45, {{"user_id", 2}}));
    const Ref<WorldMapArmy> own = add(march("attack", 1, 2, 40));
    ASSERT_TRUE(passing && own);
    EXPECT_TRUE(passing->mid_zoom);
    EXPECT_FALSE(passing->high_zoom) << "another player's march that does not come at the player";
    ASSERT_TRUE(own->high_zoom);

    // Both icons are told of each change of level, since each sets its own visibility: at MID the
    // first shows with its line, at HIGH the second shows and the line is hidden.
    own->mid_zoom->onChangeLod(IconLayerManager::LodLevel::MID);
    own->high_zoom->onChangeLod(IconLayerManager::LodLevel::MID);
    EXPECT_TRUE(own->mid_zoom->visible);
    EXPECT_TRUE(own->mid_zoom->line()->isVisible());
    EXPECT_FALSE(own->high_zoom->visible);
    own->mid_zoom->onChangeLod(IconLayerManager::LodLevel::HIGH);
    own->high_zoom->onChangeLod(IconLayerManager::LodLevel::HIGH);
    EXPECT_FALSE(own->mid_zoom->line()->isVisible());
    EXPECT_TRUE(own->high_zoom->visible);

    MidZoomArmy& mid = *own->mid_zoom;
    // The width follows the ratio of the two scales on a base of 5: 5 * 2 / 1 = 10, while 5 * 1 /
    // 4 = 1.25 is raised to 5. A second scale of zero, by which the ratio cannot be formed, gives
    // the base width too.
    mid.onChangeScale({2, 2, 2}, {1, 1, 1});
    EXPECT_DOUBLE_EQ(mid.line()->getWidth(), 10);
    mid.onChangeScale({1, 1, 1}, {4, 4, 4});
    EXPECT_DOUBLE_EQ(mid.line()->getWidth(), 5) << "never below the base width";
    mid.onChangeScale({3, 3, 3}, {0, 0, 0});
    EXPECT_DOUBLE_EQ(mid.line()->getWidth(), 5);

    // Copied before the release, which clears the badge; the key is still needed to see that the
    // icon layer has dropped the icon as well.
    const std::string key = mid.hero_badge->key();
    mid.release();
    EXPECT_FALSE(mid.hero_badge);
    EXPECT_FALSE(mid.line());
    EXPECT_FALSE(icons->shownIcons(IconLayerManager::LodLevel::MID)->has(Key(key)));
}

TEST_F(MarchMap, RadialActionsGoToTheEndsOfTheLegAndInfoFollowsTheMarch) {
    const Ref<WorldMapArmy> home = add(march("attack", 1, 1, 40, {{"state", "returning"}}));
    ASSERT_TRUE(home);
    // The map rests where the action took it, though it followed the march before: it does not follow the march on.
    world->follow_army_key = home->key;
    ArmyRadialMenuRenderer::HandleArmyAction(ActionDataDef::Action::ORIGIN, *home);
    EXPECT_EQ(world->follow_army_key, "");
    // The centre tile is read only after two seconds, which give the map time to get there.
    client.advance(2);
    EXPECT_EQ(world->getCenterTile()->tile_id, 40) << "a returning march started at its destination";
    ArmyRadialMenuRenderer::HandleArmyAction(ActionDataDef::Action::DESTINATION, *home);
    client.advance(2);
    EXPECT_EQ(world->getCenterTile()->tile_id, 3);

    const Ref<WorldMapArmy> late =
        add(march("attack", 1, 2, 41, {{"start_time", serverTime() - 200}, {"dest_time", serverTime() + 0.5}}));
    // The march is due after half a second, so one second later the time left would be negative;
    // the text stops at zero instead.
    client.advance(1);
    EXPECT_EQ(ArmyRadialMenuRenderer::RemainingText(*late), "00:00");

    world->follow_army_key.clear();
    // With everything hidden, INFO still makes the map follow the march but neither marks it as
    // followed nor opens the popup. The flag sits in the app delegate, not in the march, so it has
    // to be put back before the second try.
    g_appDelegate().hide_everything = true;
    ArmyRadialMenuRenderer::HandleArmyAction(ActionDataDef::Action::INFO, *late);
    EXPECT_EQ(world->follow_army_key, late->key);
    EXPECT_FALSE(late->followed);
    EXPECT_FALSE(screen.isOpen("marchingtroop_popup.rml"));
    g_appDelegate().hide_everything = false;
    ArmyRadialMenuRenderer::HandleArmyAction(ActionDataDef::Action::INFO, *late);
    EXPECT_TRUE(late->followed);
    client.frames(2);
    EXPECT_TRUE(screen.isOpen("marchingtroop_popup.rml"));

    // Every kind of march has its name, and the time left reads as a clock.
    Popup::CloseAll();
    // The first popup gets time to go, so that the texts read below belong to the fighting march.
    client.frames(2);
    world->follow_army_key.clear();
    const Ref<WorldMapArmy> fighting =
        add(march("in_combat", 2, 3, 42, {{"user_id", 2}, {"dest_time", serverTime() + 75}}));
    ASSERT_TRUE(fighting);
    ArmyRadialMenuRenderer::HandleArmyAction(ActionDataDef::Action::INFO, *fighting);
    // 75 - 1.1 leaves just under 74 seconds, which reads as 01:14 and is not cut down to 01:13.
    client.advance(1.1);
    EXPECT_EQ(screen.text("march_type"), localize("march_type_in_combat"));
    // Backs up the check above, which would also hold if localize merely handed back the key of a
    // text it does not have.
    EXPECT_NE(screen.text("march_type"), "march_type_in_combat");
    EXPECT_EQ(screen.text("march_time"), "01:14");
    EXPECT_FALSE(screen.text("march_target").empty()) << "a target without a name shows where it lies";
    screen.shoot("marching_troop_popup");
}

TEST_F(MarchMap, ATapOnAMarchOpensItsMenuWithTheOwnersActions) {
    const Ref<WorldMapArmy> own = add(march("attack", 1, 1, 40));
    const std::vector<RadialMenuItem> items = ArmyRadialMenuRenderer::ItemsForArmy(own);
    std::vector<std::string> texts;
    for (const RadialMenuItem& item : items)
        texts.push_back(item.text);
    // The comparison fixes the order of the buttons as well as their number. For another player's
    // march below only the number, 3, is checked.
    EXPECT_EQ(texts, (std::vector<std::string>{"radial_info", "radial_origin", "radial_destination", "radial_speedup",
                                               "radial_recall"}));
    const Ref<WorldMapArmy> other = add(march("attack", 2, 2, 41, {{"user_id", 2}}));
    EXPECT_EQ(ArmyRadialMenuRenderer::ItemsForArmy(other).size(), 3u);

    own->onClicked();
    client.advance(1);
    EXPECT_TRUE(own->march_army->info() && own->march_army->info()->getNode()->isVisible());
    WorldRadialMenu::CloseMenu({}, true);
    // No frame runs after the close, so the call itself has to hide the panel.
    EXPECT_FALSE(own->march_army->info()->getNode()->isVisible());
}

/// While a march's menu is open, its info panel (the owner and the time left) stands over the labels of the tiles
/// around, which the troops themselves walk under; it keeps to the troops' place for it as they move, and goes back
/// to the troops once the menu closes.
TEST_F(MarchMap, AnOpenMenusInfoPanelStandsOverTheTilesLabelsAndKeepsToTheTroops) {
    const Ref<WorldMapArmy> own = add(march("attack", 1, 1, 40));
    own->onClicked();
    client.advance(1);
    ASSERT_TRUE(own->march_army->info());
    // The same node is held to the end, so the test sees it change parents rather than a new panel
    // taking its place.
    const Ref<scenegraph::Node> panel = own->march_army->info()->getNode();
    const Ref<scenegraph::Node> root = own->march_army->troops()->getAssetImpl();
    const Ref<scenegraph::Node> slot = root ? root->findNamedSubNode(MarchArmy::InfoPrefabMap::INFO_ROOT) : nullptr;
    ASSERT_TRUE(panel->isVisible() && slot);
    // Climbs from the node itself to the nearest layer. The loop ends at null or at a node that
    // the dynamic_cast accepted, so the static_cast is valid; a node outside any layer gives null.
    const auto layerOf = [](const scenegraph::Node& node) {
        const scenegraph::Node* at = &node;
        while (at && !dynamic_cast<const scenegraph::Layer*>(at))
            at = at->getParent();
        return static_cast<const scenegraph::Layer*>(at);
    };
    const Ref<scenegraph::Layer> labels = world->getZRObj()->getLayerByName("world_labels");
    ASSERT_TRUE(labels && layerOf(*panel));
    EXPECT_GT(layerOf(*panel)->getOrder(), labels->getOrder()) << "drawn after the tiles' labels";
    screen.shoot("march_info_over_labels");
    const auto apart = [](const Vector3f& a, const Vector3f& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); };
    // World positions are compared because panel and slot hang under different parents while the
    // menu is open, where local positions would not match.
    EXPECT_LT(apart(panel->getWorldPosition(), slot->getWorldPosition()), 1e-6);
    const Vector3f first = slot->getWorldPosition();
    client.advance(5);
    // Needed for the next check to mean anything: with troops standing still, a panel that never
    // follows would pass it too.
    EXPECT_GT(apart(slot->getWorldPosition(), first), 1) << "the march moved on";
    EXPECT_LT(apart(panel->getWorldPosition(), slot->getWorldPosition()), 1e-6) << "the panel kept to the troops";

    WorldRadialMenu::CloseMenu({}, true);
    EXPECT_EQ(panel->getParent(), slot.get());
    EXPECT_EQ(layerOf(*panel), layerOf(*slot));
}

/// A march's menu, like a tile's, moves the map until it stands clear of the screen's edges, the bars over the map and
/// the map's own buttons; closed without an act, by a tap beside it or the back key, it takes the map back.
TEST_F(MarchMap, AMarchsMenuMovesTheMapClearOfTheEdgesAndButtonsAndBackOnceClosed) {
    // A leg of 100,000 seconds keeps the march all but still through the rounds below, so it stays
    // where each round puts it on the screen.
    const Ref<WorldMapArmy> own = add(march("attack", 1, 1, 40, {{"dest_time", serverTime() + 100'000}}));
    const gfx::Window& window = gfx::Window::GetInstance();
    const SizeF points = window.getFrame().size;
    const double scale = window.getContentScale();
    const HudHooks& hud = HudHooks::GetInstance();
    // Dividing by the content scale brings the bar heights to window points, the unit of the frame
    // and of the boxes compared with them.
    const double bottomBar = hud.getBottomBarHeight() / scale;
    const double topBar = hud.getTopBarHeight() / scale;
    const PointF beside = ZRGraphics::windowToDevice({points.w / 3, points.h / 2});

    struct Place {
        // Also labels the failures of its round and names the screenshot.
        const char* name;
        /// Where the march is brought to, in window points with y up.
        PointF at;
        std::function<void()> close;
    };
    const Place places[] = {
        {"at the right edge, closed by a tap beside",
         {points.w - 4, points.h / 2},
         [&] { input::Input::GetInstance().tap(beside); }},
        {"at the left edge, closed by the back key", {4, points.h / 2}, [&] { world->onBackPressed(); }},
        {"at the bottom", {points.w / 2, bottomBar + 4}, [&] { world->onBackPressed(); }},
        {"just below the map's buttons", {points.w - 30, points.h - 235}, [&] { world->onBackPressed(); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const std::optional<Vector3f> under = world->getCamera()->windowToWorld(place.at);
        ASSERT_TRUE(under);
        // This is the offset from the camera to the point of the world seen at the wanted place.
        // Taking it from the march's position gives the camera's new place: if that point lies 3
        // to the right of the camera, the camera goes 3 to the left of the march, which then
        // appears there.
        const Vector3f fromCamera = *under - world->getCameraPosition();
        world->scroller->scrollTo(own->position() - Vector3f(fromCamera.x, fromCamera.y, 0));
        world->scroller->setCameraPosition();
        client.frames(2);
        // Read after the frames and before the tap, as this is the position that closing the menu
        // has to restore.
        const Vector3f before = world->scroller->getPosition();

        own->onClicked();
        client.advance(2);
        ASSERT_TRUE(WorldRadialMenu::IsMenuOpen());
        EXPECT_GT(std::hypot(world->scroller->getPosition().x - before.x, world->scroller->getPosition().y - before.y),
                  1)
            << "the menu moved the map";
        // The menu and the march's info panel, which shows its owner and time left while the menu is open.
        const std::optional<RectF> menu = radialMenuBox(*world);
        ASSERT_TRUE(menu);
        const Ref<scenegraph::Node> info = own->march_army->info()->getNode();
        ASSERT_TRUE(info->isVisible());
        const std::optional<RectF> panel = info->getScreenRect(*world->getCamera());
        ASSERT_TRUE(panel);
        for (const auto& [what, box] : {std::pair{"the menu", *menu}, std::pair{"its info panel", *panel}}) {
            SCOPED_TRACE(what);
            EXPECT_GE(box.left(), -0.5);
            EXPECT_LE(box.left() + box.size.w, points.w + 0.5);
            EXPECT_GE(box.pos.y, bottomBar - 0.5) << "above the bottom bar";
            EXPECT_LE(box.pos.y + box.size.h, points.h - topBar + 0.5) << "below the top bar";
            // The boxes are in points with y up, the covered areas in scaled pixels with y down.
            // In a window 800 points high at scale 2, a box at y 100 with height 50 gets its top
            // at (800 - 100 - 50) * 2 = 1300.
            const RectF inDocument{{box.left() * scale, (points.h - box.pos.y - box.size.h) * scale},
                                   {box.size.w * scale, box.size.h * scale}};
            // Two boxes overlap when each begins before the other ends on both axes; an overlap of
            // up to 0.5 is let pass.
            for (const RectF& area : world->coveredAreas())
                EXPECT_FALSE(inDocument.left() < area.right() - 0.5 && area.left() < inDocument.right() - 0.5 &&
                             inDocument.top() < area.bottom() - 0.5 && area.top() < inDocument.bottom() - 0.5)
                    << "off the map's own buttons and panels";
        }
        // The panel stands clear of the menu's buttons, which are drawn over it.
        for (const scenegraph::Node* slot : buttonsOf(*world)) {
            // The same overlap test in window points and without slack; edges that just meet do
            // not count as lying over each other.
            const std::optional<RectF> button = slot->getScreenRect(*world->getCamera());
            ASSERT_TRUE(button);
            EXPECT_FALSE(button->left() < panel->left() + panel->size.w &&
                         panel->left() < button->left() + button->size.w &&
                         button->pos.y < panel->pos.y + panel->size.h && panel->pos.y < button->pos.y + button->size.h)
                << slot->getName() << " lies over the info panel";
        }
        screen.shoot(std::string("march_menu_") + place.name);

        place.close();
        client.advance(2);
        EXPECT_FALSE(WorldRadialMenu::IsMenuOpen());
        // Opening had to move the map by more than 1, so an end within 0.5 of the start shows that
        // it really went back.
        const Vector3f after = world->scroller->getPosition();
        EXPECT_LT(std::hypot(after.x - before.x, after.y - before.y), 0.5) << "the map is back where the player had it";
    }
}

} // namespace
} // namespace veldrane
